#!/bin/sh
# What the orbit costs the batch program: the JSON listing of a log of
# BEACONS beacons, each under a time stamp of its own (a place computed for
# every beacon), to /dev/null without and with --tle, a process each, in turn;
# and --passes over 30 days, whole process. Seconds from the shell's clock
# around each process. The station (NORAD, LOCATION) is in the conf.ini of a
# configuration folder of the bench's own.
# Usage: orbit_bench.sh DECODE GENLOG [BEACONS] [RUNS]; prints a table and one line of JSON.
set -e
decode=$1
gen=$2
beacons=${3:-1000000}
runs=${4:-7}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/config/quendar"
printf 'NORAD = 99999\nLOCATION = JN58td\nALTITUDE = 520\n' >"$work/config/quendar/conf.ini"
printf '1 99999U 26001A   26340.50000000  .00001234  00000-0  45678-4 0  9998\n2 99999  97.4512 123.4567 0012345  87.6543 272.4321 15.21234567 12348\n' >"$work/q.tle"
"$gen" --beacons "$beacons" --stamp-every 1 --start "2026-12-01 00:00:00" "$work/log.kss" >/dev/null
export XDG_CONFIG_HOME="$work/config"

seconds() {
    start=$(date +%s%N)
    "$decode" "$@" >/dev/null
    end=$(date +%s%N)
    echo "$(((end - start) / 1000))e-6"
}

seconds "$work/log.kss" >/dev/null   # the log into the page cache
with_lines=$("$decode" --tle "$work/q.tle" "$work/log.kss" | grep -c '"orbit":{')
i=0
while [ $i -lt "$runs" ]; do
    if [ $((i % 2)) -eq 0 ]; then
        a=$(seconds "$work/log.kss")
        b=$(seconds --tle "$work/q.tle" "$work/log.kss")
    else
        b=$(seconds --tle "$work/q.tle" "$work/log.kss")
        a=$(seconds "$work/log.kss")
    fi
    c=$(seconds --tle "$work/q.tle" --passes --from 2026-12-01 --to 2026-12-31)
    echo "{\"listing\": $a, \"listing_orbit\": $b, \"passes_30d\": $c}" >>"$work/runs"
    i=$((i + 1))
done
passes=$("$decode" --tle "$work/q.tle" --passes --from 2026-12-01 --to 2026-12-31 | wc -l)

stats='sort | {median: (if length % 2 == 1 then .[length / 2 | floor] else (.[length / 2 - 1] + .[length / 2]) / 2 end), min: .[0], max: .[-1]}'
jq -s --argjson beacons "$beacons" --argjson placed "$with_lines" --argjson passes "$passes" "
    {runs: length, beacons: \$beacons, beacons_placed: \$placed, passes_30d: \$passes,
     listing_s: (map(.listing) | $stats), listing_orbit_s: (map(.listing_orbit) | $stats),
     orbit_extra_s: (map(.listing_orbit - .listing) | $stats),
     passes_30d_s: (map(.passes_30d) | $stats)}" \
    "$work/runs" >"$work/result.json"
jq -r '
    "JSON listing of \(.beacons) beacons          \(.listing_s.median) s (min \(.listing_s.min), max \(.listing_s.max))",
    "  with --tle (\(.beacons_placed) placed)   \(.listing_orbit_s.median) s (min \(.listing_orbit_s.min), max \(.listing_orbit_s.max))",
    "  more with --tle, run by run       \(.orbit_extra_s.median) s (min \(.orbit_extra_s.min), max \(.orbit_extra_s.max)), \(.runs) pairs",
    "--passes over 30 days (\(.passes_30d) passes)  \(.passes_30d_s.median) s (min \(.passes_30d_s.min), max \(.passes_30d_s.max))"
' "$work/result.json"
echo "JSON $(jq -c . "$work/result.json")"
