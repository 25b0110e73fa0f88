#!/bin/sh
# Builds the Debian package in build-package, checks it with lintian (no
# error, no warning), installs it with apt-get, runs the installed programs,
# checks the desktop entry and the AppStream file and removes the package
# again; the package stays in build-package/. Uses sudo when not run as root.
set -e
cd "$(dirname "$0")"

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive

run() {
    echo "+ $*"
    "$@"
}

# dpkg-shlibdeps (dpkg-dev) and file find the libraries' packages; lintian
# checks the package, desktop-file-validate (desktop-file-utils) and
# appstreamcli (appstream) the installed entry and AppStream file.
. scripts/install-check-packages
run scripts/install-deps.sh $InstallCheckPackages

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
deb="$(pwd)/$1"
run dpkg-deb --info "$deb"
run dpkg-deb --contents "$deb"
# Root builds packages too; lintian would refuse it without being told.
lintian_root=""
[ "$(id -u)" -eq 0 ] && lintian_root="--allow-root"
run lintian $lintian_root --fail-on error,warning "$deb"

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
run appstreamcli validate --no-net /usr/share/metainfo/org.quendar.Decoder.metainfo.xml

trap - EXIT
run $sudo apt-get remove -y quendar-decoder
echo "package.sh: built, checked by lintian, installed, run and removed: the package is"
echo "    $deb"
echo "Install it with: sudo apt-get install $deb   (as root: apt-get install $deb)"
