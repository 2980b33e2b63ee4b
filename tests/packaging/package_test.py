#!/usr/bin/env python3
"""The packages of ./build.sh package, checked as a user gets them.

    package_test.py deb PACKAGE.deb --version V
        unpacked into a scratch root: its control fields, its files, the
        desktop entry and metainfo validated, lintian without an error, and
        the two programs run from the root;
    package_test.py windows --msi M --zip Z --build extended|owner
                    --version V --tree BUILD_TREE
        the installer's tables read back with msiinfo, the zip against the
        installer's files, and in the tree's Wine prefix: msiexec /i, the
        tree's program tests run on the installed Portolan.exe, msiexec /x
        removing all it installed.
"""

import argparse
import gzip
import os
import pathlib
import socket
import struct
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree
import zipfile

SOURCE = pathlib.Path(__file__).resolve().parents[2]
WINE_RUN = SOURCE / "cmake" / "wine-run"
ICON_SIZES = (16, 32, 48, 64, 128, 256)

# What each Windows build installs as. The upgrade codes tie every later
# version of a build to the one installed: they never change.
WINDOWS_BUILDS = {
    "extended": {"folder": "Portolan Extended", "upgrade_code": "{E0352B14-AF9E-4176-A626-E6096885E6EA}"},
    "owner": {"folder": "Portolan Owner", "upgrade_code": "{F5BA38C7-996B-4EB5-BEFE-416F7DF7216D}"},
}

ARGS = argparse.Namespace()


def run(*command, check=True, **options):
    return subprocess.run(command, check=check, capture_output=True, text=True, errors="replace", **options)


class HeldPort:
    """A TCP port this process listens on, to be found in a snapshot."""

    def __enter__(self):
        self.socket = socket.socket()
        self.socket.bind(("127.0.0.1", 0))
        self.socket.listen()
        self.port = self.socket.getsockname()[1]
        return self

    def __exit__(self, *_):
        self.socket.close()


def own_rows(table: str, port: int) -> list[list[str]]:
    """The rows of a snapshot table for a local port."""
    rows = [line.split("\t") for line in table.splitlines()[1:]]
    return [row for row in rows if row[0] == "TCP" and row[3] == str(port)]


class DebianPackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory()
        cls.root = pathlib.Path(cls.scratch.name)
        run("dpkg-deb", "-x", ARGS.package, cls.root)
        cls.fields = dict(
            line.split(": ", 1)
            for line in run("dpkg-deb", "-f", ARGS.package).stdout.splitlines()
            if ": " in line and not line.startswith(" "))

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def test_control_fields_name_the_version_and_computed_dependencies(self):
        self.assertEqual(self.fields["Package"], "portolan")
        self.assertEqual(self.fields["Version"], ARGS.version)
        self.assertEqual(self.fields["Architecture"], run("dpkg", "--print-architecture").stdout.strip())
        depends = [d.strip() for d in self.fields["Depends"].split(",")]
        # dpkg-shlibdeps writes the libraries' packages with their lowest versions.
        for library in ("libc6", "libstdc++6", "libqt6core6", "libqt6widgets6"):
            self.assertTrue(any(d.startswith(library + " (>= ") for d in depends), (library, depends))

    def test_files_are_those_a_desktop_expects_and_no_others(self):
        expected = {
            "usr/bin/portolan", "usr/bin/portolan-snapshot", "usr/lib/portolan/portolan",
            "usr/share/applications/portolan.desktop", "usr/share/metainfo/org.example.portolan.metainfo.xml",
            "usr/share/man/man1/portolan.1.gz", "usr/share/man/man1/portolan-snapshot.1.gz",
            "usr/share/doc/portolan/copyright", "usr/share/doc/portolan/changelog.gz",
        } | {f"usr/share/icons/hicolor/{s}x{s}/apps/portolan.png" for s in ICON_SIZES}
        help_pages = {p.relative_to(SOURCE / "docs").as_posix()
                      for p in (SOURCE / "docs" / "help").rglob("*") if p.suffix in {".html", ".css", ".png"}}
        expected |= {"usr/lib/portolan/" + page for page in help_pages}
        found = {p.relative_to(self.root).as_posix()
                 for p in self.root.rglob("*") if p.is_file() or p.is_symlink()}
        self.assertEqual(found, expected)
        command = self.root / "usr/bin/portolan"
        self.assertEqual(os.readlink(command), "../lib/portolan/portolan")
        self.assertTrue(os.access(command.resolve(), os.X_OK))

    def test_icons_have_the_size_of_their_folder(self):
        for size in ICON_SIZES:
            with self.subTest(size=size):
                png = (self.root / f"usr/share/icons/hicolor/{size}x{size}/apps/portolan.png").read_bytes()
                self.assertEqual(png[:8], b"\x89PNG\r\n\x1a\n")
                self.assertEqual(struct.unpack(">II", png[16:24]), (size, size))

    def test_manual_pages_and_changelog_carry_the_version(self):
        for name, start in (("man/man1/portolan.1.gz", ".TH PORTOLAN 1"),
                            ("man/man1/portolan-snapshot.1.gz", ".TH PORTOLAN\\-SNAPSHOT 1"),
                            ("doc/portolan/changelog.gz", f"portolan ({ARGS.version}) ")):
            with self.subTest(name=name):
                text = gzip.decompress((self.root / "usr/share" / name).read_bytes()).decode()
                self.assertTrue(text.startswith(start), text[:80])
                self.assertIn(ARGS.version, text.splitlines()[0])

    def test_desktop_entry_and_metainfo_validate(self):
        entry = self.root / "usr/share/applications/portolan.desktop"
        result = run("desktop-file-validate", entry, check=False)
        self.assertEqual((result.returncode, result.stdout), (0, ""))
        metainfo = self.root / "usr/share/metainfo/org.example.portolan.metainfo.xml"
        result = run("appstreamcli", "validate", "--no-net", metainfo, check=False)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        component = ElementTree.parse(metainfo).getroot()
        self.assertEqual(component.find("releases/release").get("version"), ARGS.version)
        launchable = component.find("launchable").text
        self.assertTrue((self.root / "usr/share/applications" / launchable).is_file())

    def test_lintian_finds_no_error(self):
        result = run("lintian", "--fail-on", "error", ARGS.package, check=False)
        tags = [line for line in result.stdout.splitlines() if line[:2] in {"E:", "W:"}]
        print("\nlintian:", *(tags or ["no error or warning"]), sep="\n  ", file=sys.stderr)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_programs_run_from_the_root_and_find_this_process(self):
        environment = {k: v for k, v in os.environ.items()
                       if k not in {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}}
        with HeldPort() as held:
            # The window program without a display prints the same table.
            for program in ("usr/bin/portolan-snapshot", "usr/bin/portolan"):
                with self.subTest(program=program):
                    result = run(self.root / program, env=environment, timeout=60)
                    self.assertTrue(result.stdout.startswith("Protocol\tState\tLocalIP\t"), result.stdout[:200])
                    rows = own_rows(result.stdout, held.port)
                    self.assertEqual([row[6] for row in rows], [str(os.getpid())], result.stdout)


