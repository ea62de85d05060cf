"""The install engine's actions under Wine: shortcuts, registry values of every
type, INI entries, associations, shared-file counts, DLL calls (cdecl and
stdcall, with 0, 1 and 2 arguments) and program launches, checked from real
record texts by build/bin/stub-actions-checks.exe, with every question the
actions ask answered through the driver; then a silent installation of
examples/full (with marker programs and a DLL call added at four stages),
checked on disk and in the registry."""

import re
import shutil
import struct

from harness import BIN, EXAMPLES, build_setup

ACTIONS_CHECKS = BIN / "stub-actions-checks.exe"
CALLS_DLL = BIN / "tw-calls.dll"
MARKER = BIN / "tw-marker.exe"
FOLDER = "C:\\tw\\acts"
CAPTION = "Acme Setup"


def yes_no(text):
    return (CAPTION, text, "error", ["YES", "NO"])


def test_actions_on_a_real_system(fresh_prefix):
    prefix = fresh_prefix
    for src, name in ((CALLS_DLL, None), (CALLS_DLL, "tw-planted.dll"), (MARKER, None)):
        prefix.put(src, FOLDER, name)
    report = FOLDER + "\\report.txt"
    # The questions in the order the checks raise them, each with its answer.
    script = [
        'box-if "dir.lnk" YES', 'box-if "dir.lnk" NO', 'box-if "\'Acme.lnk\'" YES',
        'box-if "registry key" NO', 'box-if "registry value" YES',
        'box-if "\'.twc\'" YES', 'box-if "for \'\'" NO',
        'box-if "error" OK', 'box-if "succ" OK', 'box-if "error" OK',
    ]
    t = prefix.run_exe(ACTIONS_CHECKS, report, folder=FOLDER, script=script, timeout=120)
    results = prefix.unix_path(report).read_text(errors="replace") if prefix.unix_path(report).exists() else ""
    assert not t.timed_out and not t.crashed, t.summary() + "\n" + results
    assert t.exit_code == 0 and " 0 failed" in results, t.summary() + "\n" + results

    boxes = [(b["caption"], b["text"], b["icon"], b["buttons"]) for b in t.boxes]
    assert len(boxes) == 10, t.summary()
    # The key of a root that does not exist: no root name, then the key path
    # and the system's reason before the question.
    key_text = "Error creating a registry key '\\Software\\TwActs'.  \n"
    assert boxes[3][1].startswith(key_text) and boxes[3][1].endswith("Continue?"), boxes[3]
    assert len(boxes[3][1]) > len(key_text + "Continue?"), boxes[3]
    # A value name too long for the registry (the message is cut short).
    assert boxes[4][1].startswith("Error creating a registry value '" + "n" * 900), boxes[4][1][:60]
    assert (boxes[4][0], boxes[4][3]) == (CAPTION, ["YES", "NO"])
    assert boxes[:4] + boxes[5:] == [
        yes_no(f"Error creating shortcut '{FOLDER}\\dir.lnk'.  \nContinue?"),
        yes_no(f"Error creating shortcut '{FOLDER}\\dir.lnk'.  \nContinue?"),
        yes_no("Error creating shortcut 'Acme.lnk'.  \nContinue?"),
        yes_no(boxes[3][1]),
        yes_no("Error creating the association for '.twc'. Continue?"),
        yes_no("Error creating the association for ''. Continue?"),
        ("dll function returned", "error", "none", ["OK"]),
        ("", "succ", "none", ["OK"]),
        ("dll function returned", "error", "none", ["OK"]),
    ], t.summary()


# --------------------------------------------------------------- the full example

FULL = EXAMPLES / "full"
TOOLS = "C:\\tw\\tools"
STAGES = TOOLS + "\\stages.txt"
FOLDER_64 = "C:\\Program Files (x86)\\Acme\\Editor 2"   # a 32-bit setup in a 64-bit prefix

# Programs and a DLL call added to the example at four stages: each program
# notes its stage (and whether the installed readme exists yet) in
# stages.txt; the DLL function creates the file it is given. (TOML literal
# strings: backslashes as they are.)
MARKERS = "".join(f"""
[[programs]]
program = '{TOOLS}\\tw-marker.exe'
arguments = '"{STAGES}" 0 {stage} "%InstallPath%\\readme.txt"'
stage = "{stage}"
show = "minimized"
""" for stage in ("before-wizard", "after-readme", "after-install", "after-finish")) + f"""
[[dll_calls]]
dll = '{TOOLS}\\tw-calls.dll'
function = "Touch"
arguments = ['%InstallPath%\\touched.txt']
"""


def full_setup(tmp_path):
    """examples/full without its Access demand and with the marker records."""
    copy = tmp_path / "full"
    shutil.copytree(FULL, copy)
    project = (copy / "full.toml").read_text(encoding="utf-8")
    project = re.sub(r'(?m)^access = ".*"\n', "", project) + MARKERS
    (copy / "full.toml").write_text(project, encoding="utf-8")
    return build_setup(copy / "full.toml", tmp_path / "full-setup.exe")


def holds(data, text):
    """Whether a shell link names text (its strings are ANSI or UTF-16)."""
    return text.encode("cp1252") in data or text.encode("utf-16-le") in data


def link_header(data):
    """Icon index, show command and hot key of a shell link's header."""
    return struct.unpack_from("<iIH", data, 0x38)


