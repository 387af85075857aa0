#!/usr/bin/env python3
"""Writes the seed documents of the importer's fuzz corpus.

Small files, a few kB each, that stand for the hostile documents the importer
must end in a message or read in linear time: 150,000 nested tables, a zip
bomb whose part declares 1000 bytes but unpacks to 4 MB, a text run of 2 MB,
a figure that is an animated GIF and one that is a progressive JPEG of 300
empty scans, also as pictures alone; and a small pool as Word saves it, with
a picture, its relationships and alternative content, as text, and as the XML
alone.
tools/hostile-inputs makes the large ones from the same functions.
The output is the same on every run: python3 fuzz/make_seed_documents.py
"""

import binascii
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "import")

NAMESPACES = (
    'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" '
    'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" '
    'xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" '
    'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" '
    'xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006"').encode()
RELS_HEAD = (b'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<Relationships '
             b'xmlns="http://schemas.openxmlformats.org/package/2006/relationships">')
PACKAGE_RELS = RELS_HEAD + (
    b'<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
    b'relationships/officeDocument" Target="word/document.xml"/></Relationships>')


def document(body):
    return (b'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<w:document ' +
            NAMESPACES + b'><w:body>' + body + b'<w:sectPr/></w:body></w:document>')


def paragraph(text):
    return b'<w:p><w:r><w:t xml:space="preserve">' + text + b'</w:t></w:r></w:p>'


def zip_bytes(parts):
    """parts: (name, content, declared size or None for the real one)."""
    out = b""
    central = b""
    for part, content, declared in parts:
        part = part.encode()
        packer = zlib.compressobj(9, zlib.DEFLATED, -15)
        packed = packer.compress(content) + packer.flush()
        crc = binascii.crc32(content)
        size = len(content) if declared is None else declared
        central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014b50, 20, 20, 0, 8, 0, 0x21, crc,
                               len(packed), size, len(part), 0, 0, 0, 0, 0, len(out)) + part
        out += struct.pack("<IHHHHHIIIHH", 0x04034b50, 20, 0, 8, 0, 0x21, crc, len(packed), size,
                           len(part), 0) + part + packed
    return out + central + struct.pack("<IHHHHIIH", 0x06054b50, 0, 0, len(parts), len(parts),
                                       len(central), len(out), 0)


def write(name, data):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


def write_zip(name, parts):
    write(name, zip_bytes(parts))


def docx_bytes(body, rels=b"", media=()):
    parts = [("_rels/.rels", PACKAGE_RELS, None),
             ("word/document.xml", document(body), None),
             ("word/_rels/document.xml.rels", RELS_HEAD + rels + b"</Relationships>", None)]
    parts += [("word/" + path, data, None) for path, data in media]
    return zip_bytes(parts)


def docx(name, body, rels=b"", media=()):
    write(name, docx_bytes(body, rels, media))


POOL = [b"2030-2034 Kestrel Class", b"Effective 7/01/2030 - 6/30/2034",
        b"SUBELEMENT K1 - STATION LORE - [2 Exam Questions - 1 Group]",
        b"K1A - Station habits", b"K1A01 (B) [97.1]", b"What does figure K1-1 show?",
        b"A. A square", b"B. A circle", b"C. A triangle", b"D. All these choices are correct",
        b"~~", b"K1A02 (A)", b"Which one?", b"A. This", b"B. That", b"C. Other", b"D. None",
        b"~~", b"~~~end of question pool text~~~"]


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", binascii.crc32(kind + data))


# A PNG of one red pixel.
PNG = (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", struct.pack(">IIBBBBB", 1, 1, 8, 2, 0, 0, 0)) +
       png_chunk(b"IDAT", zlib.compress(b"\x00\xff\x00\x00")) + png_chunk(b"IEND", b""))


