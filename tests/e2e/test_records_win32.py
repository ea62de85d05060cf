"""The record handlers in the stub under Wine: a script with every record type
is walked without a message, a record that runs past the script's end is
damage, and the Windows side of the handlers (FontExists with ANSI faces
only, the registry look-up of a previous installation folder) is checked by
build/bin/stub-records-checks.exe."""

import struct

from harness import BIN
from system_support import craft_setup, record, text
from test_startup import assert_damaged, assert_wizard_cancelled
from wizard_support import cancel_wizard

RECORDS_CHECKS = BIN / "stub-records-checks.exe"


def every_record_type():
    u32 = lambda v: struct.pack("<I", v)
    return [
        record(1, text("%INSTALLPATH%") + text("<ProgramFiles>\\Acme")),
        record(1, text("%A%") + text("x%a%y")),
        record(9, text("Acme") + text("Acme Editor") + text("No Such Face,0x102030") + u32(0x02000000)
               + u32(0x01000000) + text(",0xFF") + u32(0xFFFFFF) + bytes([3])
               + text("HKLM,Software\\Tarnwick\\NoSuchKey,Path") + text("") + text("")
               + bytes([0x3F, 1])),
        record(2, bytes([1, 1, 1, 1, 0, 0, 1, 0, 1, 1, 1, 1])),
        record(3, text("Licence\r\nterms")),
        record(4, text("Read me")),
        record(5, struct.pack("<HBB", 9, 0x60, 11) + text("Administrator rights are needed.")),
        record(5, struct.pack("<HBB", 9, 3, 1) + text("Into <Windows>")),
        record(5, struct.pack("<HBB", 200, 0x60, 1) + text("no table")),
        record(6, bytes([1]) + struct.pack("<HH", 9, 7)),
        record(7, u32(0x102030) + u32(0x405060)),
        record(8, u32(0x00C88C00)),
        record(10, text("<Programs>\\%ShortcutsGroup%\\A.lnk,%InstallPath%\\a.exe")),
        record(11, text("1,Software\\Acme,Path,1,%InstallPath%")),
        record(12, text("<Windows>\\acme.ini,Acme,Path,%InstallPath%")),
        record(13, text("open,%InstallPath%\\missing.txt,,0")),
        record(13, text("open,x,,13")),
        record(14, text("%InstallPath%\\missing.dll,DllRegisterServer,,,0")),
        record(15, text(".acm,Acme.File,text/plain,Acme file")),
        record(16, text("") + text("") + text("") + text("") + b"\0"),
        record(17, text('"Acme, Setup",right,bottom,10,10')),
        record(99, b"unknown type"),
    ]


def test_a_script_with_every_record_type_starts_its_wizard(shared_prefix, tmp_path):
    # The script has no title texts and no quit question of its own.
    exe = craft_setup(every_record_type(), tmp_path / "every-record.exe")
    t = shared_prefix.run_exe(exe, script=cancel_wizard(""))
    assert_wizard_cancelled(t, "Acme Editor Setup", question="")


def test_a_record_running_past_the_script_is_damage(shared_prefix, tmp_path):
    cut = struct.pack("<iI", 3, 1000) + b"short"
    exe = craft_setup([record(3, text("kept")), cut], tmp_path / "cut-record.exe")
    assert_damaged(shared_prefix.run_exe(exe))


def test_fonts_and_previous_install_folder(fresh_prefix):
    exe = fresh_prefix.put(RECORDS_CHECKS, "C:\\tw\\records")
    proc = fresh_prefix.wine([exe], check=False, timeout=120)
    assert proc.returncode == 0, proc.stdout + proc.stderr
    assert " 0 failed" in proc.stdout, proc.stdout
