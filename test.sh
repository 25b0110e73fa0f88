#!/bin/sh
# Builds everything and runs every test.
set -e
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUENDAR_GUI=ON -DQUENDAR_SANITIZE=OFF >/dev/null
cmake --build build
cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure
