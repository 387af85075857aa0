"""Takes a short test in a built zorvane through the accessibility tree, as a
screen reader meets it: what it would say when a window opens or the keyboard
moves, the names of the lists and text boxes, and which texts label which
controls. Run under tools/run-with-atspi:

  screen_reader.py PROGRAM

The program's own data folder holds the sample pool of ten questions."""

import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import atspi_driver as zorvane  # noqa: E402
import pyatspi  # noqa: E402
from gi.repository import GLib  # noqa: E402

POOLS = "Select which license class question pool to use:"
# Roles whose names a screen reader says when the keyboard enters them.
CONTEXTS = ("frame", "dialog", "panel", "grouping")

spoken = []  # what a screen reader says, in order
last_context = []
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED:", what)


def context_of(node):
    """The named containers around a control, outermost first."""
    names = []
    parent = node.parent
    while parent is not None and parent.getRoleName() != "application":
        if parent.getRoleName() in CONTEXTS and parent.name:
            names.insert(0, parent.name)
        parent = parent.parent
    return names


def on_event(event):
    try:
        node = event.source
        role = node.getRoleName()
        if event.type.startswith("object:state-changed:focused") and event.detail1:
            # Said: the containers the keyboard has just entered, then the control.
            global last_context
            context = context_of(node)
            new = [name for i, name in enumerate(context)
                   if i >= len(last_context) or last_context[i] != name]
            spoken.extend(new)
            spoken.append(node.name)
            last_context = context
        elif (event.type.startswith("object:state-changed:showing") and event.detail1
              and role == "notification" and node.name):
            spoken.append(node.name)
    except Exception:  # a window closing under us
        pass


def wait(seconds):
    """Lets the program and the accessibility events run."""
    end = time.time() + seconds
    while time.time() < end:
        while GLib.MainContext.default().iteration(False):
            pass
        time.sleep(0.02)


def press(node, settle=0.6):
    node.queryAction().doAction(0)
    wait(settle)


def window_with(app, role, name, seconds=10):
    end = time.time() + seconds
    while time.time() < end:
        for w in zorvane.windows(app):
            if zorvane.find_all(w, role, name):
                return w
        wait(0.1)
    raise RuntimeError("no window with %s %r" % (role, name))


def relations(node, kind):
    targets = []
    for relation in node.getRelationSet():
        if relation.getRelationType() == kind:
            targets += [relation.getTarget(i) for i in range(relation.getNTargets())]
    return targets


def check_window(window, labels):
    """Every list and text box is named; each text labels only what `labels`
    (text -> name of the control) says it labels."""
    what = window.name or "window"
    for role in ("table", "text"):
        for node in zorvane.find_all(window, role):
            check(node.name, "%s: a %s without a name" % (what, role))
    for label in zorvane.find_all(window, "label") + zorvane.find_all(window, "notification"):
        labelled = [t.name for t in relations(label, pyatspi.RELATION_LABEL_FOR)]
        expected = [labels[label.name]] if label.name in labels else []
        check(labelled == expected,
              "%s: %r labels %r, not %r" % (what, label.name, labelled, expected))


def main():
    home = tempfile.mkdtemp()  # no pools of the user's own
    program = zorvane.subprocess.Popen([sys.argv[1]], env=dict(os.environ, XDG_DATA_HOME=home))
    pyatspi.Registry.registerEventListener(on_event, "object:state-changed:focused",
                                           "object:state-changed:showing")
    try:
        app = zorvane.application()
        pools = zorvane.window(app, POOLS)
        wait(0.5)
        check_window(pools, {POOLS: "Question pools"})
        press(zorvane.find(pools, "push button", "OK"), 1.0)

        formats = window_with(app, "radio button", "Sample exam")
        check_window(formats, {"Needs-Work File Name:": "Needs-Work File Name"})
        del spoken[:]
        press(zorvane.find(formats, "push button", "OK"), 1.5)

        # A new question window: its place and text before its first choice.
        question = window_with(app, "push button", "Check Answer")
        group = [p for p in zorvane.find_all(question, "panel") if p.name.startswith("Question 1 of 35: ")]
        check(len(group) == 1, "no group named after question 1: %r" % spoken)
        choices = zorvane.find_all(question, "check box")[:4]
        # The question's text, whichever way the window breaks it into lines.
        text = [l.name for l in zorvane.find_all(question, "label") if group and
                " ".join(group[0].name.split()).endswith(": " + " ".join(l.name.split()))]
        check(len(text) == 1, "the group's name is not the question's text")
        said = [s for s in spoken if s == group[0].name or s in [c.name for c in choices]] if group else []
        check(said[:2] == [group[0].name, choices[0].name],
              "on opening, a screen reader says %r" % spoken)
        # The group's name says the question: its text labels nothing, or
        # it would be said twice.
        check_window(question, {})

        # The verdict is said at once; then on to the results. The sample
        # exam of the Technician pool the program ships has 35 questions.
        press(choices[0])
        press(zorvane.find(question, "push button", "Check Answer"))
        check(any(s.startswith("Correct") or s.startswith("Wrong") for s in spoken),
              "the verdict is not said: %r" % spoken[-3:])
        for _ in range(35):
            question = window_with(app, "push button", "Check Answer")
            forward = (zorvane.find_all(question, "push button", "Next")
                       or zorvane.find_all(question, "push button", "Get Results"))
            last = forward[0].name == "Get Results"
            del spoken[:]
            press(forward[0], 0.8)
            if last:
                break

        # The results window says its score and verdict when it opens.
        results = window_with(app, "push button", "Done")
        wait(1.0)
        score = [s for s in spoken if s.startswith("You passed with ") or s.startswith("You failed with ")]
        check(len(score) == 1 and " of 35 right" in score[0],
              "on opening, the results window says %r" % spoken)
        check_window(results, {"Needs-Work List": "Needs-Work List"})
        press(zorvane.find(results, "push button", "Done"), 1.0)
        program.wait(timeout=10)
    finally:
        if program.poll() is None:
            program.kill()
    if failures:
        sys.exit("%d failed: %s" % (len(failures), "; ".join(failures)))
    print("heard as a screen reader hears it")


main()
