#!/usr/bin/python3
"""Builds Portolan's help from the pages in this folder.

    build_help.py chm --chmcmd CHMCMD --work DIR --output PortolanHelp.chm
    build_help.py pages --output DIR

The pages are written in UTF-8. "chm" compiles them into the Windows help
file with Free Pascal's chmcmd. The help viewer shows the table of contents
and the window title in the code page of the file's language (936 for
Chinese (PRC)), so the project file, the contents file and the pages go
into the help file as GBK, each page declaring charset=gb2312 (which every
browser engine reads as GBK). "pages" copies the pages as they are, for
the Linux window, which opens them in the browser.
"""

import argparse
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
TITLE = "Portolan 帮助"
CHM_NAME = "PortolanHelp.chm"
CONTENTS = "contents.hhc"
DEFAULT_TOPIC = "index.html"
UTF8_DECLARATION = "charset=utf-8"
GBK_DECLARATION = "charset=gb2312"


class HelpError(Exception):
    pass


def help_files():
    """The files the help consists of, relative to this folder, sorted:
    the pages, the style sheet and the pictures."""
    files = [name for name in os.listdir(HERE) if name.endswith((".html", ".css"))]
    images = os.path.join(HERE, "images")
    files += ["images/" + name for name in os.listdir(images) if name.endswith(".png")]
    return sorted(files)


def as_gbk(relative):
    """A UTF-8 page or contents file as GBK bytes declaring gb2312."""
    with open(os.path.join(HERE, relative), encoding="utf-8") as source:
        text = source.read()
    if text.count(UTF8_DECLARATION) != 1:
        raise HelpError(f"{relative}: needs exactly one '{UTF8_DECLARATION}' declaration")
    try:
        return text.replace(UTF8_DECLARATION, GBK_DECLARATION).encode("gbk")
    except UnicodeEncodeError as error:
        raise HelpError(f"{relative}: {text[error.start:error.end]!r} has no GBK code") from error


def project_file(files):
    lines = [
        "[OPTIONS]",
        "Compatibility=1.1 or later",
        f"Compiled file={CHM_NAME}",
        f"Contents file={CONTENTS}",
        f"Default topic={DEFAULT_TOPIC}",
        "Display compile progress=No",
        "Full-text search=Yes",
        "Language=0x804 Chinese (PRC)",
        f"Title={TITLE}",
        "",
        "[FILES]",
    ] + files
    return ("\r\n".join(lines) + "\r\n").encode("gbk")


def fresh_folder(path):
    if os.path.isdir(path):
        shutil.rmtree(path)
    os.makedirs(path)


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(data)


def build_chm(chmcmd, work, output):
    fresh_folder(work)
    files = help_files()
    for relative in files + [CONTENTS]:
        if relative.endswith((".html", ".hhc")):
            write(os.path.join(work, relative), as_gbk(relative))
        else:
            os.makedirs(os.path.dirname(os.path.join(work, relative)), exist_ok=True)
            shutil.copyfile(os.path.join(HERE, relative), os.path.join(work, relative))
    write(os.path.join(work, "PortolanHelp.hhp"), project_file(files))
    run = subprocess.run([chmcmd, "PortolanHelp.hhp"], cwd=work, stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, check=False)
    compiled = os.path.join(work, CHM_NAME)
    if run.returncode != 0 or not os.path.isfile(compiled):
        raise HelpError("chmcmd failed:\n" + run.stdout.decode(errors="replace"))
    os.makedirs(os.path.dirname(os.path.abspath(output)), exist_ok=True)
    shutil.copyfile(compiled, output)


def copy_pages(output):
    fresh_folder(output)
    for relative in help_files():
        os.makedirs(os.path.dirname(os.path.join(output, relative)), exist_ok=True)
        shutil.copyfile(os.path.join(HERE, relative), os.path.join(output, relative))


def main(argv):
    parser = argparse.ArgumentParser(description="Builds Portolan's help.")
    parser.add_argument("kind", choices=("chm", "pages"))
    parser.add_argument("--output", required=True)
    parser.add_argument("--chmcmd", default="chmcmd")
    parser.add_argument("--work")
    args = parser.parse_args(argv[1:])
    if args.kind == "chm" and not args.work:
        parser.error("chm needs --work, a folder of its own to compile in")
    try:
        if args.kind == "chm":
            build_chm(args.chmcmd, args.work, args.output)
        else:
            copy_pages(args.output)
    except HelpError as error:
        print(f"build_help.py: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