def msi_table(name: str) -> list[dict[str, str]]:
    """A table of the installer, one dictionary a row."""
    # msiinfo writes a table's binary streams (the Icon table's) as files
    # into the directory it runs in.
    with tempfile.TemporaryDirectory() as streams:
        lines = run("msiinfo", "export", pathlib.Path(ARGS.msi).resolve(), name, cwd=streams).stdout.splitlines()
    columns = lines[0].split("\t")
    return [dict(zip(columns, line.split("\t"))) for line in lines[3:]]


class WindowsPackageTest(unittest.TestCase):
    def setUp(self):
        self.build = WINDOWS_BUILDS[ARGS.build]
        self.properties = {row["Property"]: row["Value"] for row in msi_table("Property")}

    def test_tables_install_two_files_a_shortcut_and_nothing_else(self):
        self.assertEqual({row["FileName"] for row in msi_table("File")}, {"Portolan.exe", "PortolanHelp.chm"})
        directories = {row["Directory"]: row for row in msi_table("Directory")}
        self.assertEqual(directories["INSTALLDIR"]["DefaultDir"], self.build["folder"])
        self.assertEqual(directories["INSTALLDIR"]["Directory_Parent"], "ProgramFiles64Folder")
        components = msi_table("Component")
        self.assertEqual({row["Directory_"] for row in components}, {"INSTALLDIR"})
        shortcuts = msi_table("Shortcut")
        self.assertEqual(len(shortcuts), 1)
        self.assertEqual(shortcuts[0]["Directory_"], "ProgramMenuFolder")
        self.assertEqual(shortcuts[0]["Name"], self.build["folder"])
        self.assertEqual(shortcuts[0]["Target"], "[#Portolan.exe]")
        for table in ("Registry", "RemoveFile", "CreateFolder", "ServiceInstall", "CustomAction"):
            with self.subTest(table=table):
                self.assertEqual(msi_table(table), [])

    def test_properties_give_version_upgrade_code_and_uninstall_icon(self):
        self.assertEqual(self.properties["ProductVersion"], ARGS.version)
        self.assertEqual(self.properties["UpgradeCode"].upper(), self.build["upgrade_code"])
        self.assertEqual(self.properties["ALLUSERS"], "1")
        icons = {row["Name"] for row in msi_table("Icon")}
        self.assertIn(self.properties["ARPPRODUCTICON"], icons)
        upgrades = msi_table("Upgrade")
        self.assertTrue(upgrades and all(row["UpgradeCode"] == self.build["upgrade_code"] for row in upgrades))
        summary = run("msiinfo", "suminfo", ARGS.msi).stdout
        self.assertIn("Template: x64;", summary)

    def test_zip_holds_the_installers_files(self):
        with tempfile.TemporaryDirectory() as extracted:
            run("msiextract", "-C", extracted, ARGS.msi)
            installed = {p.name: p.read_bytes() for p in pathlib.Path(extracted).rglob("*") if p.is_file()}
        folder = pathlib.Path(ARGS.zip).stem
        with zipfile.ZipFile(ARGS.zip) as portable:
            names = portable.namelist()
            self.assertEqual(sorted(names), [f"{folder}/Portolan.exe", f"{folder}/PortolanHelp.chm"])
            for name in names:
                with self.subTest(name=name):
                    self.assertEqual(portable.read(name), installed[pathlib.PurePosixPath(name).name])
        self.assertTrue(installed["Portolan.exe"].startswith(b"MZ"))


