#!/usr/bin/python3
"""Checks the pictures in docs/ as their users read them: sizes and colour
depths read back from the files, the glyph strips' two halves, the icon's
images, and that the generator gives exactly the files that are kept.

    pictures_test.py DOCS_DIR
"""

import os
import subprocess
import sys
import tempfile
import unittest

import image_readers

DOCS = None  # set from the command line

KEY_COLOUR = (255, 0, 255)
GLYPHS = ("homepage", "help", "refresh", "endprocess", "options")
ICON_PNG_SIZES = (16, 32, 48, 64, 128, 256)
# The images of portolan.ico: size -> (bit count, stored as).
ICON_IMAGES = {16: (32, "bmp"), 32: (4, "bmp"), 48: (32, "bmp"), 256: (32, "png")}


def read(relative):
    with open(os.path.join(DOCS, relative), "rb") as picture:
        data = picture.read()
    if relative.endswith(".png"):
        return image_readers.read_png(data)
    if relative.endswith(".bmp"):
        return image_readers.read_bmp(data)
    raise ValueError(relative)


def luma(pixel):
    red, green, blue = pixel[:3]
    return 0.299 * red + 0.587 * green + 0.114 * blue


def halves(rows):
    return [row[:16] for row in rows], [row[16:] for row in rows]


def pixels(rows):
    return [pixel for row in rows for pixel in row]


class PictureSizes(unittest.TestCase):
    """Every picture file has its exact size and colour depth."""

    CASES = (
        [(f"pictures/glyph-{name}.bmp", 32, 16, 24) for name in GLYPHS]
        + [(f"pictures/glyph-{name}.png", 32, 16, 32) for name in GLYPHS]
        + [(f"help/images/{name}.png", 16, 16, 32) for name in GLYPHS]
        + [("pictures/manage.bmp", 19, 18, 24), ("pictures/manage.png", 19, 18, 24),
           ("help/images/manage.png", 19, 18, 24), ("help/images/portolan.png", 32, 32, 32)]
        + [(f"pictures/portolan-{size}.png", size, size, 32) for size in ICON_PNG_SIZES])

    def test_size_and_depth(self):
        for relative, width, height, bit_count in self.CASES:
            with self.subTest(relative):
                image = read(relative)
                self.assertEqual((image["width"], image["height"], image["bit_count"]),
                                 (width, height, bit_count))


class GlyphStrips(unittest.TestCase):
    """The button glyphs: normal on the left, disabled on the right."""

    def test_bitmap_and_png_show_the_same_glyph(self):
        for name in GLYPHS:
            with self.subTest(name):
                bmp = pixels(read(f"pictures/glyph-{name}.bmp")["rows"])
                png = pixels(read(f"pictures/glyph-{name}.png")["rows"])
                self.assertEqual({p[3] for p in png} - {0, 255}, set(), "PNG alpha is all or nothing")
                for in_bmp, in_png in zip(bmp, png):
                    expected = KEY_COLOUR if in_png[3] == 0 else in_png[:3]
                    self.assertEqual(in_bmp[:3], expected)

    def test_key_colour_is_the_bottom_left_pixel_and_nothing_opaque(self):
        for name in GLYPHS:
            with self.subTest(name):
                rows = read(f"pictures/glyph-{name}.bmp")["rows"]
                self.assertEqual(rows[-1][0][:3], KEY_COLOUR)
                png = pixels(read(f"pictures/glyph-{name}.png")["rows"])
                opaque_colours = {p[:3] for p in png if p[3] == 255}
                self.assertNotIn(KEY_COLOUR, opaque_colours)

    def test_disabled_half_is_the_greyed_normal_half(self):
        for name in GLYPHS:
            with self.subTest(name):
                normal, disabled = halves(read(f"pictures/glyph-{name}.png")["rows"])
                normal, disabled = pixels(normal), pixels(disabled)
                # Same outline: clear exactly where the normal picture is clear.
                self.assertEqual([p[3] for p in normal], [p[3] for p in disabled])
                shown = [(n, d) for n, d in zip(normal, disabled) if n[3]]
                self.assertGreater(len(shown), 40)
                # Grey, and light enough to read as unavailable.
                for _, grey in shown:
                    self.assertEqual(grey[0], grey[1])
                    self.assertEqual(grey[1], grey[2])
                    self.assertGreaterEqual(grey[0], 96)
                # The normal half is in colour, so greying changed it.
                self.assertTrue(any(max(n[:3]) - min(n[:3]) > 40 for n, _ in shown))
                # One grey per normal colour, brighter colours never darker greys:
                # the picture stays recognisable.
                grey_of = {}
                for colour, grey in shown:
                    self.assertEqual(grey_of.setdefault(colour[:3], grey[0]), grey[0])
                ordered = sorted(grey_of.items(), key=lambda item: luma(item[0]))
                for (darker, grey_a), (lighter, grey_b) in zip(ordered, ordered[1:]):
                    if luma(darker) < luma(lighter):
                        self.assertLessEqual(grey_a, grey_b, f"{darker} against {lighter}")

    def test_help_images_are_the_normal_halves(self):
        for name in GLYPHS:
            with self.subTest(name):
                normal, _ = halves(read(f"pictures/glyph-{name}.png")["rows"])
                self.assertEqual(read(f"help/images/{name}.png")["rows"], normal)


