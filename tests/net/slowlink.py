# A link on loopback whose delay changes while a match goes on, for the delay test: it forwards
# the datagrams of one client (the joiner) from LISTEN_PORT to the host's TARGET_PORT and the
# host's answers back, each way after no delay until SWITCH seconds after the first datagram
# and after DELAY_MS from then on, in order. Bounded: it stops after SECONDS, or at once when the
# file STOP exists.
#   slowlink.py LISTEN_PORT TARGET_PORT DELAY_MS SWITCH SECONDS STOP
import collections
import os
import select
import socket
import sys
import time

listen_port, target_port, delay_ms = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
switch, seconds, stop = float(sys.argv[4]), float(sys.argv[5]), sys.argv[6]

outer = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
outer.bind(("127.0.0.1", listen_port))
inner = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
inner.connect(("127.0.0.1", target_port))
client = None
first = None
queue = collections.deque()  # (due, socket, bytes, address or None)
forwarded = 0
start = time.monotonic()
while time.monotonic() - start < seconds and not os.path.exists(stop):
    now = time.monotonic()
    wait = 0.05
    if queue:
        wait = max(0.0, min(wait, queue[0][0] - now))
    ready, _, _ = select.select([outer, inner], [], [], wait)
    now = time.monotonic()
    delay = delay_ms / 1000 if first is not None and now - first >= switch else 0.0
    for s in ready:
        try:
            data, address = s.recvfrom(2048)
        except OSError:  # the host's port refused an earlier datagram
            continue
        if s is outer:
            if first is None:
                first = now
            if client is None:
                client = address
            if address == client:
                queue.append((now + delay, inner, data, None))
        elif client is not None:
            queue.append((now + delay, outer, data, client))
    while queue and queue[0][0] <= time.monotonic():
        _, s, data, address = queue.popleft()
        try:
            if address is None:
                s.send(data)
            else:
                s.sendto(data, address)
            forwarded += 1
        except OSError:
            pass
print("slowlink: %d datagrams forwarded" % forwarded)
