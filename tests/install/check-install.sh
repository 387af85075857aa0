#!/bin/sh
# Installs the build into a fresh prefix and checks it as a desktop would:
# every file in its place, the desktop entry and AppStream data valid, and the
# installed program starting and offering the pool that ships with it.
#   check-install.sh BUILD_DIR SOURCE_DIR
# Exits 77 (skipped) when a checking tool is missing.
set -eu
build=$1
source=$2

for tool in desktop-file-validate appstreamcli xvfb-run dbus-run-session; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
[ -x /usr/libexec/at-spi-bus-launcher ] || { echo "skipped: at-spi2-core is not installed"; exit 77; }
/usr/bin/python3 -c "import pyatspi" 2>/dev/null || { echo "skipped: python3-pyatspi is not installed"; exit 77; }

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

for file in bin/zorvane bin/zorvane-import \
    share/applications/zorvane.desktop \
    share/metainfo/io.github.zorvane.zorvane.metainfo.xml \
    share/icons/hicolor/16x16/apps/zorvane.png share/icons/hicolor/48x48/apps/zorvane.png \
    share/icons/hicolor/256x256/apps/zorvane.png share/icons/hicolor/scalable/apps/zorvane.svg \
    share/man/man1/zorvane.1.gz share/man/man1/zorvane-import.1.gz \
    share/zorvane/exams/exams "share/zorvane/exams/Sample Radio Basics.txt" \
    share/zorvane/images/2026-S1.png share/zorvane/images/2026-S3-1.png; do
    [ -f "$prefix/$file" ] || { echo "not installed: $file"; exit 1; }
done

desktop-file-validate "$prefix/share/applications/zorvane.desktop"
appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/io.github.zorvane.zorvane.metainfo.xml"
"$prefix/bin/zorvane-import" --help >/dev/null

# In a sanitizer build the installed program reports the toolkit's leaks too.
LSAN_OPTIONS="suppressions=$source/tools/suppressions/lsan-toolkit.supp:print_suppressions=0" \
    "$source/tools/run-with-atspi" /usr/bin/python3 "$source/tests/install/installed_program.py" \
    "$prefix/bin/zorvane"
echo "installed into $prefix and started from there"
