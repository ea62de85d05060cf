"""System services under Wine: what the probes measure in each Windows mode,
the folder macros, registry and file probes (through the Win32 check program),
the requirements check as the user sees it, and the restart.

Wine reports the Windows version set for a program in its prefix
(HKCU\\Software\\Wine\\AppDefaults\\<program>\\Version); versions before Vista
exist only in a 32-bit prefix, which this module creates once. The session's
64-bit prefix runs the 32-bit stub under WoW64, as today's Windows does.
"""

import time

import pytest

from harness import SetupImage
from system_support import (RUN_RESTRICTED, craft_setup, create_win32_prefix, key_values,
                            message_record, product_record, requirements_record, run_checks,
                            set_windows_version)
from wizard_support import NOT_INSTALLED


@pytest.fixture(scope="module")
def prefix32(wine_root, display):
    started = time.monotonic()
    prefix = create_win32_prefix(wine_root / "system-win32", display)
    print(f"\n32-bit Wine prefix ready in {time.monotonic() - started:.1f} s")
    yield prefix
    prefix.stop_server()


@pytest.fixture(scope="module")
def prefix64(make_prefix):
    prefix = make_prefix("system64")
    yield prefix
    prefix.stop_server()


@pytest.fixture
def prefix(request):
    """The prefix named by the test's "arch" parameter."""
    return request.getfixturevalue(request.param)


# --------------------------------------------------------------- Windows-side checks

@pytest.mark.parametrize("prefix", ["prefix32", "prefix64"], indirect=True)
def test_windows_side_checks(prefix):
    """Registry operations against Wine's registry, file probes, folder-macro
    invariants, module versions and the Access probe."""
    proc = run_checks(prefix)
    assert proc.returncode == 0 and " 0 failed" in proc.stdout, proc.stdout + proc.stderr


# --------------------------------------------------------------- probes

# Wine's mode, the Windows version code, NT, Windows 95.
MODES = [
    ("win95", 1, 0, 1),
    ("win98", 5, 0, 0),     # Wine reports the second edition (" A ")
    ("winme", 6, 0, 0),
    ("nt40", 3, 1, 0),
    ("win2k", 7, 1, 0),
    ("winxp", 8, 1, 0),
    ("win2003", 9, 1, 0),
    ("vista", 10, 1, 0),    # every later NT is "later Windows"
    ("win10", 10, 1, 0),
]


def probes(prefix, version):
    proc = run_checks(prefix, "probes", exe_name=f"probe-{version}.exe", version=version)
    assert proc.returncode == 0, proc.stdout + proc.stderr
    return key_values(proc.stdout)


@pytest.mark.parametrize("version,code,nt,win95", MODES, ids=[m[0] for m in MODES])
def test_probes_in_each_windows_mode(prefix32, version, code, nt, win95):
    p = probes(prefix32, version)
    assert (int(p["windowsVersion"]), int(p["isWindowsNT"]), int(p["isWindows95"])) == (code, nt, win95), p
    # What Wine offers in every mode: IE "9.11.9600" (index 19), every DirectX
    # library (9), no Access, and a user in the Administrators group.
    assert (p["ieVersion"], p["directXVersion"], p["accessVersion"], p["isAdministrator"]) == (
        "19", "0x900", "0", "1"), p
    assert p["wow64"] == "0"


def test_probes_under_wow64(prefix64):
    p = probes(prefix64, "win10")
    assert (p["windowsVersion"], p["isWindowsNT"], p["wow64"]) == ("10", "1", "1"), p
    assert (p["ieVersion"], p["directXVersion"], p["isAdministrator"]) == ("19", "0x900", "1"), p


# --------------------------------------------------------------- folder macros

def folders(prefix, version):
    proc = run_checks(prefix, "folders", exe_name=f"folders-{version}.exe", version=version)
    rows = [line.split("|") for line in proc.stdout.splitlines() if line.count("|") == 3]
    assert len(rows) == 35, proc.stdout + proc.stderr
    assert [int(r[0]) for r in rows] == list(range(0, 70, 2))
    return {macro: (value, exists == "1") for _, macro, value, exists in rows}


@pytest.fixture(scope="module")
def folders_xp(prefix32):
    return folders(prefix32, "winxp")


@pytest.fixture(scope="module")
def folders_98(prefix32):
    return folders(prefix32, "win98")


@pytest.fixture(scope="module")
def folders_10(prefix64):
    return folders(prefix64, "win10")


# Wine has no "IE Setup" path, no Access and no Quick Launch folder: these
# three fall back to the temporary folder.
TEMP_IN_WINE = {"<IE>", "<MSAccess>", "<QuickLaunch>", "<Temp>"}


