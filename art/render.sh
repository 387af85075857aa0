#!/bin/sh
# Renders the PNG files of the application icon from their SVG sources.
# Needs rsvg-convert (Debian package librsvg2-bin):
#   apt-get install -y librsvg2-bin
# Run from anywhere: sh art/render.sh
set -eu

art=$(cd "$(dirname "$0")" && pwd)

# Icon: 16 and 24 px have their own pixel-aligned drawings; the other sizes
# come from the scalable one.
for size in 16 24 32 48 64 128 256; do
    src="$art/icon/zorvane.svg"
    if [ -f "$art/icon/zorvane-$size.svg" ]; then
        src="$art/icon/zorvane-$size.svg"
    fi
    rsvg-convert -w "$size" -h "$size" -o "$art/icon/zorvane-$size.png" "$src"
done
