#!/bin/sh
# Builds the Debian package and checks its contents and dependencies.
#   check-package.sh BUILD_DIR
set -eu
build=$1
for tool in cpack dpkg-deb dpkg-shlibdeps file runuser; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
(cd "$build" && cpack -G DEB -B "$out" >/dev/null)
deb=$(ls "$out"/zorvane_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for package in libwxgtk3.2-1 libwxbase3.2-1 libpoppler126 libsqlite3-0; do
    echo "$depends" | grep -q "$package" || { echo "missing dependency $package"; exit 1; }
done
contents=$(dpkg-deb -c "$deb")
for file in ./usr/bin/zorvane ./usr/bin/zorvane-import ./usr/share/applications/zorvane.desktop \
    "./usr/share/zorvane/exams/Technician 2026-2030.txt" \
    "./usr/share/zorvane/exams/General 2023-2027.txt" "./usr/share/zorvane/exams/Extra 2024-2028.txt" \
    ./usr/share/zorvane/images/2026-T1.png ./usr/share/zorvane/images/2024-E9-3.png; do
    echo "$contents" | grep -qF "$file" || { echo "not in the package: $file"; exit 1; }
done

# The packaged importer, run by a user who may not write in /usr: the pool
# goes into the user's own data folder.
dpkg-deb -x "$deb" "$out/root"
chmod -R a-w "$out/root/usr/share/zorvane"
chmod 755 "$out" "$out/root"
home=$(mktemp -d)
trap 'chmod -R u+w "$out" 2>/dev/null; rm -rf "$out" "$home"' EXIT
as_user=""
if [ "$(id -u)" = 0 ]; then
    chown nobody "$home"
    as_user="runuser -u nobody --"
fi
printf '%s\n' "2030-2034 Kestrel Class Question Pool" "Effective 7/01/2030 - 6/30/2034" \
    "SUBELEMENT K1 - STATION LORE - [1 Exam Question - 1 Group]" "K1A - Station habits" \
    "K1A01 (B)" "What is a kestrel?" "A. A fish" "B. A falcon" "C. A radio" "D. A river" "~~" \
    >"$home/kestrel.txt"
chmod 755 "$home"
chmod 644 "$home/kestrel.txt"
output=$($as_user env HOME="$home" XDG_DATA_HOME= "$out/root/usr/bin/zorvane-import" "$home/kestrel.txt")
echo "$output" | grep -qF "into $home/.local/share/zorvane/exams/Kestrel 2030-2034.txt" ||
    { echo "the packaged zorvane-import as a user: $output"; exit 1; }
echo "$deb"
