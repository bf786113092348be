#!/usr/bin/env python3
"""Writes the seed corpora of the hosts' fuzz targets from real sessions: the key streams the
end-to-end tests type (bursts, focus changes, the commands, both layouts), the controller
sequences of the desktop's and the browser's controller tests, and the argument lists of the
options test. Each target's input format is described at the top of its source (fuzz/hosts/).

  fuzz/corpus/seeds.py            writes fuzz/corpus/{desktopkeys,controllers,pagecalls,options}/

Findings kept as seeds beside them (desktopkeys/release-after-a-lost-one) are not written here.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

# --- Desktop keys: a header (layout, reports), then six bytes an event. ---
FAVOURITES = ["LSHIFT", "RSHIFT", "LCTRL", "RCTRL", "LALT", "RALT", "Q", "RETURN", "KP_ENTER", "F11",
              "PAUSE", "SCROLLLOCK", "CANCEL", "W", "A", "D", "X", "UP", "LEFT", "KP_8", "ESCAPE",
              "SPACE", "LGUI", "CAPSLOCK"]
SCANCODES = {"RIGHT": 79, "DOWN": 81, "KP_2": 90, "KP_4": 92, "KP_6": 94, "C": 6, "B": 5, "1": 30}
KMOD_NUM, KMOD_CAPS = 0x1000, 0x2000
US, GERMAN = 0, 1


def key_bytes(name):
    if name in FAVOURITES:
        return [FAVOURITES.index(name), 0]
    code = SCANCODES[name]
    return [0x80 | code >> 8, code & 0xFF]


class Keys:
    def __init__(self, layout=US, reports=True):
        self.data = [layout, 1 if reports else 0]

    def event(self, what, key="B", mods=0, extra=0):
        self.data += [what] + key_bytes(key) + [mods & 0xFF, mods >> 8, extra]
        return self

    def press(self, key, mods=0):
        return self.event(0, key, mods)

    def release(self, key, lost=False):
        return self.event(4, key, 0, 1 if lost else 0)

    def tap(self, *keys, mods=0):
        """Presses the keys in order and lets them go in reverse, as xdotool's key a+b does."""
        for k in keys:
            self.press(k, mods)
        for k in reversed(keys):
            self.release(k)
        return self

    def focus_lost(self):
        return self.event(6)

    def focus_gained(self):
        return self.event(7)


def desktop_keys():
    seeds = {}
    # Bursts of Alt+W Q Alt+W (and Ctrl, and Return) within a millisecond: SDL loses Alt's release.
    for name, mod, middle in (("burst-alt-q", "LALT", "Q"), ("burst-ctrl-pause", "LCTRL", "PAUSE"),
                              ("burst-alt-return", "LALT", "RETURN")):
        k = Keys()
        for _ in range(3):
            k.press(mod).press("W").release("W").release(mod, lost=True)
            k.press(middle).release(middle)
            k.press(mod).press("W").release("W").release(mod)
        seeds[name] = k
    # Alt released in another window, and Alt pressed there and held when the focus comes back.
    k = Keys()
    k.press("LALT").focus_lost().release("LALT").focus_gained().tap("Q")
    k.focus_lost().press("LALT").focus_gained().tap("Q").release("LALT")
    k.tap("LALT", "Q")
    seeds["focus"] = k
    # Right Alt + Q and right Alt + Enter on both layouts, and left Alt beside it.
    for layout, name in ((US, "rightalt-us"), (GERMAN, "rightalt-de")):
        k = Keys(layout)
        k.tap("RALT", "Q").tap("RALT", "RETURN").tap("LALT", "Q").tap("RALT", "KP_ENTER")
        k.press("RALT").press("LALT").release("LALT", lost=True).tap("Q").release("RALT").tap("Q")
        seeds[name] = k
    # The fullscreen switch, held (repeats) and not; Ctrl-Break three ways.
    k = Keys()
    k.tap("F11").press("F11").press("F11").release("F11").tap("LALT", "RETURN")
    k.press("LCTRL").tap("PAUSE").tap("SCROLLLOCK").release("LCTRL").tap("CANCEL")
    seeds["commands"] = k
    # A round played: both riders' keys, the keypad with and without Num Lock, Shift and Caps Lock.
    for reports, name in ((True, "play-x11"), (False, "play")):
        k = Keys(US, reports)
        for key in ("SPACE", "W", "UP", "A", "LEFT", "D", "RIGHT", "X", "DOWN"):
            k.tap(key)
        k.tap("KP_8").tap("KP_2", mods=KMOD_NUM).tap("LSHIFT", "1").tap("A", mods=KMOD_CAPS)
        k.tap("LCTRL", "C").tap("ESCAPE")
        seeds[name] = k
    return {name: bytes(k.data) for name, k in seeds.items()}


