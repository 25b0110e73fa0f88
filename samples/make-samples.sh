#!/bin/sh
# Writes the bundled sample logs with our generator. Usage: make-samples.sh GENERATOR
set -e
gen="$1"
cd "$(dirname "$0")"
"$gen" --beacons 12 --stamp-every 4 --start "2017-06-21 12:00:00" --seed 1 quendar-2017-06-21.kss
"$gen" --beacons 60 --stamp-every 6 --german-stamps --shared-fend --start "2024-03-02 08:15:00" --seed 2 quendar-2024-03-02.kss
"$gen" --beacons 150 --stamp-every 10 --start "2025-11-30 21:40:00" --seed 3 quendar-2025-11-30.kss
