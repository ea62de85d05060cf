"""Start-up of a setup executable under Wine: the integrity check of the file,
the role chosen by the package offset, the command line, and the libraries
it must never take from its own folder.

What is asserted is what a user sees: the message boxes (caption, text,
icon) and how the process ends. Exit codes are compared loosely: 0 for a
run that went through, anything else for a start-up failure.
"""

import re
import shutil

import pytest

from harness import BIN, PLANTED, SetupImage, pe_imports
from wizard_support import NOT_INSTALLED, QUIT_QUESTION, cancel_wizard

DAMAGED = "The installer file is damaged!"
STARTUP_CAPTION = "Tarnwick"
HELLO_CAPTION = "Tarnwick Hello Setup"


def run_setup(prefix, image, tmp_path, name, args="", **kw):
    """Writes image (a SetupImage or a file) into the prefix as
    C:\\tw\\<name>\\<name>.exe and drives it with args."""
    name = re.sub(r"[^A-Za-z0-9_.-]+", "_", name)
    exe = tmp_path / f"{name}.exe"
    if isinstance(image, SetupImage):
        image.save(exe)
    else:
        shutil.copyfile(image, exe)
    return prefix.run_exe(exe, args, **kw)


def assert_clean_run(t):
    """Started, ended by itself with 0, no message box, no crash."""
    assert not t.timed_out, t.summary()
    assert not t.crashed, t.summary()
    assert t.boxes == [], t.summary()
    assert t.exit_code == 0, t.summary()


def assert_wizard_cancelled(t, caption=HELLO_CAPTION, question=QUIT_QUESTION):
    """Started without a start-up failure and showed the wizard, which the
    script (cancel_wizard) closed with Cancel and Yes: nothing installed."""
    assert not t.timed_out and not t.crashed, t.summary()
    assert [(b["caption"], b["text"], b["icon"], b["answer"]) for b in t.boxes] == [
        (caption, question, "question", "YES")], t.summary()
    assert t.exit_code == NOT_INSTALLED, t.summary()


def assert_damaged(t):
    """Exactly the damaged-file message, as a start-up error, and a failed exit."""
    assert not t.timed_out and not t.crashed, t.summary()
    assert [(b["caption"], b["text"], b["icon"], b["buttons"]) for b in t.boxes] == [
        (STARTUP_CAPTION, DAMAGED, "error", ["OK"])], t.summary()
    assert t.exit_code != 0, t.summary()


def assert_survived(t):
    """Damaged input that passes the checksum: whatever the program says, it
    must end by itself and not crash."""
    assert not t.timed_out, t.summary()
    assert not t.crashed, t.summary()
    assert t.exit_code is not None


@pytest.fixture(scope="module")
def hello(hello_setup):
    return SetupImage.load(hello_setup)


def test_a_good_setup_starts_its_wizard(shared_prefix, hello_setup, hello, tmp_path):
    assert hello.checksum == hello.compute_checksum()  # the builder stamped it
    assert_wizard_cancelled(run_setup(shared_prefix, hello_setup, tmp_path, "good",
                                      script=cancel_wizard()))


# --------------------------------------------------------------- checksum

def _first_section(img):
    """SizeOfHeaders of the PE: the byte before it is padding of the headers."""
    pe = img.u32(0x3C)
    return img.u32(pe + 24 + 60)


# Where one changed byte lies, as a function of the image: every byte from
# offset 40 on is covered by the checksum, the package's as much as the stub's.
DAMAGE_OFFSETS = {
    "first-checksummed-byte": lambda i: 40,
    "dos-stub-text": lambda i: i.data.find(b"This program"),
    "pe-header-padding": lambda i: _first_section(i) - 1,
    "last-stub-byte": lambda i: i.package_offset - 1,
    "package-header": lambda i: i.package_offset,
    "installed-size-field": lambda i: i.package_offset + 8,
    "file-tree": lambda i: i.tree_start + 7,
    "middle-of-tree": lambda i: (i.tree_start + i.script_start) // 2,
    "script-size-field": lambda i: i.script_start,
    "script-stream": lambda i: i.script_start + 4 + i.script_read_size // 2,
    "last-byte": lambda i: len(i.data) - 1,
}


