#!/usr/bin/env python3
"""Writes the larger seed pools of the pool reader's fuzz corpus.

The pools are made up, in the program's own pool format, with the variations
the published pools show: dashes of both kinds in headings, headings over two
lines, group title lines, extra text after the correct letter, questions over
several lines, multi-line and fixed fourth choices, figure references, Latin-1
and UTF-8 text, CR LF line ends and a question cut off by the end of the file.
The output is the same on every run: python3 fuzz/make_seed_pools.py
"""

import os
import random

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "pool")

WORDS = ("antenna circuit current resistor frequency band station power signal "
         "wave receiver transmitter impedance filter voltage ground license "
         "operator repeater modulation").split()
ACCENTED_UTF8 = ["caf\u00e9", "90\u00b0", "3\u201330 MHz", "\u201cquoted\u201d", "\u00b5F"]
ACCENTED_LATIN1 = [b"caf\xe9", b"90\xb0", b"\xb5F", b"na\xefve"]


def words(rng, n):
    return " ".join(rng.choice(WORDS) for _ in range(n))


def text(rng, n):
    """Some words, now and then with a character beyond ASCII."""
    line = words(rng, n).encode()
    if rng.random() < 0.15:
        line += b" " + rng.choice(ACCENTED_UTF8).encode()
    elif rng.random() < 0.05:
        line += b" " + rng.choice(ACCENTED_LATIN1)
    return line


def heading(rng, letter, number):
    title = words(rng, rng.randint(1, 4)).upper().encode()
    dash = rng.choice([b" - ", b" \xe2\x80\x93 ", b" "])
    count = b"[%d Exam Questions - %d Groups]" % (rng.randint(1, 9), rng.randint(1, 9))
    line = b"SUBELEMENT " + letter + number + dash + title + dash + count
    if rng.random() < 0.2:  # broken over two lines
        cut = line.index(b"[") + 3
        line = line[:cut] + b"\n     " + line[cut:]
    return line + b"\n\n"


def question(rng, letter, number, group, index, figures):
    correct = rng.choice(b"ABCD")
    name = letter + number + group + b"%02d" % index
    line = name + b" (" + bytes([correct]) + b")"
    if rng.random() < 0.3:
        line += b" [97.%d]" % rng.randint(1, 120)
    out = [line]
    body = text(rng, rng.randint(4, 14))
    if figures and rng.random() < 0.1:
        body += b" in Figure " + letter + number + rng.choice([b"", b"-1", b"-2"])
    out.append(body + b"?")
    if rng.random() < 0.2:
        out.append(b"  " + text(rng, rng.randint(3, 8)))
    fixed = rng.random() < 0.1
    for choice in b"ABCD":
        prefix = b"D- " if choice == ord("D") and fixed else bytes([choice]) + b". "
        out.append(prefix + text(rng, rng.randint(1, 8)))
        if rng.random() < 0.05:
            out.append(b"   " + text(rng, 3))
    out.append(rng.choice([b"~~", b"~~", b"  ~~"]))
    return b"\n".join(out) + b"\n\n"


def pool(seed, letter, subelements, groups, per_group, crlf=False, cut_off=False):
    rng = random.Random(seed)
    name = {b"K": b"Kestrel", b"H": b"Heron", b"P": b"Plover"}[letter]
    out = [b"Effective=2031-07-01\nPeriod=2031\nName=" + name + b"\n\n"]
    for s in list(range(1, subelements)) + [0]:
        number = b"%d" % s
        out.append(heading(rng, letter, number))
        for g in range(groups):
            group = bytes([ord("A") + g])
            if rng.random() < 0.5:
                out.append(letter + number + group + b" " + text(rng, 5) + b"\n\n")
            for i in range(1, per_group + 1):
                out.append(question(rng, letter, number, group, i, figures=True))
    data = b"".join(out)
    if cut_off:
        data += letter + b"1Z01 (A)\nA question the file cuts off?\nA. one\nB. two\n"
    if crlf:
        data = data.replace(b"\n", b"\r\n")
    return data


def main():
    os.makedirs(OUT, exist_ok=True)
    seeds = {
        "generated-small.txt": pool(1, b"K", 3, 2, 4),
        "generated-crlf-cut-off.txt": pool(2, b"H", 5, 3, 6, crlf=True, cut_off=True),
        "generated-large.txt": pool(3, b"P", 10, 5, 3),
    }
    for name, data in seeds.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
