#!/usr/bin/python3
"""Draws every picture of Portolan and writes it where the programs and the
help find it.

    make_pictures.py [DOCS_DIR]           write the pictures (default: this
                                          file's parent folder, docs/)
    make_pictures.py --preview DIR        also write enlarged copies of the
                                          small pictures into DIR

Into DOCS_DIR/pictures/:
    portolan.ico              the program icon MAINICON: 16 x 16 (32-bit),
                              32 x 32 (16 colours), 48 x 48 (32-bit),
                              256 x 256 (32-bit, PNG-compressed)
    portolan-N.png            the program icon as PNG, N = 16 32 48 64 128 256
    glyph-homepage.bmp/.png   the five button glyphs: 32 x 16, the normal
    glyph-help.bmp/.png       picture on the left, its disabled (greyed) form
    glyph-refresh.bmp/.png    on the right; the BMP shows clear pixels in the
    glyph-endprocess.bmp/.png key colour KEY_COLOUR, which is also always
    glyph-options.bmp/.png    its bottom-left pixel; the PNG has real alpha
    manage.bmp/.png           the 19 x 18 management glyph of the list, opaque
Into DOCS_DIR/help/images/:
    the pictures the help pages show (16 x 16 glyphs, the 32 x 32 icon,
    the management glyph).

Only the standard library is used, and the same source always gives the
same bytes (PNG data is compressed at zlib's level 9; Debian's python3
uses the system's zlib): the files are kept in the repository and a test
regenerates them and compares.
"""

import os
import sys

from drawing import (Layer, capsule, circle, enlarged, greyed, half_plane, intersection, linear,
                     pixel_art, render, ring, rounded_rect, side_by_side, solid, union)
from image_files import (bmp_bytes, ico_bytes, icon_image_32bpp, icon_image_4bpp, icon_image_png,
                         png_bytes)

# The colour that stands for "clear" in the glyph bitmaps.
KEY_COLOUR = (255, 0, 255)

# ---------------------------------------------------------------------------
# The button glyphs, 16 x 16 each.

GLOBE = pixel_art([
    "................",
    ".....oooooo.....",
    "...oohhgbbboo...",
    "..ohhhggbbggbo..",
    "..ohhgggbbbgbo..",
    ".olhgggbbbggbbo.",
    ".olbggbbbggggbo.",
    ".obbbggbbggggdo.",
    ".obbbbGgbbgggdo.",
    ".obbbgggbbgGbdo.",
    ".obbbgGGbbGGddo.",
    "..obbgGbbbGddo..",
    "..obbbGbbbdddo..",
    "...oobbbdddoo...",
    ".....oooooo.....",
    "................",
], {
    "o": (22, 58, 118),     # rim
    "b": (52, 126, 214),    # sea
    "l": (132, 190, 244),   # sea in the light
    "d": (34, 92, 172),     # sea in the shade
    "g": (84, 176, 72),     # land
    "h": (148, 214, 112),   # land in the light
    "G": (46, 126, 46),     # land in the shade
})

QUESTION = pixel_art([
    "................",
    ".....oooooo.....",
    "...oolllllloo...",
    "..olllwwwwlllo..",
    "..ollwwllwwllo..",
    ".olllllllwwlllo.",
    ".obbbbbbwwbbbbo.",
    ".obbbbbwwbbbbdo.",
    ".obbbbbwwbbbbdo.",
    ".obbbbbbbbbbbdo.",
    ".obbbbbwwbbbddo.",
    "..obbbbwwbbddo..",
    "..obbbbbbbdddo..",
    "...oobbbdddoo...",
    ".....oooooo.....",
    "................",
], {
    "o": (24, 60, 140),     # rim
    "l": (92, 154, 236),    # upper half, in the light
    "b": (46, 110, 210),    # lower half
    "d": (32, 84, 176),     # shade
    "w": (255, 255, 255),   # the question mark
})

REFRESH = pixel_art([
    "........G.......",
    "........gG......",
    "........ggG.....",
    ".....GGGlggG....",
    "....GGlllggG....",
    "...Gll..ggG.....",
    "..Glg...gG......",
    "..Gl....G.......",
    ".GGg............",
    ".Ggg........ggG.",
    ".GGg........gGG.",
    "..Gg........gG..",
    "..Ggg......ggG..",
    "...Ggg....ggG...",
    "....GGggggGG....",
    ".....GGGGGG.....",
], {
    "G": (26, 112, 44),     # outer edge of the arrow
    "g": (60, 170, 78),     # arrow
    "l": (132, 214, 132),   # arrow in the light
})

