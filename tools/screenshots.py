"""Takes the screenshots of the user guide: walks through a short test in the
built program and saves a picture of each window. With publications given,
they are imported with zorvane-import into a data folder of their own and the
test is taken from that pool; otherwise from the Technician pool the program
ships with, which is where the pictures in docs/ come from. Run by
tools/screenshots, under an Xvfb display with an accessibility bus."""

import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import atspi_driver as zorvane  # noqa: E402

program_path, out = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
publications = [os.path.abspath(p) for p in sys.argv[3:]]
os.makedirs(out, exist_ok=True)
work = tempfile.mkdtemp()

# The questions of the walk: a right answer, a wrong one with a figure, and a
# last one that is left unanswered.
if publications:
    # A copy of the program finds the imported pool beside itself.
    data = os.path.join(work, "share", "zorvane")
    os.makedirs(os.path.join(work, "bin"))
    os.makedirs(os.path.join(data, "exams"))
    os.makedirs(os.path.join(data, "images"))
    shutil.copy(program_path, os.path.join(work, "bin"))
    importer = os.path.join(os.path.dirname(program_path), "zorvane-import")
    for publication in publications:
        subprocess.run([importer, "--data-dir", data, publication], check=True)
    program_path = os.path.join(work, "bin", os.path.basename(program_path))
names, right, wrong = ["T5D08", "T6C02", "T9A03"], "2 amperes", "Transistor"
worklist = os.path.join(work, "needs-work.txt")
with open(worklist, "w") as f:
    f.write("".join(name + "\n" for name in names))


def shot(window, name):
    zorvane.screenshot(window, os.path.join(out, name))
    print("saved", name)


def question_window(app):
    for w in zorvane.windows(app):
        if zorvane.find_all(w, "push button", "Check Answer"):
            return w
    raise RuntimeError("no question window")


def format_dialog(app):
    # Its title names the pool.
    for _ in range(50):
        for w in zorvane.windows(app):
            if w.name.endswith(" \u2014 New Test"):
                return w
        zorvane.time.sleep(0.1)
    raise RuntimeError("no format dialog")


# The study history of the walk is kept in the scratch folder, never the user's.
env = dict(os.environ, XDG_DATA_HOME=os.path.join(work, "home"))
program = subprocess.Popen([program_path], cwd=work, env=env)
try:
    app = zorvane.application()
    pools = zorvane.window(app, "Select which license class question pool to use:")
    shot(pools, "pool-dialog.png")
    zorvane.press(zorvane.find(pools, "push button", "OK"), 1.0)

    formats = format_dialog(app)
    zorvane.press(zorvane.find(formats, "radio button", "Use Needs-Work List"))
    zorvane.click(zorvane.find(formats, "push button", "Choose a needs-work file"), 1.0)
    zorvane.choose_file(zorvane.window(app, "Select a Needs-Work File"), worklist)
    zorvane.press(zorvane.find(formats, "check box", "Shuffle Questions"))
    shot(formats, "format-dialog.png")
    zorvane.press(zorvane.find(formats, "push button", "OK"), 1.0)

    question = question_window(app)
    shot(question, "question-window.png")
    zorvane.press(zorvane.find(question, "check box", right))
    zorvane.press(zorvane.find(question, "push button", "Check Answer"))
    shot(question, "question-checked.png")
    zorvane.press(zorvane.find(question, "push button", "Next"), 1.0)

    question = question_window(app)
    zorvane.press(zorvane.find(question, "check box", wrong))
    zorvane.press(zorvane.find(question, "push button", "Check Answer"))
    shot(question, "question-wrong.png")
    before = [w.name for w in zorvane.windows(app)]
    zorvane.press(zorvane.find(question, "push button", "View Diagram"), 1.0)
    figure = [w for w in zorvane.windows(app) if w.name not in before][0]
    # The figure beside its question window.
    zorvane.screenshot([question, figure], os.path.join(out, "figure-window.png"))
    print("saved figure-window.png")
    zorvane.press(zorvane.find(question, "push button", "Next"), 1.0)

    question = question_window(app)
    zorvane.press(zorvane.find(question, "push button", "Get Results"), 1.0)
    results = [w for w in zorvane.windows(app) if zorvane.find_all(w, "push button", "Done")][0]
    shot(results, "results-window.png")

    # Another test: the format dialog now says what the history holds.
    zorvane.click(zorvane.find(results, "push button", "New Test"), 1.0)
    formats = format_dialog(app)
    zorvane.click(zorvane.find(formats, "push button", "Progress\u2026"), 1.0)
    progress = [w for w in zorvane.windows(app) if w.name.startswith("Progress")][0]
    shot(progress, "progress-window.png")
finally:
    program.kill()
    shutil.rmtree(work, ignore_errors=True)
