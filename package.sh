#!/bin/sh
# Builds the Debian package, checks it with lintian (no error, no warning),
# installs it with apt-get, runs the installed programs, checks the desktop
# entry and the AppStream file and removes the package again. An existing
# Release build of this tree (./run.sh's build/, else build-package/, else
# ./test.sh's build-test/) makes the package, brought up to date, instead of
# a second full build; without one it is built in build-package/. The package
# stays in that folder. Uses sudo when not run as root; waits for another
# install that holds the package manager's lock.
set -e
cd "$(dirname "$0")"

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive

# Another install holding the dpkg lock is waited for, not failed on.
wait_lock="-o DPkg::Lock::Timeout=600"

run() {
    echo "+ $*"
    "$@"
}

# dpkg-shlibdeps (dpkg-dev) and file find the libraries' packages; lintian
# checks the package, desktop-file-validate (desktop-file-utils) and
# appstreamcli (appstream) the installed entry and AppStream file.
. scripts/install-check-packages
run scripts/install-deps.sh $InstallCheckPackages

# A build folder whose settings make the package as a build of its own
# would: Release, with the window, without sanitizers or fuzz targets, of
# this very tree (a folder copied from elsewhere is not).
builds_package() {
    cache="$1/CMakeCache.txt"
    [ -f "$cache" ] || return 1
    grep -qx "CMAKE_HOME_DIRECTORY:INTERNAL=$(pwd)" "$cache" &&
        grep -qx "CMAKE_BUILD_TYPE:STRING=Release" "$cache" &&
        grep -qx "QUENDAR_GUI:BOOL=ON" "$cache" &&
        grep -qx "QUENDAR_SANITIZE:BOOL=OFF" "$cache" &&
        ! grep -qx "QUENDAR_FUZZ:BOOL=ON" "$cache"
}
build=""
for candidate in build build-package build-test; do
    if builds_package "$candidate"; then
        build=$candidate
        break
    fi
done
if [ -n "$build" ]; then
    echo "package.sh: the Release build in $build/ makes the package"
else
    build=build-package
    run cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DQUENDAR_GUI=ON -DQUENDAR_SANITIZE=OFF -DQUENDAR_TESTS=OFF -DQUENDAR_BENCH=OFF
fi
# An older package left in the folder would be taken for this one.
run rm -f "$build"/quendar-decoder_*.deb
run cmake --build "$build" --target package
set -- "$build"/quendar-decoder_*.deb
if [ "$#" -ne 1 ] || [ ! -f "$1" ]; then
    echo "package.sh: expected one $build/quendar-decoder_*.deb, found: $*" >&2
    exit 1
fi
deb="$(pwd)/$1"
run dpkg-deb --info "$deb"
run dpkg-deb --contents "$deb"
# Root builds packages too; lintian would refuse it without being told.
lintian_root=""
[ "$(id -u)" -eq 0 ] && lintian_root="--allow-root"
run lintian $lintian_root --fail-on error,warning "$deb"

# The same version installed before would be kept as it is.
if dpkg-query -W -f="\${Status}" quendar-decoder 2>/dev/null | grep -q "^install ok"; then
    run $sudo apt-get $wait_lock remove -y quendar-decoder
fi
# The package's own dependencies come from the archive: without package
# lists apt-get could not find them.
if ! apt-get install --simulate "$deb" >/dev/null 2>&1; then
    run $sudo apt-get $wait_lock update
fi
run $sudo apt-get $wait_lock install -y "$deb"
trap '$sudo apt-get $wait_lock remove -y quendar-decoder' EXIT

run /usr/bin/quendar-decode --version
echo "+ /usr/bin/quendar-decode samples/quendar-2017-06-21.kss | head -3"
listing=$(/usr/bin/quendar-decode samples/quendar-2017-06-21.kss)
printf '%s\n' "$listing" | head -3
# The window's libraries resolve too: it answers without a display.
run env QT_QPA_PLATFORM=offscreen /usr/bin/quendar-decoder --version
run desktop-file-validate /usr/share/applications/org.quendar.Decoder.desktop
run appstreamcli validate --no-net /usr/share/metainfo/org.quendar.Decoder.metainfo.xml

trap - EXIT
run $sudo apt-get $wait_lock remove -y quendar-decoder
echo "package.sh: built, checked by lintian, installed, run and removed: the package is"
echo "    $deb"
echo "Install it with: sudo apt-get install $deb   (as root: apt-get install $deb)"
