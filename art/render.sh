#!/bin/sh
# Renders the PNG files of the figures and the application icon from their
# SVG sources. Needs rsvg-convert (Debian package librsvg2-bin) and the
# DejaVu fonts for the figure labels (fonts-dejavu-core):
#   apt-get install -y librsvg2-bin fonts-dejavu-core
# Run from anywhere: sh art/render.sh
set -eu

art=$(cd "$(dirname "$0")" && pwd)
images="$art/../share/zorvane/images"

# Figures of the sample pool: share/zorvane/images/<period>-<figure>.png, at
# twice their drawn size, the resolution of the published figures: labels
# about 30 pixels high, which the program shows no smaller than about 10.
for svg in "$art"/figures/*.svg; do
    name=$(basename "$svg" .svg)
    rsvg-convert --zoom=2 --background-color=white -o "$images/$name.png" "$svg"
done

# Icon: 16 and 24 px have their own pixel-aligned drawings; the other sizes
# come from the scalable one.
for size in 16 24 32 48 64 128 256; do
    src="$art/icon/zorvane.svg"
    if [ -f "$art/icon/zorvane-$size.svg" ]; then
        src="$art/icon/zorvane-$size.svg"
    fi
    rsvg-convert -w "$size" -h "$size" -o "$art/icon/zorvane-$size.png" "$src"
done