def test_the_full_example_installs_every_action(fresh_prefix, tmp_path):
    prefix = fresh_prefix
    setup = full_setup(tmp_path)
    prefix.put(MARKER, TOOLS)
    prefix.put(CALLS_DLL, TOOLS)
    t = prefix.run_exe(setup, "S", folder="C:\\tw\\setups\\full", timeout=90)
    assert not t.timed_out and not t.crashed, t.summary()
    assert t.exit_code == 0 and t.boxes == [], t.summary()
    folder = FOLDER_64

    # Programs ran at their stages, in order, the installation between the
    # readme page's and the installation's; the DLL function got its text.
    assert prefix.unix_path(STAGES).read_text().splitlines() == [
        "before-wizard -", "after-readme -", "after-install +", "after-finish +"]
    assert prefix.unix_path(folder + "\\touched.txt").exists()

    log = prefix.unix_path(folder + "\\uninstall-acme.log").read_text(encoding="cp1252").splitlines()

    # Shortcuts: in the program group, on the desktop and (shared) on the
    # Quick Launch bar, each in its log line. (Wine has no Quick Launch
    # folder: <QuickLaunch> falls back to the temporary folder there.)
    links = {line[0]: line[2:] for line in log if line[:2] in ("h,", "g,") and line.endswith(".lnk")}
    group_links = [line[2:] for line in log if line.startswith("h,") and "\\Acme Editor 2\\" in line]
    desktop_links = [line[2:] for line in log if line.startswith("h,") and "\\Desktop\\" in line]
    assert len(group_links) == 1 and len(desktop_links) == 1 and "g" in links, "\n".join(log)
    target = folder + "\\bin\\acme.cmd"
    group = prefix.unix_path(group_links[0]).read_bytes()
    assert holds(group, target) and holds(group, "/new") and holds(group, "shell32.dll")
    # Icon 70, maximised, Ctrl+Alt+E.
    assert link_header(group) == (70, 3, 0x0645)
    desktop = prefix.unix_path(desktop_links[0]).read_bytes()
    assert holds(desktop, target) and link_header(desktop) == (0, 7, 0)
    quick = links["g"]
    assert quick.endswith("\\Acme Editor.lnk") and holds(prefix.unix_path(quick).read_bytes(), target)
    assert shared_count(prefix, quick) == 1

    # Registry values of all five types; the HKLM one in the 32-bit view.
    assert prefix.reg_query("HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Acme\\Editor") == {
        "InstallPath": ("REG_SZ", folder)}
    editor = prefix.reg_query("HKEY_CURRENT_USER\\Software\\Acme\\Editor")
    assert {k: v for k, v in editor.items() if k != "RecentFolders"} == {
        "Documents": ("REG_EXPAND_SZ", "%USERPROFILE%\\Acme"),
        "Signature": ("REG_BINARY", "0AFF10"),
        "TabWidth": ("REG_DWORD", "0x4")}
    kind, data = editor["RecentFolders"]
    assert kind == "REG_MULTI_SZ" and data.startswith(folder + "\\0") and "<" not in data, data
    for line in ("c,2,Software\\Acme\\Editor,InstallPath", "c,1,Software\\Acme\\Editor,TabWidth",
                 "e,1,Software\\Acme\\Editor", "e,1,Software\\Acme"):
        assert line in log, line

    # INI entries: a value set in the installed file, and a value appended
    # in a new file of the Windows folder, which the log then owns.
    settings = prefix.unix_path(folder + "\\settings.ini").read_text()
    assert re.search(r"(?m)^Version=2\.1\r?$", settings), settings
    acme_ini = prefix.unix_path("C:\\windows\\acme.ini").read_text()
    assert re.search(r"(?m)^\[Paths\]\r?\nPlugins=;" + re.escape(folder + "\\plugins") + r"\r?$", acme_ini)
    assert "b,C:\\windows\\acme.ini" in log

    # The association: extension, class, its command and icon.
    assert prefix.reg_query("HKEY_CLASSES_ROOT\\.acme", "") == {"": ("REG_SZ", "Acme.Document.2")}
    assert reg_value(prefix, "HKEY_CLASSES_ROOT\\.acme", "Content Type") == ("REG_SZ", "application/x-acme")
    assert prefix.reg_query("HKEY_CLASSES_ROOT\\Acme.Document.2") == {
        "": ("REG_SZ", "Acme Editor document"), "InfoTip": ("REG_EXPAND_SZ", "A document of Acme Editor")}
    assert prefix.reg_query("HKEY_CLASSES_ROOT\\Acme.Document.2\\shell\\open\\command") == {
        "": ("REG_SZ", f'"{folder}\\bin\\acme.cmd" "%1"')}
    assert prefix.reg_query("HKEY_CLASSES_ROOT\\Acme.Document.2\\DefaultIcon") == {
        "": ("REG_SZ", folder + "\\bin\\acme.cmd,1")}
    assert log.index("e,0,.acme,1") + 1 == log.index("e,0,Acme.Document.2,1")

    # The shared component counted once.
    assert shared_count(prefix, "C:\\Program Files (x86)\\Common Files\\Acme\\acmecore.dll") == 1


def reg_value(prefix, key, name):
    """(type, data) of one value whose name may hold spaces, or None."""
    proc = prefix.wine(["reg", "query", key, "/v", name], check=False)
    m = re.search(r"(?m)^\s+" + re.escape(name) + r"\s+(REG_\w+)\s+(.*?)\r?$", proc.stdout)
    return (m.group(1), m.group(2)) if proc.returncode == 0 and m else None


def shared_count(prefix, path):
    """The SharedDLLs count of path."""
    value = reg_value(prefix, "HKLM\\Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs", path)
    return int(value[1], 16) if value else None