END_PROCESS = pixel_art([
    "................",
    "................",
    "...oooooooooo...",
    "..ohhhhhhhhhro..",
    "..ohrrrrrrrrdo..",
    "..ohrrrrrrrrdo..",
    "..ohrrrrrrrrdo..",
    "..ohrrrrrrrrdo..",
    "..ohrrrrrrrrdo..",
    "..ohrrrrrrrrdo..",
    "..ohrrrrrrrrdo..",
    "..ohrrrrrrrrdo..",
    "..ordddddddddo..",
    "...oooooooooo...",
    "................",
    "................",
], {
    "o": (122, 12, 12),     # edge
    "h": (246, 112, 100),   # face in the light
    "r": (218, 34, 30),     # face
    "d": (168, 18, 16),     # face in the shade
})

# The management glyph painted into every row of the list: a small window
# with a green plus sign, on the list's white.
MANAGE = pixel_art([
    "WWWWWWWWWWWWWWWWWWW",
    "WkkkkkkkkkkkkkkWWWW",
    "WkLLLLLLLLLLLLkWWWW",
    "WkBBBBBBBBBBBBkWWWW",
    "WkkkkkkkkkkkkkkWWWW",
    "WkwwwwwwwwwwwwkWWWW",
    "WkwccccccccwwwkWWWW",
    "WkwwwwwwwwwwwwkWWWW",
    "WkwccccccwwwwwkWWWW",
    "WkwwwwwwwwwwGGGGGWW",
    "WkwcccccwwwwGlggGWW",
    "WkwwwwwwwwGGGlggGGG",
    "WkwccccwwwGlllgggqG",
    "WkwwwwwwwwGgggggqqG",
    "WkkkkkkkkkGgggggqqG",
    "WWWWWWWWWWGGGgqqGGG",
    "WWWWWWWWWWWWGqqqGWW",
    "WWWWWWWWWWWWGGGGGWW",
], {
    "W": (255, 255, 255),   # the list's background
    "k": (64, 76, 100),     # window frame
    "L": (112, 168, 240),   # caption, upper half
    "B": (44, 104, 204),    # caption, lower half
    "w": (255, 255, 255),   # window inside
    "c": (196, 204, 216),   # lines of text in the window
    "G": (22, 110, 36),     # edge of the plus sign
    "g": (58, 178, 70),     # plus sign
    "l": (138, 222, 128),   # plus sign in the light
    "q": (40, 146, 54),     # plus sign in the shade
})

# The options: a list of two check boxes, the first one ticked.
OPTIONS = pixel_art([
    "................",
    ".oooooo.........",
    ".owwwgo.........",
    ".ogwgwo.DDDDDDD.",
    ".owgwwo.DDDDDDD.",
    ".owwwwo.........",
    ".oooooo.........",
    "................",
    "................",
    ".oooooo.........",
    ".owwwwo.........",
    ".owwwwo.DDDDDDD.",
    ".owwwwo.DDDDDDD.",
    ".owwwwo.........",
    ".oooooo.........",
    "................",
], {
    "o": (64, 72, 88),      # box edge
    "w": (255, 255, 255),   # box inside
    "g": (34, 150, 48),     # tick
    "D": (70, 96, 140),     # the option's text
})

GLYPHS = {"homepage": GLOBE, "help": QUESTION, "refresh": REFRESH, "endprocess": END_PROCESS,
          "options": OPTIONS}

# ---------------------------------------------------------------------------
# The program icon: two networked computers under a magnifying glass.

# The 16 colours of the classic Windows palette, which the 32 x 32 image uses.
VGA = {
    "K": (0, 0, 0), "m": (128, 0, 0), "n": (0, 128, 0), "y": (128, 128, 0),
    "v": (0, 0, 128), "p": (128, 0, 128), "t": (0, 128, 128), "s": (192, 192, 192),
    "d": (128, 128, 128), "R": (255, 0, 0), "G": (0, 255, 0), "Y": (255, 255, 0),
    "B": (0, 0, 255), "P": (255, 0, 255), "A": (0, 255, 255), "W": (255, 255, 255),
}
VGA_PALETTE = list(VGA.values())