# --- Controllers: ten bytes an event. ---
BUTTON = {"A": 0, "B": 1, "X": 2, "Y": 3, "BACK": 4, "GUIDE": 5, "START": 6, "LEFTSHOULDER": 9,
          "UP": 11, "DOWN": 12, "LEFT": 13, "RIGHT": 14}
LEFTX, LEFTY, TRIGGERLEFT = 0, 1, 4


class Pads:
    def __init__(self):
        self.data = b""

    def record(self, what, pad=0, a=0, b=0, c=0, d=0, e=0):
        self.data += struct.pack("<BBHhhBB", what, pad, a, b, c, d, e)
        return self

    def plug(self, held=(), x=None, y=0):
        mask = sum(1 << BUTTON[h] for h in held)
        return self.record(0, 0, mask, x or 0, y, 1 if x is not None else 0)

    def unplug(self, pad):
        return self.record(1, pad)

    def button(self, pad, name, down=True):
        return self.record(2, pad, BUTTON[name] | (0x100 if down else 0))

    def tap(self, pad, name):
        return self.button(pad, name).button(pad, name, False)

    def axis(self, pad, axis, value):
        return self.record(5, pad, axis, value)

    def stick(self, pad, x, y):
        return self.axis(pad, LEFTX, x).axis(pad, LEFTY, y)


def controllers():
    seeds = {}
    p = Pads().plug().plug()
    for pad in (0, 1):
        for b in ("UP", "DOWN", "LEFT", "RIGHT"):
            p.tap(pad, b)
        for x, y in ((0, -32768), (0, 32767), (-32768, 0), (32767, 0)):
            p.stick(pad, x, y).stick(pad, 0, 0)
    seeds["pad-and-stick"] = p.data
    p = Pads().plug()
    for x, y in ((0, -8192), (8192, 8192), (-8192, 0), (0, -8193), (0, -7168), (0, -7167), (0, -8193),
                 (20000, -16000), (16000, -20000), (20000, -16000), (20001, -16000), (16000, -20000),
                 (0, 0), (-8193, 0)):
        p.stick(0, x, y)
    seeds["dead-zone"] = p.data
    p = Pads().plug()
    for b in ("A", "B", "X", "Y", "GUIDE", "LEFTSHOULDER", "START", "BACK"):
        p.tap(0, b)
    p.axis(0, TRIGGERLEFT, 32767).axis(0, TRIGGERLEFT, 0)
    p.button(0, "START").button(0, "BACK").button(0, "BACK", False).button(0, "START", False)
    seeds["buttons"] = p.data
    # A third waits, holding A and the stick down; Red's leaves mid-direction; a fourth comes.
    p = Pads().plug().plug().plug(held=("A",), x=0, y=32767)
    p.stick(0, 32767, 0).unplug(0).stick(1, 0, 0).button(1, "LEFT")
    p.button(0, "UP").unplug(0).plug().button(1, "RIGHT").button(0, "RIGHT")
    seeds["come-and-go"] = p.data
    # More controllers than are followed: the last one is taken up when one leaves.
    p = Pads()
    for _ in range(9):
        p.plug(held=("UP",))
    p.tap(8, "A").unplug(0).tap(7, "A").unplug(0).tap(6, "DOWN")
    seeds["more-than-followed"] = p.data
    return seeds


# --- The page's calls: a byte a call; keys of four bytes, reads of a count and 8-byte states. ---
PAGE_SHIFT, PAGE_CTRL, PAGE_ALT, PAGE_NUMLOCK = 1, 2, 4, 16
POSITION = {"Q": 20, "W": 26, "A": 4, "D": 7, "X": 27, "Space": 44, "Enter": 40, "ArrowUp": 82,
            "ArrowLeft": 80, "Pause": 72, "F11": 68, "Numpad8": 96}