@pytest.mark.parametrize("mode", ["folders_xp", "folders_98", "folders_10"])
def test_every_folder_macro_resolves_to_an_existing_folder(request, mode):
    values = request.getfixturevalue(mode)
    temp = values["<Temp>"][0]
    assert temp.upper().startswith("C:\\") and not temp.endswith("\\")
    for macro, (value, exists) in values.items():
        assert exists, f"{mode} {macro} = {value}"
        assert not value.endswith("\\"), f"{mode} {macro} = {value}"
        assert (value == temp) == (macro in TEMP_IN_WINE), f"{mode} {macro} = {value}"


PER_USER_OF = {
    "<CommonDesktop>": "<Desktop>",
    "<CommonPrograms>": "<Programs>",
    "<CommonStartMenu>": "<StartMenu>",
    "<CommonStartup>": "<StartUp>",
    "<CommonDocuments>": "<Documents>",
}


def test_all_users_folders_follow_the_windows_version(folders_xp, folders_98, folders_10):
    # Windows 98 has no all-users folders: the user's own stand in.
    for common, own in PER_USER_OF.items():
        assert folders_98[common][0] == folders_98[own][0], common
    # XP and later Windows (Windows 10 under WoW64) use the all-users ones.
    for values in (folders_xp, folders_10):
        for common, own in PER_USER_OF.items():
            assert values[common][0] != values[own][0], common
        assert values["<CommonDesktop>"][0].lower() == "c:\\users\\public\\desktop"
        assert values["<CommonAppData>"][0].lower() == "c:\\programdata"
        assert values["<AllUsers>"][0].lower() == "c:\\programdata"
    assert folders_98["<CommonDesktop>"][0] != folders_xp["<CommonDesktop>"][0]
    # Windows 98 ignores the registry's "Common AppData" and builds it below <AllUsers>.
    assert folders_98["<CommonAppData>"][0].lower() == "c:\\programdata\\application data"


def test_program_files_under_wow64(folders_xp, folders_10):
    assert folders_xp["<ProgramFiles>"][0] == "C:\\Program Files"
    assert folders_10["<ProgramFiles>"][0] == "C:\\Program Files (x86)"
    assert folders_10["<CommonFiles>"][0] == "C:\\Program Files (x86)\\Common Files"


# --------------------------------------------------------------- requirements

MESSAGES = {
    11: "You need administrator rights to install this product.",
    12: "This product runs on Windows NT only.",
    13: "This product needs %s or later.",
}


def requirement_setup(tmp_path, name, caption="Systest", **demands):
    records = [product_record(caption)] if caption is not None else []
    records += [message_record(i, m) for i, m in MESSAGES.items()]
    records.append(requirements_record(**demands))
    return craft_setup(records, tmp_path / f"{name}.exe")


def run_requirement_setup(prefix, setup, version=None, restricted=False, **kw):
    if version:
        set_windows_version(prefix, setup.name, version)
    if restricted:
        runner = prefix.put(RUN_RESTRICTED, "C:\\tw\\tools")
        exe = prefix.put(setup, f"C:\\tw\\{setup.stem}")
        return prefix.drive(f'"{runner}" "{exe}"', **kw)
    return prefix.run_exe(setup, **kw)


# name, prefix, Windows mode, run without administrator rights, DLLs turned
# off, demands, the message expected (None: the setup goes on).
REQUIREMENT_CASES = [
    ("xp-on-98", "prefix32", "win98", False, None, dict(windows="XP"),
     "This product needs Microsoft Windows XP or later."),
    ("nt-on-98", "prefix32", "win98", False, None, dict(windows="nt"), MESSAGES[12]),
    ("2000-on-nt4", "prefix32", "nt40", False, None, dict(windows="2000"),
     "This product needs Microsoft Windows 2000 or later."),
    ("98-on-nt4", "prefix32", "nt40", False, None, dict(windows="98"),
     "This product needs Microsoft Windows 98 or later."),
    ("2003-on-xp", "prefix32", "winxp", False, None, dict(windows="2003"),
     "This product needs Microsoft Windows 2003 Server or later."),
    ("admin", "prefix64", None, True, None, dict(admin=True), MESSAGES[11]),
    ("windows-before-admin", "prefix32", "win2k", True, None, dict(windows="XP", admin=True),
     "This product needs Microsoft Windows XP or later."),
    ("directx-9-without-d3d9", "prefix64", None, False, "d3d9=", dict(directx="9.0"),
     "This product needs DirectX 9.0 or later."),
    ("access-97", "prefix64", None, False, None, dict(access="97"),
     "This product needs Microsoft Access 97 or later."),
    # Met demands: the setup starts and ends without a word.
    ("xp-on-later-windows", "prefix64", "win10", False, None,
     dict(windows="XP", ie="6.0SP1", directx="9.0", admin=True), None),
    ("nt-on-2000", "prefix32", "win2k", False, None, dict(windows="NT", admin=True), None),
    ("admin-ignored-on-98", "prefix32", "win98", True, None, dict(windows="98", admin=True), None),
    ("directx-8-without-d3d9", "prefix64", None, False, "d3d9=", dict(directx="8.0"), None),
    ("unknown-tokens", "prefix32", "win95", False, None,
     dict(windows="Vista", ie="7.0", directx="10.0", access="2003"), None),
]