class ManagementGlyph(unittest.TestCase):
    def test_opaque_window_with_a_green_plus(self):
        bmp = read("pictures/manage.bmp")["rows"]
        png = read("pictures/manage.png")["rows"]
        self.assertEqual(bmp, png)
        shown = pixels(png)
        self.assertTrue(all(p[3] == 255 for p in shown))
        green = [p for p in shown if p[1] > p[0] + 60 and p[1] > p[2] + 60]
        self.assertGreaterEqual(len(green), 20, "the plus sign is green")


class ProgramIcon(unittest.TestCase):
    def setUp(self):
        with open(os.path.join(DOCS, "pictures/portolan.ico"), "rb") as icon:
            self.images = image_readers.read_ico(icon.read())

    def test_holds_each_size_once_in_its_depth(self):
        found = {image["width"]: (image["bit_count"], image["format"]) for image in self.images}
        self.assertEqual(len(self.images), len(ICON_IMAGES))
        self.assertEqual(found, ICON_IMAGES)
        for image in self.images:
            with self.subTest(image["width"]):
                entry = image["entry"]
                self.assertEqual((entry["width"], entry["height"]), (image["width"], image["height"]))
                self.assertEqual(entry["bit_count"], image["bit_count"])
                self.assertEqual(entry["planes"], 1)
                self.assertEqual(entry["colours"], 16 if image["bit_count"] == 4 else 0)

    def test_sixteen_colour_image(self):
        image = next(i for i in self.images if i["width"] == 32)
        self.assertEqual(len(image["palette"]), 16)
        shown = {p[:3] for p in pixels(image["rows"]) if p[3]}
        self.assertLessEqual(shown, set(image["palette"]))

    def test_same_pictures_as_the_pngs(self):
        for image in self.images:
            with self.subTest(image["width"]):
                png = read(f"pictures/portolan-{image['width']}.png")
                self.assertEqual(image["rows"], png["rows"])

    def test_each_image_has_a_shape(self):
        for image in self.images:
            with self.subTest(image["width"]):
                alphas = [p[3] for p in pixels(image["rows"])]
                self.assertIn(0, alphas)
                self.assertGreater(sum(a == 255 for a in alphas), len(alphas) // 4)


class Generator(unittest.TestCase):
    def test_regenerating_gives_the_kept_files(self):
        generator = os.path.join(DOCS, "pictures", "make_pictures.py")
        with tempfile.TemporaryDirectory() as out:
            subprocess.run([sys.executable, "-B", generator, out], check=True)
            made = sorted(os.path.relpath(os.path.join(folder, name), out)
                          for folder, _, names in os.walk(out) for name in names)
            kept = sorted(
                [os.path.join("pictures", n) for n in os.listdir(os.path.join(DOCS, "pictures"))
                 if not n.endswith(".py") and n != "__pycache__"]
                + [os.path.join("help", "images", n)
                   for n in os.listdir(os.path.join(DOCS, "help", "images"))])
            self.assertEqual(made, kept)
            for relative in made:
                with self.subTest(relative):
                    with open(os.path.join(out, relative), "rb") as new, \
                            open(os.path.join(DOCS, relative), "rb") as old:
                        self.assertTrue(new.read() == old.read(), f"{relative} differs; run make_pictures.py")


if __name__ == "__main__":
    DOCS = sys.argv[1]
    unittest.main(argv=sys.argv[:1], verbosity=2)