class WineInstallTest(unittest.TestCase):
    """Installs, runs and removes the package in the tree's Wine prefix."""

    def setUp(self):
        self.build = WINDOWS_BUILDS[ARGS.build]
        self.prefix = pathlib.Path(ARGS.tree).resolve() / "wineprefix"
        self.environment = dict(os.environ, PORTOLAN_WINEPREFIX=str(self.prefix))
        self.drive = self.prefix / "drive_c"
        self.msi = "Z:" + str(pathlib.Path(ARGS.msi).resolve()).replace("/", "\\")
        self.product = {row["Property"]: row["Value"] for row in msi_table("Property")}["ProductCode"]
        run(WINE_RUN, "--up", env=self.environment, timeout=300)
        # What an earlier run left installed goes first.
        self.wine("msiexec", "/x", self.msi, "/qn", check=False)

    def tearDown(self):
        run(WINE_RUN, "--down", env=self.environment, check=False)

    def wine(self, *command, check=True, environment=None):
        return run(WINE_RUN, *command, env=environment or self.environment, check=check, timeout=300)

    def files(self) -> set[str]:
        return {p.relative_to(self.drive).as_posix() for p in self.drive.rglob("*") if p.is_file()}

    def uninstall_entry(self) -> str:
        key = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + self.product
        result = self.wine("reg", "query", key, check=False)
        return result.stdout.replace("\r", "") if result.returncode == 0 else ""

    def registered_icon(self) -> pathlib.Path:
        """The product icon Windows Installer keeps for the uninstall entry."""
        listing = self.wine("reg", "query", "HKLM\\Software\\Classes\\Installer\\Products", "/s").stdout
        products = listing.replace("\r", "").split("\n\n")
        ours = [p for p in products if f"ProductName    REG_SZ    {self.build['folder']}\n" in p + "\n"]
        self.assertEqual(len(ours), 1, listing)
        icon = next(line.split("REG_SZ")[1].strip() for line in ours[0].splitlines() if "ProductIcon" in line)
        self.assertTrue(icon.upper().startswith("C:\\"), icon)
        return self.drive / icon[3:].replace("\\", "/")

    def test_install_run_and_remove(self):
        before = self.files()
        self.wine("msiexec", "/i", self.msi, "/qn")
        added = self.files() - before
        folder = f"Program Files/{self.build['folder']}"
        self.assertTrue({f"{folder}/Portolan.exe", f"{folder}/PortolanHelp.chm"} <= added, added)
        shortcuts = {f for f in added if f.endswith(f"/Start Menu/Programs/{self.build['folder']}.lnk")}
        self.assertEqual(len(shortcuts), 1, added)
        # Beside them only Windows Installer's own copy of the package and icon.
        elsewhere = added - {f"{folder}/Portolan.exe", f"{folder}/PortolanHelp.chm"} - shortcuts
        self.assertTrue(all(f.startswith("windows/Installer/") for f in elsewhere), elsewhere)

        entry = self.uninstall_entry()
        self.assertIn(f"DisplayName    REG_SZ    {self.build['folder']}\n", entry)
        self.assertIn(f"DisplayVersion    REG_SZ    {ARGS.version}\n", entry)
        self.assertTrue(self.registered_icon().is_file())

        program = f"C:\\Program Files\\{self.build['folder']}\\Portolan.exe"
        tests = pathlib.Path(ARGS.tree).resolve() / "tests" / "program" / "program_test.exe"
        result = self.wine(tests, check=False, environment=dict(self.environment, PORTOLAN_INSTALLED_PROGRAM=program))
        self.assertEqual(result.returncode, 0, result.stdout[-3000:])

        self.wine("msiexec", "/x", self.product, "/qn")
        self.assertEqual(self.files(), before)
        self.assertEqual(self.uninstall_entry(), "")


def main() -> int:
    parser = argparse.ArgumentParser()
    kinds = parser.add_subparsers(dest="kind", required=True)
    deb = kinds.add_parser("deb")
    deb.add_argument("package")
    deb.add_argument("--version", required=True)
    windows = kinds.add_parser("windows")
    for option in ("--msi", "--zip", "--version", "--tree"):
        windows.add_argument(option, required=True)
    windows.add_argument("--build", required=True, choices=sorted(WINDOWS_BUILDS))
    parser.parse_args(namespace=ARGS)
    cases = [DebianPackageTest] if ARGS.kind == "deb" else [WindowsPackageTest, WineInstallTest]
    suite = unittest.TestSuite(unittest.defaultTestLoader.loadTestsFromTestCase(case) for case in cases)
    return 0 if unittest.TextTestRunner(verbosity=2).run(suite).wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
