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

import os
import re
import shutil
import subprocess
import threading
import time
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


# --------------------------------------------------------------- files in use

def test_a_file_in_use_is_asked_about_and_deleted_at_the_restart(prefix):
    folder = "C:\\tw\\held"
    busy, free = folder + "\\busy.dll", folder + "\\free.txt"
    command = place_uninstaller(prefix, "C:\\tw\\held-uninstaller", ["a," + folder, "b," + busy, "b," + free])
    make_files(prefix, busy, free)
    marker, holder = hold(prefix, busy)
    try:
        # Yes tries again; No leaves it for the restart. The folder still
        # holds it, so the leftover view opens, without the file.
        t = remove(prefix, command, [
            "box YES", 'box-if "busy.dll" YES', 'box-if "busy.dll" NO', "wait-control 1026",
            "tree-expand 1026 " + quote(folder), "sleep 300", "dump", "click 1012", 'box-if "Restart" NO'],
            timeout=90)
    finally:
        marker.unlink()
        holder.wait(timeout=60)
    in_use = (f"The file {busy} \nis currently in use by another application.\nWould you like to try "
              "deleting the file again, rather than \ninitiating a reboot at the end of the uninstallation "
              "process?")
    assert boxes(t)[1:] == [("Deleting File", in_use, "warning", ["YES", "NO"])] * 2 + [
        (CAPTION, RESTART_QUESTION, "question", ["YES", "NO"])], t.summary()
    assert launch_codes(t) == [DONE, [DONE]], t.summary()
    [view] = t.of("dump")
    assert tree(view) == [(folder, 0)]
    assert not exists(prefix, free) and exists(prefix, busy)
    pending = prefix.wine(["reg", "query", PENDING_KEY, "/v", "PendingFileRenameOperations"]).stdout
    assert busy.upper() in pending.upper(), pending


# --------------------------------------------------------------- quitting

def test_quitting_mid_replay_leaves_the_lines_not_yet_replayed(prefix):
    """A program run at removal time holds the replay for 4 s; the user
    presses Cancel meanwhile, first keeps the removal going, then quits."""
    folder = "C:\\tw\\quit"
    marker = prefix.put(BIN / "tw-marker.exe", "C:\\tw\\tools")
    command = place_uninstaller(prefix, "C:\\tw\\quit-uninstaller", [
        "a," + folder, f"b,{folder}\\first.txt", f"d,{marker},C:\\tw\\tools\\quit.txt 4000 ran,,1,0,0",
        f"b,{folder}\\last.txt"])
    make_files(prefix, f"{folder}\\first.txt", f"{folder}\\last.txt")
    before = temp_files(prefix)
    t = remove(prefix, command, [
        "box YES", 'wait-window "TwRemove Uninstall"', "sleep 1000", "dump", "click 1012", "box NO",
        "click 1012", "box YES"])
    quit_box = (CAPTION, QUIT_QUESTION, "warning", ["YES", "NO"])
    assert boxes(t)[1:] == [quit_box, quit_box], t.summary()
    assert launch_codes(t) == [DONE, [NOT_DONE]], t.summary()
    # The replay's window while the program runs: the line before it is shown.
    [dump] = t.of("dump")
    texts = shown(dump)
    assert (dump["caption"], texts[1001], texts[1002], texts[1003], texts[1004], texts[1012]) == (
        CAPTION, "Application Removal", "Please wait while the Tw Remove is removed from your computer.",
        "Deleting files...", f"{folder}\\last.txt", "Cancel")
    assert 1026 not in texts and 1010 not in texts and 1007 not in controls(dump)
    assert not exists(prefix, f"{folder}\\last.txt") and exists(prefix, f"{folder}\\first.txt")
    assert prefix.unix_path("C:\\tw\\tools\\quit.txt").read_text() == "ran\n"
    assert temp_files(prefix) == before


# --------------------------------------------------------------- shared files

