#!/bin/sh
# Whole-process decoding as a user meets it: `quendar-decode --summary LOG`
# and `cat LOG >/dev/null`, each a process of its own, run in turn, the log in
# the page cache. Seconds from the shell's clock around each process; the
# ratio (cat's time over decoding's, i.e. decoding speed over cat's) is taken
# run by run. Peak memory of decoding from /usr/bin/time -f %M.
# Usage: process_ratio.sh DECODE LOG [RUNS]; prints a table and one line of JSON.
set -e
decode=$1
log=$2
runs=${3:-11}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

. "$(dirname "$0")/process_clock.sh"

cat "$log" >/dev/null   # into the page cache
"$decode" --summary "$log" >/dev/null
i=0
while [ $i -lt "$runs" ]; do
    c=$(seconds cat "$log")
    d=$(seconds "$decode" --summary "$log")
    echo "{\"cat\": $c, \"decode\": $d}" >>"$work/runs"
    i=$((i + 1))
done
/usr/bin/time -f %M -o "$work/kb" "$decode" --summary "$log" >/dev/null

stats='sort | {median: (if length % 2 == 1 then .[length / 2 | floor] else (.[length / 2 - 1] + .[length / 2]) / 2 end), min: .[0], max: .[-1]}'
jq -s --argjson kb "$(cat "$work/kb")" --argjson bytes "$(stat -L -c %s "$log")" "
    {runs: length, log_mb: (\$bytes / 1e6), cat_s: (map(.cat) | $stats), decode_s: (map(.decode) | $stats),
     ratio: (map(.cat / .decode) | $stats), peak_mb: (\$kb * 1024 / 1e6), peak_ratio: (\$kb * 1024 / \$bytes)}" \
    "$work/runs" >"$work/result.json"
jq -r '
    "quendar-decode --summary   \(.decode_s.median) s (min \(.decode_s.min), max \(.decode_s.max))",
    "cat LOG >/dev/null         \(.cat_s.median) s (min \(.cat_s.min), max \(.cat_s.max))",
    "decode speed / cat speed   \(.ratio.median) (min \(.ratio.min), max \(.ratio.max)), \(.runs) pairs",
    "peak memory                \(.peak_mb) MB, \(.peak_ratio) x the log"
' "$work/result.json"
echo "JSON $(jq -c . "$work/result.json")"