ICON_32 = pixel_art([
    "................................",
    "..KKKKKKKKKKKK....KKKKKKKKKKKK..",
    ".KWWWWWWWWWWWsK..KWWWWWWWWWWWsK.",
    ".KWvvvvvvvvvvdK..KWvvvvvvvvvvdK.",
    ".KWvBBBBBBBAvdK..KWvBBBBBBBAvdK.",
    ".KWvBBBBBBABvdK..KWvBBBBBBABvdK.",
    ".KWvBBBBBABBvdK..KWvBBBBBABBvdK.",
    ".KWvBBBBBBBBvdK..KWvBBBBBBBBvdK.",
    ".KWvvvvvvvvvvdK..KWvvvvvvvvvvdK.",
    ".KssssssssssddK..KssssssssssddK.",
    "..KKKKKKKKKKKK....KKKKKKKKKKKK..",
    "......KsdK............KsdK......",
    "....KKKKKKKK........KKKKKKKK....",
    "....KWssssKKKKKK....KWssssdK....",
    "....KKKKKKssssssKK..KKKKKKKK....",
    ".....GnKsssWWWWsssK....Gn.......",
    ".....GnKsWWWWWWWWdK....Gn.......",
    ".....GKssWWWWnnnWddKGGGGn.......",
    ".....nKsGGGGnGGGnGdKnnnnn.......",
    "......KsnnnnnGWGnndK............",
    "......KsnnnnnGGGnndK............",
    "......KsWWWWWnnnWWdK............",
    "......KssWWWWWWWWddK............",
    ".......KsWWWWWWWWdK.............",
    ".......KsddWWWWdddKK............",
    "........KKddddddKKsdK...........",
    "..........KKKKKK.KsmmK..........",
    "..................KmmmK.........",
    "...................KmmmK........",
    "....................KmmmK.......",
    ".....................KmmmK......",
    "......................KmK.......",
], VGA)

ICON_16 = pixel_art([
    "eeeeeee..eeeeeee",
    "ebbbble..ebbbble",
    "ebbblbe..ebbblbe",
    "eddddde..eddddde",
    "eeeeeee..eeeeeee",
    "..eee......eee..",
    "..g..eeee...g...",
    "..g.eswwse..g...",
    "..geswwwwse.g...",
    "..geGGGGGGegg...",
    "...egggggge.....",
    "...ewwwwwwe.....",
    "....eswwseH.....",
    ".....eeeehhH....",
    "..........hhH...",
    "...........hhH..",
], {
    "e": (40, 52, 66),      # edges
    "b": (52, 128, 224),    # screen
    "l": (170, 210, 250),   # sheen on the screen
    "d": (26, 72, 162),     # screen in the shade
    "g": (40, 150, 60),     # cable
    "G": (120, 210, 120),   # cable in the light, seen through the glass
    "w": (250, 252, 255),   # glass
    "s": (150, 160, 172),   # inner edge of the rim
    "h": (120, 52, 30),     # handle
    "H": (170, 90, 60),     # handle in the light
})


def monitor_layers(left, top):
    """A flat screen of 104 x 74 units with its stand, its top-left corner
    at (left, top)."""
    right, bottom = left + 104, top + 74
    centre = left + 52
    edge = (40, 52, 66)
    return [
        # Frame with its dark edge.
        Layer(rounded_rect(left - 4, top - 4, right + 4, bottom + 4, 14), solid(edge),
              (left - 4, top - 4, right + 4, bottom + 4)),
        Layer(rounded_rect(left, top, right, bottom, 10),
              linear(0, top, (238, 242, 246), 0, bottom, (176, 186, 198)), (left, top, right, bottom)),
        # Screen, with a sheen across its upper left.
        Layer(rounded_rect(left + 10, top + 10, right - 10, bottom - 12, 4),
              linear(0, top + 10, (70, 150, 236), 0, bottom - 12, (22, 70, 160)),
              (left + 10, top + 10, right - 10, bottom - 12)),
        Layer(intersection(rounded_rect(left + 10, top + 10, right - 10, bottom - 12, 4),
                           half_plane(left + 10, top + 46, 1, 1.4)),
              solid((255, 255, 255, 46)), (left + 10, top + 10, right - 10, bottom - 12)),
        # Neck and foot.
        Layer(rounded_rect(centre - 11, bottom + 2, centre + 11, bottom + 16, 2), solid(edge),
              (centre - 11, bottom + 2, centre + 11, bottom + 16)),
        Layer(rounded_rect(centre - 6, bottom + 4, centre + 6, bottom + 14, 1), solid((150, 160, 174)),
              (centre - 6, bottom + 4, centre + 6, bottom + 14)),
        Layer(rounded_rect(centre - 28, bottom + 13, centre + 28, bottom + 27, 6), solid(edge),
              (centre - 28, bottom + 13, centre + 28, bottom + 27)),
        Layer(rounded_rect(centre - 24, bottom + 16, centre + 24, bottom + 23, 3),
              linear(0, bottom + 16, (214, 220, 228), 0, bottom + 23, (160, 170, 184)),
              (centre - 24, bottom + 16, centre + 24, bottom + 23)),
    ]


