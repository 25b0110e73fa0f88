#!/bin/sh
# Remakes gr-satellites-stream.kss: the raw bytes a client reads from
# gr-satellites' KISS TCP server while it decodes three QUENDAR beacons from
# AFSK 1200 audio that gen_packets made. The time-stamp frames carry the wall
# clock of the run, so every run gives other time stamps; the beacons are the
# same. Needs the Debian packages direwolf (gen_packets), gr-satellites and
# gnuradio (gr-satellites' own Python needs it but does not depend on it).
# Not run by the tests.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The beacons of the README, as gen_packets input: every information byte as
# a <0xNN> escape; gen_packets adds the line feed that ends each frame.
cat > "$work/beacons.txt" <<'EOF'
N0CALL>CQ:<0x11><0x11><0x11><0x11><0x11><0x11><0x11><0x11><0x11><0x11><0x11><0x11><0x11><0x20><0xdd><0x1c><0x40><0x00><0x00><0x03><0x1e><0x7b><0x01><0x02><0x91><0x8c><0x8b><0x00><0x00>
N0CALL>CQ:<0x11><0x11><0x11><0x11><0x11><0x11><0x11><0x11><0x11><0x11><0x11><0x11><0x11><0x20><0xdd><0x1c><0x54><0x00><0x00><0x02><0x1e><0xc0><0x01><0x02><0xdb><0x8c><0x8b><0x00><0x00>
N0CALL>CQ:<0x11><0x11><0x11><0x11><0x11><0x11><0x11><0x11><0x11><0x11><0x11><0x11><0x11><0x20><0xdd><0x1c><0x68><0x00><0x00><0x00><0xff><0x00><0xff><0x00><0x3c><0x00><0x3d><0x00><0x00>
EOF
gen_packets -r 48000 -o "$work/beacons.wav" "$work/beacons.txt" > "$work/gen_packets.log" 2>&1

# Raw 16-bit samples: 5 s of silence first, since the server only sends to
# clients already connected and gr-satellites needs a few seconds to start;
# 1 s after, so the last frame is out before the input ends.
{
    head -c 480000 /dev/zero
    tail -c +45 "$work/beacons.wav"
    head -c 96000 /dev/zero
} > "$work/beacons.raw"

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

gr_satellites "$here/quendar-afsk1200.yml" --rawint16 "$work/beacons.raw" --samp_rate 48000 \
    --throttle --kiss_server "$port" > "$work/gr_satellites.log" 2>&1 &
receiver=$!

# Connects as soon as the server listens and keeps every byte until
# gr-satellites closes the connection at the end of its input.
python3 - "$port" "$work/stream.kss" <<'EOF'
import socket, sys, time
deadline = time.monotonic() + 60
while True:
    try:
        s = socket.create_connection(("127.0.0.1", int(sys.argv[1])))
        break
    except OSError:
        if time.monotonic() > deadline:
            sys.exit("gr-satellites' KISS server did not answer")
        time.sleep(0.05)
s.settimeout(60)
data = b""
while True:
    chunk = s.recv(65536)
    if not chunk:
        break
    data += chunk
open(sys.argv[2], "wb").write(data)
EOF
wait "$receiver" || { cat "$work/gr_satellites.log"; exit 1; }

frames=$(python3 -c 'import sys; print(sum(1 for p in open(sys.argv[1], "rb").read().split(b"\xc0") if p))' "$work/stream.kss")
if [ "$frames" != 6 ]; then
    echo "expected 3 time stamps and 3 beacons, got $frames frames" >&2
    exit 1
fi
cp "$work/stream.kss" "$here/gr-satellites-stream.kss"
echo "wrote $here/gr-satellites-stream.kss"