def shared_text(path):
    folder, name = path.rsplit("\\", 1)
    return ("The system indicates that the following shared file is no longer used by any programs. If any "
            "programs are still using this file and it is removed, those programs may not function. Are you "
            f"sure you want to remove the shared file? \n\nFile name: {name}\nLocated in: {folder}\n\n"
            "Leaving this file will not harm your system. If you are not sure what to do, it is suggested "
            "that you choose to not to remove this shared component.")


def test_shared_files_are_kept_removed_or_all_removed(prefix):
    folder = "C:\\tw\\shared"
    # In the order the replay meets them (the log's last line first).
    names = ["closed", "yes", "all-then-no", "all-then-yes", "quiet", "still-used"]
    paths = {n: f"{folder}\\{n}.dll" for n in names}
    command = place_uninstaller(prefix, "C:\\tw\\shared-uninstaller", ["g," + paths[n] for n in reversed(names)])
    make_files(prefix, *paths.values())
    for n in names:
        prefix.reg_add(SHARED_DLLS, paths[n], 2 if n == "still-used" else 1, "REG_DWORD")
    question = ['wait-next-window "Shared File Detected"', "dump"]
    all_shared = 'box-if "remove all shared components" {}'
    t = remove(prefix, command, [
        "box YES",
        *question, "close",                                  # No, as Escape and Close answer
        *question, "click 1",                                # Yes
        *question, "click 1011", all_shared.format("NO"),    # Yes To All, not confirmed: only this one
        *question, "click 1011", all_shared.format("YES"),   # confirmed: no more questions
        "box OK"])
    dumps = t.of("dump")
    assert [(d["caption"], shown(d)[1001]) for d in dumps] == [
        ("Shared File Detected", shared_text(paths[n])) for n in names[:4]], t.summary()
    assert {c: shown(dumps[0])[c] for c in (1, 1011, 2)} == {1: "&Yes", 1011: "Yes To &All", 2: "&No"}
    confirm = ("Confirm Operation", "You have chosen to remove all shared components which the system indicates "
               "\nare no longer being used. This may cause some programs not to function if they \nstill require "
               "any of this files. Are you sure you want to proceed?", "question", ["YES", "NO"])
    assert boxes(t)[1:] == [confirm, confirm, (CAPTION, SUCCESS.format("Tw Remove"), "none", ["OK"])], t.summary()
    assert [n for n in names if exists(prefix, paths[n])] == ["closed", "still-used"]
    assert [shared_count(prefix, paths[n]) for n in names] == [None] * 5 + [1]


# --------------------------------------------------------------- real installations

def log_lines(prefix, log):
    return prefix.unix_path(log).read_text(encoding="cp1252").splitlines()[4:]


def registry_key(root, path):
    return {"0": "HKEY_CLASSES_ROOT", "1": "HKEY_CURRENT_USER", "2": "HKEY_LOCAL_MACHINE"}[root] + "\\" + path


def assert_all_gone(prefix, lines, keep=()):
    """Every file, folder, shortcut, registry value and key of the log's lines
    is gone, except the paths in keep."""
    for line in lines:
        kind, rest = line[0], line[2:]
        if kind in "abgh" and rest not in keep:
            assert not exists(prefix, rest), line
        elif kind == "c":
            root, key, value = rest.split(",", 2)
            assert reg32(prefix, registry_key(root, key), value) is None, line
        elif kind == "e":
            root, key = rest.split(",")[:2]
            assert reg32(prefix, registry_key(root, key)) is None, line


