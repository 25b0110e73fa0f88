#!/bin/sh
# Installs the Debian packages the build needs, when any is missing.
# Usage: scripts/install-deps.sh [EXTRA-PACKAGE...]
set -e
# direwolf: the live reception tests run it as the station's TNC; socat makes
# the pseudo-terminal pairs that stand for a TNC on a serial line.
# qt6-serialport-dev: live reception from a serial line.
# fonts-liberation2: Liberation Sans, the face the window's layout is measured in.
# test.sh and package.sh add what checking an install needs
# (scripts/install-check-packages).
# mosquitto, mosquitto-clients: the MQTT recipe is tested against a real broker.
# libmosquitto-dev: --mqtt publishes through libmosquitto, the broker's own client library.
# ca-certificates: the roots an https:// telemetry server's certificate is checked against.
# openssl: the https test makes its server's certificate at test time.
# libqt6sql6-sqlite, libqt6sql6-psql: the archive, in a SQLite file or on a PostgreSQL server.
# libsqlite3-dev: many rows are written into a SQLite archive through SQLite's own interface.
# postgresql: the archive's tests run a real server of their own.
# tzdata: the submission tests run in Asia/Tokyo, so a local time anywhere shows.
packages="cmake ninja-build g++ qt6-base-dev libqcustomplot-dev libgl-dev qt6-serialport-dev desktop-file-utils direwolf
          socat fonts-liberation2 mosquitto mosquitto-clients libmosquitto-dev ca-certificates openssl tzdata
          libqt6sql6-sqlite libqt6sql6-psql libsqlite3-dev postgresql $*"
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
echo "Installing:$missing"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
# Another install holding the dpkg lock is waited for, not failed on.
wait_lock="-o DPkg::Lock::Timeout=600"
$sudo apt-get $wait_lock update
DEBIAN_FRONTEND=noninteractive $sudo apt-get $wait_lock install -y $missing
