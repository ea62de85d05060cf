"""Silent installations under Wine: the file tree with its overwrite rules,
files in use, failures answered Yes or No (and the rollback after a No),
damaged and unusual entries, the uninstall log byte for byte, the
uninstaller and the uninstall registry entry, and the exit codes.

The setups are 32-bit programs in a 64-bit prefix: <ProgramFiles> is
"C:\\Program Files (x86)" and the HKLM\\Software keys they write appear under
Wow6432Node.
"""

import os
import re
import shutil
import subprocess
import time
import zlib
from pathlib import Path

import pytest

from harness import BIN, CRASH_CODES, EXAMPLES, SetupImage, build_setup

HERE = Path(__file__).resolve().parent
HOLD_FILE = BIN / "tw-hold-file.exe"
FAKE_ACCESS = BIN / "tw-fake-msaccess.exe"
UNINSTALL_KEY = "HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
SHARED_DLLS = "HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs"
PENDING_KEY = "HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Control\\Session Manager"

# Exit codes of the setup (README.md).
COMPLETED, DAMAGED, REQUIREMENTS, NOT_INSTALLED, WITH_ERRORS = 0, 1, 2, 3, 4

COMPLETED_WITH_ERRORS = ("The installation completed with errors. The application may not "
                         "function propetly.")
SHARED_QUESTION = "Shared File Detected"


@pytest.fixture(scope="module")
def prefix(make_prefix):
    """One prefix for the installs that each keep to folders and keys of
    their own."""
    p = make_prefix("install")
    yield p
    p.stop_server()


# --------------------------------------------------------------- helpers

def make_project(tmp_path, name, body, files=(), product="", install_path=None, read_only=()):
    """Writes a project (a [product] named after `name`, installing into
    install_path, by default C:\\tw\\<name>) and its files, and builds it.
    files: (relative path, bytes or text[, mtime]) items; read_only: the
    paths among them the builder finds not writable."""
    folder = tmp_path / name
    folder.mkdir()
    for item in files:
        rel, content = item[0], item[1]
        path = folder / rel
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(content if isinstance(content, bytes) else content.encode())
        if len(item) > 2:
            os.utime(path, (item[2], item[2]))
        if rel in read_only:
            path.chmod(0o444)
    project = folder / "setup.toml"
    install_path = (install_path or f"C:\\tw\\{name}").replace("\\", "\\\\")
    project.write_text(f'[product]\nkey = "Tw{name}"\nname = "Tw {name}"\n{product}\n'
                       f'[variables]\nInstallPath = "{install_path}"\n\n{body}')
    return build_setup(project, tmp_path / f"{name}.exe")


def install(prefix, setup, script=(), **kw):
    """Runs setup silently from a folder of its own. Wine's shell starts its
    menu builder when associations change, which the prefix has switched
    off: that start fails, and only the setup's own end counts here."""
    t = prefix.run_exe(setup, "S", folder="C:\\tw\\setups\\" + Path(setup).stem,
                       script=list(script), **kw)
    assert not t.timed_out and t.exit_code not in CRASH_CODES, t.summary()
    assert not [e for e in t.processes if e["image"].lower().endswith("winedbg.exe")], t.summary()
    return t


def read_log(prefix, win_path):
    data = prefix.unix_path(win_path).read_bytes()
    assert not data.startswith(b"\xef\xbb\xbf") and b"\r" not in data
    return data.decode("cp1252")


def boxes(t):
    return [(b["caption"], b["text"], b["icon"], b["buttons"]) for b in t.boxes]


def temp_leftovers(prefix):
    """TWK temporary files of the setups (logs, uninstaller images, files
    for a restart) left in the user's temporary folder."""
    return sorted(p.name for p in (prefix.drive_c / "users").glob("*/Temp/TWK*"))


def shared_count(prefix, path):
    """The SharedDLLs count of path, or None when it has none."""
    proc = prefix.wine(["reg", "query", SHARED_DLLS, "/v", path], check=False)
    m = re.search(r"REG_DWORD\s+0x([0-9a-fA-F]+)", proc.stdout)
    return int(m.group(1), 16) if proc.returncode == 0 and m else None


