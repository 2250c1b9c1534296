#!/usr/bin/env python3
"""Writes scramble_vectors.txt: inputs and their scrambled forms in both modes.

Computed here, byte by byte, independently of the C++ scrambler. The key is
read from the compiled-in default in platform/net/ProtocolKey.cpp so the
table follows it.

Line form: <mode> <input hex> <output hex>, mode 0 standard, 1 graphic.
"""
import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", "..", "..", ".."))


def read_default_key():
    src = open(os.path.join(ROOT, "platform", "net", "ProtocolKey.cpp")).read()

    def numbers(name):
        body = re.search(name + r"\s*=\s*\{([^}]*)\}", src).group(1)
        return [int(tok, 0) for tok in re.findall(r"0x[0-9A-Fa-f]+|\d+", body)]

    standard = numbers("kDefaultStandard")
    order = numbers("kDefaultOrder")
    assert len(standard) == 15 and len(order) == 15 and sorted(order) == list(range(15))
    return standard, [standard[i] for i in order]


def scramble(data, key, graphic):
    out = bytearray()
    for index, b in enumerate(data):
        k = key[index % 15]
        stays = b in (0x20, 0x0A) or (graphic and b == 0x09)
        x = b ^ k
        if stays or x in (0x09, 0x0A, 0x20, 0x00):
            out.append(b)
        else:
            out.append(x)
    return bytes(out)


def inputs(standard, graphic_key):
    yield b"a"
    yield b"a b"
    yield b"812 look"
    yield b"0 look"
    yield b"&C=31&M=" + "你好".encode("gbk") + b"&n=" + "客人".encode("gbk") + b"&i=kr"
    yield b"line\nfeed and  blanks "
    yield b"tab\there\t"
    # Bytes that scramble to TAB, line feed, blank at each key position.
    for key in (standard, graphic_key):
        yield bytes((key[i % 15] ^ (0x09, 0x0A, 0x20)[i % 3]) or 1 for i in range(45))
    # Every byte value but NUL, more than one span of the key long.
    yield bytes(range(1, 256)) * 2
    yield bytes((i * 37) % 255 + 1 for i in range(241))
    yield "门派 武功 江湖".encode("gbk") * 30


def main():
    standard, graphic_key = read_default_key()
    lines = ["# mode input output (hex); written by scramble_vectors.py"]
    for data in inputs(standard, graphic_key):
        assert 0 not in data
        for mode, key in ((0, standard), (1, graphic_key)):
            lines.append("%d %s %s" % (mode, data.hex(), scramble(data, key, mode == 1).hex()))
    with open(os.path.join(HERE, "scramble_vectors.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
