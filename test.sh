#!/bin/sh
# Builds everything and runs every test: once in Release, once more with
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -e
cd "$(dirname "$0")"
. scripts/install-check-packages
scripts/install-deps.sh $InstallCheckPackages
export QT_QPA_PLATFORM=offscreen

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUENDAR_GUI=ON -DQUENDAR_SANITIZE=OFF -DQUENDAR_WERROR=ON >/dev/null
cmake --build build
(cd build && ctest --output-on-failure)

# Qt keeps some allocations until exit on purpose: leaks are not what we look for here.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUENDAR_GUI=ON -DQUENDAR_SANITIZE=ON -DQUENDAR_WERROR=ON >/dev/null
cmake --build build-asan
(cd build-asan && ctest --output-on-failure)