# The two screens, where the cable leaves their feet, and where it meets.
LEFT_SCREEN, RIGHT_SCREEN = (8, 8), (144, 8)
CABLE_TOP, CABLE_Y, NODE_X = 109, 150, 128


def network_layers():
    """The two screens and the cable that links them."""
    left_x, right_x = LEFT_SCREEN[0] + 52, RIGHT_SCREEN[0] + 52

    def cable(width):
        return union(capsule(left_x, CABLE_TOP, left_x, CABLE_Y, width),
                     capsule(left_x, CABLE_Y, right_x, CABLE_Y, width),
                     capsule(right_x, CABLE_Y, right_x, CABLE_TOP, width))
    cable_box = (left_x - 8, CABLE_TOP - 8, right_x + 8, CABLE_Y + 8)
    node_box = (NODE_X - 16, CABLE_Y - 16, NODE_X + 16, CABLE_Y + 16)
    return (monitor_layers(*LEFT_SCREEN) + monitor_layers(*RIGHT_SCREEN) + [
        Layer(cable(6), solid((18, 96, 40)), cable_box),
        Layer(cable(3), solid((66, 184, 88)), cable_box),
        Layer(circle(NODE_X, CABLE_Y, 13), solid((18, 96, 40)), node_box),
        Layer(circle(NODE_X, CABLE_Y, 9),
              linear(NODE_X - 8, CABLE_Y - 8, (150, 230, 150), NODE_X + 8, CABLE_Y + 8, (52, 160, 72)),
              node_box),
    ])


# The magnifying glass: the centre of its lens, the radius of the glass and
# of the rim around it, how much it enlarges, and where its handle ends.
LENS_X, LENS_Y, GLASS_R, RIM_R, MAGNIFY = 112, 152, 46, 58, 1.5
HANDLE_END = (236, 238)


def icon_layers():
    glass = circle(LENS_X, LENS_Y, GLASS_R)
    glass_box = (LENS_X - GLASS_R, LENS_Y - GLASS_R, LENS_X + GLASS_R, LENS_Y + GLASS_R)
    rim_box = (LENS_X - RIM_R - 2, LENS_Y - RIM_R - 2, LENS_X + RIM_R + 2, LENS_Y + RIM_R + 2)
    scene = network_layers()
    seen_through = [layer.magnified(LENS_X, LENS_Y, MAGNIFY, glass) for layer in scene]

    # The handle runs from the rim to HANDLE_END; points along it by distance
    # from the lens centre.
    dx, dy = HANDLE_END[0] - LENS_X, HANDLE_END[1] - LENS_Y
    length = (dx * dx + dy * dy) ** 0.5
    ux, uy = dx / length, dy / length

    def along(distance):
        return LENS_X + ux * distance, LENS_Y + uy * distance
    handle_box = (LENS_X, LENS_Y, 256, 256)
    return (
        scene
        # Shadow of the glass on what lies under it, then the glass.
        + [Layer(circle(LENS_X + 5, LENS_Y + 7, RIM_R), solid((0, 0, 0, 56)),
                 (LENS_X - RIM_R, LENS_Y - RIM_R, LENS_X + RIM_R + 10, LENS_Y + RIM_R + 12)),
           Layer(glass, linear(LENS_X, LENS_Y - GLASS_R, (250, 252, 255), LENS_X, LENS_Y + GLASS_R,
                               (218, 232, 246)), glass_box)]
        + seen_through
        + [
            # A faint blue tint and a curved reflection.
            Layer(glass, solid((120, 190, 240, 44)), glass_box),
            Layer(intersection(ring(circle(LENS_X, LENS_Y, GLASS_R - 10), 8),
                               half_plane(LENS_X, LENS_Y - 12, 1, 1.1)),
                  solid((255, 255, 255, 160)), glass_box),
            # Handle, and the metal collar that joins it to the rim.
            Layer(capsule(*along(RIM_R + 16), *HANDLE_END, 17), solid((30, 30, 36)), handle_box),
            Layer(capsule(*along(RIM_R + 20), *along(length - 3), 13),
                  linear(*along(RIM_R), (140, 66, 38), HANDLE_END[0] + 20, HANDLE_END[1] - 30, (84, 32, 18)),
                  handle_box),
            Layer(capsule(*along(RIM_R + 30), *along(length - 14), 3.5), solid((214, 136, 98, 170)),
                  handle_box),
            Layer(capsule(*along(RIM_R - 6), *along(RIM_R + 18), 16), solid((30, 34, 42)), handle_box),
            Layer(capsule(*along(RIM_R - 6), *along(RIM_R + 18), 12),
                  linear(*along(RIM_R), (226, 230, 236), *along(RIM_R + 30), (112, 120, 134)), handle_box),
            # The rim, a bright metal ring with a dark edge.
            Layer(ring(circle(LENS_X, LENS_Y, (GLASS_R + RIM_R) / 2), RIM_R - GLASS_R + 4),
                  solid((30, 34, 42)), rim_box),
            Layer(ring(circle(LENS_X, LENS_Y, (GLASS_R + RIM_R) / 2), RIM_R - GLASS_R - 4),
                  linear(LENS_X - RIM_R, LENS_Y - RIM_R, (238, 242, 248), LENS_X + RIM_R,
                         LENS_Y + RIM_R, (106, 116, 132)), rim_box),
        ])


