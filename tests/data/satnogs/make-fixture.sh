#!/bin/sh
# Writes the frame export fixture with our generator: 30 beacons heard by one
# to three stations each, every tenth sent again 20 minutes later, a note
# frame, newest first, with 3 rows that do not parse.
# Usage: make-fixture.sh GENERATOR
set -e
cd "$(dirname "$0")"
"$1" --satnogs-export --beacons 30 --start "2024-03-10 09:00:00" --seed 5 --bad-rows 3 frames-export.csv
