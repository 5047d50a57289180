#!/usr/bin/python3
"""The demo in a real X window (Xvfb): a real mouse click on DateBox1's calendar button opens
the popup, the keyboard picks the next day, and the value is checked in the host's event log
and in the pixels the X server shows, against the host's own picture of its screen.

Usage: demo_in_x.py TAVELO_HOST SCRIPT WORKDIR. Exit 77 (skipped) when Xvfb, xdotool or
Pillow is missing."""
import os
import sys
import time

from xsession import Display, Host, fail, require_tools, skip

require_tools()
try:
    from PIL import Image, ImageGrab
except ImportError:
    skip("Pillow is not installed for /usr/bin/python3 (Debian python3-pil)")

host, script, work = (os.path.abspath(a) for a in sys.argv[1:4])
os.makedirs(work, exist_ok=True)
done_flag = os.path.join(work, "done")
if os.path.exists(done_flag):
    os.remove(done_flag)

xserver = Display()
display = xserver.name
shot = os.path.join(work, "host-screen.png")
env = dict(xserver.env, TAVELO_E2E_DONE=done_flag, TAVELO_E2E_SHOT=shot)
demo_host = Host(xserver, [host, "demo", "--trace-events", "--script", script], work,
                 os.path.join(work, "host.log"), env)
demo = demo_host.process
log, wait_for, xdotool = demo_host.log, demo_host.wait_for, xserver.xdotool

try:
    if not wait_for("box "):
        fail("the demo did not come up in a window", log())
    lines = log().splitlines()
    bx, by = [int(v) for v in next(l for l in lines if l.startswith("button ")).split()[1:]]
    x, y, w, h = [int(v) for v in next(l for l in lines if l.startswith("box ")).split()[1:]]
    time.sleep(0.3)  # the first frame presented

    # A real click on the button opens the calendar; Right and Enter pick the next day.
    xdotool("mousemove", str(bx), str(by), "click", "1")
    time.sleep(0.5)
    xdotool("key", "Right")
    time.sleep(0.2)
    xdotool("key", "Return")
    if not wait_for("ready"):
        fail("the picked day never reached DateBox1", log())
    if "value 16/06/2024" not in log() or "event: DateBox1.Change" not in log():
        fail("the event log does not show the picked value", log())
    time.sleep(0.3)  # presented

    # The X server shows what the host drew: the box's region, pixel for pixel.
    shown = ImageGrab.grab(xdisplay=display).convert("RGB").crop((x, y, x + w, y + h))
    drawn = Image.open(shot).convert("RGB").crop(
        (x, y, x + w, y + h))
    if list(shown.getdata()) != list(drawn.getdata()):
        shown.save(os.path.join(work, "x-region.png"))
        fail("the window's pixels differ from the host's picture of DateBox1", log())
    if len(set(shown.getdata())) < 3:
        fail("DateBox1's region shows no text")

    open(done_flag, "w").close()
    try:
        code = demo.wait(timeout=10)
    except subprocess.TimeoutExpired:
        fail("the demo did not close", log())
    if code != 0:
        fail(f"the demo exited with {code}", log())
    print("passed: clicked the calendar button, picked 16/06/2024, the window shows it")
finally:
    demo_host.stop()
    xserver.close()
