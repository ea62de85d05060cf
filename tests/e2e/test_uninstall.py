"""Removing a product under Wine, as a user does: the installed uninstaller
asks, copies itself to the temporary folder and starts the copy, whose
dialog replays the uninstall log and offers the folders it could not remove
in a tree; a batch file then deletes the copy.

Real installations (hello, the full example) show that everything an
installation made goes again. Hand-written logs beside the bare stub (a
package offset of 0 makes it an uninstaller) show each behaviour on its own:
the first question, another log named on the command line, damaged logs,
the leftover tree, files in use, shared files and quitting.
"""

import re
import shutil
from pathlib import Path

import pytest

from harness import BIN, EXAMPLES, STUB, build_setup
from test_install import HOLD_FILE, SHARED_DLLS, UNINSTALL_KEY, hold, install, shared_count

TITLE = "=== Tarnwick log file ==="
# The look of line 4: standard (0) and compact (1) layout.
LOOK = {0: "0,0xC88C00,0x2000000,0x2000000,0x1000000,Tahoma,0x603020,Tahoma,0x0",
        1: "1,0xC88C00,0xF8F4F0,0x2000000,0x1000000,Tahoma,0x663300,Tahoma,0x202020"}
CAPTION = "TwRemove Uninstall"
QUESTION = "Are you sure you want to completely remove {}?"
SUCCESS = "{} have been succesfully removed from your computer."
LEFTOVER_SENTENCE = ("Some folders contain files which was not created by this installation and can not "
                     "be deleted automatically. Select a check box near a file or a folder you want to "
                     "delete and then click 'Delete' button.")
QUIT_QUESTION = ("The uninstall procedure is not complete. \nIf you quit now, the program will not be "
                 "uninstalled properly. \n\nAre you sure you want to quit?")
RESTART_QUESTION = ("To complete the uninstallation your computer must be restarted. \nSome files are in "
                    "use and can be deleted during system reboot only. \n\nRestart the system now?")
PENDING_KEY = "HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Control\\Session Manager"

# Exit codes of the uninstaller (README.md).
DONE, NO_LOG, NOT_DONE = 0, 1, 3


@pytest.fixture(scope="module")
def prefix(make_prefix):
    """One prefix for the hand-written logs, each in folders of its own."""
    p = make_prefix("uninstall")
    yield p
    p.stop_server()


# --------------------------------------------------------------- helpers

def write_log(prefix, path, body, layout=0, line_end="\n", name="Tw Remove"):
    lines = [TITLE, name, "TwRemove", LOOK[layout], *body]
    target = prefix.unix_path(path)
    target.parent.mkdir(parents=True, exist_ok=True)
    target.write_bytes((line_end.join(lines) + line_end).encode("cp1252"))


def place_uninstaller(prefix, folder, body, **kw):
    """The bare stub as folder\\uninstall.exe with a log beside it; returns the
    command line that starts it."""
    exe = prefix.put(STUB, folder, "uninstall.exe")
    write_log(prefix, folder + "\\uninstall.log", body, **kw)
    return f'"{exe}"'


def make_files(prefix, *paths):
    for path in paths:
        target = prefix.unix_path(path)
        target.parent.mkdir(parents=True, exist_ok=True)
        target.write_text("content of " + path)


def exists(prefix, path):
    return prefix.unix_path(path).exists()


def temp_files(prefix, folder=None):
    """Names in the temporary folder (the user's, or folder)."""
    if folder:
        return sorted(p.name for p in prefix.unix_path(folder).iterdir())
    return sorted(p.name for p in prefix.drive_c.glob("users/*/Temp/*"))


def remove(prefix, command, script, timeout=60, **kw):
    t = prefix.drive(command, script=script, timeout=timeout, **kw)
    assert not t.timed_out and not t.crashed, t.summary()
    assert not t.of("error"), t.summary()
    return t


def quote(text):
    """text as a quoted word of a driver script (a backslash escapes)."""
    return '"' + text.replace("\\", "\\\\") + '"'


def boxes(t):
    return [(b["caption"], b["text"], b["icon"], b["buttons"]) for b in t.boxes]


def controls(dump):
    return {c["id"]: c for c in dump["controls"]}


def shown(dump):
    """The visible controls' texts by id."""
    return {c["id"]: c["text"] for c in dump["controls"] if c["visible"]}


def tree(dump):
    """The leftover tree's items: (path, checked)."""
    return [(i["path"], i["checked"]) for i in controls(dump)[1026]["items"]]


def programs(t):
    """Names of the programs the run started (Wine's desktop-integration
    helper, which the shell starts and the prefix refuses, left out)."""
    names = [Path(e["image"].replace("\\", "/")).name for e in t.processes]
    return [n for n in names if n and n.lower() != "winemenubuilder.exe"]