@pytest.mark.parametrize("where", DAMAGE_OFFSETS)
def test_a_changed_byte_from_offset_40_on_is_damage(shared_prefix, hello, tmp_path, where):
    img = hello.copy()
    off = DAMAGE_OFFSETS[where](img)
    assert 40 <= off < len(img.data) and not 0x3C <= off < 0x40
    img.flip(off, 0x01)
    assert img.compute_checksum() != img.checksum
    assert_damaged(run_setup(shared_prefix, img, tmp_path, f"damaged-{where}"))


# Bytes 0 to 39 outside "MZ" and the three stamped fields: the Windows loader
# ignores them and the checksum does not cover them.
FREE_HEADER_BYTES = [0x02, 0x06, 0x11, 0x14, 0x1B, 0x20, 0x23]


@pytest.mark.parametrize("off", FREE_HEADER_BYTES, ids=hex)
def test_changed_bytes_before_offset_40_are_not_damage(shared_prefix, hello, tmp_path, off):
    img = hello.copy().flip(off)
    assert_wizard_cancelled(run_setup(shared_prefix, img, tmp_path, f"header-{off:#x}",
                                      script=cancel_wizard()))



# --------------------------------------------------------------- role

def _uninstaller_images(hello):
    plain = hello.copy()
    plain.package_offset = 0
    changed = hello.copy()
    for off in (40, changed.tree_start + 3, changed.script_start + 5, len(changed.data) - 1):
        changed.flip(off)
    changed.package_offset = 0
    cut = hello.copy().truncate(hello.package_offset)  # the uninstaller as the engine writes it
    cut.package_offset = 0
    return {"offset-0": plain, "offset-0-stale-checksum": changed, "stub-alone": cut}


# A log beside the uninstaller, for it to ask about.
UNINSTALL_LOG = ("=== Tarnwick log file ===\nTw Role\nTwRole\n"
                 "0,0xC88C00,0x2000000,0x2000000,0x1000000,Tahoma,0x0,Tahoma,0x0\n")


@pytest.mark.parametrize("case", ["offset-0", "offset-0-stale-checksum", "stub-alone",
                                  "bare-stub"])
def test_package_offset_0_is_the_uninstaller_and_skips_the_checksum(
        shared_prefix, hello, tmp_path, case):
    if case == "bare-stub":
        img = SetupImage.load(BIN / "tarnwick-stub.exe")
        assert img.package_offset == 0
    else:
        img = _uninstaller_images(hello)[case]
    name = f"uninstaller-{case}"
    log = shared_prefix.unix_path(f"C:\\tw\\{name}\\{name}.log")
    log.parent.mkdir(parents=True, exist_ok=True)
    log.write_text(UNINSTALL_LOG)
    # The uninstaller reads its log and asks; No ends it (exit code 3).
    t = run_setup(shared_prefix, img, tmp_path, name, script=["box NO"])
    assert not t.timed_out and not t.crashed, t.summary()
    # No start-up failure of any kind, least of all the checksum's.
    assert [(b["caption"], b["text"]) for b in t.boxes] == [
        ("TwRole Uninstall", "Are you sure you want to completely remove Tw Role?")], t.summary()
    assert t.exit_code == 3, t.summary()


# --------------------------------------------------------------- truncation

TRUNCATIONS = {
    "in-package-header": lambda i: i.package_offset + 6,
    "in-tree": lambda i: i.tree_start + 40,
    "before-script": lambda i: i.script_start,
    "in-script-size": lambda i: i.script_start + 2,
    "in-script-stream": lambda i: i.script_start + 4 + i.script_read_size // 2,
    "last-byte-missing": lambda i: len(i.data) - 1,
}


@pytest.mark.parametrize("where", TRUNCATIONS)
def test_a_truncated_file_is_damage(shared_prefix, hello, tmp_path, where):
    img = hello.copy().truncate(TRUNCATIONS[where](hello))
    assert_damaged(run_setup(shared_prefix, img, tmp_path, f"truncated-{where}"))


