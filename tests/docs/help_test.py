#!/usr/bin/python3
"""Checks the help as the user gets it.

    help_test.py HELP_SOURCES --chm PortolanHelp.chm   the Windows help file
    help_test.py HELP_SOURCES --pages DIR              the Linux help pages

The help file is read through its own directory (ITSF header, ITSP header,
PMGL listing chunks) and through the #SYSTEM file, which is stored
uncompressed; the compressed contents (pages, table of contents) are
unpacked with chmlib's extract_chmLib (Debian package libchm-bin).
"""

import html.parser
import os
import posixpath
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

SOURCES = None  # docs/help
CHM = None      # the compiled help file, or
PAGES = None    # the copied pages

HOME_PAGE = "https://portolan.example.org/"
MAIL = "mailto:portolan@example.org"
CHM_LANGUAGE = 0x804  # Chinese (PRC): the viewer shows its texts in code page 936
CHM_TITLE = "Portolan 帮助"


def source_files():
    """The files of the help, relative to its folder: pages, style sheet,
    pictures."""
    files = [n for n in os.listdir(SOURCES) if n.endswith((".html", ".css"))]
    files += ["images/" + n for n in os.listdir(os.path.join(SOURCES, "images")) if n.endswith(".png")]
    return sorted(files)


def source_pages():
    return [name for name in source_files() if name.endswith(".html")]


# --- The help file's own structure -----------------------------------------

def _encint(data, pos):
    value = 0
    while True:
        byte = data[pos]
        pos += 1
        value = (value << 7) | (byte & 0x7F)
        if byte < 0x80:
            return value, pos


def chm_directory(data):
    """name -> (section, offset, length) from the file's listing chunks,
    and the offset of section 0's data."""
    if data[:4] != b"ITSF":
        raise AssertionError("no ITSF header")
    version, = struct.unpack("<I", data[4:8])
    directory_offset, directory_length = struct.unpack("<QQ", data[0x48:0x58])
    content_offset = struct.unpack("<Q", data[0x58:0x60])[0] if version >= 3 else \
        directory_offset + directory_length
    itsp = data[directory_offset:directory_offset + directory_length]
    if itsp[:4] != b"ITSP":
        raise AssertionError("no ITSP header")
    header_length, = struct.unpack("<I", itsp[8:12])
    chunk_size, = struct.unpack("<I", itsp[0x10:0x14])
    first, last = struct.unpack("<ii", itsp[0x20:0x28])
    chunk_count, = struct.unpack("<I", itsp[0x2C:0x30])
    entries = {}
    for number in range(chunk_count):
        chunk = itsp[header_length + number * chunk_size:header_length + (number + 1) * chunk_size]
        if chunk[:4] != b"PMGL":
            continue
        if not first <= number <= last:
            raise AssertionError(f"listing chunk {number} outside {first}..{last}")
        free, = struct.unpack("<I", chunk[4:8])
        pos, end = 0x14, chunk_size - free
        while pos < end:
            name_length, pos = _encint(chunk, pos)
            name = chunk[pos:pos + name_length].decode("utf-8")
            pos += name_length
            section, pos = _encint(chunk, pos)
            offset, pos = _encint(chunk, pos)
            length, pos = _encint(chunk, pos)
            entries[name] = (section, offset, length)
    return entries, content_offset


def chm_system(data, entries, content_offset):
    """The #SYSTEM records: code -> bytes."""
    section, offset, length = entries["/#SYSTEM"]
    if section != 0:
        raise AssertionError("#SYSTEM is not stored uncompressed")
    system = data[content_offset + offset:content_offset + offset + length]
    records, pos = {}, 4
    while pos + 4 <= len(system):
        code, size = struct.unpack("<HH", system[pos:pos + 4])
        records[code] = system[pos + 4:pos + 4 + size]
        pos += 4 + size
    return records


def c_string(raw):
    return raw.split(b"\0", 1)[0]


# --- Reading pages ------------------------------------------------------------

