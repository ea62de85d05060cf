"""Support of the system-services tests: a 32-bit Wine prefix (the only kind
in which Wine reports Windows versions before Vista), Windows versions chosen
per program, the Win32 check programs, and setup executables crafted with a
script of their own (requirements, caption and messages).
"""

import struct
import zlib
from pathlib import Path

from harness import BIN, STUB, HarnessError, WinePrefix, run_to_files

SERVICES_CHECKS = BIN / "stub-services-checks.exe"
FAKE_ACCESS = BIN / "tw-fake-msaccess.exe"
RUN_RESTRICTED = BIN / "tw-run-restricted.exe"


class Wine32Prefix(WinePrefix):
    """A prefix of the 32-bit Wine architecture."""

    def env(self, dll_overrides=None, extra=None):
        env = super().env(dll_overrides, extra)
        env["WINEARCH"] = "win32"
        return env


def create_win32_prefix(path, display):
    """A new 32-bit prefix, prepared like the session's template: windows not
    managed (no window manager on the test display), no crash dialog."""
    prefix = Wine32Prefix(path, display)
    proc = run_to_files(["wineboot", "-i"], prefix.env(), 300)
    if proc.returncode != 0:
        raise HarnessError(f"wineboot (32-bit) failed: {proc.stderr}")
    run_to_files(["wineserver", "-w"], prefix.env(), 120)
    prefix.reg_add("HKCU\\Software\\Wine\\X11 Driver", "Managed", "N")
    prefix.reg_add("HKCU\\Software\\Wine\\WineDbg", "ShowCrashDialog", "0", "REG_DWORD")
    return prefix


def set_windows_version(prefix, exe_name, version):
    """Makes Wine report Windows `version` (winxp, win98, nt40 ...) to the
    program named exe_name, and only to it."""
    prefix.reg_add(f"HKCU\\Software\\Wine\\AppDefaults\\{exe_name}", "Version", version)


def run_checks(prefix, *args, exe_name="stub-services-checks.exe", version=None, env=None,
               timeout=120):
    """Runs the services check program, copied into the prefix as exe_name
    beside the stand-in Access program, with args; with version, Wine reports
    that Windows version to it. Returns the finished process (stdout, stderr)."""
    folder = "C:\\tw\\syschecks"
    prefix.put(FAKE_ACCESS, folder)
    exe = prefix.put(SERVICES_CHECKS, folder, exe_name)
    if version:
        set_windows_version(prefix, exe_name, version)
    return prefix.wine([exe, *args], env=env, timeout=timeout, check=False)


def key_values(lines):
    """name=value lines as a dict."""
    return dict(line.split("=", 1) for line in lines.splitlines() if "=" in line)


# --------------------------------------------------------------- setups

def record(kind, data):
    return struct.pack("<iI", kind, len(data)) + data


def text(s):
    return s.encode("cp1252") + b"\0"


def product_record(display_name, key="TarnwickSystemTest"):
    """Type 9: product names, default fonts and colours, nothing to open."""
    window, button_face = 0x02000000, 0x01000000
    return record(9, text(key) + text(display_name) + text("Tahoma,0") +
                  struct.pack("<II", window, button_face) + text("Tahoma,0") +
                  struct.pack("<I", window) + b"\0" + text("") + text("") + text("") +
                  bytes([0x20, 0]))


def message_record(index, message, language=9, group=0x60):
    """Type 5: one localized text."""
    return record(5, struct.pack("<HBB", language, group, index) + text(message))


def requirements_record(windows="", directx="", ie="", access="", admin=False):
    """Type 16, in the record's order: Windows, DirectX, Internet Explorer, Access."""
    return record(16, text(windows) + text(directx) + text(ie) + text(access) +
                  bytes([1 if admin else 0]))


def craft_setup(records, output, stub=STUB):
    """A setup executable: the stub, a package with an empty file tree and a
    script of the given records (terminated), stamped like the builder does."""
    script = b"".join(records) + struct.pack("<i", -1)
    packer = zlib.compressobj()
    stream = packer.compress(script) + packer.flush(zlib.Z_SYNC_FLUSH)   # no final block
    image = bytearray(Path(stub).read_bytes())
    package_offset = len(image)
    assert package_offset < 0x10000
    image += struct.pack("<III", 12, 12, 0) + struct.pack("<I", len(script)) + stream
    struct.pack_into("<H", image, 0x12, package_offset)
    struct.pack_into("<I", image, 0x1C, len(stream))
    struct.pack_into("<I", image, 0x24, zlib.adler32(bytes(image[40:])) & 0xFFFFFFFF)
    Path(output).write_bytes(bytes(image))
    return Path(output)
