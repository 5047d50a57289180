#!/usr/bin/python3
"""The designer in a real X window (Xvfb): a real mouse drag from the DateBox's toolbox button
onto the form places one, Ctrl+S saves it, F5 runs a copy in a window of its own (its script,
beside the form file, closes it again) and Alt+F4 closes the designer; the saved file must hold
the DateBox where it was dropped, at the class's default size.

Usage: design_in_x.py TAVELO_HOST WORKDIR. Exit 77 (skipped) when Xvfb or xdotool is missing."""
import json
import os
import subprocess
import sys
import time

from xsession import Display, Host, fail, require_tools

require_tools()
host, work = (os.path.abspath(a) for a in sys.argv[1:3])
os.makedirs(work, exist_ok=True)
form = os.path.join(work, "placed.frm")
if os.path.exists(form):
    os.remove(form)
with open(os.path.join(work, "placed.lua"), "w") as f:
    f.write('print("running with " .. DateBox1.Name)\nio.stdout:flush()\n'
            'timer(300, function() close() end)\n')

xserver = Display()
design = Host(xserver, [host, "design", form, "--trace"], work,
              os.path.join(work, "design.log"))
designer = design.process
log, wait_for, xdotool = design.log, design.wait_for, xserver.xdotool

try:
    if not wait_for("form "):
        fail("the designer did not come up in a window", log())
    lines = log().splitlines()
    tx, ty = [int(v) for v in next(l for l in lines
                                   if l.startswith("toolbox Tavelo.DateBox ")).split()[2:]]
    fx, fy = [int(v) for v in next(l for l in lines if l.startswith("form ")).split()[1:]]
    time.sleep(0.3)  # the first frame presented

    # Press on the toolbox button, drag onto the form and let go 96 x 64 pixels into it:
    # 1440 x 960 twips, both on the grid.
    xdotool("mousemove", str(tx), str(ty))
    time.sleep(0.1)
    xdotool("mousedown", "1")
    steps = 8
    for i in range(1, steps + 1):
        x = tx + (fx + 96 - tx) * i // steps
        y = ty + (fy + 64 - ty) * i // steps
        xdotool("mousemove", str(x), str(y))
        time.sleep(0.03)
    xdotool("mouseup", "1")
    if not wait_for("status Placed DateBox1"):
        fail("the drag placed no DateBox", log())

    xdotool("key", "ctrl+s")
    if not wait_for("status Saved"):
        fail("Ctrl+S did not save", log())
    xdotool("key", "F5")
    if not wait_for("running with DateBox1") or not wait_for("status Run ended"):
        fail("F5 did not run the copy and come back", log())
    # No window manager runs here: the designer takes the keyboard back itself once the
    # copy's window is gone.
    time.sleep(0.2)
    xdotool("key", "alt+F4")
    try:
        code = designer.wait(timeout=10)
    except subprocess.TimeoutExpired:
        fail("the designer did not close", log())
    if code != 0:
        fail(f"the designer exited with {code}", log())

    with open(form) as f:
        saved = json.load(f)
    controls = saved.get("controls", [])
    if len(controls) != 1 or controls[0].get("progId") != "Tavelo.DateBox":
        fail(f"the saved form holds {controls}", log())
    e = controls[0]["extender"]
    where = (e["Left"], e["Top"], e["Width"], e["Height"])
    if where != (1440, 960, 1200, 330):
        fail(f"the DateBox was saved at {where}, not (1440, 960, 1200, 330)", log())

    # The saved file is an ordinary form: the host runs it headless and draws it.
    png = os.path.join(work, "placed.png")
    ran = subprocess.run([host, "run", form, "--headless", "--png", png], cwd=work,
                         capture_output=True, text=True, timeout=30)
    if ran.returncode != 0 or not os.path.exists(png):
        fail(f"tavelo-host run on the saved form exited with {ran.returncode}",
             ran.stdout + ran.stderr)
    print("passed: dragged a DateBox onto the form, saved it at 1440, 960, 1200 x 330, ran it")
finally:
    design.stop()
    xserver.close()
