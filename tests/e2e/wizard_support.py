"""Helpers of the wizard tests: small setup projects, driver scripts that
click through the wizard, the pages as the driver dumped them, and the
pictures of the pages for docs/gallery.

The frame's own controls (Back 1010, Next 1011, Cancel 1012, the corner
label 1001) are addressed by their ids; a page's controls by "0/ID" (the
page is a nested dialog with id 0), because ids such as 1001 to 1003 exist
in the frame and in the page.
"""

import os
import shutil
import subprocess
from pathlib import Path

from harness import BIN, REPO, build_setup

MARKER = BIN / "tw-marker.exe"
GALLERY = REPO / "docs" / "gallery"

BACK, NEXT, CANCEL = 1010, 1011, 1012

# Texts of builder/languages/english.toml that the tests look for.
QUIT_QUESTION = ("The setup is not complete. \nIf you quit now, the program will not be "
                 "installed. \n\nAre you sure you want to quit?")
QUIT_WHILE_INSTALLING = ("The installation is in progress. \nIf you quit now, the changes made "
                         "so far will be undone. \n\nAre you sure you want to quit?")

# Exit codes of the setup (README.md).
COMPLETED, NOT_INSTALLED, WITH_ERRORS = 0, 3, 4

# The setup is a 32-bit program in a 64-bit prefix.
UNINSTALL_KEY = ("HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\"
                 "Uninstall\\")


def P(control_id):
    """The driver's address of a page control."""
    return f"0/{control_id}"


def q(words):
    """Words quoted for a driver script (which reads backslash escapes)."""
    return '"' + words.replace("\\", "\\\\").replace('"', '\\"') + '"'


def toml_path(win_path):
    """A Windows path as a TOML basic string's body."""
    return win_path.replace("\\", "\\\\")


def make_setup(tmp_path, name, body="", product="", files=(), install_path=None):
    """Builds a project named Tw<name> installing into install_path (default
    C:\\tw\\<name>); files: (relative path, text or bytes) under files/."""
    folder = tmp_path / name
    (folder / "files").mkdir(parents=True)
    for rel, content in files:
        path = folder / "files" / rel
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(content if isinstance(content, bytes) else content.encode())
    if files:
        body = '[[files]]\nsource = "files"\n\n' + body
    install_path = toml_path(install_path or f"C:\\tw\\{name}")
    project = folder / "setup.toml"
    project.write_text(f'[product]\nkey = "Tw{name}"\nname = "Tw {name}"\n{product}\n\n'
                       f'[variables]\nInstallPath = "{install_path}"\n\n{body}', encoding="utf-8")
    return build_setup(project, tmp_path / f"{name}.exe")


def pages(**switches):
    """A [pages] table: every page off except those named."""
    names = ("language", "welcome", "license", "readme", "destination", "start_menu", "ready",
             "progress", "finish")
    lines = [f"{n} = {'true' if switches.get(n) else 'false'}" for n in names if n != "progress"]
    return "[pages]\n" + "\n".join(lines) + "\n\n"


def marker_program(out, tag, stage, once=True, probe=None):
    """A [[programs]] entry: tw-marker (put into C:\\tw\\tools) appends tag
    (and " +" or " -" for probe) to the file out when stage comes."""
    args = f'"{out}" 0 "{tag}"' + (f' "{probe}"' if probe else "")
    return (f"[[programs]]\nprogram = '{TOOLS}\\tw-marker.exe'\narguments = '{args}'\n"
            f'stage = "{stage}"\nonce = {"true" if once else "false"}\nshow = "minimized"\n\n')


TOOLS = "C:\\tw\\tools"


def put_marker(prefix):
    prefix.put(MARKER, TOOLS)


def read_lines(prefix, win_path):
    path = prefix.unix_path(win_path)
    return path.read_text(encoding="cp1252").splitlines() if path.exists() else []


# --------------------------------------------------------------- driver scripts

def open_wizard(caption="Setup"):
    """Waits for the frame (the window that has a Cancel button)."""
    return [f"wait-window {q(caption)} {CANCEL}", f"wait-control {CANCEL}"]


def on_page(title, dump=True, snap=None):
    """Waits until the page titled title is shown, then dumps it (and saves
    its picture to snap, a Windows path)."""
    script = [f"wait-text {P(1001)} {q(title)}", "sleep 150"]
    if dump:
        script.append("dump")
    if snap:
        script.append(f"snap {q(snap)}")
    return script


def cancel_wizard(caption="Setup"):
    """Opens the wizard, presses Cancel and confirms (whatever the question's text)."""
    return open_wizard(caption) + [f"wait-enabled {CANCEL}", f"click {CANCEL}", "box YES"]


class Page:
    """One dump of the wizard: the frame's title and controls and the page's
    controls, each by id."""

    def __init__(self, event):
        self.caption = event["caption"]
        self.frame = {c["id"]: c for c in event["controls"] if c["depth"] == 1 and c["id"]}
        self.page = {}
        for c in event["controls"]:
            if c["depth"] == 2 and c["parent"] == 0:
                self.page.setdefault(c["id"], c)

    def text(self, control_id):
        return self.page[control_id]["text"]

    def shown(self, control_id):
        """Whether a page control exists and is visible."""
        c = self.page.get(control_id)
        return bool(c and c["visible"])

    def buttons(self):
        """(caption, visible, enabled) of Back, Next and Cancel."""
        return [(self.frame[i]["text"], self.frame[i]["visible"], self.frame[i]["enabled"])
                for i in (BACK, NEXT, CANCEL)]

    def check(self, control_id):
        """(checked, enabled, visible) of a check box of the page."""
        c = self.page[control_id]
        return (c["checked"], c["enabled"], c["visible"])

    def __repr__(self):
        return f"Page({self.caption!r}, {self.page.get(1001, {}).get('text')!r})"


def dumped_pages(t):
    return [Page(e) for e in t.of("dump")]


# --------------------------------------------------------------- pictures

def gallery_wanted():
    """Pictures go to docs/gallery only when TW_GALLERY=1 asks for them."""
    return bool(os.environ.get("TW_GALLERY"))


def save_pictures(shots, prefix_tmp):
    """Converts the BMP pictures the driver saved ({png name: bmp path}) to
    PNG files in docs/gallery (or only checks them, without TW_GALLERY)."""
    for name, bmp in shots.items():
        assert bmp.exists() and bmp.stat().st_size > 1000, f"no picture {bmp}"
        target = GALLERY / name if gallery_wanted() else prefix_tmp / name
        target.parent.mkdir(parents=True, exist_ok=True)
        subprocess.run(["convert", str(bmp), "-strip", str(target)], check=True, timeout=60)


def which_convert():
    return shutil.which("convert")
