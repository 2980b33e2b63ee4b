"""Readers of the picture files the tests check: PNG (8-bit RGB or RGBA),
BMP (24-bit), and ICO with bitmap images (4 or 32 bits a pixel) or PNG
images. Written apart from the generator's writers, from the formats
themselves, so that a fault in a writer shows.

A decoded image is a dict: width, height, bit_count (of the stored pixels),
rows (top row first, pixels as (r, g, b, a)) and, for BMP and ICO bitmaps,
the palette.
"""

import struct
import zlib


class FormatError(Exception):
    pass


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read_png(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise FormatError("no PNG signature")
    pos, chunks, idat = 8, [], b""
    header = None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        crc, = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])
        if zlib.crc32(kind + body) & 0xFFFFFFFF != crc:
            raise FormatError(f"bad CRC in chunk {kind!r}")
        chunks.append(kind)
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    if chunks[0] != b"IHDR" or chunks[-1] != b"IEND":
        raise FormatError("chunks out of order")
    width, height, depth, colour_type, _, _, interlace = header
    if depth != 8 or colour_type not in (2, 6) or interlace != 0:
        raise FormatError(f"unsupported PNG: depth {depth}, colour type {colour_type}")
    channels = 4 if colour_type == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * channels
    if len(raw) != height * (stride + 1):
        raise FormatError("image data of the wrong length")
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            upper_left = previous[i - channels] if i >= channels else 0
            if kind == 0:
                predictor = 0
            elif kind == 1:
                predictor = left
            elif kind == 2:
                predictor = up
            elif kind == 3:
                predictor = (left + up) // 2
            elif kind == 4:
                predictor = _paeth(left, up, upper_left)
            else:
                raise FormatError(f"unknown filter {kind}")
            line[i] = (line[i] + predictor) & 0xFF
        pixels = [tuple(line[x * channels:(x + 1) * channels]) for x in range(width)]
        rows.append([p if channels == 4 else p + (255,) for p in pixels])
        previous = line
    return {"width": width, "height": height, "bit_count": 8 * channels, "rows": rows,
            "palette": None}


def _read_dib(data, mask_follows):
    """A device-independent bitmap: BITMAPINFOHEADER, palette, pixels and,
    in an icon, the AND mask (which doubles the stored height)."""
    (size, width, height, planes, bit_count, compression, _, _, _, colours_used,
     _) = struct.unpack("<IiiHHIIiiII", data[:40])
    if size != 40 or planes != 1 or compression != 0:
        raise FormatError("unsupported bitmap header")
    if mask_follows:
        if height % 2:
            raise FormatError("an icon bitmap's height counts image and mask")
        height //= 2
    if bit_count not in (4, 24, 32):
        raise FormatError(f"unsupported bit count {bit_count}")
    palette_size = (colours_used or 16) if bit_count == 4 else 0
    palette = [(data[42 + 4 * i], data[41 + 4 * i], data[40 + 4 * i]) for i in range(palette_size)]
    pos = 40 + 4 * palette_size
    stride = (width * bit_count + 31) // 32 * 4
    mask_stride = (width + 31) // 32 * 4
    expected = pos + stride * height + (mask_stride * height if mask_follows else 0)
    if len(data) < expected:
        raise FormatError("bitmap data too short")
    rows = []
    for y in range(height):
        line = data[pos + (height - 1 - y) * stride:pos + (height - y) * stride]
        mask = None
        if mask_follows:
            start = pos + stride * height + (height - 1 - y) * mask_stride
            mask = data[start:start + mask_stride]
        row = []
        for x in range(width):
            if bit_count == 4:
                index = (line[x // 2] >> (4 if x % 2 == 0 else 0)) & 0x0F
                pixel = palette[index] + (255,)
            elif bit_count == 24:
                pixel = (line[3 * x + 2], line[3 * x + 1], line[3 * x], 255)
            else:
                pixel = (line[4 * x + 2], line[4 * x + 1], line[4 * x], line[4 * x + 3])
            if mask is not None and mask[x // 8] & (0x80 >> (x % 8)):
                if bit_count == 32 and pixel[3] != 0:
                    raise FormatError("a masked pixel is not clear")
                pixel = (0, 0, 0, 0) if bit_count != 32 else pixel
            elif bit_count == 32 and mask is not None and pixel[3] == 0:
                raise FormatError("a clear pixel is not masked")
            row.append(pixel)
        rows.append(row)
    return {"width": width, "height": height, "bit_count": bit_count, "rows": rows,
            "palette": palette or None}


def read_bmp(data):
    magic, file_size, _, _, offset = struct.unpack("<2sIHHI", data[:14])
    if magic != b"BM" or file_size != len(data):
        raise FormatError("not a BMP file of its stated size")
    image = _read_dib(data[14:], mask_follows=False)
    if offset != 14 + 40 + 4 * len(image["palette"] or []):
        raise FormatError("pixel offset does not follow the header")
    return image


def read_ico(data):
    """The images of an .ico, each with its directory entry's fields."""
    reserved, kind, count = struct.unpack("<HHH", data[:6])
    if reserved != 0 or kind != 1:
        raise FormatError("not an icon file")
    images = []
    for i in range(count):
        width, height, colours, _, planes, bit_count, size, offset = struct.unpack(
            "<BBBBHHII", data[6 + 16 * i:22 + 16 * i])
        blob = data[offset:offset + size]
        if len(blob) != size:
            raise FormatError("an icon image runs past the end of the file")
        image = read_png(blob) if blob[:8] == b"\x89PNG\r\n\x1a\n" else _read_dib(blob, mask_follows=True)
        image["format"] = "png" if blob[:8] == b"\x89PNG\r\n\x1a\n" else "bmp"
        image["entry"] = {"width": width or 256, "height": height or 256, "colours": colours,
                          "planes": planes, "bit_count": bit_count}
        images.append(image)
    return images
