#!/usr/bin/env python3
"""Small X11 helper for the end-to-end tests, talking to libX11 through ctypes (no extra packages).

  xhelper.py close WINDOW                  asks the window to close, as a window manager's close
                                           button does (WM_DELETE_WINDOW)
  xhelper.py pixel WINDOW X Y              prints the colour (RRGGBB) the window shows at game
                                           pixel (X, Y) of the 640 x 480 screen
  xhelper.py wait-pixel WINDOW X Y RRGGBB SECONDS
                                           waits until it shows that colour; exit 1 on time-out
  xhelper.py digest WINDOW                 prints the SHA-256 of the 640 x 480 game pixels shown
                                           (one sample of each, as RRGGBB bytes): two windows
                                           that show the same screen give the same digest
  xhelper.py lit WINDOW                    exit 0 when any sampled game pixel is not black
  xhelper.py picture WINDOW                prints the window's size and where the picture sits
                                           in it: "W H X Y PW PH", the smallest rectangle that
                                           holds every pixel that is not black
  xhelper.py origin WINDOW                 prints the window's top left corner on the screen and
                                           its size: "X Y W H"
  xhelper.py region-has WINDOW X1 Y1 X2 Y2 RRGGBB
                                           exit 0 when any game pixel of the rectangle shows it
  xhelper.py look WINDOW PROBE...          one image, and one answer per probe on one line:
                                           "run X Y DX DY RRGGBB" how many game pixels in a row,
                                           from (X, Y) on in steps of (DX, DY), show that colour;
                                           "has X1 Y1 X2 Y2 RRGGBB" 1 when any game pixel of the
                                           rectangle shows it, else 0
  xhelper.py decoy 0                       maps a small window of its own, prints its id and
                                           keeps it until killed: somewhere else to move the
                                           keyboard focus to
  xhelper.py keycodes 0 +N -N ...          presses (+) and releases (-) the keys of X key codes N in
                                           order, 10 ms apart, as the keyboard itself would: by
                                           position, whatever the layout makes of them
  xhelper.py frame WINDOW PNG SECONDS      waits until every game pixel shows the colour of its
                                           pixel in the 640 x 480 PNG file (indexed or RGBA),
                                           each level scaled to the window's own bits (10 at
                                           depth 30); exit 1 on time-out, with how many differ
  xhelper.py icon WINDOW [PNG]             exit 0 when the window carries an icon
                                           (_NET_WM_ICON), and, given an RGBA PNG file, when
                                           that icon is exactly its picture
"""
import ctypes
import hashlib
import ctypes.util
import struct
import subprocess
import sys
import time
import zlib

x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XGetImage.restype = ctypes.c_void_p
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                          ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
x11.XGetPixel.restype = ctypes.c_ulong
x11.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
x11.XDestroyImage.argtypes = [ctypes.c_void_p]
x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_void_p] * 7
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XCreateSimpleWindow.restype = ctypes.c_ulong
x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                    ctypes.c_uint, ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong,
                                    ctypes.c_ulong]
x11.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XTranslateCoordinates.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                      ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p]
x11.XSetErrorHandler.restype = ctypes.c_void_p
ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
x11.XSetErrorHandler(ERROR_HANDLER)  # a window that went away is no crash of the helper

ZPIXMAP = 2
ALL_PLANES = 0xFFFFFFFF
CLIENT_MESSAGE = 33


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
                ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong),
                ("blue_mask", ctypes.c_ulong)]


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class Event(ctypes.Union):
    _fields_ = [("client", ClientMessage), ("pad", ctypes.c_long * 24)]


def display():
    d = x11.XOpenDisplay(None)
    if not d:
        sys.exit("cannot open the X display")
    return d


def size(d, window):
    root, x, y = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_int()
    w, h, border, depth = ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint()
    if not x11.XGetGeometry(d, window, ctypes.byref(root), ctypes.byref(x), ctypes.byref(y),
                            ctypes.byref(w), ctypes.byref(h), ctypes.byref(border), ctypes.byref(depth)):
        return None
    return w.value, h.value