def test_hello_is_removed_completely(fresh_prefix, hello_setup):
    """With a temporary folder whose path has blanks: the copy runs there
    and is deleted from there with its batch file."""
    p = fresh_prefix
    t = install(p, hello_setup)
    assert t.boxes == [] and t.exit_code == 0, t.summary()
    folder = "C:\\Program Files (x86)\\Tarnwick Hello"
    lines = log_lines(p, folder + "\\uninstall.log")
    assert reg32(p, "HKLM\\Software\\Tarnwick Hello", "InstallPath")
    temp = "C:\\tw\\my temp"
    p.unix_path(temp).mkdir(parents=True)

    t = remove(p, f'"{folder}\\uninstall.exe"', ["box YES", 'wait-window "TarnwickHello Uninstall"', "box OK"],
               env={"TEMP": temp, "TMP": temp})
    assert boxes(t) == [
        ("TarnwickHello Uninstall", QUESTION.format("Tarnwick Hello"), "question", ["YES", "NO"]),
        ("TarnwickHello Uninstall", SUCCESS.format("Tarnwick Hello"), "none", ["OK"])], t.summary()
    assert launch_codes(t) == [DONE, [DONE]], t.summary()
    first, copy = t.processes[0]["pid"], t.of("window")[0]["pid"]
    assert copy != first and t.boxes[0]["pid"] == first and t.boxes[1]["pid"] == copy

    assert len(lines) == 17 and lines[-1].startswith("e,2,Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall")
    assert_all_gone(p, lines)
    assert not exists(p, folder) and exists(p, "C:\\Program Files (x86)")
    assert reg32(p, UNINSTALL_KEY.replace("\\Wow6432Node", "") + "TarnwickHello") is None
    # The copy and delself.bat are gone: the batch ended inside the run.
    assert temp_files(p, temp) == []


TOOLS = "C:\\tw\\tools"
# Removal-time records added to examples/full (whose Access demand is
# dropped: Wine has no Access): a program that notes whether the readme is
# still there when it runs, and a DLL function that creates a file.
REMOVAL_RECORDS = f"""
[[programs]]
program = '{TOOLS}\\tw-marker.exe'
arguments = '"{TOOLS}\\removal.txt" 0 uninstall "%InstallPath%\\readme.txt"'
stage = "uninstall"
wait = true

[[dll_calls]]
dll = '{TOOLS}\\tw-calls.dll'
function = "Touch"
arguments = ['{TOOLS}\\touched.txt']
stage = "uninstall"
"""


def test_the_full_example_is_removed_with_its_shared_files_asked_about(fresh_prefix, tmp_path):
    p = fresh_prefix
    copy = tmp_path / "full"
    shutil.copytree(EXAMPLES / "full", copy)
    project = re.sub(r'(?m)^access = ".*"\n', "", (copy / "full.toml").read_text(encoding="utf-8"))
    (copy / "full.toml").write_text(project + REMOVAL_RECORDS, encoding="utf-8")
    setup = build_setup(copy / "full.toml", tmp_path / "full-setup.exe")
    p.put(BIN / "tw-marker.exe", TOOLS)
    p.put(BIN / "tw-calls.dll", TOOLS)
    t = install(p, setup, timeout=90)
    assert t.exit_code == 0 and t.boxes == [], t.summary()
    folder = "C:\\Program Files (x86)\\Acme\\Editor 2"
    lines = log_lines(p, folder + "\\uninstall-acme.log")
    shared = [line[2:] for line in lines if line.startswith("g,")]
    link, dll = shared[1], shared[0]
    assert link.endswith("Acme Editor.lnk") and dll.endswith("\\acmecore.dll"), lines
    assert reg32(p, "HKEY_CLASSES_ROOT\\.acme") and reg32(p, "HKCU\\Software\\Acme\\Editor", "TabWidth")
    before = temp_files(p)

    # The Quick Launch link is met first (the replay runs backwards): kept;
    # the DLL: removed.
    t = remove(p, f'"{folder}\\uninstall-acme.exe"', [
        "box YES", 'wait-window "AcmeEditor2 Uninstall"', "dump", 'wait-next-window "Shared File Detected"', "dump",
        "click 2", 'wait-next-window "Shared File Detected"', "dump", "click 1", "box OK"], timeout=90)
    assert boxes(t) == [
        ("AcmeEditor2 Uninstall", QUESTION.format("Acme Editor 2"), "question", ["YES", "NO"]),
        ("AcmeEditor2 Uninstall", SUCCESS.format("Acme Editor 2"), "none", ["OK"])], t.summary()
    assert launch_codes(t) == [DONE, [DONE]], t.summary()
    dialog, *questions = t.of("dump")
    assert [shown(d)[1001] for d in questions] == [shared_text(link), shared_text(dll)]
    # The compact layout of the setup: its dialog has the leftover label 1007.
    assert dialog["caption"] == "AcmeEditor2 Uninstall" and 1007 in controls(dialog)

    assert_all_gone(p, lines, keep=[link])
    assert exists(p, link) and not exists(p, "C:\\Program Files (x86)\\Acme")
    assert shared_count(p, link) is None and shared_count(p, dll) is None
    # The removal-time program ran before the files went; the DLL function ran.
    assert p.unix_path(TOOLS + "\\removal.txt").read_text().splitlines() == ["uninstall +"]
    assert exists(p, TOOLS + "\\touched.txt")
    # The kept link lies in the temporary folder (Wine has no Quick Launch
    # folder); the copy and the batch file are gone from there.
    assert temp_files(p) == before


