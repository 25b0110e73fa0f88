#!/bin/sh
# Builds in Release, generates the benchmark logs in a temporary folder, runs
# every benchmark, prints the table (Markdown) and writes bench/results.json.
# Each bench's own report goes to standard error as it runs.
set -e
cd "$(dirname "$0")"
# linux-perf and hyperfine: the README's rounds took their processor times
# and whole-process timings with them; x11-apps and netpbm: a screenshot of
# the window under Xvfb (xwd, then pnmtopng), driven through its menus and
# dialogs with xdotool.
scripts/install-deps.sh xvfb xauth time jq linux-perf hyperfine x11-apps netpbm xdotool
# A build folder of its own, every setting given: run.sh and the tests
# configure theirs without benchmarks.
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUENDAR_GUI=ON -DQUENDAR_SANITIZE=OFF \
      -DQUENDAR_BENCH=ON -DQUENDAR_TESTS=OFF -DQUENDAR_FUZZ=OFF >/dev/null
cmake --build build-bench >&2

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export XDG_RUNTIME_DIR="$tmp/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
gen=build-bench/samples/generator/quendar-genlog
big="$tmp/big.kss"

echo "== generating two 200 MB logs (a stamp every 10 beacons, before every beacon) and 365 logs of 100 beacons in $tmp" >&2
"$gen" --megabytes 200 --stamp-every 10 "$big" >/dev/null
"$gen" --megabytes 200 --stamp-every 1 "$tmp/stamped.kss" >/dev/null
mkdir "$tmp/year"
day=0
while [ $day -lt 365 ]; do
    ymd=$(date -u -d "2024-01-01 +$day day" +%Y-%m-%d)
    "$gen" --beacons 100 --stamp-every 10 --start "$ymd 06:00:00" --seed $((day + 1)) \
        "$tmp/year/quendar-$ymd.kss" >/dev/null
    day=$((day + 1))
done
sync   # no write-back of the new logs while the benches run

# Runs a bench, shows its report, keeps its JSON line in $tmp/NAME.json.
bench() {
    name=$1
    shift
    echo "== $name: $*" >&2
    "$@" >"$tmp/$name.out"
    cat "$tmp/$name.out" >&2
    sed -n 's/^JSON //p' "$tmp/$name.out" | tail -n 1 >"$tmp/$name.json"
    [ -s "$tmp/$name.json" ] || { echo "bench.sh: $name printed no JSON" >&2; exit 1; }
}

stats='sort | {median: (if length % 2 == 1 then .[length / 2 | floor] else (.[length / 2 - 1] + .[length / 2]) / 2 end), min: .[0], max: .[-1]}'

