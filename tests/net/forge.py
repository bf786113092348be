# A forger on the link between two peers of a match, for the forgery test (root, inside a
# network namespace of the test's own). It watches the peers' datagrams on its interface (the
# bridge floods them there) and sends datagrams that carry the other side's source address and
# port, to the host as if from the joiner and to the joiner as if from the host:
#   - random bodies, RATE a second each way;
#   - copies of the latest real transport header seen in that direction followed by random
#     transport commands (a disconnect among them a third of the time), COPIES a second each
#     way, once with the header alone and once with the four bytes after it kept too (where a
#     checksum sits when there is one).
# Bounded: it stops after SECONDS, or at once when the file STOP exists, and then prints what it
# sent. Only to the two addresses given, which are the test's own.
#   forge.py IFACE HOST_ADDR HOST_PORT JOINER_ADDR RATE COPIES SECONDS STOP
import os
import random
import select
import socket
import struct
import sys
import time

iface, host_addr, host_port, joiner_addr = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
rate, copies, seconds, stop = int(sys.argv[5]), int(sys.argv[6]), float(sys.argv[7]), sys.argv[8]

# Sizes of the transport's commands by number (the fixed part, its 4-byte command header included).
COMMAND_SIZES = [0, 8, 48, 44, 8, 4, 6, 8, 24, 8, 12, 16, 24]
DISCONNECT = 4
SEND_COMMANDS = {6: 4, 7: 6, 8: 22, 9: 6, 12: 22}  # where each one's data length sits
PACKET_OUTGOING = 4

rng = random.Random(int.from_bytes(os.urandom(8), "little"))
sniff = socket.socket(socket.AF_PACKET, socket.SOCK_DGRAM, socket.htons(0x0800))  # from the IP header on
sniff.bind((iface, 0))
sniff.setblocking(False)
raw = socket.socket(socket.AF_INET, socket.SOCK_RAW, socket.IPPROTO_RAW)  # IP_HDRINCL implied
host_ip, joiner_ip = socket.inet_aton(host_addr), socket.inet_aton(joiner_addr)


def checksum16(data):
    if len(data) % 2:
        data += b"\0"
    total = sum(struct.unpack("!%dH" % (len(data) // 2), data))
    while total >> 16:
        total = (total & 0xFFFF) + (total >> 16)
    return (~total) & 0xFFFF


def datagram(src, sport, dst, dport, body):
    length = 8 + len(body)
    pseudo = src + dst + struct.pack("!BBH", 0, socket.IPPROTO_UDP, length)
    udp = struct.pack("!HHHH", sport, dport, length, 0) + body
    udp = udp[:6] + struct.pack("!H", checksum16(pseudo + udp) or 0xFFFF) + udp[8:]
    ip = struct.pack("!BBHHHBBH4s4s", 0x45, 0, 20 + length, rng.getrandbits(16), 0, 64, socket.IPPROTO_UDP, 0,
                     src, dst)
    return ip + udp


def random_commands():
    out = b""
    for _ in range(rng.randint(1, 3)):
        number = DISCONNECT if rng.random() < 1 / 3 else rng.randint(1, len(COMMAND_SIZES) - 1)
        flags = rng.choice([0, 0x80, 0x40, 0xC0])
        body = bytearray(rng.randbytes(COMMAND_SIZES[number] - 4))
        extra = b""
        if number in SEND_COMMANDS:
            n = rng.randint(0, 64)
            at = SEND_COMMANDS[number]
            body[at - 4:at - 2] = struct.pack("!H", n)
            extra = rng.randbytes(n)
        out += struct.pack("!BBH", number | flags, rng.choice([0, 0, 0xFF]), rng.getrandbits(16)) + body + extra
    return out


# The real traffic: the joiner's port and the latest header each way.
joiner_port = None
last_from = {}  # "joiner" / "host" -> latest payload seen from it
seen = {"joiner": 0, "host": 0}
sent = {"random": 0, "copies": 0}


def watch():
    global joiner_port
    for _ in range(256):
        try:
            frame, where = sniff.recvfrom(2048)
        except BlockingIOError:
            return
        if where[2] == PACKET_OUTGOING or len(frame) < 28:
            continue
        ihl = (frame[0] & 0x0F) * 4
        if frame[9] != socket.IPPROTO_UDP or len(frame) < ihl + 8:
            continue
        src, dst = frame[12:16], frame[16:20]
        sport, dport = struct.unpack("!HH", frame[ihl:ihl + 4])
        payload = frame[ihl + 8:]
        if src == joiner_ip and dst == host_ip and dport == host_port:
            joiner_port = sport
            last_from["joiner"] = payload
            seen["joiner"] += 1
        elif src == host_ip and dst == joiner_ip and sport == host_port and dport == joiner_port:
            last_from["host"] = payload
            seen["host"] += 1


def send(body, towards_host):
    if towards_host:
        packet = datagram(joiner_ip, joiner_port, host_ip, host_port, body)
        raw.sendto(packet, (host_addr, 0))
    else:
        packet = datagram(host_ip, host_port, joiner_ip, joiner_port, body)
        raw.sendto(packet, (joiner_addr, 0))


start = time.monotonic()
tick = 0.01  # sends come in bursts a hundredth of a second apart
next_at = start
while time.monotonic() - start < seconds and not os.path.exists(stop):
    watch()
    now = time.monotonic()
    if now < next_at:
        select.select([sniff], [], [], next_at - now)
        continue
    next_at += tick
    if joiner_port is None:
        continue
    for towards_host in (True, False):
        for _ in range(int(rate * tick)):
            send(rng.randbytes(rng.randint(1, 120)), towards_host)
            sent["random"] += 1
        real = last_from.get("joiner" if towards_host else "host")
        if real is None or len(real) < 2:
            continue
        header = 4 if real[0] & 0x80 else 2
        for i in range(int(copies * tick)):
            kept = real[:header + 4] if i % 2 else real[:header]
            send(kept + random_commands(), towards_host)
            sent["copies"] += 1
print("forger: %d random bodies, %d header copies with random commands; saw %d datagrams from the joiner, %d "
      "from the host; joiner port %s" % (sent["random"], sent["copies"], seen["joiner"], seen["host"], joiner_port))
