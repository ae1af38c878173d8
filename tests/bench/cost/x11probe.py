#!/usr/bin/python3
# Looks at the app's window from outside, through the X server (Xvfb), for the cost benchmark
# and the damage test. Needs python3-xlib. DISPLAY names the server.
#   x11probe.py first-frame TITLE     waits for a window TITLE to be mapped and then damaged
#                                     (its first picture on the screen); prints
#                                     "mapped <t>" and "painted <t>", CLOCK_MONOTONIC seconds
#   x11probe.py click TITLE X Y       a left click at (X, Y) of the window (XTEST)
#   x11probe.py damage TITLE SECONDS  prints one line per damage report on the window for
#                                     SECONDS: "x y width height" (raw rectangles)
# Prints "ready" once it listens, so a caller can start the app after it.
import sys
import time

from Xlib import X, display
from Xlib.ext import damage, xtest


def find(d, title):
    root = d.screen().root
    for w in root.query_tree().children:
        try:
            name = w.get_wm_name()
            attrs = w.get_attributes()
        except Exception:
            continue
        if name == title and attrs.map_state == X.IsViewable:
            return w
    return None


def wait_for(d, title, timeout=30):
    end = time.monotonic() + timeout
    root = d.screen().root
    root.change_attributes(event_mask=X.SubstructureNotifyMask)
    d.sync()
    print("ready", flush=True)
    while time.monotonic() < end:
        w = find(d, title)
        if w:
            return w
        while d.pending_events():
            d.next_event()
        time.sleep(0.0005)
    sys.exit("no window " + title)


def main():
    d = display.Display()
    d.damage_query_version()  # the extension answers nothing before this
    cmd, title = sys.argv[1], sys.argv[2]
    if cmd == "first-frame":
        w = wait_for(d, title)
        print("mapped %.6f" % time.monotonic(), flush=True)
        dmg = w.damage_create(damage.DamageReportNonEmpty)
        d.sync()
        while True:
            e = d.next_event()
            if e.type == d.extension_event.DamageNotify:
                print("painted %.6f" % time.monotonic(), flush=True)
                return
    elif cmd == "click":
        w = wait_for(d, title)
        time.sleep(0.3)  # a person's tap comes a moment after the window appears
        x, y = int(sys.argv[3]), int(sys.argv[4])
        geo = w.translate_coords(d.screen().root, 0, 0)
        rx, ry = -geo.x + x, -geo.y + y
        xtest.fake_input(d, X.MotionNotify, x=rx, y=ry)
        xtest.fake_input(d, X.ButtonPress, 1)
        xtest.fake_input(d, X.ButtonRelease, 1)
        d.sync()
    elif cmd == "damage":
        w = wait_for(d, title)
        seconds = float(sys.argv[3])
        w.damage_create(damage.DamageReportRawRectangles)
        d.sync()
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            while d.pending_events():
                e = d.next_event()
                if e.type == d.extension_event.DamageNotify:
                    a = e.area
                    print("%d %d %d %d" % (a.x, a.y, a.width, a.height), flush=True)
            time.sleep(0.002)


main()