bench decode build-bench/bench/decode_bench "$big" 7
bench process10 bench/process_ratio.sh build-bench/src/batch/quendar-decode "$big" 11
bench process1 bench/process_ratio.sh build-bench/src/batch/quendar-decode "$tmp/stamped.kss" 11
bench chart xvfb-run -a build-bench/bench/chart_bench 20
bench load365 xvfb-run -a build-bench/bench/load_bench 7 "$tmp"/year/*.kss
bench load200 xvfb-run -a build-bench/bench/load_bench 3 "$big"
bench startup env QT_QPA_PLATFORM=offscreen build-bench/bench/startup_bench 15
bench exports bench/export_bench.sh build-bench/src/batch/quendar-decode "$big" 5
bench limits bench/limits_ratio.sh build-bench/src/batch/quendar-decode "$big" data/limits.ini 7
bench live build-bench/bench/live_bench build-bench/src/batch/quendar-decode 10000 1000000
bench livemem build-bench/bench/live_memory_bench build-bench/src/batch/quendar-decode 300 2000000 5
bench livewin xvfb-run -a build-bench/bench/live_window_bench 10 1000 0
bench livewin100k xvfb-run -a build-bench/bench/live_window_bench 10 1000 100000
bench trends xvfb-run -a -s "-screen 0 1280x1024x24" build-bench/bench/trends_bench 400 5
bench submit build-bench/bench/submit_bench 10000 3
bench mqtt build-bench/bench/mqtt_bench 10000 3
bench livearchive build-bench/bench/live_bench build-bench/src/batch/quendar-decode 10000 1000000 --archive "$tmp/live.sqlite"
bench archive bench/archive_bench.sh build-bench/src/batch/quendar-decode "$gen" 3
bench orbit bench/orbit_bench.sh build-bench/src/batch/quendar-decode "$gen" 1000000 7

# Peak memory of decoding, one decode per process: as the kernel counts the
# whole process, and as decode_bench counts it above its own start-up.
echo "== peak memory of decoding: /usr/bin/time -f %M build-bench/bench/decode_bench LOG 1, 5 runs" >&2
for run in 1 2 3 4 5; do
    /usr/bin/time -f %M -o "$tmp/rss" build-bench/bench/decode_bench "$big" 1 | sed -n 's/^JSON //p' >>"$tmp/decode_grown"
    cat "$tmp/rss"
done | jq -s "map(. * 1024 / 1e6) | $stats" >"$tmp/decode_rss.json"
jq -s "map(.peak_mb) | $stats" "$tmp/decode_grown" >"$tmp/decode_grown.json"
cat "$tmp/decode_rss.json" "$tmp/decode_grown.json" >&2

jq -n \
    --arg date "$(date -u '+%Y-%m-%d %H:%M UTC')" \
    --arg commit "$(git describe --always --dirty 2>/dev/null || echo unknown)" \
    --argjson cores "$(nproc)" \
    --argjson log_bytes "$(stat -c %s "$big")" \
    --slurpfile decode "$tmp/decode.json" \
    --slurpfile process10 "$tmp/process10.json" \
    --slurpfile process1 "$tmp/process1.json" \
    --slurpfile rss "$tmp/decode_rss.json" \
    --slurpfile grown "$tmp/decode_grown.json" \
    --slurpfile chart "$tmp/chart.json" \
    --slurpfile load365 "$tmp/load365.json" \
    --slurpfile load200 "$tmp/load200.json" \
    --slurpfile startup "$tmp/startup.json" \
    --slurpfile exports "$tmp/exports.json" \
    --slurpfile limits "$tmp/limits.json" \
    --slurpfile live "$tmp/live.json" \
    --slurpfile livemem "$tmp/livemem.json" \
    --slurpfile livewin "$tmp/livewin.json" \
    --slurpfile livewin100k "$tmp/livewin100k.json" \
    --slurpfile submit "$tmp/submit.json" \
    --slurpfile mqtt "$tmp/mqtt.json" \
    --slurpfile trends "$tmp/trends.json" \
    --slurpfile archive "$tmp/archive.json" \
    --slurpfile livearchive "$tmp/livearchive.json" \
    --slurpfile orbit "$tmp/orbit.json" \
    '{date: $date, commit: $commit, cores: $cores,
      platforms: {chart: "xvfb-run -a", load: "xvfb-run -a", startup: "QT_QPA_PLATFORM=offscreen"},
      decode: ($decode[0] + {log_bytes: $log_bytes, process_peak_mb: $rss[0],
               process_peak_ratio: ($rss[0] | map_values(. * 1e6 / $log_bytes)), grown_mb: $grown[0],
               grown_ratio: ($grown[0] | map_values(. * 1e6 / $log_bytes))}),
      process: {stamp_every_10: $process10[0], stamp_every_1: $process1[0]},
      chart: $chart[0], load_365_logs: $load365[0], load_200mb_window: $load200[0], startup: $startup[0],
      exports: $exports[0], limits: $limits[0], live: $live[0], live_memory: $livemem[0], live_window: $livewin[0], live_window_100k: $livewin100k[0],
      submit: $submit[0], mqtt: $mqtt[0], trends: $trends[0], archive: $archive[0], live_archive: $livearchive[0],
      orbit: $orbit[0]}' \
    >bench/results.json

# One row per figure: caption, median, min, max, decimals, target, whether the median meets it.
jq -r '
    def inv(k): {median: (k / .median), min: (k / .max), max: (k / .min)};
    def one(x): {median: x, min: null, max: null};
    def scale(k): map_values(. * k);
    def row(caption; s; decimals; target; met):
        [caption, s.median, s.min, s.max, decimals, target, (if met == null then "" elif met then "met" else "missed" end)] | @tsv;
    .decode as $d | .chart as $c | .load_365_logs as $l | .load_200mb_window as $w | .startup as $s |
    .exports as $x | .live as $v |
    row("1. decode 200 MB log (\($d.frames) frames, \($w.beacons) beacons), s"; $d.decode_s; 3; ""; null),
    row("1. decode, MB/s"; $d.decode_s | inv($d.log_mb); 0; ""; null),
    row("1. decode, M frames/s"; $d.decode_s | inv($d.frames / 1e6); 2; ""; null),
    row("1. `cat LOG >/dev/null`, s"; $d.cat_s; 3; ""; null),
    row("1. `cat LOG >/dev/null`, MB/s"; $d.cat_s | inv($d.log_mb); 0; ""; null),
    row("1. decode speed / cat speed, same run"; $d.ratio; 2; ">= 0.10"; $d.ratio.median >= 0.1),
    ((["stamp_every_10", "a stamp every 10 beacons"], ["stamp_every_1", "a stamp before every beacon"]) as [$k, $what] |
     .process[$k] as $p |
     row("1. whole process: `quendar-decode --summary`, 200 MB log, \($what), s"; $p.decode_s; 3; ""; null),
     row("1. whole process: `cat LOG >/dev/null`, s"; $p.cat_s; 3; ""; null),
     row("1. whole process: decode speed / cat speed, in turn"; $p.ratio; 2; ">= 0.25"; $p.ratio.median >= 0.25),
     row("1. whole process: peak memory / log size"; one($p.peak_ratio); 2; "<= 1.5"; $p.peak_ratio <= 1.5)),
    row("2. DrawChannelChart + replot, 1,000 beacons, bars, ms"; $c["1000_bars"]; 2; "<= 20"; $c["1000_bars"].median <= 20),
    row("2. DrawChannelChart + replot, 1,000 beacons, line, ms"; $c["1000_line"]; 2; "<= 20"; $c["1000_line"].median <= 20),
    row("2. DrawChannelChart + replot, 100,000 beacons, bars, ms"; $c["100000_bars"]; 2; "<= 60"; $c["100000_bars"].median <= 60),
    row("2. DrawChannelChart + replot, 100,000 beacons, line, ms"; $c["100000_line"]; 2; "<= 60"; $c["100000_line"].median <= 60),
    row("3. load of \($l.files) logs, \($l.beacons) beacons, s"; $l.total_ms | scale(1e-3); 2; "<= 3"; $l.total_ms.median <= 3000),
    row("3. refresh after a file, files 1-10, ms"; $l.refresh_first_ms; 2; ""; null),
    row("3. chart redraw over the beacons of files 1-10, ms"; $l.redraw_first_ms; 2; ""; null),
    row("3. refresh after a file, last 10 files, ms"; $l.refresh_last_ms; 2; ""; null),
    row("3. chart redraw over all \($l.beacons) beacons, ms"; $l.redraw_last_ms; 2; ""; null),
    row("3. slowest refresh of the load, ms"; $l.refresh_max_ms; 2; ""; null),
    # The refresh is one chart redraw plus the view and the navigator: what it
    # adds to the redraw must not grow with the files before it.
    ($l.refresh_first_ms.median - $l.redraw_first_ms.median) as $early |
    ($l.refresh_last_ms.median - $l.redraw_last_ms.median) as $late |
    row("3. refresh beyond its chart redraw, files 1-10, ms"; {median: $early, min: null, max: null}; 2; ""; null),
    row("3. refresh beyond its chart redraw, last 10 files, ms"; {median: $late, min: null, max: null}; 2;
        "<= files 1-10 + 1 ms"; $late <= $early + 1),
    row("4. start-up, bare window with one empty plot, ms"; $s.bare; 1; ""; null),
    row("4. start-up, main window, ms"; $s.window; 1; ""; null),
    row("4. start-up, main window / bare, same run"; $s.ratio; 2; "<= 1.5"; $s.ratio.median <= 1.5),
    row("5. peak memory, decoding the 200 MB log (own process), MB"; .decode.process_peak_mb; 0; ""; null),
    row("5. peak memory of decoding / log size"; .decode.process_peak_ratio; 2; "< 1.5"; .decode.process_peak_ratio.median < 1.5),
    row("5. peak memory of decoding above start-up, MB"; .decode.grown_mb; 0; ""; null),
    row("5. the same / log size"; .decode.grown_ratio; 2; "< 1.5"; .decode.grown_ratio.median < 1.5),
    row("5. peak memory, load of \($l.files) logs in the window (own process), MB"; $l.peak_mb; 1; ""; null),
    row("5. the same, above the start-up of the window, MB"; $l.grown_mb; 1; ""; null),
    row("200 MB log in the window: load until painted, s"; $w.total_ms | scale(1e-3); 2; ""; null),
    row("200 MB log in the window: decode, s"; $w.decode_first_ms | scale(1e-3); 2; ""; null),
    row("200 MB log in the window: refresh after it, ms"; $w.refresh_first_ms; 0; ""; null),
    row("200 MB log in the window: chart redraw, \($w.beacons) beacons, ms"; $w.redraw_last_ms; 0; ""; null),
    row("200 MB log in the window: peak memory (own process), MB"; $w.peak_mb; 0; "< 1.5 x log"; $w.peak_mb.median * 1e6 < 1.5 * .decode.log_bytes),
    row("200 MB log in the window: peak above start-up, MB"; $w.grown_mb; 0; "< 1.5 x log"; $w.grown_mb.median * 1e6 < 1.5 * .decode.log_bytes),
    row("6. quendar-decode --summary, 200 MB log, s"; $x.summary.s; 2; ""; null),
    row("6. --csv (\($x.csv_bytes / 1e6 | round) MB file), s"; $x.csv.s; 2; ""; null),
    row("6. --csv / --summary, same run"; $x.csv.ratio; 2; "<= 3"; $x.csv.ratio.median <= 3),
    row("6. --tlm, s"; $x.tlm.s; 2; ""; null),
    row("6. --tlm / --summary, same run"; $x.tlm.ratio; 2; "<= 3"; $x.tlm.ratio.median <= 3),
    row("6. JSON listing >/dev/null, s"; $x.listing.s; 2; ""; null),
    row("6. JSON listing / --summary, same run"; $x.listing.ratio; 2; "<= 2"; $x.listing.ratio.median <= 2),
    row("6. peak memory, --summary, MB"; $x.summary.peak_mb; 0; ""; null),
    row("6. peak memory, --csv, MB"; $x.csv.peak_mb; 0; "<= --summary + 1"; $x.csv.peak_mb.median <= $x.summary.peak_mb.median + 1),
    row("6. peak memory, --tlm, MB"; $x.tlm.peak_mb; 0; "<= --summary + 1"; $x.tlm.peak_mb.median <= $x.summary.peak_mb.median + 1),
    row("6. peak memory, JSON listing, MB"; $x.listing.peak_mb; 0; "<= --summary + 1"; $x.listing.peak_mb.median <= $x.summary.peak_mb.median + 1),
    .limits as $k |
    row("6. limits: JSON listing with the example limits file, 200 MB log, s"; $k.listing_limits_s; 2; ""; null),
    row("6. limits: JSON listing, limits / none, in turn"; $k.listing_ratio; 2; "<= 1.1"; $k.listing_ratio.median <= 1.1),
    row("6. limits: JSON listing, limits / none, processor time"; $k.listing_cpu_ratio; 2; ""; null),
    row("6. limits: JSON listing, fastest run with limits / fastest without"; one($k.listing_best_ratio); 2; ""; null),
    row("6. limits: --summary, limits / none, in turn"; $k.summary_ratio; 2; "<= 1.1"; $k.summary_ratio.median <= 1.1),
    row("7. live: server write to JSON line, \($v.latency_frames) frames one by one, ms"; $v.latency_ms; 3; "< 2"; $v.latency_ms.median < 2),
    row("7. live: the same, 99th percentile, ms"; one($v.latency_p99_ms); 3; "< 10"; $v.latency_p99_ms < 10),
    row("7. live: \($v.burst_frames) frames sent at once, frames/s"; one($v.frames_per_s); 0; ">= 100000"; $v.frames_per_s >= 100000),
    row("7. live: frames of the burst lost"; one($v.burst_frames - $v.burst_lines); 0; "0"; $v.burst_lines == $v.burst_frames),
    .live_memory as $m |
    row("7. live: memory growth over \($m.nonbeacon_mb) MB of non-beacon frames, MB"; one($m.nonbeacon.growth_mb); 1; "<= 64"; $m.nonbeacon.growth_mb <= 64),
    row("7. live: memory growth over \($m.one_byte_frames) one-byte frames, MB"; one($m.one_byte.growth_mb); 1; "<= 64"; $m.one_byte.growth_mb <= 64),
    row("7. live: recording of \($m.small_mib) MiB of 16-byte frames, MiB"; one($m.small.recording_mib); 2; ""; null),
    ((.live_window, .live_window_100k) as $g |
    row("7. window at \($g.rate) frames/s over \($g.preloaded) beacons: refreshes per s"; one($g.refreshes / $g.wall_s); 2; "<= 5.5"; $g.refreshes / $g.wall_s <= 5.5),
    row("7. the same: refresh, ms each (replot and paint not in it)"; one($g.refresh_ms); 2; ""; null),
    row("7. the same: processor time of the window, ms per s"; one($g.cpu_ms_per_s); 1; ""; null),
    row("7. the same: a 10 ms timer late by, 99th percentile, ms"; one($g.tick_late_p99_ms); 2; ""; null)),
    .submit as $u |
    row("8. submission: a backlog of \($u.frames) frames, server answering at once, requests/s"; $u.requests_per_s; 0; ""; null),
    .mqtt as $q |
    row("8. MQTT: \($q.lines) lines published with QoS 1 to a local Mosquitto, lines/s"; $q.lines_per_s; 0; ""; null),
    .trends as $t |
    row("9. Trends over \($t.beacons) beacons (a year, 3 passes a day): opening until painted, ms"; $t.open_ms; 1; "<= 1000"; $t.open_ms.median <= 1000),
    row("9. Trends: zoom or pan step with replot, 8 bands, ms"; $t.step_ms; 2; "<= 16"; $t.step_ms.median <= 16),
    row("9. Trends: the same, 99th percentile, ms"; one($t.step_p99_ms); 2; "<= 33"; $t.step_p99_ms <= 33),
    row("9. Trends: memory of the window, 8 bands / store"; one($t.window_ratio); 2; "<= 0.5"; $t.window_ratio <= 0.5),
    .archive as $a |
    row("10. archive: --import of \($a.beacons) beacons (9 logs, an export) into a new SQLite archive, s"; $a.import_s; 2; ""; null),
    row("10. archive: --summary of the same files, s"; $a.summary_s; 2; ""; null),
    row("10. archive: --import / --summary, in turn"; $a.ratio; 2; "<= 5"; $a.ratio.median <= 5),
    row("10. archive: a day (\($a.day_beacons) beacons) out of \($a.archive_beacons), whole process, ms"; $a.day_ms; 1; "<= 50"; $a.day_ms.median <= 50),
    row("10. archive: size per beacon, bytes"; one($a.bytes_per_beacon); 0; ""; null),
    .live_archive as $la |
    row("10. live with --archive: server write to JSON line, ms"; $la.latency_ms; 3; "< 2"; $la.latency_ms.median < 2),
    row("10. live with --archive: \($la.burst_frames) frames sent at once, frames/s"; one($la.frames_per_s); 0; ">= 100000"; $la.frames_per_s >= 100000),
    row("10. live with --archive: frames of the burst lost"; one($la.burst_frames - $la.burst_lines); 0; "0"; $la.burst_lines == $la.burst_frames),
    .orbit as $o |
    row("11. orbit: JSON listing of \($o.beacons) beacons, each its own time, s"; $o.listing_s; 2; ""; null),
    row("11. orbit: the same with --tle (a place for each), more, s"; $o.orbit_extra_s; 2; "<= 1.0"; $o.orbit_extra_s.median <= 1.0),
    row("11. orbit: --passes over 30 days, whole process, s"; $o.passes_30d_s; 3; "<= 0.1"; $o.passes_30d_s.median <= 0.1)
' bench/results.json >"$tmp/rows.tsv"

echo
echo "$(nproc) cores, $(jq -r .date bench/results.json), commit $(jq -r .commit bench/results.json)."
echo "Median, min and max of: decode 7 runs, whole-process decoding 11 pairs with cat, chart 20, load of 365 logs 7 and of the 200 MB log 3 (a process each),"
echo "start-up 15 pairs, decoding memory 5 processes, exports 5 runs of each (a process each, in turn with --summary)."
echo "Chart, loads and the live window under xvfb-run -a, start-up offscreen; live reception one run each."
echo
awk -F '\t' '
    function num(v, d) { return v == "" ? "" : sprintf("%." d "f", v) }
    BEGIN { print "| Figure | median | min | max | target | |"; print "|---|---:|---:|---:|---|---|" }
    { printf "| %s | %s | %s | %s | %s | %s |\n", $1, num($2, $5), num($3, $5), num($4, $5), $6, $7 }
' "$tmp/rows.tsv"
echo
jq -r '"The chart painted before the next file was decoded after \(.load_365_logs.painted_between_min) of \(.load_365_logs.files) files (fewest over the runs); after the 200 MB log: \(.load_200mb_window.painted_between_min) of 1."' bench/results.json
