#!/bin/sh
# The archive: importing a million beacons (nine logs and an export) into a
# new SQLite archive, against `quendar-decode --summary` of the same files,
# in turn, each a process of its own; then a day out of an archive of three
# million beacons, listed to /dev/null, the whole process; and the archive's
# size per beacon. Seconds from the shell's clock around each process.
# Usage: archive_bench.sh DECODE GENLOG [RUNS]; prints a table and one line of JSON.
set -e
decode=$1
gen=$2
runs=${3:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

. "$(dirname "$0")/process_clock.sh"

# 100,000 beacons a log, 20 s apart (23 days), a stamp every 10; the logs
# follow each other, and the export's beacons come after them.
mkdir "$work/million" "$work/more"
i=0
while [ $i -lt 30 ]; do
    day=$(date -u -d "2024-01-01 +$((i * 24)) day" '+%Y-%m-%d 00:00:00')
    dir="$work/more"
    [ $i -lt 9 ] && dir="$work/million"
    "$gen" --beacons 100000 --stamp-every 10 --no-other-frames --start "$day" --seed $((i + 1)) \
        "$dir/log-$(printf %02d $i).kss" >/dev/null
    i=$((i + 1))
done
"$gen" --satnogs-export --beacons 100000 --start "2025-12-01 00:00:00" --seed 99 "$work/million/export.csv" >/dev/null
cat "$work"/million/* "$work"/more/* >/dev/null   # into the page cache

beacons=$("$decode" --summary "$work"/million/* | sed 's/.*beacons=\([0-9]*\).*/\1/')
i=0
while [ $i -lt "$runs" ]; do
    rm -f "$work/a.sqlite"
    s=$(seconds "$decode" --summary "$work"/million/*)
    a=$(seconds "$decode" --archive "$work/a.sqlite" --import "$work"/million/*)
    echo "{\"summary\": $s, \"import\": $a}" >>"$work/runs"
    i=$((i + 1))
done
bytes=$(stat -c %s "$work/a.sqlite")
rows=$("$decode" --archive "$work/a.sqlite" --summary | sed 's/.*beacons=\([0-9]*\).*/\1/')

# Three million: the million's archive and twenty-one more logs.
big=$(seconds "$decode" --archive "$work/a.sqlite" --import "$work"/more/*)
total=$("$decode" --archive "$work/a.sqlite" --summary | sed 's/.*beacons=\([0-9]*\).*/\1/')
dayBeacons=$("$decode" --archive "$work/a.sqlite" --from 2024-06-10 --to 2024-06-11 --summary | sed 's/.*beacons=\([0-9]*\).*/\1/')
i=0
while [ $i -lt 11 ]; do
    seconds "$decode" --archive "$work/a.sqlite" --from 2024-06-10 --to 2024-06-11 >>"$work/day"
    i=$((i + 1))
done

stats='sort | {median: (if length % 2 == 1 then .[length / 2 | floor] else (.[length / 2 - 1] + .[length / 2]) / 2 end), min: .[0], max: .[-1]}'
jq -s --argjson beacons "$beacons" --argjson rows "$rows" --argjson bytes "$bytes" --argjson total "$total" \
    --argjson big "$big" --argjson dayBeacons "$dayBeacons" --slurpfile day "$work/day" "
    {runs: length, beacons: \$beacons, rows: \$rows, summary_s: (map(.summary) | $stats),
     import_s: (map(.import) | $stats), ratio: (map(.import / .summary) | $stats),
     bytes_per_beacon: (\$bytes / \$rows), archive_beacons: \$total, import_2m_s: \$big,
     day_beacons: \$dayBeacons, day_ms: (\$day | map(. * 1000) | $stats)}" \
    "$work/runs" >"$work/result.json"
jq -r '
    "quendar-decode --summary, \(.beacons) beacons   \(.summary_s.median) s (min \(.summary_s.min), max \(.summary_s.max))",
    "--archive --import, new archive         \(.import_s.median) s (min \(.import_s.min), max \(.import_s.max)), \(.rows) beacons kept",
    "import / --summary                      \(.ratio.median) (min \(.ratio.min), max \(.ratio.max)), \(.runs) pairs",
    "archive size per beacon                 \(.bytes_per_beacon) bytes",
    "--import of 2.1 M more                  \(.import_2m_s) s",
    "a day (\(.day_beacons) beacons) of \(.archive_beacons), JSON to /dev/null   \(.day_ms.median) ms (min \(.day_ms.min), max \(.day_ms.max))"
' "$work/result.json"
echo "JSON $(jq -c . "$work/result.json")"
