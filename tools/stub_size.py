#!/usr/bin/env python3
"""Prints the stub's size and what each piece of it costs, from the linker map.

    stub_size.py STUB.exe STUB.map [OBJECT_DIR [UNPACKED.exe]]

Fails (and removes the executable) when the stub is 64 KiB or larger: the
package offset that follows it is a 16-bit field. With link-time optimisation
code is attributed by the function it was emitted for (names are looked up in
the objects of OBJECT_DIR); what the optimiser inlined counts for its caller.
The figures are those of the linker's output (UNPACKED.exe, by default the
map's name with -unpacked.exe: the file before tools/stub_pack.py deflated its
.twk section); a last line shows what packing saves.
"""
import glob
import os
import re
import subprocess
import sys
from collections import defaultdict

import stub_pack

LIMIT = 65536
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SUBSYSTEMS = ("startup", "system", "engine", "wizard", "uninstall", "resources")
IMPORT_LIBS = r"lib(kernel32|user32|gdi32|advapi32|shell32|ole32|comctl32)\.a"


def symbol_folders(object_dir):
    """Maps each symbol defined by the stub's objects to its subsystem folder."""
    folders = {}
    if not object_dir:
        return folders
    for obj in glob.glob(os.path.join(object_dir, "**", "*.obj"), recursive=True):
        rel = os.path.relpath(obj, object_dir).replace(os.sep, "/")
        m = re.match(r"stub/([a-z]+)/", rel)
        folder = m.group(1) + "/" if m and m.group(1) in SUBSYSTEMS else "other"
        try:
            out = subprocess.run(["i686-w64-mingw32-gcc-nm", "--defined-only", obj],
                                 capture_output=True, text=True, check=False).stdout
        except FileNotFoundError:
            return folders
        for line in out.splitlines():
            parts = line.split()
            if len(parts) == 3 and parts[1] in "TtDdRrBb":
                folders[re.sub(r"@\d+$", "", parts[2]).lstrip("_")] = folder
    return folders


SOURCES = {}


def folder_by_definition(mangled):
    """Finds a function the optimiser emitted on its own (a file-local one)
    by its name in the stub's sources."""
    if not mangled:
        return None
    try:
        name = subprocess.run(["i686-w64-mingw32-c++filt", "__" + mangled], capture_output=True,
                              text=True, check=False).stdout.strip()
    except FileNotFoundError:
        return None
    m = re.search(r"([A-Za-z_]\w*)\(", name) or re.match(r"([A-Za-z_]\w*)$", name)
    if not m:
        return None
    if not SOURCES:
        for folder in SUBSYSTEMS:
            for path in glob.glob(os.path.join(ROOT, "stub", folder, "*.cpp")):
                with open(path, encoding="utf-8", errors="replace") as f:
                    SOURCES[path] = (folder + "/", f.read())
    pattern = re.compile(r"\b" + re.escape(m.group(1)) + r"\s*\(")
    for folder, text in SOURCES.values():
        if pattern.search(text):
            return folder
    return None


def piece_of(source, section, folders):
    source = source.replace("\\", "/")
    if section.startswith(".ldr"):
        return "loader (not packed)"
    if section == ".rdata$dialogs":
        return "dialog templates"
    if "libz" in source:
        return "zlib (inflate)"
    if "libgcc" in source or "/gcc/" in source:
        return "libgcc helpers"
    if re.search(IMPORT_LIBS, source):
        return "import thunks"
    m = re.search(r"stub/([a-z]+)/", source)
    if m and m.group(1) in SUBSYSTEMS:
        return m.group(1) + "/"
    m = re.search(r"\(([^()/]+)\.obj\)$", source)
    if m:
        for folder in SUBSYSTEMS:
            if os.path.exists(os.path.join(ROOT, "stub", folder, m.group(1))):
                return folder + "/"
    sym = section.split("$", 1)[1] if "$" in section else ""
    sym = re.sub(r"\.(constprop|isra|part|cold)\.\d+", "", sym).lstrip("_")
    if sym in folders:
        return folders[sym]
    folder = folder_by_definition(sym)
    if folder:
        return folder
    return "constants and data" if section.startswith((".rdata", ".data")) else "other code"


def ledger(map_path, folders):
    sizes = defaultdict(int)
    section = None
    pending = None
    with open(map_path, encoding="utf-8", errors="replace") as f:
        for line in f:
            top = re.match(r"^(\.\w+)\s", line)
            if top:
                section = top.group(1)
            m = re.match(r"^ (\.[\w$.]+)\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$", line)
            if m:
                name, size, source = m.group(1), int(m.group(3), 16), m.group(4)
            else:
                # Long input-section names put the address on the next line.
                n = re.match(r"^ (\.[\w$.]+)\s*$", line)
                if n:
                    pending = n.group(1)
                    continue
                m2 = re.match(r"^\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$", line) if pending else None
                name, size, source = (pending, int(m2.group(2), 16), m2.group(3)) if m2 else (None, 0, "")
                pending = None
                if not name:
                    continue
            if section == ".idata":
                sizes["import table"] += size
            elif section == ".rsrc":
                sizes["resources"] += size
            elif section in (".text", ".twk", ".rdata", ".data"):
                sizes[piece_of(source, name, folders)] += size
    return sizes


def main():
    exe, map_path = sys.argv[1], sys.argv[2]
    object_dir = sys.argv[3] if len(sys.argv) > 3 else None
    unpacked = sys.argv[4] if len(sys.argv) > 4 else os.path.splitext(map_path)[0] + "-unpacked.exe"
    size = os.path.getsize(exe)
    unpacked_size = os.path.getsize(unpacked) if os.path.exists(unpacked) else size
    print(f"stub: {size} bytes of {LIMIT - 1} allowed ({LIMIT - 1 - size} left)")
    if os.path.exists(map_path):
        sizes = ledger(map_path, symbol_folders(object_dir))
        for name, value in sorted(sizes.items(), key=lambda kv: -kv[1]):
            print(f"  {name:28} {value:7} bytes")
        print(f"  {'headers and alignment':28} {unpacked_size - sum(sizes.values()):7} bytes")
    if unpacked_size != size:
        with open(exe, "rb") as f:
            packed, original, _ = stub_pack.read_pack_info(f.read())
        label = f"packing .twk {original}->{packed}"
        print(f"  {label:28} {size - unpacked_size:7} bytes")
    sys.stdout.flush()
    if size >= LIMIT:
        print(f"error: the stub is {size} bytes; it must stay below {LIMIT}", file=sys.stderr)
        os.remove(exe)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
