#!/bin/sh
# Builds the Debian package in build-package, installs it with apt-get, runs
# the installed programs, checks the desktop entry and removes the package
# again. Uses sudo when not run as root.
set -e
cd "$(dirname "$0")"

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive

run() {
    echo "+ $*"
    "$@"
}

# dpkg-shlibdeps (dpkg-dev) and file find the libraries' packages;
# desktop-file-validate (desktop-file-utils) checks the installed entry.
run scripts/install-deps.sh dpkg-dev file desktop-file-utils

run cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DQUENDAR_GUI=ON -DQUENDAR_SANITIZE=OFF -DQUENDAR_TESTS=OFF -DQUENDAR_BENCH=OFF
# An older package left in the folder would be taken for this one.
run rm -f build-package/quendar-decoder_*.deb
run cmake --build build-package --target package
set -- build-package/quendar-decoder_*.deb
if [ "$#" -ne 1 ] || [ ! -f "$1" ]; then
    echo "package.sh: expected one build-package/quendar-decoder_*.deb, found: $*" >&2
    exit 1
fi
deb="./$1"
run dpkg-deb --info "$deb"
run dpkg-deb --contents "$deb"

# The same version installed before would be kept as it is.
if dpkg-query -W -f="\${Status}" quendar-decoder 2>/dev/null | grep -q "^install ok"; then
    run $sudo apt-get remove -y quendar-decoder
fi
# The package's own dependencies come from the archive: without package
# lists apt-get could not find them.
if ! apt-get install --simulate "$deb" >/dev/null 2>&1; then
    run $sudo apt-get update
fi
run $sudo apt-get install -y "$deb"
trap '$sudo apt-get remove -y quendar-decoder' EXIT

run /usr/bin/quendar-decode --version
echo "+ /usr/bin/quendar-decode samples/quendar-2017-06-21.kss | head -3"
listing=$(/usr/bin/quendar-decode samples/quendar-2017-06-21.kss)
printf '%s\n' "$listing" | head -3
# The window's libraries resolve too: it answers without a display.
run env QT_QPA_PLATFORM=offscreen /usr/bin/quendar-decoder --version
run desktop-file-validate /usr/share/applications/org.quendar.Decoder.desktop

trap - EXIT
run $sudo apt-get remove -y quendar-decoder
echo "package.sh: $deb built, installed, run and removed"