def lzw_blank(pixels):
    """The LZW data of a GIF frame whose pixels are all colour 0, with code
    size 2: runs of ever longer length, a clear code whenever the table fills."""
    clear, end = 4, 5
    bits = [0, 0]  # the bits so far as a number, and their count

    def put(code, width):
        bits[0] |= code << bits[1]
        bits[1] += width

    width, next_code, longest = 3, end + 1, 1
    put(clear, width)
    done = 0
    while done < pixels:
        run = min(longest, pixels - done)
        # Runs of 2 and more have codes next_code - longest + 1 ... in order.
        put(0 if run == 1 else next_code - longest + run - 1, width)
        done += run
        if done == pixels:
            break
        longest, next_code = longest + (run == longest), next_code + 1
        if next_code > 1 << width and width < 12:
            width += 1
        if next_code == 4095:
            put(clear, width)
            width, next_code, longest = 3, end + 1, 1
    put(end, width)
    data = bits[0].to_bytes((bits[1] + 7) // 8, "little")
    blocks = b"".join(bytes([len(data[i:i + 255])]) + data[i:i + 255]
                      for i in range(0, len(data), 255))
    return b"\x02" + blocks + b"\x00"


def animated_gif(width, height, frames):
    """An animated GIF of blank frames that fill the screen it declares."""
    out = b"GIF89a" + struct.pack("<HHBBB", width, height, 0x91, 0, 0)
    out += b"\x00\x00\x00\xff\xff\xff\xff\x00\x00\x00\x00\xff"  # four colours
    out += b"\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00"  # loop for ever
    frame = lzw_blank(width * height)
    for _ in range(frames):
        out += b"\x21\xf9\x04\x00\x0a\x00\x00\x00"  # a tenth of a second each
        out += b"\x2c" + struct.pack("<HHHHB", 0, 0, width, height, 0) + frame
    return out + b"\x3b"


def progressive_jpeg(width, height, scans):
    """A grey progressive JPEG of empty scans: each still makes a decoder
    visit every block of the picture."""
    def segment(marker, data):
        return b"\xff" + bytes([marker]) + struct.pack(">H", len(data) + 2) + data

    out = b"\xff\xd8" + segment(0xDB, b"\x00" + b"\x01" * 64)
    out += segment(0xC2, struct.pack(">BHHB", 8, height, width, 1) + b"\x01\x11\x00")
    # One code of one bit in each table: DC difference 0, AC end of block.
    one_code = b"\x01" + b"\x00" * 15 + b"\x00"
    out += segment(0xC4, b"\x00" + one_code + b"\x10" + one_code)
    out += segment(0xDA, b"\x01\x01\x00\x00\x00\x00")  # the DC scan
    out += segment(0xDA, b"\x01\x01\x00\x01\x3f\x00") * (scans - 1)  # AC scans
    return out + b"\xff\xd9"


def pool_with_picture(name, data, lines=POOL):
    """A small pool whose figure K1-1 is the picture, named by its alternative text."""
    picture = (b'<w:p><w:r><w:drawing><wp:inline><wp:docPr id="1" name="Picture 1" '
               b'descr="Figure K1-1"/><a:blip r:embed="rId5"/></wp:inline></w:drawing></w:r></w:p>')
    body = b"".join(paragraph(line) for line in lines) + picture
    rels = (b'<Relationship Id="rId5" Type="http://schemas.openxmlformats.org/officeDocument/'
            b'2006/relationships/image" Target="media/' + name.encode() + b'"/>')
    return docx_bytes(body, rels, [("media/" + name, data)])


def main():
    os.makedirs(OUT, exist_ok=True)
    docx("nested-tables.docx", b"<w:tbl>" * 150000 + b"</w:tbl>" * 150000)
    write_zip("zip-bomb.docx", [("word/document.xml",
                                 document(b"<w:p><w:r><w:t>" + b" " * (4 << 20) +
                                          b"</w:t></w:r></w:p>"), 1000)])
    docx("long-run.docx", paragraph(b"ab " * ((2 << 20) // 3)))
    picture = (b'<w:p><w:r><mc:AlternateContent><mc:Choice Requires="wps"><w:drawing>'
               b'<wp:inline><wp:docPr id="1" name="Picture 1" descr="Figure K1-1"/>'
               b'<a:blip r:embed="rId5"/></wp:inline></w:drawing></mc:Choice><mc:Fallback>'
               b'<w:pict/></mc:Fallback></mc:AlternateContent></w:r></w:p>')
    body = b"".join(paragraph(line) for line in POOL) + picture
    rels = (b'<Relationship Id="rId5" Type="http://schemas.openxmlformats.org/officeDocument/'
            b'2006/relationships/image" Target="media/image1.png"/>')
    docx("small-pool.docx", body, rels, [("media/image1.png", PNG)])
    gif, jpeg = animated_gif(300, 200, 3), progressive_jpeg(64, 64, 300)
    write("animated-gif.docx", pool_with_picture("image1.gif", gif))
    write("progressive-jpeg.docx", pool_with_picture("image1.jpeg", jpeg))
    # The pictures alone, for the checks before decoding.
    write("animated.gif", gif)
    write("progressive.jpeg", jpeg)
    with open(os.path.join(OUT, "small-pool.txt"), "wb") as f:
        f.write(b"\r\n".join(POOL) + b"\r\n")
    with open(os.path.join(OUT, "small-pool.xml"), "wb") as f:
        f.write(document(body))


if __name__ == "__main__":
    main()
