#!/bin/sh
# Installs the build into a fresh prefix and checks it as a desktop would:
# every file in its place, the desktop entry and AppStream data valid, and the
# installed program starting and offering the pools in force that ship with it,
# the Technician pool first.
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
# The user's own data folder is a scratch folder too: the program keeps its
# study history there.
home=$(mktemp -d)
trap 'chmod -R u+w "$prefix" 2>/dev/null; rm -rf "$prefix" "$home"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

for file in bin/zorvane bin/zorvane-import \
    share/applications/zorvane.desktop \
    share/metainfo/io.github.zorvane.zorvane.metainfo.xml \
    share/icons/hicolor/16x16/apps/zorvane.png share/icons/hicolor/48x48/apps/zorvane.png \
    share/icons/hicolor/256x256/apps/zorvane.png share/icons/hicolor/scalable/apps/zorvane.svg \
    share/man/man1/zorvane.1.gz share/man/man1/zorvane-import.1.gz \
    share/zorvane/exams/exams "share/zorvane/exams/Technician 2026-2030.txt" \
    "share/zorvane/exams/General 2023-2027.txt" "share/zorvane/exams/Extra 2024-2028.txt" \
    share/zorvane/images/2026-T1.png share/zorvane/images/2026-T3.png \
    share/zorvane/images/2023-G7-1.png share/zorvane/images/2024-E9-3.png; do
    [ -f "$prefix/$file" ] || { echo "not installed: $file"; exit 1; }
done
# Exactly the shipped pools and figures, whatever was imported into the build
# tree since.
shipped_catalogue=$(printf 'Technician 2026-2030\nGeneral 2023-2027\nExtra 2024-2028')
[ "$(cat "$prefix/share/zorvane/exams/exams")" = "$shipped_catalogue" ] ||
    { echo "installed catalogue: $(cat "$prefix/share/zorvane/exams/exams")"; exit 1; }
[ "$(ls "$prefix/share/zorvane/exams" | wc -l)" = 4 ] && [ "$(ls "$prefix/share/zorvane/images" | wc -l)" = 14 ] ||
    { echo "installed other files:" "$prefix"/share/zorvane/*/*; exit 1; }

desktop-file-validate "$prefix/share/applications/zorvane.desktop"
appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/io.github.zorvane.zorvane.metainfo.xml"
"$prefix/bin/zorvane-import" --help >/dev/null

# In a sanitizer build the installed program reports the toolkit's leaks too.
LSAN_OPTIONS="suppressions=$source/tools/suppressions/lsan-toolkit.supp:print_suppressions=0" \
    XDG_DATA_HOME="$home/first-run" \
    "$source/tools/run-with-atspi" /usr/bin/python3 "$source/tests/install/installed_program.py" \
    "$prefix/bin/zorvane"

# A normal user, who may not write in the program's folder, imports pools into
# their own data folder, with zorvane-import and with the dialog's Import...,
# and takes them in the installed program.
chmod -R a-w "$prefix/share/zorvane"
chmod 755 "$prefix" "$home"
as_user=""
if [ "$(id -u)" = 0 ]; then
    command -v runuser >/dev/null || { echo "skipped: runuser is not installed"; exit 77; }
    chown nobody "$home"
    as_user="runuser -u nobody --"
fi
publication() { # the plain text of a small publication of the period $1-$2
    printf '%s\n' "$1-$2 Kestrel Class Question Pool" "Effective 7/01/$1 - 6/30/$2" \
        "SUBELEMENT K1 - STATION LORE - [1 Exam Question - 1 Group]" "K1A - Station habits" \
        "K1A01 (B)" "What is a kestrel?" "A. A fish" "B. A falcon" "C. A radio" "D. A river" "~~" \
        "~~~end of question pool text~~~"
}
publication 2030 2034 >"$home/kestrel-2030.txt"
publication 2034 2038 >"$home/kestrel-2034.txt"
chmod 644 "$home"/kestrel-*.txt
as_home="env HOME=$home XDG_DATA_HOME=$home/data"
output=$($as_user $as_home "$prefix/bin/zorvane-import" "$home/kestrel-2030.txt")
echo "$output" | grep -qF "into $home/data/zorvane/exams/Kestrel 2030-2034.txt" ||
    { echo "zorvane-import as a user: $output"; exit 1; }
[ "$(cat "$prefix/share/zorvane/exams/exams")" = "$shipped_catalogue" ] ||
    { echo "zorvane-import as a user changed the program's catalogue"; exit 1; }
LSAN_OPTIONS="suppressions=$source/tools/suppressions/lsan-toolkit.supp:print_suppressions=0" \
    $as_user $as_home "$source/tools/run-with-atspi" /usr/bin/python3 \
    "$source/tests/install/installed_program.py" "$prefix/bin/zorvane" "Kestrel 2030-2034"
LSAN_OPTIONS="suppressions=$source/tools/suppressions/lsan-toolkit.supp:print_suppressions=0" \
    $as_user $as_home "$source/tools/run-with-atspi" /usr/bin/python3 \
    "$source/tests/install/installed_program.py" "$prefix/bin/zorvane" "Kestrel 2034-2038" \
    "$home/kestrel-2034.txt"
[ -f "$home/data/zorvane/exams/Kestrel 2034-2038.txt" ] ||
    { echo "Import... did not write into the user's folder"; exit 1; }
echo "installed into $prefix, started from there, and pools imported as a user"