def launch_codes(t):
    """Exit codes of the first launch and of the processes it started (its
    copy): [first, [copies...]]."""
    first = t.processes[0]["pid"]
    codes = {e["pid"]: e["code"] for e in t.of("process-exit")}
    return [codes.get(first), [codes.get(e["pid"]) for e in t.processes if e["parent"] == first]]


def reg32(prefix, key, value=None):
    """A key (or one value) of the 32-bit view the setups write, or None."""
    args = ["reg", "query", key, "/reg:32"] + (["/v", value] if value else [])
    proc = prefix.wine(args, check=False)
    return proc.stdout if proc.returncode == 0 else None


# --------------------------------------------------------------- first launch

def test_the_first_launch_answered_no_changes_nothing(prefix):
    folder = "C:\\tw\\no"
    command = place_uninstaller(prefix, folder, ["a," + folder, f"b,{folder}\\app.txt"])
    make_files(prefix, folder + "\\app.txt")
    before = temp_files(prefix)
    t = remove(prefix, command, ["box NO"])
    assert boxes(t) == [(CAPTION, QUESTION.format("Tw Remove"), "question", ["YES", "NO"])], t.summary()
    assert programs(t) == ["uninstall.exe"] and t.exit_code == NOT_DONE, t.summary()
    assert exists(prefix, folder + "\\app.txt") and exists(prefix, folder + "\\uninstall.exe")
    assert temp_files(prefix) == before


@pytest.mark.parametrize("quoted", [False, True], ids=["plain", "quoted"])
def test_a_log_named_on_the_command_line_is_replayed_at_once(prefix, quoted):
    """No question and no copy: the dialog replays that log. The uninstaller
    itself runs from its folder, not as a copy, and stays."""
    folder = f"C:\\tw\\named-{quoted}"
    other = f"C:\\tw\\named-{quoted}\\other data\\other.log"   # blanks in the path
    command = place_uninstaller(prefix, folder, [f"b,{folder}\\own.txt"])
    write_log(prefix, other, [f"b,{folder}\\named.txt"], name="Tw Other")
    make_files(prefix, folder + "\\own.txt", folder + "\\named.txt")
    before = temp_files(prefix)
    t = remove(prefix, command + (f' "{other}"' if quoted else f" {other}"),
               ['wait-window "TwRemove Uninstall"', "box OK"])
    assert boxes(t) == [(CAPTION, SUCCESS.format("Tw Other"), "none", ["OK"])], t.summary()
    assert programs(t) == ["uninstall.exe"] and t.exit_code == DONE, t.summary()
    assert not exists(prefix, folder + "\\named.txt")
    assert exists(prefix, folder + "\\own.txt") and exists(prefix, folder + "\\uninstall.exe")
    assert temp_files(prefix) == before


DAMAGED_LOGS = {
    # The title's line ends in CR LF: the carriage return is part of the line.
    "crlf": lambda log: log.replace(b"\n", b"\r\n"),
    "other-title": lambda log: log.replace(b"Tarnwick log", b"tarnwick log"),
    "header-cut": lambda log: log[:log.index(b"TwRemove") + 3],
    "empty": lambda log: b"",
    "missing": None,
}


@pytest.mark.parametrize("damage", DAMAGED_LOGS)
def test_a_damaged_or_missing_log_ends_the_uninstaller_silently(prefix, damage):
    folder = f"C:\\tw\\damaged-{damage}"
    command = place_uninstaller(prefix, folder, ["a," + folder, f"b,{folder}\\app.txt"])
    make_files(prefix, folder + "\\app.txt")
    log = prefix.unix_path(folder + "\\uninstall.log")
    if DAMAGED_LOGS[damage]:
        log.write_bytes(DAMAGED_LOGS[damage](log.read_bytes()))
    else:
        log.unlink()
    before = temp_files(prefix)
    t = remove(prefix, command, [])
    assert t.boxes == [] and programs(t) == ["uninstall.exe"] and t.exit_code == NO_LOG, t.summary()
    assert exists(prefix, folder + "\\app.txt")
    assert temp_files(prefix) == before


# --------------------------------------------------------------- leftovers

