#!/bin/sh
# Renders the sized PNG icons from the SVG after it changes. The PNGs are
# committed, so a build needs no converter; this one is Debian's
# librsvg2-bin (rsvg-convert).
set -e
cd "$(dirname "$0")"
for size in 16 32 48 64 128 256; do
    mkdir -p "${size}x${size}"
    rsvg-convert -w "$size" -h "$size" org.quendar.Decoder.svg -o "${size}x${size}/org.quendar.Decoder.png"
    echo "${size}x${size}/org.quendar.Decoder.png"
done
