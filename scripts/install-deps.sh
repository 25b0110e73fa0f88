#!/bin/sh
# Installs the Debian packages the build needs, when any is missing.
# Usage: scripts/install-deps.sh [EXTRA-PACKAGE...]
set -e
# direwolf: the live reception tests run it as the station's TNC.
# fonts-liberation2: Liberation Sans, the face the window's layout is measured in.
packages="cmake ninja-build g++ qt6-base-dev libqcustomplot-dev libgl-dev desktop-file-utils direwolf fonts-liberation2 $*"
missing=""
for p in $packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "Installing:$missing"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y $missing
