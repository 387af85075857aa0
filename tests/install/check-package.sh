#!/bin/sh
# Builds the Debian package and checks its contents and dependencies.
#   check-package.sh BUILD_DIR
set -eu
build=$1
for tool in cpack dpkg-deb dpkg-shlibdeps file; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
(cd "$build" && cpack -G DEB -B "$out" >/dev/null)
deb=$(ls "$out"/zorvane_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for package in libwxgtk3.2-1 libwxbase3.2-1 libpoppler126; do
    echo "$depends" | grep -q "$package" || { echo "missing dependency $package"; exit 1; }
done
contents=$(dpkg-deb -c "$deb")
for file in ./usr/bin/zorvane ./usr/bin/zorvane-import ./usr/share/applications/zorvane.desktop \
    "./usr/share/zorvane/exams/Sample Radio Basics.txt"; do
    echo "$contents" | grep -qF "$file" || { echo "not in the package: $file"; exit 1; }
done
echo "$deb"
