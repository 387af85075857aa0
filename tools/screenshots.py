"""Takes the screenshots of the user guide: walks through a short test of the
sample pool in the built program and saves a picture of each window.
Run by tools/screenshots, under an Xvfb display with an accessibility bus."""

import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import atspi_driver as zorvane  # noqa: E402

program_path, out = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
os.makedirs(out, exist_ok=True)
work = tempfile.mkdtemp()
worklist = os.path.join(work, "needs-work.txt")
with open(worklist, "w") as f:
    f.write("S1A01\nS3A01\nS2A02\n")


def shot(window, name):
    zorvane.screenshot(window, os.path.join(out, name))
    print("saved", name)


def question_window(app):
    for w in zorvane.windows(app):
        if zorvane.find_all(w, "push button", "Check Answer"):
            return w
    raise RuntimeError("no question window")


program = subprocess.Popen([program_path], cwd=work)
try:
    app = zorvane.application()
    pools = zorvane.window(app, "Select which license class question pool to use:")
    shot(pools, "pool-dialog.png")
    zorvane.press(zorvane.find(pools, "push button", "OK"), 1.0)

    formats = zorvane.window(app, "Zorvane")
    zorvane.press(zorvane.find(formats, "radio button", "Use Needs-Work List"))
    zorvane.click(zorvane.find(formats, "push button", "..."), 1.0)
    zorvane.choose_file(zorvane.window(app, "Select a Needs-Work File"), worklist)
    zorvane.press(zorvane.find(formats, "check box", "Shuffle Questions"))
    shot(formats, "format-dialog.png")
    zorvane.press(zorvane.find(formats, "push button", "OK"), 1.0)

    question = question_window(app)
    shot(question, "question-window.png")
    zorvane.press(zorvane.find(question, "check box", "3 amperes"))
    zorvane.press(zorvane.find(question, "push button", "Check Answer"))
    shot(question, "question-checked.png")
    zorvane.press(zorvane.find(question, "push button", "Next"), 1.0)

    question = question_window(app)
    zorvane.press(zorvane.find(question, "check box", "About 20 metres"))
    zorvane.press(zorvane.find(question, "push button", "Check Answer"))
    shot(question, "question-wrong.png")
    zorvane.press(zorvane.find(question, "push button", "View Diagram"), 1.0)
    shot(zorvane.window(app, "S3-1"), "figure-window.png")
    zorvane.press(zorvane.find(question, "push button", "Next"), 1.0)

    question = question_window(app)
    zorvane.press(zorvane.find(question, "push button", "Get Results"), 1.0)
    results = [w for w in zorvane.windows(app) if zorvane.find_all(w, "push button", "Done")][0]
    shot(results, "results-window.png")
finally:
    program.kill()
