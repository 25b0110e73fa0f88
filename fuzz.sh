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
mkdir -p "$seeds/kiss" "$seeds/settings" "$seeds/satnogs"
"$gen" --beacons 3 --stamp-every 2 "$seeds/kiss/iso.kss"
"$gen" --beacons 3 --stamp-every 2 --german-stamps --shared-fend "$seeds/kiss/german-shared.kss"
"$gen" --beacons 8 --stamp-every 0 "$seeds/kiss/no-stamps.kss"
cp samples/*.kss "$seeds/kiss/"
"$gen" --satnogs-export --beacons 4 --bad-rows 2 "$seeds/satnogs/bad-rows.csv"
"$gen" --satnogs-export --beacons 12 --start "2099-12-31 23:59:00" "$seeds/satnogs/year-end.csv"
cp tests/data/satnogs/*.csv "$seeds/satnogs/"
printf '# snapshots\r\nIMAGE_PATH = /tmp/pics/\r\nSCREENSHOT=yes\r\n' > "$seeds/settings/crlf.ini"
printf 'image_path=/a=b/\nScreenShot = NO\n #x=1\n' > "$seeds/settings/lf.ini"

export ASAN_OPTIONS=detect_leaks=0
status=0
for target in build-fuzz/tests/fuzz/fuzz_*; do
    [ -f "$target" ] && [ -x "$target" ] || continue
    name=$(basename "$target")
    case "$name" in
        *settings*) corpus="$seeds/settings" ;;
        *satnogs*) corpus="$seeds/satnogs" ;;
        *) corpus="$seeds/kiss" ;;
    esac
    mkdir -p "build-fuzz/corpus/$name" "build-fuzz/crashes/$name"
    echo "== $name for $seconds s"
    "$target" -max_total_time="$seconds" -max_len=65536 -artifact_prefix="build-fuzz/crashes/$name/" \
              "build-fuzz/corpus/$name" "$corpus" || status=1
done
exit $status
