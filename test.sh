#!/bin/sh
# Builds everything with its tests and runs every test.
# Usage: ./test.sh [release|sanitize|all] [CTEST-OPTION...]
#   release   (the default) every test, in the Release build as shipped
#   sanitize  every test under AddressSanitizer and UndefinedBehaviorSanitizer
#   all       both passes, one after the other: what CI (.ci/run) runs
# Further options go to ctest, e.g. ./test.sh release -R tst_kiss_reader.
#
# The build folders are this script's own (build-test, build-test-asan) and
# every setting that matters is given on each run, so nothing that ./run.sh,
# ./bench.sh or an install recipe configured reaches the tests.
set -e
cd "$(dirname "$0")"
passes=release
case "$1" in
    release | sanitize) passes="$1"; shift ;;
    all) passes="release sanitize"; shift ;;
esac
. scripts/test-packages
. scripts/install-check-packages
scripts/install-deps.sh $TestPackages $InstallCheckPackages
export QT_QPA_PLATFORM=offscreen
# Tests wait on servers, TNCs and timers more than on the processor: two at a
# time per core keeps both cores busy. Tests that share a port, a device or a
# folder hold a resource lock (tests/*/CMakeLists.txt).
jobs=$(( $(nproc) * 2 ))

configure() {
    dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja -DQUENDAR_TESTS=ON -DQUENDAR_BENCH=OFF -DQUENDAR_FUZZ=OFF \
          -DQUENDAR_GUI=ON -DQUENDAR_WERROR=ON "$@" >/dev/null
}
run_tests() {
    (cd "$1" && ctest --output-on-failure --no-tests=error -j "$jobs" $ctest_options)
}
ctest_options="$*"

for pass in $passes; do
    case "$pass" in
    release)
        configure build-test -DCMAKE_BUILD_TYPE=Release -DQUENDAR_SANITIZE=OFF
        cmake --build build-test
        run_tests build-test
        ;;
    sanitize)
        # Qt keeps some allocations until exit on purpose: leaks are not what
        # we look for here. -O1 with line tables: the tests run several times
        # faster than at -O0 and the reports still name file and line.
        export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
        export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
        configure build-test-asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
                  -DQUENDAR_SANITIZE=ON
        cmake --build build-test-asan
        run_tests build-test-asan
        ;;
    esac
done