def icon(size):
    """The program icon at one of its sizes."""
    if size == 16:
        return ICON_16
    if size == 32:
        return ICON_32
    return render(size, icon_layers())


# ---------------------------------------------------------------------------


def glyph_strip(normal):
    return side_by_side(normal, greyed(normal))


def opaque(rows):
    if any(pixel[3] != 255 for row in rows for pixel in row):
        raise ValueError("the picture must be opaque")
    return rows


def picture_files():
    """Every file to write: path relative to the docs folder -> bytes."""
    files = {}
    for name, normal in GLYPHS.items():
        strip = glyph_strip(normal)
        if strip[-1][0][3] != 0:
            raise ValueError(f"the bottom-left pixel of glyph {name} must be clear")
        files[f"pictures/glyph-{name}.bmp"] = bmp_bytes(32, 16, strip, key=KEY_COLOUR)
        files[f"pictures/glyph-{name}.png"] = png_bytes(32, 16, strip)
        files[f"help/images/{name}.png"] = png_bytes(16, 16, normal)
    manage = opaque(MANAGE)
    files["pictures/manage.bmp"] = bmp_bytes(19, 18, manage)
    files["pictures/manage.png"] = png_bytes(19, 18, manage, alpha=False)
    files["help/images/manage.png"] = files["pictures/manage.png"]

    icons = {size: icon(size) for size in (16, 32, 48, 64, 128, 256)}
    for size, rows in icons.items():
        files[f"pictures/portolan-{size}.png"] = png_bytes(size, size, rows)
    files["help/images/portolan.png"] = files["pictures/portolan-32.png"]
    files["pictures/portolan.ico"] = ico_bytes([
        icon_image_32bpp(16, 16, icons[16]),
        icon_image_4bpp(32, 32, icons[32], VGA_PALETTE),
        icon_image_32bpp(48, 48, icons[48]),
        icon_image_png(256, 256, icons[256]),
    ])
    return files


def preview_files():
    """Enlarged copies of the small pictures, to look at them."""
    files = {}
    for name, normal in GLYPHS.items():
        files[f"glyph-{name}-x8.png"] = png_bytes(256, 128, enlarged(glyph_strip(normal), 8))
    files["manage-x8.png"] = png_bytes(152, 144, enlarged(MANAGE, 8))
    for size in (16, 32, 48):
        factor = 256 // size
        files[f"portolan-{size}-x{factor}.png"] = png_bytes(size * factor, size * factor,
                                                            enlarged(icon(size), factor))
    return files


def write_all(folder, files):
    for relative, data in sorted(files.items()):
        path = os.path.join(folder, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as out:
            out.write(data)


def main(argv):
    args = list(argv[1:])
    preview = None
    if "--preview" in args:
        at = args.index("--preview")
        preview = args[at + 1]
        del args[at:at + 2]
    docs = args[0] if args else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    write_all(docs, picture_files())
    if preview:
        write_all(preview, preview_files())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
