#!/bin/sh
# Builds the libFuzzer targets with clang and runs each for SECONDS (60 by
# default) from a seed corpus written by our log generator.
# Usage: ./fuzz.sh [SECONDS]
set -e
cd "$(dirname "$0")"
seconds="${1:-60}"
scripts/install-deps.sh clang libclang-rt-14-dev
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
      -DQUENDAR_GUI=OFF -DQUENDAR_FUZZ=ON >/dev/null
cmake --build build-fuzz

seeds=build-fuzz/seeds
gen=build-fuzz/samples/generator/quendar-genlog
mkdir -p "$seeds/kiss" "$seeds/settings" "$seeds/satnogs" "$seeds/spool" "$seeds/reason" "$seeds/ledger" "$seeds/mqtt" "$seeds/limits" "$seeds/elements"
"$gen" --beacons 3 --stamp-every 2 "$seeds/kiss/iso.kss"
"$gen" --beacons 3 --stamp-every 2 --german-stamps --shared-fend "$seeds/kiss/german-shared.kss"
"$gen" --beacons 8 --stamp-every 0 "$seeds/kiss/no-stamps.kss"
cp samples/*.kss "$seeds/kiss/"
"$gen" --satnogs-export --beacons 4 --bad-rows 2 "$seeds/satnogs/bad-rows.csv"
"$gen" --satnogs-export --beacons 12 --start "2099-12-31 23:59:00" "$seeds/satnogs/year-end.csv"
cp tests/data/satnogs/*.csv "$seeds/satnogs/"
printf '# snapshots\r\nIMAGE_PATH = /tmp/pics/\r\nSCREENSHOT=yes\r\n' > "$seeds/settings/crlf.ini"
printf 'image_path=/a=b/\nScreenShot = NO\n #x=1\n' > "$seeds/settings/lf.ini"
cp data/limits.ini "$seeds/limits/example.ini"
printf '[Batt Voltage]\r\nred_low = 3,5\r\nyellow_low=3.7 ; V\r\n[Mode]\r\n3 = nominal\r\nred_high = 1e999\r\n[x\r\n' > "$seeds/limits/bad.ini"
# Element sets: a history with a name line, a bad checksum and a deep-space
# set (SGP4's own verification file, where python3-sgp4 is installed).
printf 'QUENDAR\n1 99999U 26001A   26340.50000000  .00001234  00000-0  45678-4 0  9998\n2 99999  97.4512 123.4567 0012345  87.6543 272.4321 15.21234567 12348\n1 99999U 26001A   26341.25000000  .00021234  00000-0  31234-3 0  9995\r\n2 99999  51.6412 301.2345 0005123  45.6789 314.5678 15.50123456 23454\r\n' > "$seeds/elements/history.tle"
printf '1 99999U 26001A   26339.75000000  .00000456  00000-0  12345-4 0  9993\n2 99999  85.1234  12.3456 0500000 200.1234 159.8765 13.80123456 34561\n1 04632U 70093B   04031.91070959 -.00000084  00000-0  10000-3 0  9955\n2 04632  11.4628 273.1101 1450506 207.6000 143.9350  1.20231981 44145\n' > "$seeds/elements/bad.tle"
ver=/usr/lib/python3/dist-packages/sgp4/SGP4-VER.TLE
[ -f "$ver" ] && cp "$ver" "$seeds/elements/"
printf 'NORAD = 99999\nCALLSIGN=N0CALL\nLOCATION = 48.1,-11.5\nSUBMIT_URL=http://127.0.0.1/\n' > "$seeds/settings/station.ini"
# A spool as the programs write it (the checksums are CRC-32 of each line's
# text), and one a crash cut in the middle of a line.
printf 'E 1 1498046400000 86A240*95be9f45\nE 2 1498046401000 9C6086*279cf7ad\nS 1*55e16d63\n' > "$seeds/spool/whole.txt"
printf 'E 1 1498046400000 86A240*95be9f45\nE 2 14980' > "$seeds/spool/torn.txt"
# A ledger as the programs write it, one cut off, and a set-aside line.
printf 'L 1498046405000 1498046400000 86A240*c41e0b4c\nL 1498046406000 1498046401000 9C6086*7aa978b7\n' > "$seeds/ledger/whole.txt"
printf 'L 1498046405000 1498046400000 86A240*c41e0b4c\nL 14980464' > "$seeds/ledger/torn.txt"
printf '2017-06-21T12:00:00.250Z 86A240 HTTP 400 Bad Request: {"frame": 1}\n' > "$seeds/ledger/set-aside.txt"
# An MQTT spool: two lines, the first acknowledged; and one cut off.
printf 'M 1 7B7D*e9b476ce\nM 2 7B2261223A317D*0072b3ca\nA 1*4a431a7d\n' > "$seeds/mqtt/whole.txt"
printf 'M 1 7B7D*e9b476ce\nM 2 7B22' > "$seeds/mqtt/torn.txt"
printf 'Bad Request{"frame":["Frame is not a valid hex string."]}' > "$seeds/reason/json.txt"
printf 'Bad\r\nRequest\000<html>\n<body>\xc3\xbc\xff</body></html>' > "$seeds/reason/html.txt"

export ASAN_OPTIONS=detect_leaks=0
status=0
for target in build-fuzz/tests/fuzz/fuzz_*; do
    [ -f "$target" ] && [ -x "$target" ] || continue
    name=$(basename "$target")
    case "$name" in
        *settings*) corpus="$seeds/settings" ;;
        *limits*) corpus="$seeds/limits" ;;
        *element*) corpus="$seeds/elements" ;;
        *satnogs*) corpus="$seeds/satnogs" ;;
        *spool*) corpus="$seeds/spool" ;;
        *ledger*) corpus="$seeds/ledger" ;;
        *mqtt*) corpus="$seeds/mqtt" ;;
        *reason*) corpus="$seeds/reason" ;;
        *) corpus="$seeds/kiss" ;;
    esac
    mkdir -p "build-fuzz/corpus/$name" "build-fuzz/crashes/$name"
    echo "== $name for $seconds s"
    "$target" -max_total_time="$seconds" -max_len=65536 -artifact_prefix="build-fuzz/crashes/$name/" \
              "build-fuzz/corpus/$name" "$corpus" || status=1
done
exit $status