# --------------------------------------------------------------- pictures

GALLERY = Path(__file__).resolve().parents[2] / "docs" / "gallery"
ACCENT = (0, 140, 200)   # the accent colour of LOOK


def photograph(display, target):
    """The whole screen of the display as a PNG file."""
    subprocess.run(["import", "-window", "root", "-display", display, str(target)],
                   check=True, timeout=60, capture_output=True)


def colour_count(picture, rgb):
    """How many pixels of the picture have exactly that colour."""
    out = subprocess.run(["convert", str(picture), "-format", "%c", "histogram:info:-"],
                         check=True, capture_output=True, text=True, timeout=60).stdout
    for line in out.splitlines():
        m = re.match(r"\s*(\d+):\s*\(\s*(\d+),\s*(\d+),\s*(\d+)", line)
        if m and tuple(int(v) for v in m.groups()[1:]) == rgb:
            return int(m.group(1))
    return 0


def test_the_dialog_during_the_replay_and_in_the_leftover_view(prefix, display, tmp_path):
    """Photographed while a removal-time program holds the replay, and once
    the leftover view is up: the dialog paints its diagonal band in the
    accent colour (standard layout). TW_GALLERY=1 keeps the pictures for
    docs/gallery."""
    root = "C:\\tw\\pictures"
    folder, ready = root + "\\Acme Editor", root + "\\ready"
    holder = prefix.put(HOLD_FILE, "C:\\tw\\tools")
    make_files(prefix, f"{folder}\\bin\\acme.exe", f"{folder}\\docs\\guide.txt", f"{folder}\\user\\notes.txt",
               f"{folder}\\settings.ini", root + "\\held.txt")
    command = place_uninstaller(prefix, root, [
        "a," + folder, f"a,{folder}\\bin", f"b,{folder}\\bin\\acme.exe", f"a,{folder}\\docs",
        f"b,{folder}\\docs\\guide.txt", f"d,{holder},{ready} 60 {root}\\held.txt,,1,0,0",
        f"b,{folder}\\settings.ini"])
    result = {}
    worker = threading.Thread(target=lambda: result.update(t=prefix.drive(command, script=[
        "box YES", 'wait-window "TwRemove Uninstall"', "wait-control 1026", "sleep 3000", "dump", "click 1012"],
        timeout=120)))
    worker.start()
    replay, leftovers = tmp_path / "uninstall-replay.png", tmp_path / "uninstall-leftovers.png"
    try:
        # The removal-time program marks when it holds the replay.
        deadline = time.monotonic() + 60
        while not exists(prefix, ready) and time.monotonic() < deadline:
            time.sleep(0.2)
        time.sleep(1)
        photograph(display, replay)
    finally:
        prefix.unix_path(ready).unlink(missing_ok=True)
    time.sleep(2)
    photograph(display, leftovers)
    worker.join()
    t = result["t"]
    assert not t.timed_out and not t.crashed and launch_codes(t) == [DONE, [DONE]], t.summary()
    assert tree(t.of("dump")[0]) == [(folder, 0), (folder + "\\", 0)]
    for picture in (replay, leftovers):
        assert colour_count(picture, ACCENT) > 5000, picture
    if os.environ.get("TW_GALLERY"):
        for picture in (replay, leftovers):
            shutil.copyfile(picture, GALLERY / picture.name)
