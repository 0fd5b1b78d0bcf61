#!/usr/bin/env python3
"""Records a receive log for demo mode from the device simulator, on loopback.

The simulator sends its status cycles over UDP from 127.0.0.2 to 127.0.0.1;
the lines are kept in the receive log's format (time stamp, sentence, and an
end-of-cycle marker behind every mobile-IP status), one second apart. With
<first>, the cycles before it are let pass unrecorded, so that the log starts
further into the trip.
Usage: scripts/record_demo_log.py <vantabox-sim> <cycles> <output> [<first>]
"""
import datetime
import socket
import subprocess
import sys

sim, cycles, output = sys.argv[1], int(sys.argv[2]), sys.argv[3]
first = int(sys.argv[4]) if len(sys.argv) > 4 else 0
receiver = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
receiver.bind(("127.0.0.1", 0))
receiver.settimeout(5)
port = receiver.getsockname()[1]
device = subprocess.Popen([sim, "--channel", "udp", "--device-ip", "127.0.0.2", "--program-ip", "127.0.0.1",
                           "--udp-port", str(port), "--rate", "50", "--cycles", str(first + cycles), "--seed", "7"],
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
stamp = datetime.datetime(2026, 3, 5, 9, 0, 0)
log = bytearray()
seen = 0
skipped = 0
pending = b""
try:
    while seen < cycles:
        pending += receiver.recv(65536)
        *lines, pending = pending.split(b"\r\n")
        for line in lines:
            line = line.strip()
            if not line or (b"GPTXT" not in line and b"GPGGA" not in line):
                continue
            if skipped < first:
                skipped += b"MGSMIA" in line
                continue
            log += stamp.strftime("%d.%m.%Y %H:%M:%S ").encode() + line + b"\n"
            if b"MGSMIA" in line:
                log += b"\n\r***end of data***\n\r"
                seen += 1
                stamp += datetime.timedelta(seconds=1)
except socket.timeout:
    pass
finally:
    device.terminate()
    device.wait()
if seen == 0:
    sys.exit("no status cycle received")
with open(output, "wb") as out:
    out.write(bytes(log))
print(f"{seen} cycles in {output}")
