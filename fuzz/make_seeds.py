#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets into fuzz/corpus/<target>/.
Small inputs of every kind each target reads; run again after changing it."""
import base64
import math
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def save(target, name, data):
    folder = os.path.join(ROOT, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def bmp(width, height, bits, rows, compression=0, palette=b"", masks=b"", info=40, colors=0, top_down=False):
    if info == 12:
        header = struct.pack("<IHHHH", 12, width, height, 1, bits)
    else:
        header = struct.pack("<IiiHHIIiiII", info, width, -height if top_down else height, 1, bits,
                             compression, len(rows), 2835, 2835, colors, 0)
        header += (masks if info > 40 else b"").ljust(info - 40, b"\0") if info > 40 else b""
        if info == 40:
            header += masks
    offset = 14 + len(header) + len(palette)
    return b"BM" + struct.pack("<IHHI", offset + len(rows), 0, 0, offset) + header + palette + rows


def padded(row):
    return row + b"\0" * (-len(row) % 4)


def pal(n, entry=4):
    return b"".join(bytes([i * 16 % 256, 255 - i, i * 8 % 256] + [0] * (entry - 3)) for i in range(n))


W, H = 4, 3
save("fuzz_bmp", "24bit.bmp", bmp(W, H, 24, b"".join(padded(bytes(range(y * 12, y * 12 + 12))) for y in range(H))))
save("fuzz_bmp", "24bit-topdown.bmp", bmp(W, H, 24, b"".join(padded(bytes(12)) for _ in range(H)), top_down=True))
save("fuzz_bmp", "32bit.bmp", bmp(W, H, 32, bytes(range(48))))
save("fuzz_bmp", "16bit-565.bmp", bmp(W, H, 16, bytes(range(24)), 3, masks=struct.pack("<III", 0xF800, 0x07E0, 0x1F)))
save("fuzz_bmp", "16bit-555.bmp", bmp(W, H, 16, bytes(range(24))))
save("fuzz_bmp", "32bit-v5.bmp", bmp(W, H, 32, bytes(range(48)), 3, info=124,
                                    masks=struct.pack("<IIII", 0xFF0000, 0xFF00, 0xFF, 0xFF000000)))
save("fuzz_bmp", "8bit.bmp", bmp(W, H, 8, b"".join(padded(bytes([0, 1, 2, 3])) for _ in range(H)), palette=pal(4), colors=4))
save("fuzz_bmp", "4bit.bmp", bmp(W, H, 4, b"".join(padded(b"\x01\x23") for _ in range(H)), palette=pal(16)))
save("fuzz_bmp", "2bit.bmp", bmp(W, H, 2, b"".join(padded(b"\x1b") for _ in range(H)), palette=pal(4)))
save("fuzz_bmp", "1bit.bmp", bmp(W, H, 1, b"".join(padded(b"\xa0") for _ in range(H)), palette=pal(2)))
save("fuzz_bmp", "core-8bit.bmp", bmp(W, H, 8, b"".join(padded(bytes([0, 1, 2, 3])) for _ in range(H)), palette=pal(256, 3), info=12))
save("fuzz_bmp", "os2-24bit.bmp", bmp(W, H, 24, b"".join(padded(bytes(12)) for _ in range(H)), info=64))
save("fuzz_bmp", "rle8.bmp", bmp(W, H, 8, b"\x02\x01\x00\x03\x01\x02\x03\x00\x00\x00\x02\x01\x01\x00\x00\x00\x01",
                                 1, palette=pal(4), colors=4))
save("fuzz_bmp", "rle4.bmp", bmp(W, H, 4, b"\x04\x12\x00\x00\x00\x04\x12\x34\x00\x00\x00\x01", 2, palette=pal(16)))
# The three broken files the decoder must refuse.
save("fuzz_bmp", "masks-zero.bmp", bmp(1, 1, 16, b"\xff" * 4, 3, masks=bytes(12)))
save("fuzz_bmp", "masks-overlap.bmp", bmp(1, 1, 32, b"\xff" * 4, 3, masks=struct.pack("<III", 0xFFFF00, 0xFF00, 0xFF)))
save("fuzz_bmp", "palette-huge.bmp", bmp(1, 1, 8, bytes(4), palette=pal(2), colors=0x40000001))

ini = (b"[General]\r\nUnit=cm\r\nBallDiameter=6,5\r\n[Tools]\r\nLeft=10\r\nTop=-20\r\n",
       b"; comment\n[tools]\n  left = '5'  \n\n[General]\nUnit=\"mm\"\nBallDiameter=6.5\r",
       b"\xef\xbb\xbf[GENERAL]\nballdiameter=0x20\n[Tools]\nTop=$FF",
       b"")
for i, text in enumerate(ini):
    save("fuzz_settings", "ini%d" % i, bytes([i]) + struct.pack("<i", 1000 * i - 1) + text)

for i, text in enumerate((b"6,5", b"6.5", b"-1e200", b"#0.0000", b"#.##", b"  12 ", b"0,0001", b"1e-320")):
    save("fuzz_numbertext", "number%d" % i, bytes([i]) + struct.pack("<d", (i - 3) * 1234.5678) + text)

for i, text in enumerate((b"10,20 80,20 80,70", b"-5,3 2147483647,-2147483648 0,0",
                          b"1=6,5,2=7;3=12.5", b"area\0pic.bmp\0--polygon\0001,1 2,2 3,3\0--diameter\0005",
                          b"detect\0pic.bmp\0--save-chart\0002\0c.bmp\0--json")):
    save("fuzz_cli", "args%d" % i, text)


def picture(width, height, pixel):
    return bytes([width - 1, height - 1]) + bytes(v for y in range(height) for x in range(width) for v in pixel(x, y))


def disc(cx, cy, r):
    def pixel(x, y):
        v = 230 if math.hypot(x - cx, y - cy) <= r else 40 + (x * 7 + y * 13) % 30
        return (v // 2, v // 2, v)
    return pixel


save("fuzz_detection", "disc", picture(48, 40, disc(20.5, 18.5, 9)))
save("fuzz_detection", "two-discs", picture(64, 64, lambda x, y: max(disc(16, 16, 7)(x, y), disc(46, 44, 9)(x, y))))
save("fuzz_detection", "flat", picture(8, 8, lambda x, y: (100, 100, 100)))
save("fuzz_detection", "one-pixel", picture(1, 1, lambda x, y: (255, 255, 255)))


# Measurement files: written ones, and a few faults the reader must name.
MEASUREMENT = (b'{"format":"korvella-measurement","version":1,"picture":"tray/photo 1.bmp","unit":"mm",'
               b'"total":0.33333333333333331,"diameters":[12.5,null,0.1],'
               b'"polygons":[[[10,20],[30,4],[20,30]],[[5,5],[9,5],[5,9],[2,7]]]}\n')
for i, text in enumerate((MEASUREMENT,
                          MEASUREMENT.replace(b'"unit":"mm"', b'"unit":"mm","unit":"cm"'),
                          MEASUREMENT.replace(b'[[5,5],[9,5],[5,9],[2,7]]', b'[[5,5]]'),
                          MEASUREMENT.replace(b'0.33333333333333331', b'1e400'),
                          MEASUREMENT.replace(b'{"format"', b'{"x":[[[[[1]]]]],"format"'),
                          MEASUREMENT.replace(b'photo 1', b'photo\\u00001'),
                          b'{"format":"korvella-measurement"')):
    save("fuzz_measurementfile", "measurement%d" % i, text)


def png(width, height, rows, colour_type=2, depth=8):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def tiff(width, height, pixels):
    # Little-endian, one strip of uncompressed RGB.
    entries = [(256, 3, 1, width), (257, 3, 1, height), (258, 3, 1, 8), (259, 3, 1, 1), (262, 3, 1, 2),
               (273, 4, 1, 8), (277, 3, 1, 3), (278, 3, 1, height), (279, 4, 1, len(pixels))]
    ifd = struct.pack("<H", len(entries)) + b"".join(
        struct.pack("<HHI", tag, kind, count) + (struct.pack("<HH", value, 0) if kind == 3 else struct.pack("<I", value))
        for tag, kind, count, value in entries) + struct.pack("<I", 0)
    return b"II*\0" + struct.pack("<I", 8 + len(pixels)) + pixels + ifd


# Pictures of every format the reader takes, whole and cut short. The JPEG
# and the WebP were written by Qt's own writers.
TINY_JPEG = base64.b64decode(
    "/9j/4AAQSkZJRgABAQEAYABgAAD/2wBDABALDA4MChAODQ4SERATGCgaGBYWGDEjJR0oOjM9PDkzODdASFxOQERXRTc4UG1R"
    "V19iZ2hnPk1xeXBkeFxlZ2P/2wBDARESEhgVGC8aGi9jQjhCY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2Nj"
    "Y2NjY2NjY2NjY2NjY2P/wAARCAAIAAgDASIAAhEBAxEB/8QAHwAAAQUBAQEBAQEAAAAAAAAAAAECAwQFBgcICQoL/8QAtRAA"
    "AgEDAwIEAwUFBAQAAAF9AQIDAAQRBRIhMUEGE1FhByJxFDKBkaEII0KxwRVS0fAkM2JyggkKFhcYGRolJicoKSo0NTY3ODk6"
    "Q0RFRkdISUpTVFVWV1hZWmNkZWZnaGlqc3R1dnd4eXqDhIWGh4iJipKTlJWWl5iZmqKjpKWmp6ipqrKztLW2t7i5usLDxMXG"
    "x8jJytLT1NXW19jZ2uHi4+Tl5ufo6erx8vP09fb3+Pn6/8QAHwEAAwEBAQEBAQEBAQAAAAAAAAECAwQFBgcICQoL/8QAtREA"
    "AgECBAQDBAcFBAQAAQJ3AAECAxEEBSExBhJBUQdhcRMiMoEIFEKRobHBCSMzUvAVYnLRChYkNOEl8RcYGRomJygpKjU2Nzg5"
    "OkNERUZHSElKU1RVVldYWVpjZGVmZ2hpanN0dXZ3eHl6goOEhYaHiImKkpOUlZaXmJmaoqOkpaanqKmqsrO0tba3uLm6wsPE"
    "xcbHyMnK0tPU1dbX2Nna4uPk5ebn6Onq8vP09fb3+Pn6/9oADAMBAAIRAxEAPwBmn6F0+SiiiumrianNuGAxdX2K1P/Z")
TINY_WEBP = base64.b64decode(
    "UklGRi4AAABXRUJQVlA4TCIAAAAvB8ABAJkyRPQ/NhHR/wBhtlFRzp9zryMYkEGOCaB6oP8A")
rgb_rows = [bytes(v for x in range(8) for v in (x * 32, y * 32, 200)) for y in range(8)]
pictures = {"8x8.png": png(8, 8, rgb_rows), "8x8-grey.png": png(8, 8, [bytes(range(0, 256, 32))] * 8, 0),
            "8x8.tif": tiff(8, 8, b"".join(rgb_rows)), "8x8.jpg": TINY_JPEG, "8x8.webp": TINY_WEBP,
            "4x3.bmp": bmp(W, H, 24, b"".join(padded(bytes(12)) for _ in range(H)))}
for name, data in pictures.items():
    save("fuzz_picturereader", name, data)
    save("fuzz_picturereader", "cut-" + name, data[:len(data) // 2])


def exif_jpeg(entries):
    # SOI, an APP1 "Exif" segment whose IFD0 points to an EXIF IFD with the
    # entries (tag, type, value), EOI.
    def ifd(items, start):
        data = b""
        out = struct.pack("<H", len(items))
        extra_at = start + 2 + 12 * len(items) + 4
        for tag, kind, value in items:
            if kind == 5:  # RATIONAL, stored beyond the IFD
                out += struct.pack("<HHII", tag, kind, 1, extra_at + len(data))
                data += struct.pack("<II", int(value * 100), 100)
            elif kind == 3:
                out += struct.pack("<HHIHH", tag, kind, 1, value, 0)
            else:
                out += struct.pack("<HHII", tag, kind, 1, value)
        return out + struct.pack("<I", 0) + data
    exif_at = 8 + 2 + 12 + 4
    tiff_data = b"II*\0" + struct.pack("<I", 8) + struct.pack("<HHHII", 1, 0x8769, 4, 1, exif_at) + struct.pack("<I", 0)
    tiff_data += ifd(entries, exif_at)
    body = b"Exif\0\0" + tiff_data
    return b"\xff\xd8\xff\xe1" + struct.pack(">H", len(body) + 2) + body + b"\xff\xd9"


for i, entries in enumerate(([(0xA405, 3, 28)], [(0xA405, 3, 65535)],
                             [(0x920A, 5, 6.4), (0xA20E, 5, 2500), (0xA210, 3, 3), (0xA002, 4, 4000), (0xA003, 3, 3000)],
                             [(0x920A, 5, 4.25), (0xA20E, 5, 0.01), (0xA210, 3, 5)])):
    save("fuzz_exif", "exif%d" % i, bytes([0x5F, 0x09, 0x3F, 0x06]) + exif_jpeg(entries))
save("fuzz_exif", "setting", bytes([0, 1, 0, 1]) + b"30 mm")

# Job lists: workers, threads that can start, then one byte per piece (13 of
# 16 values fine, the rest a failing piece, delivery or wait).
for i, jobs in enumerate((bytes([3, 9]) + bytes(range(0, 48, 4)), bytes([7, 0]) + bytes(10), bytes([7, 2]) + bytes([0, 0, 13, 0, 0]),
                          bytes([1, 9, 0, 14, 0]), bytes([4, 1, 0, 0, 0, 15, 0]))):
    save("fuzz_batchrun", "jobs%d" % i, jobs)
