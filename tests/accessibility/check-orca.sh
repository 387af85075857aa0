#!/bin/sh
# What Orca itself speaks in the windows, read from its debug output: the
# format dialog's progress line as it opens, the Progress window's summary
# and its bars as pictures, a new question without an empty notification and
# its text once. Speech goes to speech-dispatcher's dummy output.
#   check-orca.sh PROGRAM SOURCE_DIR
# Exits 77 (skipped) when a tool it needs is missing.
set -eu
for tool in xvfb-run dbus-run-session orca xdotool speech-dispatcher; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
[ -x /usr/libexec/at-spi-bus-launcher ] || { echo "skipped: at-spi2-core is not installed"; exit 77; }
[ -x /usr/lib/speech-dispatcher-modules/sd_dummy ] || { echo "skipped: no dummy speech output"; exit 77; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/config/speech-dispatcher" "$scratch/data" "$scratch/run"
chmod 700 "$scratch/run"
cat >"$scratch/config/speech-dispatcher/speechd.conf" <<'CONF'
AddModule "dummy" "sd_dummy" ""
DefaultModule dummy
CONF
cat >"$scratch/session.sh" <<'SESSION'
#!/bin/sh
orca --debug-file="$SCRATCH/orca.debug" >/dev/null 2>&1 &
orca=$!
sleep 5
"$PROGRAM" >/dev/null 2>&1 &
program=$!
sleep 5
key() { xdotool key "$1"; sleep "$2"; }
key Return 3       # the pool dialog's OK
key alt+p 3        # Progress…
key Escape 2
key Return 3       # a sample exam
key a 1.5
key Return 2       # Check Answer
key Return 3       # Next
kill $program $orca 2>/dev/null || true
SESSION
HOME="$scratch" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" \
XDG_RUNTIME_DIR="$scratch/run" SCRATCH="$scratch" PROGRAM="$1" \
    "$2/tools/run-with-atspi" sh "$scratch/session.sh"
exec /usr/bin/python3 - "$scratch/orca.debug" <<'CHECK'
import re
import sys

spoken = re.findall(r"SPEECH OUTPUT: '(.*?)'", open(sys.argv[1], encoding="utf-8").read())
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def said(pattern):
    return [s for s in spoken if re.search(pattern, s)]


formats = said(r" \u2014 New Test dialog ")
check(formats and len(formats[0].split(" dialog ", 1)[1]) > 10,
      "the format dialog opens without its progress line")
progress = said(r"^Progress \u2014 .* dialog ")
check(progress and len(progress[0].split(" dialog ", 1)[1]) > 10,
      "the Progress window opens without its summary")
check(said(r" image\.$"), "the Progress window's bars are not pictures")
questions = said(r"^Question 1 of \d+: .* panel\.$")
check(questions, "the first question's text is not said")
for text in questions:
    body = text.split(": ", 1)[1][:-len(" panel.")]
    check(spoken.count(text) == 1 and text.count(body) == 1, "the question is said twice")
check("notification." not in spoken, "an empty notification is said")
check(said(r"^notification (Correct|Wrong)"), "the verdict is not said")
if failures:
    print("Orca said:", *spoken, sep="\n  ")
    sys.exit("; ".join(failures))
print("heard as Orca speaks it")
CHECK
