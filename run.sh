#!/bin/sh
# Builds the decoder and starts it on the given logs, or on the bundled samples.
# Installs only what building and running need. Its standard output is the
# decoder's (the listing, without a display): the build says its progress on
# standard error.
set -e
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUENDAR_GUI=ON -DQUENDAR_SANITIZE=OFF \
      -DQUENDAR_TESTS=OFF -DQUENDAR_BENCH=OFF >&2
cmake --build build >&2
if [ "$#" -eq 0 ]; then
    set -- samples/*.kss
fi
if [ -x build/src/window/quendar-decoder ] && [ -n "$DISPLAY$WAYLAND_DISPLAY" ]; then
    exec build/src/window/quendar-decoder "$@"
fi
echo "No display: decoding with the batch program quendar-decode instead." >&2
exec build/src/batch/quendar-decode "$@"