# --------------------------------------------------------------- hello

def uninstaller_image(setup):
    img = SetupImage.load(setup)
    stub = img.copy().truncate(img.package_offset)
    stub.package_offset = 0
    return bytes(stub.data)


def test_hello_installs_with_the_exact_log_the_uninstaller_and_its_entry(prefix, hello_setup):
    folder = "C:\\Program Files (x86)\\Tarnwick Hello"
    before = temp_leftovers(prefix)
    t = install(prefix, hello_setup)
    assert t.boxes == [] and t.exit_code == COMPLETED, t.summary()

    source = EXAMPLES / "hello" / "files"
    for rel, src in [("bin/hello.cmd", "app/bin/hello.cmd"), ("docs/guide.txt", "app/docs/guide.txt"),
                     ("images/logo.png", "app/images/logo.png"), ("readme.txt", "app/readme.txt"),
                     ("config/settings.ini", "config/settings.ini")]:
        installed = prefix.unix_path(folder + "\\" + rel.replace("/", "\\"))
        assert installed.read_bytes() == (source / src).read_bytes(), rel
        assert int(installed.stat().st_mtime) == int((source / src).stat().st_mtime), rel

    expected = (HERE / "expected" / "hello-install.log").read_text(encoding="cp1252")
    log = read_log(prefix, folder + "\\uninstall.log")
    assert log.splitlines() == expected.splitlines()
    assert log == expected

    assert prefix.unix_path(folder + "\\uninstall.exe").read_bytes() == uninstaller_image(hello_setup)
    assert prefix.reg_query(UNINSTALL_KEY + "TarnwickHello") == {
        "DisplayName": ("REG_SZ", "Tarnwick Hello"),
        "UninstallString": ("REG_SZ", folder + "\\uninstall.exe")}
    assert temp_leftovers(prefix) == before

    # Again over the installation: the existing files are logged as before,
    # except the settings, which are never overwritten and so not logged.
    settings = prefix.unix_path(folder + "\\config\\settings.ini")
    settings.write_text("changed by the user")
    t = install(prefix, hello_setup)
    assert t.boxes == [] and t.exit_code == COMPLETED, t.summary()
    assert settings.read_text() == "changed by the user"
    again = [line for line in expected.splitlines() if not line.endswith("settings.ini")]
    assert read_log(prefix, folder + "\\uninstall.log").splitlines() == again
    assert temp_leftovers(prefix) == before


def test_the_full_example(make_prefix):
    """Every record type of examples/full, on a machine with Access (the
    setup demands it)."""
    p = make_prefix("full")
    try:
        access = p.put(FAKE_ACCESS, "C:\\Program Files (x86)\\Office", "msaccess.exe")
        p.reg_add("HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\App Paths\\MSACCESS.EXE",
                  "", access)
        setup = build_setup(EXAMPLES / "full" / "full.toml", p.path / "full-setup.exe")
        t = install(p, setup, timeout=90)
        assert t.exit_code == COMPLETED, t.summary()
        assert [b for b in t.boxes if b["icon"] == "error"] == [], t.summary()
        folder = "C:\\Program Files (x86)\\Acme\\Editor 2"
        shared = "C:\\Program Files (x86)\\Common Files\\Acme\\acmecore.dll"
        for rel in ["bin\\acme.cmd", "docs\\guide.txt", "readme.txt", "settings.ini"]:
            assert p.unix_path(folder + "\\" + rel).exists(), rel
        assert p.unix_path(shared).exists()
        log = read_log(p, folder + "\\uninstall-acme.log").splitlines()
        assert log[:3] == ["=== Tarnwick log file ===", "Acme Editor 2", "AcmeEditor2"]
        # Faces the machine lacks fall back to MS Sans Serif.
        assert re.fullmatch(r"[01],0xC88C00,0xF8F4F0,0x2000000,0x1000000,(Georgia|MS Sans Serif),0x663300,"
                            r"(Verdana|MS Sans Serif),0x202020", log[3]), log[3]
        # The tree first, then the uninstaller and its log; then the records'
        # lines, the uninstall-time program and DLL call, and the uninstall key.
        body = log[4:]
        common = "C:\\Program Files (x86)\\Common Files\\Acme"
        assert body[:12] == ["a,C:\\Program Files (x86)\\Acme"] + [
            f"{kind},{folder}{rel}" for kind, rel in [
                ("a", ""), ("a", "\\bin"), ("b", "\\bin\\acme.cmd"), ("a", "\\docs"),
                ("b", "\\docs\\guide.txt"), ("b", "\\readme.txt"), ("b", "\\settings.ini")]] + [
            "a," + common, "g," + shared,
            f"b,{folder}\\uninstall-acme.exe", f"b,{folder}\\uninstall-acme.log"], "\n".join(log)
        assert re.fullmatch(r"[ahg]+[ec]+b?e+dfe", "".join(line[0] for line in body[12:])), "\n".join(log)
        assert body[-3].startswith("d,") and "/unregister" in body[-3]
        assert body[-2].startswith("f,") and ",DllUnregisterServer," in body[-2]
        assert body[-1] == "e,2,Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\AcmeEditor2,1"
        assert p.reg_query(UNINSTALL_KEY + "AcmeEditor2") == {
            "DisplayName": ("REG_SZ", "Acme Editor 2"),
            "UninstallString": ("REG_SZ", folder + "\\uninstall-acme.exe")}
        assert shared_count(p, shared) == 1
        assert p.unix_path(folder + "\\uninstall-acme.exe").read_bytes() == uninstaller_image(setup)
    finally:
        p.stop_server()


