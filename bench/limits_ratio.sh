#!/bin/sh
# What a limits file costs the batch program: the JSON listing of one log to
# /dev/null and --summary, each without limits and with LIMITS, a process
# each, in turn (which goes first alternating), so that the ratio (with over without) is taken run by run.
# The file is found as the program finds it, in $XDG_CONFIG_HOME/quendar/;
# without limits that folder is empty. Seconds from the shell's clock around
# each process, and processor time (user and system, /usr/bin/time) for a
# machine shared with other work.
# Usage: limits_ratio.sh DECODE LOG LIMITS [RUNS]; prints a table and one line of JSON.
set -e
decode=$1
log=$2
limits=$3
runs=${4:-7}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/without/quendar" "$work/with/quendar"
cp "$limits" "$work/with/quendar/limits.ini"

# seconds HOME ARGS...: one process with that configuration folder, its
# output to /dev/null; prints {"s": wall, "cpu": user + system}.
seconds() {
    home=$1
    shift
    start=$(date +%s%N)
    XDG_CONFIG_HOME="$work/$home" /usr/bin/time -f '%U %S' -o "$work/cpu" "$decode" "$@" "$log" >/dev/null
    end=$(date +%s%N)
    echo "{\"s\": $(((end - start) / 1000))e-6, \"cpu\": $(awk '{print $1 + $2}' "$work/cpu")}"
}

seconds without --summary >/dev/null   # the log into the page cache
i=0
while [ $i -lt "$runs" ]; do
    # Which goes first alternates, so neither always finds the other's leftovers.
    if [ $((i % 2)) -eq 0 ]; then
        a=$(seconds without)
        b=$(seconds with)
        c=$(seconds without --summary)
        d=$(seconds with --summary)
    else
        b=$(seconds with)
        a=$(seconds without)
        d=$(seconds with --summary)
        c=$(seconds without --summary)
    fi
    echo "{\"listing\": $a, \"listing_limits\": $b, \"summary\": $c, \"summary_limits\": $d}" >>"$work/runs"
    i=$((i + 1))
done
out_of_range=$(XDG_CONFIG_HOME="$work/with" "$decode" --summary "$log" | sed -n 2p)

stats='sort | {median: (if length % 2 == 1 then .[length / 2 | floor] else (.[length / 2 - 1] + .[length / 2]) / 2 end), min: .[0], max: .[-1]}'
jq -s --arg out "$out_of_range" "
    {runs: length, out_of_range: \$out,
     listing_s: (map(.listing.s) | $stats), listing_limits_s: (map(.listing_limits.s) | $stats),
     listing_ratio: (map(.listing_limits.s / .listing.s) | $stats),
     listing_cpu_ratio: (map(.listing_limits.cpu / .listing.cpu) | $stats),
     listing_best_ratio: ((map(.listing_limits.s) | min) / (map(.listing.s) | min)),
     summary_s: (map(.summary.s) | $stats), summary_limits_s: (map(.summary_limits.s) | $stats),
     summary_ratio: (map(.summary_limits.s / .summary.s) | $stats),
     summary_cpu_ratio: (map(.summary_limits.cpu / .summary.cpu) | $stats)}" \
    "$work/runs" >"$work/result.json"
jq -r '
    "JSON listing, no limits     \(.listing_s.median) s (min \(.listing_s.min), max \(.listing_s.max))",
    "JSON listing, limits        \(.listing_limits_s.median) s (min \(.listing_limits_s.min), max \(.listing_limits_s.max))",
    "  with / without            \(.listing_ratio.median) (min \(.listing_ratio.min), max \(.listing_ratio.max)), \(.runs) pairs",
    "  processor time, the same  \(.listing_cpu_ratio.median) (min \(.listing_cpu_ratio.min), max \(.listing_cpu_ratio.max))",
    "  fastest with / fastest without  \(.listing_best_ratio)",
    "--summary, no limits        \(.summary_s.median) s",
    "--summary, limits           \(.summary_limits_s.median) s",
    "  with / without            \(.summary_ratio.median) (min \(.summary_ratio.min), max \(.summary_ratio.max))",
    "  processor time, the same  \(.summary_cpu_ratio.median) (min \(.summary_cpu_ratio.min), max \(.summary_cpu_ratio.max))",
    "beacons out of range        \(.out_of_range)"
' "$work/result.json"
echo "JSON $(jq -c . "$work/result.json")"
