#!/usr/bin/python3
"""The demo in a real X window (Xvfb): a real mouse click on DateBox1's calendar button opens
the popup, the keyboard picks the next day, and the value is checked in the host's event log
and in the pixels the X server shows, against the host's own picture of its screen.

Usage: demo_in_x.py TAVELO_HOST SCRIPT WORKDIR. Exit 77 (skipped) when Xvfb, xdotool or
Pillow is missing."""
import os
import shutil
import subprocess
import sys
import time

SKIP = 77


def skip(reason):
    print(f"skipped: {reason}")
    sys.exit(SKIP)


def fail(reason, log=""):
    print(f"FAILED: {reason}")
    if log:
        print("--- host output ---\n" + log)
    sys.exit(1)


for tool in ("Xvfb", "xdotool"):
    if not shutil.which(tool):
        skip(f"{tool} is not installed (scripts/install-deps installs xvfb and xdotool)")
try:
    from PIL import Image, ImageGrab
except ImportError:
    skip("Pillow is not installed for /usr/bin/python3 (Debian python3-pil)")

host, script, work = (os.path.abspath(a) for a in sys.argv[1:4])
os.makedirs(work, exist_ok=True)
done_flag = os.path.join(work, "done")
if os.path.exists(done_flag):
    os.remove(done_flag)

# Xvfb picks a free display and writes its number to the pipe.
read_end, write_end = os.pipe()
xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24",
                         "-nolisten", "tcp"], pass_fds=(write_end,),
                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
os.close(write_end)
with os.fdopen(read_end) as pipe:
    display = ":" + pipe.readline().strip()
if display == ":":
    xvfb.kill()
    skip("Xvfb did not start")

shot = os.path.join(work, "host-screen.png")
env = dict(os.environ, DISPLAY=display, TAVELO_E2E_DONE=done_flag, TAVELO_E2E_SHOT=shot)
env.pop("SDL_VIDEODRIVER", None)
env.pop("WAYLAND_DISPLAY", None)
log_path = os.path.join(work, "host.log")
log_file = open(log_path, "w")
try:
    demo = subprocess.Popen([host, "demo", "--trace-events", "--script", script], cwd=work,
                            env=env, stdout=log_file, stderr=subprocess.STDOUT)
except OSError as e:
    xvfb.terminate()
    fail(f"cannot start {host}: {e}")


def log():
    with open(log_path) as f:
        return f.read()


def wait_for(text, seconds=10):
    deadline = time.time() + seconds
    while time.time() < deadline:
        if text in log():
            return True
        if demo.poll() is not None:
            return False
        time.sleep(0.05)
    return False


def xdotool(*args):
    subprocess.run(["xdotool", *args], env=env, check=True, stdout=subprocess.DEVNULL)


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
    if demo.poll() is None:
        demo.kill()
    xvfb.terminate()
    xvfb.wait()
