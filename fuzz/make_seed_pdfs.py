#!/usr/bin/env python3
"""Writes the seed PDFs of the PDF reader's fuzz corpus.

Small pool publications as a word processor prints them: a title page, a
pool page and a page of figures with a caption, in plain and in compressed
streams, with a raised digit, a grey image, an RGB image with a soft mask and
a JPEG image. The output is the same on every run (the JPEG is made once by
ImageMagick and kept below): python3 fuzz/make_seed_pdfs.py
"""

import os
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "pdf")

# An 8 x 8 grey JPEG: convert -size 8x8 xc:gray50 -quality 50 jpg:-
JPEG = bytes.fromhex(
    "ffd8ffe000104a46494600010100000100010000ffdb004300100b0c0e0c0a100e0d0e12"
    "11101318281a181616183123251d283a333d3c3933383740485c4e404457453738506d51"
    "575f626768673e4d71797064785c656763ffc0000b080008000801011100ffc400140001"
    "00000000000000000000000000000001ffc4001410010000000000000000000000000000"
    "0000ffda0008010100003f001fffd9")

POOL = [
    "SUBELEMENT K1 - STATION LORE - [1 Exam Question - 1 Group]",
    "K1A - Station habits",
    "K1A01 (B)",
    "What does figure K-1 show on a line long enough that the word processor wraps",
    "it here?",
    "A. A square",
    "B. A circle",
    "C. P = I",
    "D. A line",
    "~~",
    "K1A02  Question Deleted (section not renumbered)",
    "~~",
    "~~~end of question pool text~~~",
]


def text(x, y, size, s, font="/F1"):
    s = s.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")
    return "BT %s %.2f Tf 1 0 0 1 %.2f %.2f Tm (%s) Tj ET\n" % (font, size, x, 792 - y - size * 0.8, s)


def lines(rows, y=72):
    out = ""
    for row in rows:
        out += text(72, y, 10, row)
        y += 12
    return out


def stream(dictionary, data, compress):
    if compress:
        data = zlib.compress(data, 9)
        dictionary += " /Filter /FlateDecode"
    return b"<< " + dictionary.encode() + b" /Length %d >>\nstream\n" % len(data) + data + b"\nendstream"


def pdf(pages, compress=False):
    """pages: list of (content, [(name, dictionary, data, filtered)])"""
    objects = [None, None,
               b"<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding /WinAnsiEncoding >>",
               b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"]
    kids = []
    for content, images in pages:
        number = len(objects) + 1
        kids.append("%d 0 R" % number)
        xobjects = " ".join("/%s %d 0 R" % (image[0], number + 2 + i) for i, image in enumerate(images))
        objects.append(("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents %d 0 R "
                        "/Resources << /Font << /F1 3 0 R /F2 4 0 R >> /XObject << %s >> >> >>"
                        % (number + 1, xobjects)).encode())
        objects.append(stream("", content.encode("latin-1"), compress))
        for name, dictionary, data, filtered in images:
            objects.append(stream(dictionary, data, compress and not filtered)
                           if not filtered else
                           b"<< " + dictionary.encode() + b" /Length %d >>\nstream\n" % len(data)
                           + data + b"\nendstream")
    objects[0] = b"<< /Type /Catalog /Pages 2 0 R >>"
    objects[1] = ("<< /Type /Pages /Kids [%s] /Count %d >>" % (" ".join(kids), len(pages))).encode()
    out = b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n"
    offsets = []
    for i, body in enumerate(objects):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % (i + 1) + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    return out


def image(name, width, height, space, data, extra=""):
    return (name, "/Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /%s "
                  "/BitsPerComponent 8%s" % (width, height, space, extra), data, False)


def main():
    os.makedirs(OUT, exist_ok=True)
    title = lines(["2030-2034 Kestrel Class", "Effective 7/01/2030 - 6/30/2034"])
    body = lines(POOL) + text(72 + 8 * 6, 72 + 7 * 12 - 0.6, 6, "2")
    grey = bytes((x * 16 + y) % 256 for y in range(12) for x in range(16))
    figures = ("q 200 0 0 150 72 570 cm /Im1 Do Q\n" + text(72, 230, 10, "Figure K-1"),
               [image("Im1", 16, 12, "DeviceGray", grey)])
    files = {
        "pool-plain.pdf": pdf([(title, []), (body, []), figures]),
        "pool-compressed.pdf": pdf([(title, []), (body, []), figures], compress=True),
    }
    rgb = bytes((x * 20) % 256 for _ in range(8) for x in range(8 * 3))
    mask = bytes(255 if x < 4 else 0 for _ in range(8) for x in range(8))
    files["soft-mask.pdf"] = pdf([
        ("q 100 0 0 100 72 600 cm /Im1 Do Q\n" + text(72, 200, 11, "Figure K1-2", "/F2"),
         [image("Im1", 8, 8, "DeviceRGB", rgb, " /SMask 7 0 R"),
          image("Im2", 8, 8, "DeviceGray", mask)])], compress=True)
    files["jpeg.pdf"] = pdf([
        ("q 100 0 0 100 72 600 cm /Im1 Do Q\n" + text(72, 72, 11, "Fig. K-3", "/F2"),
         [("Im1", "/Type /XObject /Subtype /Image /Width 8 /Height 8 /ColorSpace /DeviceGray "
                  "/BitsPerComponent 8 /Filter /DCTDecode", JPEG, True)])])
    for name, data in files.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