# Damage that the checksum cannot see, because it was stamped again after the
# damage (or lies in a field it does not cover). The program may say what it
# likes (the damaged-file message is a fair answer), but it must end by itself
# and not crash.
def _restamped(hello):
    cases = {}
    for where in ("in-package-header", "in-tree", "in-script-size", "in-script-stream"):
        cases[f"truncated-{where}"] = hello.copy().truncate(TRUNCATIONS[where](hello)).restamp()
    img = hello.copy()
    img.package_offset = 0xFFFF  # past the end of the file
    cases["package-offset-past-end"] = img.restamp()
    img = hello.copy()
    img.package_offset = 64  # inside the stub's own headers
    cases["package-offset-in-stub"] = img.restamp()
    img = hello.copy()
    img.data[img.package_offset + 4:img.package_offset + 8] = b"\xf0\xff\xff\x7f"
    cases["script-offset-huge"] = img.restamp()
    img = hello.copy()
    img.data[img.script_start:img.script_start + 4] = b"\xff\xff\xff\x7f"
    cases["script-size-huge"] = img.restamp()
    img = hello.copy()
    img.data[img.script_start:img.script_start + 4] = b"\x00\x00\x00\x00"
    cases["script-size-0"] = img.restamp()
    for name, size in (("script-read-size-huge", 0xFFFFFFF0), ("script-read-size-short", 10),
                       ("script-read-size-0", 0)):
        img = hello.copy()
        img.data[0x1C:0x20] = size.to_bytes(4, "little")
        cases[name] = img
    img = hello.copy()
    stream = img.script_start + 4
    for k in range(stream + 2, len(img.data), 7):  # keep the zlib header, spoil the rest
        img.data[k] ^= 0x5A
    cases["script-stream-garbage"] = img.restamp()
    return cases


RESTAMPED = ["truncated-in-package-header", "truncated-in-tree", "truncated-in-script-size",
             "truncated-in-script-stream", "package-offset-past-end", "package-offset-in-stub",
             "script-offset-huge", "script-size-huge", "script-size-0", "script-read-size-huge",
             "script-read-size-short", "script-read-size-0", "script-stream-garbage"]


@pytest.mark.parametrize("case", RESTAMPED)
def test_damage_behind_a_good_checksum_never_crashes(shared_prefix, hello, tmp_path, case):
    cases = _restamped(hello)
    assert sorted(cases) == sorted(RESTAMPED)
    # Where the script still loads, the wizard shows: it is cancelled.
    t = run_setup(shared_prefix, cases[case], tmp_path, f"restamped-{case}", script=cancel_wizard(""))
    assert_survived(t)


def test_a_script_read_size_past_the_end_of_the_file_is_accepted(shared_prefix, hello, tmp_path):
    img = hello.copy()
    img.data[0x1C:0x20] = (img.script_read_size + 1000).to_bytes(4, "little")
    assert_wizard_cancelled(run_setup(shared_prefix, img, tmp_path, "read-size-past-end",
                                      script=cancel_wizard()))


# --------------------------------------------------------------- command line

@pytest.fixture(scope="module")
def installing_prefix(make_prefix):
    """A prefix of this module's own: a silent run installs once the engine exists."""
    prefix = make_prefix("startup")
    yield prefix
    prefix.stop_server()


@pytest.mark.parametrize("args", ["s", "S", "silent", "Silent", '"S"', "S extra args"])
def test_a_first_argument_beginning_with_s_installs_silently(installing_prefix, hello_setup, tmp_path,
                                                              args):
    t = run_setup(installing_prefix, hello_setup, tmp_path, "cmdline", args)
    assert_clean_run(t)
    assert t.of("window") == [], t.summary()


@pytest.mark.parametrize("args", ["", "/S", "x", "-s"])
def test_other_command_lines_show_the_wizard(installing_prefix, hello_setup, tmp_path, args):
    t = run_setup(installing_prefix, hello_setup, tmp_path, "cmdline", args, script=cancel_wizard())
    assert_wizard_cancelled(t)


