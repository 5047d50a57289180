"""What the end-to-end tests in a real X window share: skipping (exit 77) when a tool is
missing, an Xvfb display of their own, tavelo-host started on it with its output in a log,
waiting for a text in that log, and xdotool aimed at the display."""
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


def require_tools():
    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            skip(f"{tool} is not installed (scripts/install-deps installs xvfb and xdotool)")


class Display:
    """An Xvfb server on a free display (it writes the number it took to a pipe)."""

    def __init__(self):
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24",
             "-nolisten", "tcp"], pass_fds=(write_end,),
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            self.name = ":" + pipe.readline().strip()
        if self.name == ":":
            self.server.kill()
            skip("Xvfb did not start")
        self.env = dict(os.environ, DISPLAY=self.name)
        self.env.pop("SDL_VIDEODRIVER", None)
        self.env.pop("WAYLAND_DISPLAY", None)

    def xdotool(self, *args):
        subprocess.run(["xdotool", *args], env=self.env, check=True, stdout=subprocess.DEVNULL)

    def close(self):
        self.server.terminate()
        self.server.wait()


class Host:
    """tavelo-host running on the display, stdout and stderr in `log_path`."""

    def __init__(self, display, command, cwd, log_path, env=None):
        self.log_path = log_path
        self.log_file = open(log_path, "w")
        try:
            self.process = subprocess.Popen(command, cwd=cwd, env=env or display.env,
                                            stdout=self.log_file, stderr=subprocess.STDOUT)
        except OSError as e:
            display.close()
            fail(f"cannot start {command[0]}: {e}")

    def log(self):
        with open(self.log_path) as f:
            return f.read()

    def wait_for(self, text, seconds=10):
        deadline = time.time() + seconds
        while time.time() < deadline:
            if text in self.log():
                return True
            if self.process.poll() is not None:
                return False
            time.sleep(0.05)
        return False

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
