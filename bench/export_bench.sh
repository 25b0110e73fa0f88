#!/bin/sh
# Times the exports of one log by quendar-decode, each run a process of its
# own: --csv, --tlm and the JSON listing to /dev/null, in turn with --summary
# on the same log, so that each export's ratio to decoding is taken run by run.
# Seconds from the shell's clock around the process, peak memory from
# /usr/bin/time -f %M. The exports are written beside a link to the log in a
# temporary folder; the file an earlier run wrote is removed before each run,
# untimed, so every run writes a new file and none pays for dropping the old.
# Usage: export_bench.sh DECODE LOG [RUNS]; prints a table and one line of JSON.
set -e
decode=$1
log=$2
runs=${3:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ln -s "$(realpath "$log")" "$work/log.kss"

# run NAME ARGS...: one process; appends {"name", "s", "kb"} to $work/runs.
run() {
    name=$1
    shift
    rm -f "$work/log.csv" "$work/log.tlm"
    start=$(date +%s%N)
    /usr/bin/time -f %M -o "$work/kb" "$decode" "$@" "$work/log.kss" >/dev/null
    end=$(date +%s%N)
    echo "{\"name\": \"$name\", \"s\": $(((end - start) / 1000))e-6, \"kb\": $(cat "$work/kb")}" >>"$work/runs"
}

run summary --summary   # warm-up: the log into the page cache
rm "$work/runs"
i=0
while [ $i -lt "$runs" ]; do
    run summary --summary
    run csv --csv
    csv_bytes=$(stat -c %s "$work/log.csv")
    run tlm --tlm
    run listing
    i=$((i + 1))
done

stats='sort | {median: (if length % 2 == 1 then .[length / 2 | floor] else (.[length / 2 - 1] + .[length / 2]) / 2 end), min: .[0], max: .[-1]}'
jq -s --argjson csv_bytes "$csv_bytes" "
    def of(n): map(select(.name == n));
    (of(\"summary\") | map(.s)) as \$summary |
    def export(n): of(n) as \$e |
        {s: (\$e | map(.s) | $stats),
         ratio: ([range(\$e | length)] | map(\$e[.].s / \$summary[.]) | $stats),
         peak_mb: (\$e | map(.kb * 1024 / 1e6) | $stats)};
    {runs: (of(\"summary\") | length), csv_bytes: \$csv_bytes,
     summary: {s: (\$summary | $stats), peak_mb: (of(\"summary\") | map(.kb * 1024 / 1e6) | $stats)},
     csv: export(\"csv\"), tlm: export(\"tlm\"), listing: export(\"listing\")}" "$work/runs" >"$work/result.json"

jq -r '
    "export        median s   ratio to --summary (min..max)   peak MB",
    "--summary     \(.summary.s.median)   1   \(.summary.peak_mb.median)",
    (["csv", "tlm", "listing"][] as $n | .[$n] |
     "\($n)   \(.s.median)   \(.ratio.median) (\(.ratio.min)..\(.ratio.max))   \(.peak_mb.median)")
' "$work/result.json"
echo "JSON $(jq -c . "$work/result.json")"
