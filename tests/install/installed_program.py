"""Starts an installed zorvane and checks that it offers the pool it ships
with, then cancels. Run under tools/run-with-atspi."""

import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import atspi_driver as zorvane  # noqa: E402

program = subprocess.Popen([sys.argv[1]], cwd="/")
try:
    app = zorvane.application()
    dialog = zorvane.window(app, "Select which license class question pool to use:")
    pools = zorvane.list_items(dialog)
    if "Sample Radio Basics" not in pools:
        sys.exit("the installed program offers %r" % pools)
    zorvane.press(zorvane.find(dialog, "push button", "Cancel"))
    program.wait(timeout=10)
    print("offered %r" % pools)
finally:
    if program.poll() is None:
        program.kill()
        sys.exit("the installed program did not end after Cancel")
