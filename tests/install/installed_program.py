"""Starts an installed zorvane and checks that it offers the pool it ships
with, then cancels. Run under tools/run-with-atspi.

  installed_program.py PROGRAM [POOL [PUBLICATION]]

With POOL (a pool imported before, such as "Kestrel 2030-2034"), it checks
that the pool dialog lists it, and with PUBLICATION it first imports that file
with the dialog's Import... button, which runs the installed zorvane-import,
and checks that the dialog says so; then it takes the pool in a test up to the
first question window."""

import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import atspi_driver as zorvane  # noqa: E402

TITLE = "Select which license class question pool to use:"


def entry(pools, name):
    """The list entry of the pool called name: its name and its state today."""
    for pool in pools:
        if pool == name or pool.startswith(name + " \u2014 "):
            return pool
    sys.exit("the installed program offers %r, not %s" % (pools, name))


program = subprocess.Popen([sys.argv[1]], cwd="/")
try:
    app = zorvane.application()
    dialog = zorvane.window(app, TITLE)
    pools = zorvane.list_items(dialog)
    # At a first start the pools in force are offered, the Technician pool first.
    for name in ("Technician 2026-2030", "General 2023-2027", "Extra 2024-2028"):
        entry(pools, name)
    if len(sys.argv) < 3 and zorvane.selected_items(dialog) != [entry(pools, "Technician 2026-2030")]:
        sys.exit("the installed program offers %r first" % zorvane.selected_items(dialog))
    if len(sys.argv) < 3:
        zorvane.press(zorvane.find(dialog, "push button", "Cancel"))
        program.wait(timeout=10)
        print("offered %r" % pools)
        sys.exit(0)

    pool = sys.argv[2]
    if len(sys.argv) > 3:
        zorvane.click(zorvane.find(dialog, "push button", "Import\u2026"))
        chooser = zorvane.window(app, "Import a Question Pool")
        zorvane.choose_file(chooser, sys.argv[3], settle=3.0)
        dialog = zorvane.window(app, TITLE)
        # The dialog says what it imported.
        said = [n.name for n in zorvane.find_all(dialog, "notification")]
        if not any(s.startswith("Imported \u201c%s\u201d: " % pool) for s in said):
            sys.exit("after Import... the dialog says %r" % said)
    pools = zorvane.list_items(dialog)
    zorvane.choose_item(dialog, entry(pools, pool))
    zorvane.press(zorvane.find(dialog, "push button", "OK"))
    formats = zorvane.window(app, pool + " \u2014 New Test")
    zorvane.press(zorvane.find(formats, "radio button", "All questions"))
    zorvane.press(zorvane.find(formats, "push button", "OK"))
    for _ in range(50):
        if any(zorvane.find_all(w, "push button", "Check Answer") for w in zorvane.windows(app)):
            break
        zorvane.time.sleep(0.1)
    else:
        sys.exit("no question window after taking %s" % pool)
    print("took %s from %r" % (pool, pools))
    program.kill()
    program.wait(timeout=10)
finally:
    if program.poll() is None:
        program.kill()
        sys.exit("the installed program did not end after Cancel")
