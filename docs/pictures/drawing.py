"""Two ways of drawing Portolan's pictures.

Pixel art: a picture written as lines of characters, one character a
pixel, with a legend that gives each character's colour ("." is clear).
The small pictures are drawn this way, pixel by pixel.

Shapes: the large icon images are made of simple shapes given by their
signed distance (negative inside), painted in layers with anti-aliased
edges: a pixel is covered by the part of a one-pixel-wide ramp around the
edge that lies inside. Coordinates are those of a 256 x 256 drawing,
scaled to the size of the picture.
"""

import math

CLEAR = (0, 0, 0, 0)


def pixel_art(lines, legend):
    """Rows of RGBA pixels from lines of characters and a legend of
    character -> (r, g, b) or (r, g, b, a); "." is always clear."""
    width = len(lines[0])
    rows = []
    for number, line in enumerate(lines):
        if len(line) != width:
            raise ValueError(f"line {number} has {len(line)} pixels, not {width}")
        row = []
        for char in line:
            if char == ".":
                row.append(CLEAR)
            else:
                colour = legend[char]
                row.append(tuple(colour) + (255,) if len(colour) == 3 else tuple(colour))
        rows.append(row)
    return rows


# Signed distances (in drawing units) of the shapes the icon is made of.

def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def rounded_rect(left, top, right, bottom, radius):
    cx, cy = (left + right) / 2, (top + bottom) / 2
    hx, hy = (right - left) / 2 - radius, (bottom - top) / 2 - radius

    def distance(x, y):
        qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
        outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
        return outside + min(max(qx, qy), 0.0) - radius
    return distance


def capsule(x0, y0, x1, y1, r):
    """A line from (x0, y0) to (x1, y1) of width 2r with round ends."""
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy

    def distance(x, y):
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / length2))
        return math.hypot(x - x0 - t * dx, y - y0 - t * dy) - r
    return distance


def half_plane(x0, y0, nx, ny):
    """Everything on the side of the line through (x0, y0) that the normal
    (nx, ny) points away from."""
    length = math.hypot(nx, ny)
    return lambda x, y: ((x - x0) * nx + (y - y0) * ny) / length


def union(*shapes):
    return lambda x, y: min(shape(x, y) for shape in shapes)


def intersection(*shapes):
    return lambda x, y: max(shape(x, y) for shape in shapes)


def ring(shape, width):
    """The band of the given width centred on a shape's edge."""
    return lambda x, y: abs(shape(x, y)) - width / 2


# Paints: a colour for each point.

def solid(colour):
    colour = tuple(colour) + (255,) if len(colour) == 3 else tuple(colour)
    return lambda x, y: colour


def linear(x0, y0, colour0, x1, y1, colour1):
    """A gradient from colour0 at (x0, y0) to colour1 at (x1, y1)."""
    c0 = tuple(colour0) + (255,) if len(colour0) == 3 else tuple(colour0)
    c1 = tuple(colour1) + (255,) if len(colour1) == 3 else tuple(colour1)
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy

    def paint(x, y):
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / length2))
        return tuple(a + (b - a) * t for a, b in zip(c0, c1))
    return paint


class Layer:
    """A shape, its paint and the box (left, top, right, bottom) that holds
    it, optionally clipped to a second shape."""

    def __init__(self, shape, paint, box, clip=None):
        self.shape, self.paint, self.box, self.clip = shape, paint, box, clip

    def magnified(self, cx, cy, factor, clip):
        """The layer seen through a lens at (cx, cy) that enlarges by factor."""
        def back(x, y):
            return cx + (x - cx) / factor, cy + (y - cy) / factor

        def shape(x, y):
            return self.shape(*back(x, y)) * factor

        def paint(x, y):
            return self.paint(*back(x, y))
        left, top, right, bottom = self.box
        box = (cx + (left - cx) * factor, cy + (top - cy) * factor,
               cx + (right - cx) * factor, cy + (bottom - cy) * factor)
        return Layer(shape, paint, box, clip)


def render(size, layers, units=256):
    """Rows of RGBA pixels: the layers painted one over the other."""
    scale = size / units
    # Premultiplied red, green, blue and alpha, 0..1.
    canvas = [[[0.0, 0.0, 0.0, 0.0] for _ in range(size)] for _ in range(size)]
    for layer in layers:
        left, top, right, bottom = layer.box
        x_range = range(max(0, int(left * scale) - 1), min(size, int(math.ceil(right * scale)) + 1))
        for py in range(max(0, int(top * scale) - 1), min(size, int(math.ceil(bottom * scale)) + 1)):
            y = (py + 0.5) / scale
            row = canvas[py]
            for px in x_range:
                x = (px + 0.5) / scale
                cover = min(1.0, max(0.0, 0.5 - layer.shape(x, y) * scale))
                if cover > 0.0 and layer.clip is not None:
                    cover *= min(1.0, max(0.0, 0.5 - layer.clip(x, y) * scale))
                if cover <= 0.0:
                    continue
                red, green, blue, alpha = layer.paint(x, y)
                a = alpha / 255.0 * cover
                pixel = row[px]
                keep = 1.0 - a
                pixel[0] = red / 255.0 * a + pixel[0] * keep
                pixel[1] = green / 255.0 * a + pixel[1] * keep
                pixel[2] = blue / 255.0 * a + pixel[2] * keep
                pixel[3] = a + pixel[3] * keep
    rows = []
    for canvas_row in canvas:
        row = []
        for red, green, blue, alpha in canvas_row:
            a = round(alpha * 255)
            if a == 0:
                row.append(CLEAR)
            else:
                row.append(tuple(min(255, round(c / alpha * 255)) for c in (red, green, blue)) + (a,))
        rows.append(row)
    return rows


def greyed(rows):
    """The disabled look of a glyph: every opaque pixel turned into a light
    grey of the same brightness order, clear pixels left clear."""
    out = []
    for row in rows:
        line = []
        for red, green, blue, alpha in row:
            if alpha == 0:
                line.append(CLEAR)
            else:
                luma = (299 * red + 587 * green + 114 * blue) // 1000
                grey = 112 + luma // 2
                line.append((grey, grey, grey, alpha))
        out.append(line)
    return out


def side_by_side(left, right):
    return [a + b for a, b in zip(left, right)]


def enlarged(rows, factor):
    """Each pixel as a factor x factor block, for looking at small pictures."""
    out = []
    for row in rows:
        line = [pixel for pixel in row for _ in range(factor)]
        out.extend(list(line) for _ in range(factor))
    return out