def viewport(w, h):
    """Where the game's 640 x 480 picture sits in a window of w x h (as the game fits it)."""
    if w >= 640 and h >= 480:
        scale = min(w // 640, h // 480)
        vw, vh = 640 * scale, 480 * scale
    elif w * 480 <= h * 640:
        vw, vh = w, max(1, w * 480 // 640)
    else:
        vw, vh = max(1, h * 640 // 480), h
    return (w - vw) // 2, (h - vh) // 2, vw, vh


def pixel(d, window, gx, gy):
    dims = size(d, window)
    if dims is None:
        return None
    vx, vy, vw, vh = viewport(*dims)
    wx, wy = vx + gx * vw // 640, vy + gy * vh // 480
    image = x11.XGetImage(d, window, wx, wy, 1, 1, ALL_PLANES, ZPIXMAP)
    if not image:
        return None
    value = x11.XGetPixel(image, 0, 0) & 0xFFFFFF
    x11.XDestroyImage(image)
    return "%06X" % value


def lit(d, window):
    """True when any pixel of the window is not black (one image of the whole window)."""
    dims = size(d, window)
    if dims is None:
        return False
    image = x11.XGetImage(d, window, 0, 0, dims[0], dims[1], 0xFFFFFF, ZPIXMAP)
    if not image:
        return False
    header = ctypes.cast(image, ctypes.POINTER(XImage)).contents
    data = ctypes.string_at(header.data, header.bytes_per_line * header.height)
    x11.XDestroyImage(image)
    return data.count(0) != len(data)


def picture(d, window):
    """(w, h, x, y, pw, ph): the window's size and the bounding box of its non-black pixels."""
    dims = size(d, window)
    if dims is None:
        return None
    image = x11.XGetImage(d, window, 0, 0, dims[0], dims[1], 0xFFFFFF, ZPIXMAP)
    if not image:
        return None
    header = ctypes.cast(image, ctypes.POINTER(XImage)).contents
    data = ctypes.string_at(header.data, header.bytes_per_line * header.height)
    x11.XDestroyImage(image)
    pixel_bytes = header.bits_per_pixel // 8
    used = dims[0] * pixel_bytes
    rows = [data[r * header.bytes_per_line:r * header.bytes_per_line + used] for r in range(dims[1])]
    lit_rows = [r for r, row in enumerate(rows) if row.count(0) != len(row)]
    if not lit_rows:
        return dims[0], dims[1], 0, 0, 0, 0
    left = min(len(row) - len(row.lstrip(b"\0")) for row in rows if row.count(0) != len(row))
    right = max(len(row.rstrip(b"\0")) for row in rows)
    x1, x2 = left // pixel_bytes, (right + pixel_bytes - 1) // pixel_bytes
    return dims[0], dims[1], x1, lit_rows[0], x2 - x1, lit_rows[-1] + 1 - lit_rows[0]


def digest(d, window):
    """The SHA-256 (hex) of the game's 640 x 480 pixels as the window shows them, or None."""
    dims = size(d, window)
    if dims is None:
        return None
    vx, vy, vw, vh = viewport(*dims)
    image = x11.XGetImage(d, window, 0, 0, dims[0], dims[1], 0xFFFFFF, ZPIXMAP)
    if not image:
        return None
    header = ctypes.cast(image, ctypes.POINTER(XImage)).contents
    data = ctypes.string_at(header.data, header.bytes_per_line * header.height)
    x11.XDestroyImage(image)
    step = header.bits_per_pixel // 8
    pixels = bytearray()
    for gy in range(480):
        row = (vy + gy * vh // 480) * header.bytes_per_line
        for gx in range(640):
            at = row + (vx + gx * vw // 640) * step
            pixels += data[at + 2:at - 1 if at else None:-1] if step >= 3 else data[at:at + step]
    return hashlib.sha256(bytes(pixels)).hexdigest()


def origin(d, window):
    """(x, y, w, h): the window's top left corner on the screen, and its size."""
    dims = size(d, window)
    if dims is None:
        return None
    child, x, y = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_int()
    x11.XTranslateCoordinates(d, window, x11.XDefaultRootWindow(d), 0, 0, ctypes.byref(x),
                              ctypes.byref(y), ctypes.byref(child))
    return x.value, y.value, dims[0], dims[1]


def grab(d, window):
    """One image of the whole window and where the game's picture sits in it, or None."""
    dims = size(d, window)
    if dims is None:
        return None
    image = x11.XGetImage(d, window, 0, 0, dims[0], dims[1], ALL_PLANES, ZPIXMAP)
    return (image, viewport(*dims)) if image else None


def image_colour(grabbed, x, y):
    """The colour (as a number) of game pixel (x, y) in a grabbed image."""
    image, (vx, vy, vw, vh) = grabbed
    return x11.XGetPixel(image, vx + x * vw // 640, vy + y * vh // 480) & 0xFFFFFF


def image_has(grabbed, x1, y1, x2, y2, want):
    """True when any game pixel in (x1, y1)..(x2, y2), corners included, shows colour want."""
    want_value = int(want, 16)
    return any(image_colour(grabbed, x, y) == want_value
               for y in range(y1, y2 + 1) for x in range(x1, x2 + 1))


def image_run(grabbed, x, y, dx, dy, want):
    """How many game pixels from (x, y) on, stepping (dx, dy), show colour want."""
    want_value = int(want, 16)
    count = 0
    while 0 <= x < 640 and 0 <= y < 480 and image_colour(grabbed, x, y) == want_value:
        count, x, y = count + 1, x + dx, y + dy
    return count


def region_has(d, window, x1, y1, x2, y2, want):
    """True when any game pixel in (x1, y1)..(x2, y2), corners included, shows colour want.
    Reads the window once and samples each game pixel where the window shows it."""
    grabbed = grab(d, window)
    if grabbed is None:
        return False
    try:
        return image_has(grabbed, x1, y1, x2, y2, want)
    finally:
        x11.XDestroyImage(grabbed[0])


def look(d, window, probes):
    """The answers to several probes of one image: "run X Y DX DY RRGGBB" gives image_run's
    count, "has X1 Y1 X2 Y2 RRGGBB" 1 or 0 as image_has; None when the window cannot be read."""
    grabbed = grab(d, window)
    if grabbed is None:
        return None
    answers = []
    try:
        while probes:
            kind, numbers, colour, probes = probes[0], [int(v) for v in probes[1:5]], probes[5].upper(), probes[6:]
            if kind == "run":
                answers.append(image_run(grabbed, *numbers, colour))
            elif kind == "has":
                answers.append(1 if image_has(grabbed, *numbers, colour) else 0)
            else:
                sys.exit("unknown probe " + kind)
        return answers
    finally:
        x11.XDestroyImage(grabbed[0])


def window_icon(window):
    """The window's _NET_WM_ICON as (width, height, [0xAARRGGBB, ...]) of its first image, or None."""
    # As numbers: xprop would otherwise draw the icon as text art.
    out = subprocess.run(["xprop", "-id", str(window), "-notype", "-f", "_NET_WM_ICON", "32c", "=$0+",
                          "_NET_WM_ICON"], capture_output=True, text=True).stdout
    if "=" not in out:
        return None
    values = [int(v) for v in out.split("=", 1)[1].replace(",", " ").split()]
    if len(values) < 2 or values[0] <= 0 or values[1] <= 0 or len(values) < 2 + values[0] * values[1]:
        return None
    return values[0], values[1], values[2:2 + values[0] * values[1]]


def read_png(path, kinds=((8, 6), (8, 3))):
    """An 8-bit RGBA or indexed PNG file as (width, height, [0xAARRGGBB, ...])."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit("%s is not a PNG file" % path)
    pos, idat, width, height, colour, palette = 8, b"", 0, 0, 6, []
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if (depth, colour) not in kinds:
                sys.exit("%s is not an 8-bit PNG of the kind expected" % path)
        elif kind == b"PLTE":
            palette = [0xFF000000 | body[i] << 16 | body[i + 1] << 8 | body[i + 2] for i in range(0, length, 3)]
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    unit = 4 if colour == 6 else 1
    raw, stride, rows, above = zlib.decompress(idat), width * unit, [], bytearray(width * unit)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - unit] if i >= unit else 0
            up, corner = above[i], above[i - unit] if i >= unit else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        rows.append(line)
        above = line
    pixels = []
    for line in rows:
        for x in range(width):
            if unit == 1:
                pixels.append(palette[line[x]])
                continue
            r, g, b, a = line[x * 4:x * 4 + 4]
            pixels.append(a << 24 | r << 16 | g << 8 | b)
    return width, height, pixels


def read_rgba_png(path):
    """An 8-bit RGBA PNG file as (width, height, [0xAARRGGBB, ...])."""
    return read_png(path, ((8, 6),))


def frame_differences(d, window, want):
    """How many of the 640 x 480 game pixels the window shows otherwise than the colours `want`
    (0xRRGGBB each, 8-bit levels scaled to the window's own), and the first of them; None when
    the window cannot be read."""
    dims = size(d, window)
    if dims is None:
        return None
    vx, vy, vw, vh = viewport(*dims)
    image = x11.XGetImage(d, window, 0, 0, dims[0], dims[1], ALL_PLANES, ZPIXMAP)
    if not image:
        return None
    header = ctypes.cast(image, ctypes.POINTER(XImage)).contents
    data = ctypes.string_at(header.data, header.bytes_per_line * header.height)
    masks = (header.red_mask, header.green_mask, header.blue_mask)
    step = header.bits_per_pixel // 8
    x11.XDestroyImage(image)
    fields = []
    for mask in masks:
        shift = (mask & -mask).bit_length() - 1
        fields.append((shift, mask >> shift))
    # Each 8-bit level as the window's field holds it: v * top / 255, rounded.
    expected = {}
    count, first = 0, None
    for gy in range(480):
        row = (vy + gy * vh // 480) * header.bytes_per_line
        for gx in range(640):
            at = row + (vx + gx * vw // 640) * step
            shown = int.from_bytes(data[at:at + step], "little")
            colour = want[gy * 640 + gx] & 0xFFFFFF
            value = expected.get(colour)
            if value is None:
                value = 0
                for (shift, top), level in zip(fields, (colour >> 16, colour >> 8 & 0xFF, colour & 0xFF)):
                    value |= ((level * top + 127) // 255) << shift
                expected[colour] = value
            if shown & (masks[0] | masks[1] | masks[2]) != value:
                count += 1
                if first is None:
                    first = (gx, gy, shown, value)
    return count, first


def main(argv):
    command, window = argv[1], int(argv[2], 0)
    d = display()
    if command == "close":
        event = Event()
        event.client.type = CLIENT_MESSAGE
        event.client.window = window
        event.client.message_type = x11.XInternAtom(d, b"WM_PROTOCOLS", 0)
        event.client.format = 32
        event.client.data[0] = x11.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
        event.client.data[1] = 0  # CurrentTime
        x11.XSendEvent(d, window, 0, 0, ctypes.byref(event))
        x11.XSync(d, 0)
        return 0
    if command == "pixel":
        colour = pixel(d, window, int(argv[3]), int(argv[4]))
        print(colour or "none")
        return 0 if colour else 1
    if command == "wait-pixel":
        want, deadline = argv[5].upper(), time.monotonic() + float(argv[6])
        while True:
            colour = pixel(d, window, int(argv[3]), int(argv[4]))
            if colour == want:
                return 0
            if time.monotonic() > deadline:
                print("pixel (%s, %s) shows %s, not %s" % (argv[3], argv[4], colour, want), file=sys.stderr)
                return 1
            time.sleep(0.01)
    if command == "region-has":
        x1, y1, x2, y2 = (int(v) for v in argv[3:7])
        return 0 if region_has(d, window, x1, y1, x2, y2, argv[7].upper()) else 1
    if command == "look":
        found = look(d, window, argv[3:])
        if found is None:
            return 1
        print(" ".join(str(v) for v in found))
        return 0
    if command == "decoy":
        decoy = x11.XCreateSimpleWindow(d, x11.XDefaultRootWindow(d), 0, 0, 100, 100, 0, 0, 0)
        x11.XMapWindow(d, decoy)
        x11.XSync(d, 0)
        print(decoy, flush=True)
        while True:
            time.sleep(1)
    if command == "icon":
        icon = window_icon(window)
        if icon is None:
            print("the window has no icon", file=sys.stderr)
            return 1
        if len(argv) > 3:
            want = read_rgba_png(argv[3])
            if icon[:2] != want[:2]:
                print("icon of %dx%d, expected %dx%d" % (icon[0], icon[1], want[0], want[1]), file=sys.stderr)
                return 1
            differing = sum(1 for a, b in zip(icon[2], want[2]) if a != b)
            if differing:
                print("%d of the icon's pixels differ from %s" % (differing, argv[3]), file=sys.stderr)
                return 1
        return 0
    if command == "frame":
        width, height, want = read_png(argv[3])
        if (width, height) != (640, 480):
            sys.exit("%s is not 640 x 480" % argv[3])
        deadline = time.monotonic() + float(argv[4])
        while True:
            found = frame_differences(d, window, want)
            if found is not None and found[0] == 0:
                return 0
            if time.monotonic() > deadline:
                if found is None:
                    print("the window cannot be read", file=sys.stderr)
                else:
                    x, y, shown, value = found[1]
                    print("%d of the game's pixels differ from %s; the first, (%d, %d), shows %X, not %X" %
                          (found[0], argv[3], x, y, shown, value), file=sys.stderr)
                return 1
            time.sleep(0.05)
    if command == "digest":
        found = digest(d, window)
        print(found or "none")
        return 0 if found else 1
    if command == "lit":
        return 0 if lit(d, window) else 1
    if command == "keycodes":
        xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
        xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        for step in argv[3:]:
            xtst.XTestFakeKeyEvent(d, int(step[1:]), 1 if step[0] == "+" else 0, 0)
            x11.XSync(d, 0)
            time.sleep(0.01)
        return 0
    if command in ("picture", "origin"):
        found = picture(d, window) if command == "picture" else origin(d, window)
        if found is None:
            return 1
        print(" ".join(str(v) for v in found))
        return 0
    sys.exit("unknown command " + command)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