# --------------------------------------------------------------- overwrite rules

MODES = ["always", "if-newer", "if-newer-or-same", "if-older", "never"]
COMPARES = ["time", "version", "version-and-time"]
# Replaced (Y) or kept (N), for the package's file older, the same age and
# newer than the existing one (groups), against an existing file of an older,
# the same and a newer version, and one without a version (within a group).
EXPECTED = {
    (0, 0): "YYYY YYYY YYYY", (0, 1): "YYYY YYYY YYYY", (0, 2): "YYYY YYYY YYYY",
    (1, 0): "NNNN NNNN YYYY", (1, 1): "NNYY NNYY NNYY", (1, 2): "NNNN NNNN NNYY",
    (2, 0): "NNNN YYYY YYYY", (2, 1): "NYYY NYYY NYYY", (2, 2): "NNNN NYYY NYYY",
    (3, 0): "YYYY NNNN NNNN", (3, 1): "YNNY YNNY YNNY", (3, 2): "YNNY NNNN NNNN",
    (4, 0): "NNNN NNNN NNNN", (4, 1): "NNNN NNNN NNNN", (4, 2): "NNNN NNNN NNNN",
}
PACKAGE_TIME = 1_500_000_000


def versioned(ms, ls, tail):
    """A small program whose version resource says (ms, ls), then tail."""
    data = bytearray(FAKE_ACCESS.read_bytes())
    at = data.index(b"\xbd\x04\xef\xfe")   # VS_FIXEDFILEINFO
    data[at + 8:at + 16] = ms.to_bytes(4, "little") + ls.to_bytes(4, "little")
    return bytes(data) + tail