@pytest.mark.parametrize("args", ["", "S"])
def test_a_quoted_program_path_with_blanks(installing_prefix, hello_setup, args):
    folder = "C:\\tw\\with blanks\\my setup folder"
    win = installing_prefix.put(hello_setup, folder, "hello setup.exe")
    if args:
        assert_clean_run(installing_prefix.drive(f'"{win}" {args}'))
    else:
        assert_wizard_cancelled(installing_prefix.drive(f'"{win}"', script=cancel_wizard()))


# --------------------------------------------------------------- planted DLLs

# Libraries that the setup loads by name (the rich-text control, the DirectX
# probes) or that a careless program would take from its own folder. Wine
# takes its built-in copy even when a file of that name lies beside the
# program; with these overrides it takes the file beside the program first,
# as Windows does for a library that is not a KnownDLL.
PLANTED_NAMES = ["comctl32.dll", "d3d8.dll", "d3d9.dll", "ddraw.dll", "dinput.dll",
                 "riched32.dll", "version.dll"]
NAIVE_OVERRIDES = "riched32,comctl32,ddraw,dinput,d3d8,d3d9,version=n,b"
# version.dll is left out for the setup: Wine's own user32 imports it, so
# under this override every program would take the planted copy before its
# first instruction, which is not so on Windows. The setup's import table is
# checked instead (below).
SETUP_OVERRIDES = "riched32,comctl32,ddraw,dinput,d3d8,d3d9=n,b"

# Libraries that Windows never takes from the program's folder (KnownDLLs on
# every version from XP on), and comctl32, which the setup's manifest sends
# to the side-by-side store.
SAFE_STATIC_IMPORTS = {"kernel32.dll", "user32.dll", "gdi32.dll", "advapi32.dll",
                       "shell32.dll", "ole32.dll", "oleaut32.dll", "comdlg32.dll",
                       "rpcrt4.dll", "comctl32.dll"}


def _plant(prefix, folder):
    for name in PLANTED_NAMES:
        prefix.put(PLANTED / name, folder)
    for marker in prefix.unix_path(folder).glob("*.loaded"):
        marker.unlink()


def _markers(prefix, folder):
    return sorted(p.name[:-len(".loaded")] for p in prefix.unix_path(folder).glob("*.loaded"))


def test_a_naive_program_does_load_planted_libraries(shared_prefix):
    """The control: a program that asks by bare name gets the planted copy of
    each library, so the test of the setup below can fail."""
    folder = "C:\\tw\\plant-naive"
    _plant(shared_prefix, folder)
    exe = shared_prefix.put(BIN / "naive_loader.exe", folder)
    names = " ".join(n for n in PLANTED_NAMES if n != "version.dll")  # imported statically
    t = shared_prefix.drive(f'"{exe}" {names}', dll_overrides=NAIVE_OVERRIDES)
    assert not t.timed_out and not t.crashed and t.exit_code == 0, t.summary()
    assert _markers(shared_prefix, folder) == PLANTED_NAMES


@pytest.mark.parametrize("args", ["", "S"])
def test_the_setup_loads_no_planted_library(installing_prefix, hello_setup, args):
    folder = "C:\\tw\\plant-setup-" + (args or "wizard")
    _plant(installing_prefix, folder)
    exe = installing_prefix.put(hello_setup, folder, "setup.exe")
    t = installing_prefix.drive(f'"{exe}" {args}'.strip(), dll_overrides=SETUP_OVERRIDES,
                                script=[] if args else cancel_wizard())
    if args:
        assert_clean_run(t)
    else:
        assert_wizard_cancelled(t)
    assert _markers(installing_prefix, folder) == []


def test_the_setup_imports_only_libraries_windows_never_takes_from_its_folder(hello_setup):
    imports = {name.lower() for name in pe_imports(hello_setup)}
    assert "kernel32.dll" in imports  # the reader works
    assert imports <= SAFE_STATIC_IMPORTS, imports - SAFE_STATIC_IMPORTS