class PageReader(html.parser.HTMLParser):
    """Collects a page's links, anchors, title and, for a contents file,
    its entries."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.links, self.anchors, self.entries = [], set(), []
        self.title, self._in_title, self._entry = "", False, None

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if "id" in attrs:
            self.anchors.add(attrs["id"])
        if tag == "a" and "name" in attrs:
            self.anchors.add(attrs["name"])
        for attribute in ("href", "src"):
            if attribute in attrs and tag in ("a", "img", "link"):
                self.links.append(attrs[attribute])
        if tag == "title":
            self._in_title = True
        if tag == "object" and attrs.get("type") == "text/sitemap":
            self._entry = {}
        if tag == "param" and self._entry is not None:
            self._entry[attrs.get("name")] = attrs.get("value")

    def handle_endtag(self, tag):
        if tag == "title":
            self._in_title = False
        if tag == "object" and self._entry is not None:
            self.entries.append(self._entry)
            self._entry = None

    def handle_data(self, data):
        if self._in_title:
            self.title += data


def read_page(path, encoding):
    with open(path, encoding=encoding) as page:
        reader = PageReader()
        reader.feed(page.read())
        return reader


# --- Checks shared by the help file and the copied pages ----------------------

class LinkChecks:
    """Every link in `folder` (the help as shipped) resolves."""

    folder = None
    encoding = None

    def pages(self):
        return {name: read_page(os.path.join(self.folder, name), self.encoding) for name in source_pages()}

    def test_links_between_pages_resolve(self):
        pages = self.pages()
        for name, page in pages.items():
            for link in page.links:
                with self.subTest(page=name, link=link):
                    if link.startswith(("http:", "https:", "mailto:")):
                        self.assertIn(link, (HOME_PAGE, MAIL))
                        continue
                    target, _, anchor = link.partition("#")
                    target = posixpath.normpath(posixpath.join(posixpath.dirname(name), target)) \
                        if target else name
                    self.assertTrue(os.path.isfile(os.path.join(self.folder, target)), f"{target} is missing")
                    if anchor:
                        self.assertIn(anchor, pages[target].anchors)

    def test_every_page_has_a_title(self):
        for name, page in self.pages().items():
            with self.subTest(name):
                self.assertTrue(page.title.strip())


class HelpFile(LinkChecks, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(CHM, "rb") as chm:
            cls.data = chm.read()
        cls.entries, cls.content_offset = chm_directory(cls.data)
        extractor = shutil.which("extract_chmLib")
        if extractor is None:
            raise AssertionError("extract_chmLib (Debian package libchm-bin) is needed")
        cls.temporary = tempfile.TemporaryDirectory()
        cls.folder = cls.temporary.name
        subprocess.run([extractor, CHM, cls.folder], check=True, stdout=subprocess.DEVNULL)
        cls.encoding = "gbk"

    @classmethod
    def tearDownClass(cls):
        cls.temporary.cleanup()

    def test_lists_every_source_and_the_contents(self):
        for relative in source_files() + ["contents.hhc"]:
            with self.subTest(relative):
                self.assertIn("/" + relative, self.entries)
                section, _, length = self.entries["/" + relative]
                self.assertGreater(length, 0)

    def test_pages_are_the_sources_in_gbk(self):
        for relative in source_files() + ["contents.hhc"]:
            with self.subTest(relative):
                with open(os.path.join(self.folder, relative), "rb") as packed:
                    inside = packed.read()
                with open(os.path.join(SOURCES, relative), "rb") as source:
                    original = source.read()
                if relative.endswith((".html", ".hhc")):
                    self.assertEqual(inside.decode("gbk"),
                                     original.decode("utf-8").replace("charset=utf-8", "charset=gb2312"))
                else:
                    self.assertEqual(inside, original)

    def test_system_settings_for_a_chinese_viewer(self):
        records = chm_system(self.data, self.entries, self.content_offset)
        self.assertEqual(struct.unpack("<I", records[4][:4])[0], CHM_LANGUAGE)
        self.assertEqual(c_string(records[3]).decode("gbk"), CHM_TITLE)
        self.assertEqual(c_string(records[2]), b"index.html")
        self.assertEqual(c_string(records[0]), b"contents.hhc")

    def test_contents_lists_every_page(self):
        contents = read_page(os.path.join(self.folder, "contents.hhc"), "gbk")
        listed = {entry["Local"].partition("#")[0] for entry in contents.entries}
        self.assertEqual(listed, set(source_pages()))
        pages = self.pages()
        for entry in contents.entries:
            with self.subTest(entry["Local"]):
                self.assertTrue(entry.get("Name", "").strip())
                page, _, anchor = entry["Local"].partition("#")
                if anchor:
                    self.assertIn(anchor, pages[page].anchors)


class CopiedPages(LinkChecks, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = PAGES
        cls.encoding = "utf-8"

    def test_every_source_is_copied_unchanged(self):
        for relative in source_files():
            with self.subTest(relative):
                with open(os.path.join(PAGES, relative), "rb") as copy, \
                        open(os.path.join(SOURCES, relative), "rb") as source:
                    self.assertEqual(copy.read(), source.read())
        self.assertTrue(os.path.isfile(os.path.join(PAGES, "index.html")))


class Sources(unittest.TestCase):
    """What the help file needs of the pages, checked on both kinds of build."""

    def test_pages_declare_utf8_once_and_have_gbk_codes(self):
        for relative in source_pages() + ["contents.hhc"]:
            with self.subTest(relative):
                with open(os.path.join(SOURCES, relative), encoding="utf-8") as source:
                    text = source.read()
                self.assertEqual(text.count("charset=utf-8"), 1)
                text.encode("gbk")


if __name__ == "__main__":
    SOURCES = sys.argv[1]
    kind, target = sys.argv[2], sys.argv[3]
    if kind == "--chm":
        CHM = target
        del CopiedPages
    else:
        PAGES = target
        del HelpFile
    unittest.main(argv=sys.argv[:1], verbosity=2)
