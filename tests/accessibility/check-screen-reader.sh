#!/bin/sh
# Takes a short test in the built program through the accessibility tree, as
# a screen reader meets it (screen_reader.py).
#   check-screen-reader.sh PROGRAM SOURCE_DIR
# Exits 77 (skipped) when a tool it needs is missing.
set -eu
for tool in xvfb-run dbus-run-session; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
[ -x /usr/libexec/at-spi-bus-launcher ] || { echo "skipped: at-spi2-core is not installed"; exit 77; }
/usr/bin/python3 -c "import pyatspi" 2>/dev/null || { echo "skipped: python3-pyatspi is not installed"; exit 77; }
# In a sanitizer build the program reports the toolkit's leaks too.
LSAN_OPTIONS="suppressions=$2/tools/suppressions/lsan-toolkit.supp:print_suppressions=0" \
    exec "$2/tools/run-with-atspi" /usr/bin/python3 "$2/tests/accessibility/screen_reader.py" "$1"
