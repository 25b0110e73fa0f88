#!/bin/sh
# Remakes gr-satellites-request.http: the HTTP request that gr-satellites'
# own telemetry submitter (its `submit` block, the one gr_satellites runs
# with telemetry submission on) sends for one QUENDAR beacon, as a server on
# a loopback port received it, byte for byte. The station: NORAD 99999,
# N0CALL at 48.1 N 11.5 W; the frame: the README's beacon without its KISS
# command byte, received 2017-06-21 12:00:00 UTC (the block's "initial
# timestamp", so the time it sends is that instant plus the few microseconds
# the block takes). Needs the Debian packages gr-satellites and gnuradio.
# Not run by the tests.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'kill "$server" 2>/dev/null || true; rm -rf "$work"' EXIT

# A server that keeps the first request whole, answers 201 and ends.
python3 - "$work/port" "$work/request.http" <<'PYEOF' &
import socket, sys
listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(1)
open(sys.argv[1], "w").write(str(listener.getsockname()[1]))
connection, _ = listener.accept()
connection.settimeout(30)
data = b""
while b"\r\n\r\n" not in data:
    data += connection.recv(65536)
head, _, body = data.partition(b"\r\n\r\n")
length = 0
for line in head.split(b"\r\n")[1:]:
    name, _, value = line.partition(b":")
    if name.strip().lower() == b"content-length":
        length = int(value.strip())
while len(body) < length:
    body += connection.recv(65536)
open(sys.argv[2], "wb").write(head + b"\r\n\r\n" + body)
connection.sendall(b"HTTP/1.1 201 Created\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
connection.close()
PYEOF
server=$!
while [ ! -s "$work/port" ]; do sleep 0.1; done
port=$(cat "$work/port")

# Debian's own Python, where the packages put gnuradio and satellites.
/usr/bin/python3 - "$port" <<'PYEOF'
import sys
import pmt
from satellites import submit

frame = bytes.fromhex(
    "86A240404040E09C60868298986103F0" + "11" * 13 + "20DD1C40000003 1E7B0102918C8B000000".replace(" ", ""))
assert len(frame) == 46
block = submit("http://127.0.0.1:{}/api/telemetry/".format(sys.argv[1]),
               99999, "N0CALL", -11.5, 48.1, "2017-06-21T12:00:00")
block.handle_msg(pmt.cons(pmt.PMT_NIL, pmt.init_u8vector(len(frame), list(frame))))
PYEOF
wait "$server"
cp "$work/request.http" "$here/gr-satellites-request.http"
echo "wrote $here/gr-satellites-request.http"
