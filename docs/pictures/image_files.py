"""Writers for the three picture formats Portolan ships: PNG, BMP and ICO.

An image is a width, a height and a list of rows, each row a list of
(red, green, blue, alpha) tuples of integers 0..255, top row first.
Everything is written by hand with the standard library (zlib for PNG),
so the same image always gives the same bytes.
"""

import struct
import zlib


def _png_chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def _filtered_rows(raw_rows, bpp):
    """Each row with the PNG filter that leaves the smallest sum of absolute
    byte values (the usual heuristic); ties go to the lower filter number."""
    previous = bytes(len(raw_rows[0]))
    out = bytearray()
    for row in raw_rows:
        candidates = []
        for kind in range(5):
            line = bytearray(len(row))
            for i, value in enumerate(row):
                left = row[i - bpp] if i >= bpp else 0
                up = previous[i]
                upper_left = previous[i - bpp] if i >= bpp else 0
                predictor = (0, left, up, (left + up) // 2, _paeth(left, up, upper_left))[kind]
                line[i] = (value - predictor) & 0xFF
            cost = sum(b if b < 128 else 256 - b for b in line)
            candidates.append((cost, kind, line))
        _, kind, line = min(candidates, key=lambda c: (c[0], c[1]))
        out.append(kind)
        out += line
        previous = row
    return bytes(out)


def png_bytes(width, height, rows, alpha=True):
    """A PNG of 8-bit RGBA (alpha True) or RGB (alpha False) pixels."""
    channels = 4 if alpha else 3
    raw_rows = [bytes(v for pixel in row for v in pixel[:channels]) for row in rows]
    header = struct.pack(">IIBBBBB", width, height, 8, 6 if alpha else 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + _png_chunk(b"IHDR", header)
            + _png_chunk(b"IDAT", zlib.compress(_filtered_rows(raw_rows, channels), 9))
            + _png_chunk(b"IEND", b""))


def _row_padding(row_bytes):
    return bytes(-row_bytes % 4)


def _bitmap_info_header(width, height, bit_count, image_size, colours_used=0):
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, bit_count, 0, image_size, 0, 0,
                       colours_used, 0)


def bmp_bytes(width, height, rows, key=None):
    """A 24-bit BMP. Pixels with alpha 0 get the colour `key`; every other
    pixel must be opaque."""
    pixels = bytearray()
    for row in reversed(rows):
        line = bytearray()
        for red, green, blue, alpha in row:
            if alpha == 0 and key is not None:
                red, green, blue = key
            elif alpha != 255:
                raise ValueError("a BMP holds opaque pixels only")
            line += bytes((blue, green, red))
        pixels += line + _row_padding(len(line))
    info = _bitmap_info_header(width, height, 24, len(pixels))
    offset = 14 + len(info)
    return struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset) + info + bytes(pixels)


def _and_mask(width, rows):
    """The icon mask: bit 1 where the pixel is transparent."""
    mask = bytearray()
    for row in reversed(rows):
        line = bytearray((width + 7) // 8)
        for x, pixel in enumerate(row):
            if pixel[3] == 0:
                line[x // 8] |= 0x80 >> (x % 8)
        mask += line + _row_padding(len(line))
    return bytes(mask)


def icon_image_4bpp(width, height, rows, palette):
    """An icon image of 16 colours: pixels are opaque colours of `palette`
    (16 (r, g, b) tuples) or fully transparent."""
    if len(palette) != 16:
        raise ValueError("a 16-colour icon needs a palette of 16 colours")
    index = {colour: i for i, colour in enumerate(palette)}
    pixels = bytearray()
    for row in reversed(rows):
        line = bytearray((width + 1) // 2)
        for x, (red, green, blue, alpha) in enumerate(row):
            if alpha not in (0, 255):
                raise ValueError("a 16-colour icon has no partial transparency")
            value = 0 if alpha == 0 else index[(red, green, blue)]
            line[x // 2] |= value << (4 if x % 2 == 0 else 0)
        pixels += line + _row_padding(len(line))
    mask = _and_mask(width, rows)
    info = _bitmap_info_header(width, height * 2, 4, len(pixels) + len(mask), 16)
    colours = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    return {"width": width, "height": height, "colours": 16, "bit_count": 4,
            "data": info + colours + bytes(pixels) + mask}


def icon_image_32bpp(width, height, rows):
    """An icon image of 32-bit pixels with alpha, stored as a bitmap."""
    pixels = bytearray()
    for row in reversed(rows):
        for red, green, blue, alpha in row:
            pixels += bytes((blue, green, red, alpha))
    mask = _and_mask(width, rows)
    info = _bitmap_info_header(width, height * 2, 32, len(pixels) + len(mask))
    return {"width": width, "height": height, "colours": 0, "bit_count": 32,
            "data": info + bytes(pixels) + mask}


def icon_image_png(width, height, rows):
    """An icon image of 32-bit pixels stored as a PNG (Windows Vista and
    later read these; they keep a 256 x 256 image small)."""
    return {"width": width, "height": height, "colours": 0, "bit_count": 32,
            "data": png_bytes(width, height, rows)}


def ico_bytes(images):
    """An .ico file holding `images` (from the icon_image_* functions)."""
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    entries = bytearray()
    for image in images:
        entries += struct.pack("<BBBBHHII", image["width"] % 256, image["height"] % 256,
                               image["colours"], 0, 1, image["bit_count"], len(image["data"]), offset)
        offset += len(image["data"])
    return header + bytes(entries) + b"".join(image["data"] for image in images)
