"""Writes AreaTex.bin and SearchTex.bin (README.md) from the two PNG images of SMAAPass.js."""
import base64
import re
import struct
import sys
import zlib


def decode_png(png):
    """8-bit, non-interlaced PNG to (width, height, channels, texels)."""
    assert png[:8] == b"\x89PNG\r\n\x1a\n"
    pos, idat, header = 8, b"", None
    while pos < len(png):
        (length,) = struct.unpack(">I", png[pos:pos + 4])
        kind, data = png[pos + 4:pos + 8], png[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", data)
        elif kind == b"IDAT":
            idat += data
    width, height, depth, color, _, _, interlace = header
    assert depth == 8 and interlace == 0
    channels = {0: 1, 2: 3, 4: 2, 6: 4}[color]
    raw, stride = zlib.decompress(idat), width * channels
    out, previous, p = bytearray(), bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[p], bytearray(raw[p + 1:p + 1 + stride])
        p += 1 + stride
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                estimate = a + b - c
                pa, pb, pc = abs(estimate - a), abs(estimate - b), abs(estimate - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else (b if pb <= pc else c))) & 255
        out += line
        previous = line
    return width, height, channels, bytes(out)


def main(source, out_dir):
    images = re.findall(r"data:image/png;base64,([A-Za-z0-9+/=]+)", open(source).read())
    width, height, channels, area = decode_png(base64.b64decode(images[0]))
    assert (width, height, channels) == (160, 560, 3)
    area_rg = b"".join(area[i * 3:i * 3 + 2] for i in range(width * height))
    width, height, channels, search = decode_png(base64.b64decode(images[1]))
    assert (width, height, channels) == (66, 33, 1)
    packed = bytes(search[(32 - row) * 66 + x] * 127 for row in range(16) for x in range(64))
    open(f"{out_dir}/AreaTex.bin", "wb").write(area_rg)
    open(f"{out_dir}/SearchTex.bin", "wb").write(packed)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