def test_overwrite_modes_against_existing_files(prefix, tmp_path):
    package = versioned(0x20000, 0, b"package")
    # The package's file is older than the existing one when that is newer.
    existing = [versioned(0x30000, 0, b"newer"), versioned(0x20000, 0, b"same"),
                versioned(0x10000, 5, b"older"), b"no version resource here"]
    existing_times = [PACKAGE_TIME + 86400, PACKAGE_TIME, PACKAGE_TIME - 86400]
    names = [f"t{t}v{v}.exe" for t in range(3) for v in range(4)]
    body = "".join(f'[[files]]\ndestination = "C:\\\\tw\\\\ow\\\\m{m}c{c}"\nsource = "pkg"\n'
                   f'overwrite = "{MODES[m]}"\ncompare = "{COMPARES[c]}"\n\n' for m, c in EXPECTED)
    setup = make_project(tmp_path, "ow", body,
                         [(f"pkg/{n}", package, PACKAGE_TIME) for n in names])
    for m, c in EXPECTED:
        for t in range(3):
            for v in range(4):
                path = prefix.unix_path(f"C:\\tw\\ow\\m{m}c{c}\\t{t}v{v}.exe")
                path.parent.mkdir(parents=True, exist_ok=True)
                path.write_bytes(existing[v])
                os.utime(path, (existing_times[t], existing_times[t]))

    t = install(prefix, setup)
    assert t.boxes == [] and t.exit_code == COMPLETED, t.summary()
    log = read_log(prefix, "C:\\tw\\ow\\uninstall.log").splitlines()
    for (m, c), expected in EXPECTED.items():
        got = " ".join("".join(
            "Y" if prefix.unix_path(f"C:\\tw\\ow\\m{m}c{c}\\t{t}v{v}.exe").read_bytes() == package
            else "N" for v in range(4)) for t in range(3))
        assert got == expected, f"overwrite {MODES[m]}, compare {COMPARES[c]}"
        # Exactly the replaced files are logged.
        logged = " ".join("".join("Y" if f"b,C:\\tw\\ow\\m{m}c{c}\\t{t}v{v}.exe" in log else "N"
                                  for v in range(4)) for t in range(3))
        assert logged == expected, f"log of overwrite {MODES[m]}, compare {COMPARES[c]}"


def test_a_read_only_target_is_replaced_and_takes_the_package_attributes(prefix, tmp_path):
    setup = make_project(tmp_path, "ro",
                         '[[files]]\nsource = "app"\n\n'
                         '[[files]]\ndestination = "C:\\\\tw\\\\ro\\\\kept"\nsource = "kept"\n'
                         'overwrite = "never"\n',
                         [("app/plain.txt", "from the package"), ("app/locked.txt", "read-only in the package"),
                          ("kept/a.txt", "from the package")], read_only=["app/locked.txt"])
    for rel in ["plain.txt", "locked.txt", "kept\\a.txt"]:
        path = prefix.unix_path("C:\\tw\\ro\\" + rel)
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text("existing")
    attrib = prefix.wine(["cmd", "/c", "attrib +r C:\\tw\\ro\\plain.txt & attrib +r C:\\tw\\ro\\locked.txt"
                          " & attrib +r C:\\tw\\ro\\kept\\a.txt"], check=False)
    assert attrib.returncode == 0, attrib.stderr

    t = install(prefix, setup)
    assert t.boxes == [] and t.exit_code == COMPLETED, t.summary()
    assert prefix.unix_path("C:\\tw\\ro\\plain.txt").read_text() == "from the package"
    assert prefix.unix_path("C:\\tw\\ro\\locked.txt").read_text() == "read-only in the package"
    assert prefix.unix_path("C:\\tw\\ro\\kept\\a.txt").read_text() == "existing"
    out = prefix.wine(["cmd", "/c", "attrib C:\\tw\\ro\\plain.txt & attrib C:\\tw\\ro\\locked.txt"
                       " & attrib C:\\tw\\ro\\kept\\a.txt"]).stdout.splitlines()
    flags = {line.strip().rsplit("\\", 1)[-1]: line[:line.index("C:")].replace(" ", "") for line in out
             if "C:" in line}
    assert flags == {"plain.txt": "A", "locked.txt": "AR", "a.txt": "AR"}, out


# --------------------------------------------------------------- files in use

