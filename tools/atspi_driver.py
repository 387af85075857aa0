"""Drives a running Zorvane through the accessibility tree, as a user would
through its windows. Needs the system's python3 with python3-pyatspi and an
accessibility bus (see tools/run-with-atspi)."""

import subprocess
import time

import pyatspi


def application(name="zorvane", wait=10.0):
    """The program's accessible application, once it has a window."""
    deadline = time.time() + wait
    while time.time() < deadline:
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == name and app.childCount > 0:
                return app
        time.sleep(0.1)
    raise RuntimeError("%s did not show a window" % name)


def find_all(root, role, name=None):
    found = []

    def walk(node):
        try:
            if node.getRoleName() == role and (name is None or node.name == name):
                found.append(node)
            for i in range(node.childCount):
                walk(node.getChildAtIndex(i))
        except Exception:  # a window closing under us
            pass

    walk(root)
    return found


def find(root, role, name=None, nth=0, wait=5.0):
    deadline = time.time() + wait
    while True:
        found = find_all(root, role, name)
        if len(found) > nth:
            return found[nth]
        if time.time() > deadline:
            raise RuntimeError("no %s %r" % (role, name))
        time.sleep(0.1)


def windows(app):
    # Asked afresh each time: a modal dialog may have opened since.
    for fresh in pyatspi.Registry.getDesktop(0):
        if fresh is not None and fresh.name == app.name:
            app = fresh
    return [app.getChildAtIndex(i) for i in range(app.childCount)]


def window(app, name, wait=5.0):
    deadline = time.time() + wait
    while True:
        for w in windows(app):
            if w.name == name:
                return w
        if time.time() > deadline:
            raise RuntimeError("no window %r among %r" % (name, [w.name for w in windows(app)]))
        time.sleep(0.1)


def press(node, settle=0.5):
    """Clicks a button, check box or radio button."""
    node.queryAction().doAction(0)
    time.sleep(settle)


def click(node, settle=0.8):
    """Clicks with the mouse. Use it for buttons that open a modal dialog: the
    toolkit answers no accessibility request while that dialog is up inside
    an accessibility action."""
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", str(box.x + box.width // 2),
                    str(box.y + box.height // 2), "click", "1"], check=True)
    time.sleep(settle)


def choose_file(chooser, path, settle=0.8):
    """Answers a file dialog with a path, as a user who types it in does."""
    box = chooser.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    # Without a window manager the keys go to the window under the pointer.
    subprocess.run(["xdotool", "mousemove", str(box.x + box.width // 2),
                    str(box.y + box.height // 2)], check=True)
    time.sleep(0.2)
    subprocess.run(["xdotool", "type", "/"], check=True)  # opens the location field
    time.sleep(0.5)
    field = [t for t in find_all(chooser, "text") if t.getState().contains(pyatspi.STATE_FOCUSED)]
    field = field[0] if field else find(chooser, "text")
    field.queryEditableText().setTextContents(path)
    time.sleep(0.3)
    subprocess.run(["xdotool", "key", "Return"], check=True)
    time.sleep(settle)


def list_items(node):
    return [c.name for c in find_all(node, "table cell")]


def selected_items(node):
    """The names of the list entries selected."""
    table = find(node, "table")
    selection = table.querySelection()
    return [selection.getSelectedChild(i).name for i in range(selection.nSelectedChildren)]


def choose_item(node, name, settle=0.3):
    """Selects the list entry that reads name."""
    table = find(node, "table")
    for i in range(table.childCount):
        if table.getChildAtIndex(i).name == name:
            table.querySelection().selectChild(i)
            time.sleep(settle)
            return
    raise RuntimeError("no list entry %r" % name)


def is_checked(node):
    return node.getState().contains(pyatspi.STATE_CHECKED)


def is_enabled(node):
    return node.getState().contains(pyatspi.STATE_ENABLED)


def screenshot(nodes, path):
    """Saves the part of the screen that the window or control covers, or the
    smallest part that holds all of a list of them."""
    boxes = [n.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
             for n in (nodes if isinstance(nodes, list) else [nodes])]
    left, top = min(b.x for b in boxes), min(b.y for b in boxes)
    right = max(b.x + b.width for b in boxes)
    bottom = max(b.y + b.height for b in boxes)
    subprocess.run(["import", "-window", "root", "-crop",
                    "%dx%d+%d+%d" % (right - left, bottom - top, left, top), "+repage", path],
                   check=True)