PAD_BITS = {"UP": 0, "DOWN": 1, "LEFT": 2, "RIGHT": 3, "A": 4, "B": 5, "X": 6, "Y": 7, "START": 8,
            "BACK": 9}


class Page:
    def __init__(self):
        self.data = b""
        self.pads = {}  # id -> (buttons, x, y), in the order of arrival

    def key(self, name, mods=0):
        self.data += bytes([0]) + struct.pack("<i", POSITION[name] | mods << 16)
        return self

    def line(self):
        self.data += bytes([2])
        return self

    def read(self):
        self.data += bytes([3, len(self.pads) + 2])
        for pad, (buttons, x, y) in self.pads.items():
            self.data += struct.pack("<BBHhh", pad, 0, buttons, x, y)
        return self.line()

    def hold(self, pad, buttons=(), x=0, y=0):
        self.pads[pad] = (sum(1 << PAD_BITS[b] for b in buttons), x, y)
        return self.read()

    def leave(self, pad):
        del self.pads[pad]
        return self.read()


def page_calls():
    seeds = {}
    g = Page()
    for name, mods in (("Space", 0), ("W", 0), ("ArrowUp", 0), ("Q", PAGE_ALT), ("Enter", PAGE_ALT),
                       ("Pause", PAGE_CTRL), ("Numpad8", PAGE_NUMLOCK), ("A", PAGE_SHIFT), ("F11", 0)):
        g.key(name, mods)
    seeds["keys"] = g.data
    # Two controllers and the keyboard, in the order of the presses (the browser test's).
    g = Page().hold(1).hold(2).hold(1, ["UP"]).key("ArrowLeft").hold(2, ["DOWN"], x=-32768).key("D")
    g.hold(1, ["UP"], x=32767).hold(2, ["DOWN", "B"], x=-32768)
    seeds["two-and-keyboard"] = g.data
    # A third waits holding A and down; Red's leaves mid-direction; a fourth, a fifth.
    g = Page().hold(1).hold(2).hold(3, ["A"], y=32767).hold(1, x=32767).leave(1).hold(3, ["A"])
    g.hold(3, ["A", "LEFT"]).hold(2, ["UP"]).leave(2).hold(4).hold(4, ["RIGHT"]).hold(3, ["A", "LEFT", "RIGHT"])
    g.hold(5, ["UP", "LEFT"]).hold(4, ["START", "BACK"])
    seeds["come-and-go"] = g.data
    # Nine in the page's list: the page hands over eight; the ninth once one leaves.
    g = Page()
    for pad in range(1, 10):
        g.pads[pad] = (0, 0, 0)
    g.data += bytes([3, 8 + 2])
    for pad in range(1, 9):
        g.data += struct.pack("<BBHhh", pad, 0, 0, 0, 0)
    g.line()
    del g.pads[1]
    g.hold(9, ["A"])
    seeds["more-than-followed"] = g.data
    return seeds


def options():
    lists = {"help": ["--help"], "version": ["--version"], "short-help": ["-h"],
             "computer-red": ["--computer", "red"], "computer-both": ["--computer=both"],
             "unknown": ["--frobnicate"], "word": ["play"], "help-then-unknown": ["--help", "--nope"],
             "missing-rider": ["--computer"], "clear-screen": ["\x1b[2J"], "line-break": ["a\nb"],
             "bad-rider-escape": ["--computer=\x1b[31mred"], "mute": ["--mute", "--computer", "green"],
             "replay-then-computer": ["--replay", "--computer="], "replay-then-help": ["--replay", "-h"],
             "join-then-help": ["--join", "-h", "eeeeA6"]}
    return {name: b"".join(a.encode() + b"\0" for a in args) for name, args in lists.items()}


def main():
    for folder, seeds in (("desktopkeys", desktop_keys()), ("controllers", controllers()),
                          ("pagecalls", page_calls()), ("options", options())):
        os.makedirs(os.path.join(HERE, folder), exist_ok=True)
        for name, data in seeds.items():
            with open(os.path.join(HERE, folder, name), "wb") as out:
                out.write(data)


if __name__ == "__main__":
    main()