@pytest.mark.parametrize("name,arch,version,restricted,off,demands,message", REQUIREMENT_CASES,
                         ids=[c[0] for c in REQUIREMENT_CASES])
def test_requirements_as_the_user_sees_them(request, tmp_path, name, arch, version, restricted,
                                            off, demands, message):
    prefix = request.getfixturevalue(arch)
    setup = requirement_setup(tmp_path, f"req-{name}", **demands)
    t = run_requirement_setup(prefix, setup, version, restricted, dll_overrides=off, timeout=60)
    assert not t.timed_out and not t.crashed, t.summary()
    if message is None:
        # The setup goes on; its script shows no wizard page, so it ends
        # without a window and without installing.
        assert t.boxes == [] and t.of("window") == [] and t.exit_code == NOT_INSTALLED, t.summary()
    else:
        assert [(b["caption"], b["text"], b["icon"], b["buttons"]) for b in t.boxes] == [
            ("Systest Setup", message, "warning", ["OK"])], t.summary()
        assert t.exit_code != 0, t.summary()


def test_requirement_message_without_a_product_record(prefix32, tmp_path):
    setup = requirement_setup(tmp_path, "req-no-caption", caption=None, windows="XP")
    t = run_requirement_setup(prefix32, setup, "winme")
    assert [(b["caption"], b["text"]) for b in t.boxes] == [
        ("", "This product needs Microsoft Windows XP or later.")], t.summary()


def test_internet_explorer_demand(prefix32, tmp_path):
    """Wine's IE counts as later than 6.0 SP1; an IE 5.5 registry entry does not
    meet a demand of 6.0 but meets one of 5.5."""
    key = "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Internet Explorer"
    original = prefix32.reg_query(key, "Version")["Version"][1]
    too_old = requirement_setup(tmp_path, "req-ie-6", ie="6.0")
    enough = requirement_setup(tmp_path, "req-ie-55", ie="5.5")
    assert run_requirement_setup(prefix32, too_old, "winxp").boxes == []
    prefix32.reg_add(key, "Version", "5.50.4134.0600")
    try:
        t = run_requirement_setup(prefix32, too_old, "winxp")
        assert [(b["caption"], b["text"], b["icon"]) for b in t.boxes] == [
            ("Systest Setup", "This product needs Internet Explorer 6.0 or later.", "warning")], \
            t.summary()
        t = run_requirement_setup(prefix32, enough, "winxp")
        assert t.boxes == [] and t.exit_code == NOT_INSTALLED, t.summary()
    finally:
        prefix32.reg_add(key, "Version", original)


# --------------------------------------------------------------- restart

@pytest.mark.parametrize("version", ["winxp", "win98"])
def test_shutdown_privilege_is_enabled(prefix32, version):
    proc = run_checks(prefix32, "privilege", exe_name=f"privilege-{version}.exe", version=version)
    assert proc.stdout.strip() == "before=0 enabled=1 after=1", proc.stdout + proc.stderr


def test_restart_fallback_starts_the_system_shutdown_program(prefix32):
    """Wine's shutdown.exe only reports its arguments (as a "fixme")."""
    proc = run_checks(prefix32, "fallback", env={"WINEDEBUG": "fixme+shutdown"})
    assert proc.stdout.strip() == "started=1", proc.stdout + proc.stderr
    assert 'system32\\\\shutdown.exe" L"-r" L"-t" L"00"' in proc.stderr, proc.stderr


def test_restart_ends_the_session_of_a_disposable_prefix(make_prefix):
    """Under Wine, ExitWindowsEx ends the prefix's session (wineboot
    --end-session): the windows of the prefix are asked to end, the machine
    is left alone."""
    prefix = make_prefix("restart")
    try:
        proc = run_checks(prefix, "restart", timeout=60)
        assert proc.stdout.splitlines()[:3] == [
            "restart=1 privilege=1", "query-end-session", "end-session 1"], proc.stdout + proc.stderr
    finally:
        prefix.stop_server()