@pytest.mark.parametrize("layout", [0, 1], ids=["standard", "compact"])
def test_foreign_files_stay_until_the_user_deletes_them(prefix, layout):
    """The replay leaves the folders that hold files it did not install;
    the leftover view lists them (a folder inside another one under it),
    shows their content when expanded, and deletes what the user selects."""
    app = f"C:\\tw\\foreign-{layout}\\app"
    command = place_uninstaller(prefix, app, [
        "a," + app, f"b,{app}\\app.exe", f"a,{app}\\data", f"b,{app}\\data\\db.dat",
        f"b,{app}\\uninstall.exe", f"b,{app}\\uninstall.log"], layout=layout)
    make_files(prefix, f"{app}\\app.exe", f"{app}\\data\\db.dat", f"{app}\\user.cfg",
               f"{app}\\data\\notes.txt", f"{app}\\data\\more\\old.txt", f"{app}\\Backup\\a.bak")
    t = remove(prefix, command, [
        "box YES", 'wait-window "TwRemove Uninstall"', "wait-control 1026", "dump",
        "tree-expand 1026 " + quote(app), "sleep 300", "dump",
        "click 1010", "sleep 200", "dump",
        "click 1011", 'box-if "Are you sure you want to delete" YES', "sleep 300", "dump",
        "click 1012"])
    # No success message after a leftover view.
    assert boxes(t) == [
        (CAPTION, QUESTION.format("Tw Remove"), "question", ["YES", "NO"]),
        ("Confirm Operation", "Are you sure you want to delete all selected files and folders?", "question",
         ["YES", "NO"])], t.summary()
    assert launch_codes(t) == [DONE, [DONE]], t.summary()

    view, expanded, selected, deleted = t.of("dump")
    texts = shown(view)
    assert (view["caption"], texts[1001], texts[1012]) == (CAPTION, "Uninstall Completed", "Finish")
    if layout:
        assert texts[1007] == LEFTOVER_SENTENCE and 1002 not in texts and 1003 not in texts
    else:
        assert (texts[1002], texts[1003]) == (SUCCESS.format("Tw Remove"), LEFTOVER_SENTENCE)
    assert 1004 not in texts and 1023 not in texts
    assert controls(view)[1010]["visible"] and not controls(view)[1011]["enabled"]
    # One top-level folder, unchecked, with an expand button (its placeholder).
    assert tree(view) == [(app, 0), (app + "\\", 0)]
    # Subfolders first, then files, each by name; what has content can be expanded.
    assert [(i["path"], i["depth"]) for i in controls(expanded)[1026]["items"]] == [
        (app, 0), (app + "\\Backup", 1), (app + "\\Backup\\", 2), (app + "\\data", 1), (app + "\\data\\", 2),
        (app + "\\user.cfg", 1)]
    assert all(checked == 1 for _, checked in tree(selected)) and controls(selected)[1011]["enabled"]
    assert tree(deleted) == [] and not controls(deleted)[1011]["enabled"]
    assert not exists(prefix, app) and exists(prefix, app.rsplit("\\", 1)[0])


def test_check_boxes_and_a_read_only_file_kept(prefix):
    folder = "C:\\tw\\checks\\app"
    command = place_uninstaller(prefix, "C:\\tw\\checks", ["a," + folder])
    make_files(prefix, f"{folder}\\plain.txt", f"{folder}\\sub\\inner.txt")
    prefix.unix_path(f"{folder}\\ro.txt").write_text("read-only")
    prefix.wine(["attrib", "+r", f"{folder}\\ro.txt"])
    ro, plain, sub = folder + "\\ro.txt", folder + "\\plain.txt", folder + "\\sub"
    script = ["box YES", 'wait-window "TwRemove Uninstall"', "wait-control 1026"]
    steps = [
        ("tree-check", folder),             # checks what lies below
        ("tree-expand", folder),            # children take the folder's state
        ("tree-check", ro),                 # unchecks its ancestors
        ("tree-check", plain),
        ("tree-check", sub),                # the last checked one: Delete goes off
        ("tree-check", ro),
        ("tree-check", plain),
    ]
    for action, path in steps:
        script += [f"{action} 1026 {quote(path)}", "sleep 300", "dump"]
    script += ["click 1011", 'box-if "Are you sure" YES', 'box-if "read-only" NO', "sleep 300", "dump",
               "click 1012"]
    t = remove(prefix, command, script)
    dumps = t.of("dump")
    states = [dict(tree(d)) for d in dumps]
    enabled = [controls(d)[1011]["enabled"] for d in dumps]
    f, ro_path = folder, ro
    assert [states[0][f], states[0][f + "\\"]] == [1, 1] and enabled[0]
    assert [states[1][p] for p in (f, sub, plain, ro_path)] == [1, 1, 1, 1]
    assert [states[2][p] for p in (f, sub, plain, ro_path)] == [0, 1, 1, 0] and enabled[2]
    assert [states[3][p] for p in (sub, plain, ro_path)] == [1, 0, 0] and enabled[3]
    assert [states[4][p] for p in (sub, plain, ro_path)] == [0, 0, 0] and not enabled[4]
    assert [states[6][p] for p in (sub, plain, ro_path)] == [0, 1, 1] and enabled[6]
    # The read-only file is asked about and kept; both leave the tree.
    assert boxes(t)[-1] == ("Deleting File", f"The file {ro_path} \nis a read-only file. Delete anyway?",
                            "warning", ["YES", "NO"]), t.summary()
    assert tree(dumps[-1]) == [(f, 0), (sub, 0), (sub + "\\", 0)] and not enabled[-1]
    assert exists(prefix, ro_path) and not exists(prefix, plain) and exists(prefix, sub + "\\inner.txt")