def hold(prefix, *paths, seconds=60):
    """Starts a program that holds paths open without write sharing; returns
    the marker whose deletion releases them."""
    tool = prefix.put(HOLD_FILE, "C:\\tw\\tools")
    marker = prefix.unix_path("C:\\tw\\tools\\held-%d" % time.monotonic_ns())
    proc = subprocess.Popen(["wine", tool, prefix.win_path(marker), str(seconds), *paths],
                            env=prefix.env(), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + 60
    while not marker.exists():
        assert proc.poll() is None, "the holder ended without holding its files"
        assert time.monotonic() < deadline, "the holder did not start"
        time.sleep(0.1)
    return marker, proc


def test_files_in_use_are_replaced_at_the_restart(fresh_prefix, tmp_path):
    p = fresh_prefix
    setup = make_project(tmp_path, "inuse",
                         '[[files]]\nsource = "app"\n\n'
                         '[[files]]\ndestination = "C:\\\\tw\\\\inuse\\\\shared"\nsource = "shared"\n'
                         'shared = true\n',
                         [("app/app.dll", "new app"), ("app/free.txt", "new free"),
                          ("shared/core.dll", "new core")])
    plain, shared = "C:\\tw\\inuse\\app.dll", "C:\\tw\\inuse\\shared\\core.dll"
    for path in (plain, shared):
        p.unix_path(path).parent.mkdir(parents=True, exist_ok=True)
        p.unix_path(path).write_text("old")
    marker, holder = hold(p, plain, shared)
    try:
        # The plain file is asked about, retried on Yes and put aside on No;
        # the shared one goes aside without a question. Then the restart.
        t = install(p, setup, script=['box-if "app.dll" YES', 'box-if "app.dll" NO',
                                      'box-if "Restart" NO'])
    finally:
        marker.unlink()
        holder.wait(timeout=60)
    in_use = ("The installer needs to update the file 'C:\\tw\\inuse\\app.dll',  \nbut it is currently "
              "in use by another application. Would you like to try replacing it again  \nbefore "
              "requiring a reboot to replace the file?")
    restart = ("To complete the installation your computer must be restarted. \nSome files are in use "
               "and can be replaced during system reboot only. \n\nRestart the system now?")
    assert boxes(t) == [("Tw inuse Setup", in_use, "warning", ["YES", "NO"])] * 2 + [
        ("Tw inuse Setup", restart, "question", ["YES", "NO"])], t.summary()
    assert t.exit_code == COMPLETED

    assert p.unix_path(plain).read_text() == "old" and p.unix_path(shared).read_text() == "old"
    assert p.unix_path("C:\\tw\\inuse\\free.txt").read_text() == "new free"
    temps = temp_leftovers(p)
    assert len(temps) == 2, temps
    contents = sorted(next(p.drive_c.glob(f"users/*/Temp/{n}")).read_text() for n in temps)
    assert contents == ["new app", "new core"]
    pending = p.wine(["reg", "query", PENDING_KEY, "/v", "PendingFileRenameOperations"]).stdout
    for name, target in zip(sorted(temps), (plain, shared)):
        assert name.upper() in pending.upper() and target.upper() in pending.upper(), pending
    # Counted once it is scheduled; not logged, so an uninstall leaves it.
    assert shared_count(p, shared) == 1
    log = read_log(p, "C:\\tw\\inuse\\uninstall.log")
    assert "app.dll" not in log and "core.dll" not in log and "b,C:\\tw\\inuse\\free.txt\n" in log


# --------------------------------------------------------------- No, and the rollback

def test_no_at_a_file_prompt_rolls_back_this_run_only(prefix, tmp_path):
    setup = make_project(tmp_path, "rbfile",
                         '[[files]]\nsource = "app"\n\n'
                         '[[files]]\ndestination = "C:\\\\tw\\\\rbfile\\\\shared"\nsource = "shared"\n'
                         'shared = true\n\n'
                         '[[files]]\ndestination = "C:\\\\tw\\\\rbfile\\\\late"\nsource = "late"\n',
                         [("app/new.txt", "new"), ("app/old.txt", "replaced"), ("app/sub/inner.txt", "x"),
                          ("shared/core.dll", "core"), ("late/blocked", "cannot be written")])
    root = prefix.unix_path("C:\\tw\\rbfile")
    (root / "late" / "blocked").mkdir(parents=True)      # a folder where a file goes
    (root / "keep.txt").write_text("mine")
    (root / "old.txt").write_text("mine too")
    before = temp_leftovers(prefix)

    # The rollback asks about the shared file in its three-way question.
    t = install(prefix, setup, script=['box-if "blocked" NO', f'wait-window "{SHARED_QUESTION}"', "dump",
                                       "click 1"])
    assert t.exit_code == NOT_INSTALLED, t.summary()
    [(first, text, icon, buttons)] = boxes(t)
    assert text.startswith("Error opening existing file 'C:\\tw\\rbfile\\late\\blocked'  \nfor write "
                           "access. ") and text.endswith("Continue?"), text
    assert (first, icon, buttons) == ("Tw rbfile Setup", "error", ["YES", "NO"])
    [question] = t.of("dump")
    texts = {c["id"]: c["text"] for c in question["controls"]}
    assert question["caption"] == SHARED_QUESTION and \
        "File name: core.dll\nLocated in: C:\\tw\\rbfile\\shared" in texts[1001], question

    # What existed stays (a replaced file stays replaced); what this run
    # made is gone, its shared-file count too.
    assert sorted(p.name for p in root.iterdir()) == ["keep.txt", "late", "old.txt"]
    assert (root / "keep.txt").read_text() == "mine" and (root / "old.txt").read_text() == "replaced"
    assert [p.name for p in (root / "late").iterdir()] == ["blocked"]
    assert shared_count(prefix, "C:\\tw\\rbfile\\shared\\core.dll") is None
    assert prefix.reg_query(UNINSTALL_KEY + "Twrbfile") is None
    assert temp_leftovers(prefix) == before


def test_no_at_a_folder_prompt_rolls_back_this_run_only(prefix, tmp_path):
    # A comma in a logged path: the replay reads the whole path.
    setup = make_project(tmp_path, "rbdir",
                         '[[files]]\ndestination = "%InstallPath%\\\\made\\\\deep"\nsource = "first"\n\n'
                         '[[files]]\ndestination = "C:\\\\tw\\\\rbdir\\\\there"\nsource = "second"\n',
                         [("first/a.txt", "a"), ("second/b.txt", "b"), ("second/data/sub/c.txt", "c")],
                         install_path="C:\\tw\\rbdir\\Smith, Ann")
    root = prefix.unix_path("C:\\tw\\rbdir")
    there = root / "there"
    there.mkdir(parents=True)
    (there / "data").write_text("a file where a folder goes")
    (root / "Smith").mkdir()      # what the path cut at its comma would name
    before = temp_leftovers(prefix)

    t = install(prefix, setup, script=['box-if "sub" NO'])
    assert t.exit_code == NOT_INSTALLED, t.summary()
    [(caption, text, icon, buttons)] = boxes(t)
    assert (caption, icon, buttons) == ("Tw rbdir Setup", "error", ["YES", "NO"])
    assert text.startswith("Error creating a directory 'C:\\tw\\rbdir\\there\\data\\sub'. \n") and \
        text.endswith("Continue?"), text
    assert sorted(p.name for p in root.iterdir()) == ["Smith", "there"]
    assert sorted(p.name for p in there.iterdir()) == ["data"]
    assert (there / "data").read_text() == "a file where a folder goes"
    assert temp_leftovers(prefix) == before


def test_no_after_the_file_phase_also_removes_keys_values_and_shortcuts(prefix, tmp_path):
    setup = make_project(tmp_path, "rbreg",
                         '[[files]]\nsource = "app"\n\n'
                         '[[shortcuts]]\nlink = "C:\\\\tw\\\\rbreg\\\\links\\\\App.lnk"\n'
                         'target = "%InstallPath%\\\\app.txt"\n\n'
                         '[[registry]]\nroot = "HKCU"\nkey = "Software\\\\TwRollback\\\\Test"\n'
                         'name = "Path"\ndata = "%InstallPath%"\n\n'
                         '[[ini]]\nfile = "C:\\\\tw\\\\rbreg\\\\blocker\\\\sub\\\\x.ini"\n'
                         'section = "s"\nkey = "k"\nvalue = "v"\n',
                         [("app/app.txt", "app")])
    root = prefix.unix_path("C:\\tw\\rbreg")
    root.mkdir(parents=True)
    (root / "blocker").write_text("a file where the INI file's folder goes")

    key = "HKEY_CURRENT_USER\\Software\\TwRollback"
    # Yes: all is made but the INI file.
    t = install(prefix, setup, script=['box-if "sub" YES', "box OK"])
    assert t.exit_code == WITH_ERRORS, t.summary()
    assert sorted(p.name for p in root.iterdir()) == ["app.txt", "blocker", "links", "uninstall.exe",
                                                      "uninstall.log"]
    assert (root / "links" / "App.lnk").exists()
    assert prefix.reg_query(key + "\\Test") == {"Path": ("REG_SZ", "C:\\tw\\rbreg")}
    for item in root.iterdir():
        if item.name != "blocker":
            shutil.rmtree(item) if item.is_dir() else item.unlink()
    prefix.wine(["reg", "delete", key, "/f"])
    prefix.wine(["reg", "delete", UNINSTALL_KEY + "Twrbreg", "/f"])

    # No: all of it goes again.
    t = install(prefix, setup, script=['box-if "sub" NO'])
    assert t.exit_code == NOT_INSTALLED, t.summary()
    [(_, text, icon, _)] = boxes(t)
    assert text.startswith("Error creating a directory 'C:\\tw\\rbreg\\blocker\\sub'. \n") and icon == "error"
    assert sorted(p.name for p in root.iterdir()) == ["blocker"]
    assert prefix.reg_query(key) is None


# --------------------------------------------------------------- crafted trees

def test_entry_names_with_a_path_are_refused_as_failed_items(prefix, tmp_path):
    setup = make_project(tmp_path, "trav", '[[files]]\nsource = "app"\n',
                         [("app/good.txt", "good"), ("app/evil1.txt", "evil"), ("app/evil2.txt", "evil"),
                          ("app/sub/evil3.txt", "evil"), ("app/sub2/fine.txt", "fine")])
    img = SetupImage.load(setup)
    tree = img.file_tree()
    renames = {"evil1.txt": "..\\evil1.txt", "evil2.txt": "C:evil2.txt", "sub": ".."}
    for e in tree[0]["entries"]:
        e["name"] = renames.get(e["name"], e["name"])
    crafted = img.with_tree(tree).save(tmp_path / "trav-crafted.exe")

    t = install(prefix, crafted, script=["default YES,OK"])
    texts = [b[1] for b in boxes(t)]
    assert len(texts) == 5, t.summary()
    # Every refused item is reported like any other failure of its kind.
    assert sorted(x[:x.index("'", 30) + 1] for x in texts[:4]) == sorted([
        "Error creating a directory 'C:\\tw\\trav\\..'",
        "Error creating a file 'C:\\tw\\trav\\..\\evil3.txt'",
        "Error creating a file 'C:\\tw\\trav\\..\\evil1.txt'",
        "Error creating a file 'C:\\tw\\trav\\C:evil2.txt'"]), texts
    assert texts[4] == COMPLETED_WITH_ERRORS
    assert t.exit_code == WITH_ERRORS
    tw = prefix.unix_path("C:\\tw")
    assert not list(tw.glob("evil*")) and not list((tw / "trav").glob("evil*"))
    assert sorted(p.name for p in (tw / "trav").iterdir()) == [
        "good.txt", "sub2", "uninstall.exe", "uninstall.log"]
    log = read_log(prefix, "C:\\tw\\trav\\uninstall.log")
    assert "evil" not in log and "\\..\n" not in log


def test_zero_length_files_a_damaged_stream_and_no_uninstaller(prefix, tmp_path):
    text = "".join(f"line {i} of a file that compresses well\r\n" for i in range(3000)).encode()
    setup = make_project(tmp_path, "zero", '[[files]]\nsource = "app"\n',
                         [("app/empty-stored.txt", b"", PACKAGE_TIME),
                          ("app/empty-packed.txt", b"", PACKAGE_TIME),
                          ("app/damaged.txt", text, PACKAGE_TIME)],
                         product="create_uninstaller = false")
    img = SetupImage.load(setup)
    tree = img.file_tree()
    entries = {e["name"]: e for e in tree[0]["entries"]}
    assert entries["empty-stored.txt"]["flags"] == 1 and entries["damaged.txt"]["flags"] == 3
    packer = zlib.compressobj()
    entries["empty-packed.txt"].update(flags=3, attributes=0x21,   # archive, read-only
                                       data=packer.compress(b"") + packer.flush(zlib.Z_SYNC_FLUSH))
    # Half the text, then a block of the reserved type: the stream breaks there.
    half = len(text) // 2
    packer = zlib.compressobj()
    entries["damaged.txt"]["data"] = (packer.compress(text[:half]) + packer.flush(zlib.Z_SYNC_FLUSH) +
                                      b"\x07" + b"\x55" * 64)
    crafted = img.with_tree(tree).save(tmp_path / "zero-crafted.exe")
    before = temp_leftovers(prefix)

    t = install(prefix, crafted)
    assert t.boxes == [] and t.exit_code == COMPLETED, t.summary()
    folder = prefix.unix_path("C:\\tw\\zero")
    for name in ("empty-stored.txt", "empty-packed.txt"):
        assert (folder / name).read_bytes() == b"" and int((folder / name).stat().st_mtime) == PACKAGE_TIME
    attrib = prefix.wine(["cmd", "/c", "attrib C:\\tw\\zero\\empty-packed.txt"]).stdout
    assert attrib[:attrib.index("C:")].replace(" ", "") == "AR", attrib
    # The declared size: what inflated, then zeros.
    assert (folder / "damaged.txt").read_bytes() == text[:half] + bytes(len(text) - half)
    # Without an uninstaller: no log, no uninstaller, no entry, no temporary log.
    assert sorted(p.name for p in folder.iterdir()) == ["damaged.txt", "empty-packed.txt", "empty-stored.txt"]
    assert prefix.reg_query(UNINSTALL_KEY + "Twzero") is None
    assert temp_leftovers(prefix) == before


def test_a_setup_without_files_still_gets_its_uninstaller(prefix, tmp_path):
    """No file makes the installation folder, yet the uninstall entry names
    an uninstaller there: the folder is made (and logged) for it."""
    setup = make_project(tmp_path, "nofiles",
                         '[[registry]]\nroot = "HKCU"\nkey = "Software\\\\TwNoFiles"\n'
                         'name = "Where"\ndata = "%InstallPath%"\n')
    t = install(prefix, setup)
    assert t.boxes == [] and t.exit_code == COMPLETED, t.summary()
    entry = prefix.reg_query(UNINSTALL_KEY + "Twnofiles")
    assert entry is not None, t.summary()
    uninstaller = entry["UninstallString"][1]
    assert prefix.unix_path(uninstaller).read_bytes() == uninstaller_image(setup)
    assert "a,C:\\tw\\nofiles\n" in read_log(prefix, "C:\\tw\\nofiles\\uninstall.log")


# --------------------------------------------------------------- endings

def test_a_product_that_asks_for_a_restart(prefix, tmp_path):
    setup = make_project(tmp_path, "reboot", '[[files]]\nsource = "app"\n', [("app/a.txt", "a")],
                         product="reboot_required = true")
    t = install(prefix, setup, script=['box NO'])
    assert boxes(t) == [("Tw reboot Setup", "To complete the installation your computer must be restarted. "
                         "\nThe system configuration has been changed. \n\nRestart the system now?",
                         "question", ["YES", "NO"])], t.summary()
    assert t.exit_code == COMPLETED


def test_setups_that_do_not_start_end_with_their_own_codes(prefix, tmp_path):
    setup = make_project(tmp_path, "req", '[requirements]\naccess = "97"\n\n[[files]]\nsource = "app"\n',
                         [("app/a.txt", "a")])
    t = install(prefix, setup)
    assert [b["icon"] for b in t.boxes] == ["warning"], t.summary()
    assert t.exit_code == REQUIREMENTS
    img = SetupImage.load(setup)
    damaged = img.flip(len(img.data) - 1).save(tmp_path / "req-damaged.exe")
    t = install(prefix, damaged)
    assert [b["text"] for b in t.boxes] == ["The installer file is damaged!"], t.summary()
    assert t.exit_code == DAMAGED
    assert not prefix.unix_path("C:\\tw\\req").exists()
