#!/usr/bin/env python3
"""Prints the stub's size and what each piece of it costs, from the linker map.

Fails (and removes the executable) when the stub is 64 KiB or larger: the
package offset that follows it is a 16-bit field.
"""
import os
import re
import sys
from collections import defaultdict

LIMIT = 65536


ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FOLDER_OF = {}
for folder in ("startup", "system", "engine", "wizard", "uninstall", "resources"):
    base = os.path.join(ROOT, "stub", folder)
    if os.path.isdir(base):
        for name in os.listdir(base):
            FOLDER_OF[name] = folder + "/"


def piece_of(source):
    source = source.replace("\\", "/")
    m = re.search(r"\(([^()/]+)\.obj\)$", source) or re.search(r"/([^/]+)\.obj$", source)
    if m and m.group(1) in FOLDER_OF:
        return FOLDER_OF[m.group(1)]
    if "libz" in source:
        return "zlib (inflate, adler32)"
    if "libgcc" in source or "/gcc/" in source:
        return "libgcc helpers"
    if re.search(r"lib(kernel32|user32|gdi32|advapi32|shell32|ole32|comctl32)\.a", source):
        return "import thunks"
    m = re.search(r"stub/(startup|system|engine|wizard|uninstall|resources)/", source)
    if m:
        return m.group(1) + "/"
    m = re.search(r"/(startup|system|engine|wizard|uninstall)/[^/]+\.obj$", source)
    if m:
        return m.group(1) + "/"
    return "other"


def ledger(map_path):
    sizes = defaultdict(int)
    section = None
    pending = None
    with open(map_path, encoding="utf-8", errors="replace") as f:
        for line in f:
            top = re.match(r"^(\.\w+)\s", line)
            if top:
                section = top.group(1)
            m = re.match(r"^ (\.[\w$.]+)\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$", line)
            if not m:
                # Long input-section names put the address on the next line.
                n = re.match(r"^ (\.[\w$.]+)\s*$", line)
                if n:
                    pending = n.group(1)
                    continue
                if pending:
                    m2 = re.match(r"^\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$", line)
                    if m2 and section in (".text", ".rdata", ".data", ".bss", ".idata", ".rsrc"):
                        size = int(m2.group(2), 16)
                        if section == ".idata":
                            sizes["import table"] += size
                        elif section == ".rsrc":
                            sizes["resources"] += size
                        elif section != ".bss":
                            sizes[piece_of(m2.group(3))] += size
                pending = None
                continue
            pending = None
            if section not in (".text", ".rdata", ".data", ".idata", ".rsrc"):
                continue
            size = int(m.group(3), 16)
            if section == ".idata":
                sizes["import table"] += size
            elif section == ".rsrc":
                sizes["resources"] += size
            else:
                sizes[piece_of(m.group(4))] += size
    return sizes


def main():
    exe, map_path = sys.argv[1], sys.argv[2]
    size = os.path.getsize(exe)
    print(f"stub: {size} bytes of {LIMIT - 1} allowed ({LIMIT - 1 - size} left)")
    if os.path.exists(map_path):
        sizes = ledger(map_path)
        for name, value in sorted(sizes.items(), key=lambda kv: -kv[1]):
            print(f"  {name:28} {value:7} bytes")
        print(f"  {'headers and alignment':28} {size - sum(sizes.values()):7} bytes")
    if size >= LIMIT:
        print(f"error: the stub is {size} bytes; it must stay below {LIMIT}", file=sys.stderr)
        os.remove(exe)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
