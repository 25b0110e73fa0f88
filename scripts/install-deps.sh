#!/bin/sh
# Installs the Debian packages that building and running the decoder need,
# and the extra packages named, when any is missing. Its own output goes to
# standard error: run.sh's standard output is the decoder's.
# Usage: scripts/install-deps.sh [EXTRA-PACKAGE...]
set -e
# qt6-serialport-dev: live reception from a serial line.
# fonts-liberation2: Liberation Sans, the face the window's layout is measured in.
# libmosquitto-dev: --mqtt publishes through libmosquitto, the broker's own client library.
# ca-certificates: the roots an https:// telemetry server's certificate is checked against.
# libqt6sql6-sqlite, libqt6sql6-psql: the archive, in a SQLite file or on a PostgreSQL server.
# libsqlite3-dev: many rows are written into a SQLite archive through SQLite's own interface.
# test.sh adds what only the tests use (scripts/test-packages), test.sh and
# package.sh what checking an install needs (scripts/install-check-packages).
packages="cmake ninja-build g++ qt6-base-dev libqcustomplot-dev libgl-dev qt6-serialport-dev
          fonts-liberation2 libmosquitto-dev ca-certificates libqt6sql6-sqlite libqt6sql6-psql libsqlite3-dev $*"
# A package whose files are in place counts, also while its triggers (a
# MIME or icon cache, say) wait for another install to run them.
installed() {
    case "$(dpkg-query -W -f='${Status}' "$1" 2>/dev/null)" in
        "install ok installed" | "install ok triggers-pending" | "install ok triggers-awaited") return 0 ;;
    esac
    return 1
}
missing=""
for p in $packages; do
    installed "$p" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
exec >&2
echo "Installing:$missing"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
# Another install holding the dpkg lock is waited for, not failed on.
wait_lock="-o DPkg::Lock::Timeout=600"
$sudo apt-get $wait_lock update
DEBIAN_FRONTEND=noninteractive $sudo apt-get $wait_lock install -y $missing
