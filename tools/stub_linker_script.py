#!/usr/bin/env python3
"""Writes the stub's linker script: the linker's own default script with the
read-only data merged into the code and the writable data merged into the
import table's section (the linker finds the import directory by that
section's name, so it keeps it).

Every section of a PE file is padded to the 512-byte file alignment; with
few sections the stub saves about a kilobyte, which counts in a program that
must stay below 64 KiB.

The code is split in two. .text keeps what runs before the program is
unpacked: the loader (input sections .ldr*, see stub/startup/loader.h), the
archives it uses (zlib, libgcc; ARCHIVE arguments) and import thunks. .twk,
right after it, takes all other code and read-only data; tools/stub_pack.py
deflates it after the link, and the loader inflates it at start.

    stub_linker_script.py LD OUTPUT [ARCHIVE...]
"""
import re
import subprocess
import sys


def section_block(script, name):
    """The text of an output section statement, from its name to its closing brace."""
    m = re.search(r"^  " + re.escape(name) + r" BLOCK\(__section_alignment__\)[^\n]*\n  \{\n", script, re.M)
    if not m:
        raise SystemExit(f"linker script: no {name} section")
    end = script.index("\n  }\n", m.end()) + len("\n  }\n")
    return m.start(), m.end(), end


def take(text, part, replacement=""):
    if part not in text:
        raise SystemExit(f"linker script: {part.strip()!r} not found")
    return text.replace(part, replacement, 1)


def main():
    ld, output, archives = sys.argv[1], sys.argv[2], sys.argv[3:]
    verbose = subprocess.run([ld, "--verbose"], capture_output=True, text=True, check=True).stdout
    script = verbose.split("==================================================\n")[1]

    start, body, end = section_block(script, ".rdata")
    rdata = script[body:end - len("  }\n")]
    script = script[:start] + script[end:]
    start, body, end = section_block(script, ".data")
    data = script[body:end - len("  }\n")]
    script = script[:start] + script[end:]

    # The code and read-only data of the stub's own objects move to .twk.
    code = "    *(.text)\n    *(SORT(.text$*))\n     *(.text.*)\n     *(.gnu.linkonce.t.*)\n"
    consts = "    *(.rdata)\n\t     *(SORT(.rdata$*))\n"
    rdata = take(rdata, consts)
    loader = "    *(.ldr)\n    *(SORT(.ldr$*))\n"
    for archive in archives:
        loader += f"    *{archive}:*(.text .text$* .text.* .rdata .rdata$*)\n"
    # Import thunks (kernel32, user32... all end in 32).
    loader += "    *32.a:*(.text .text$*)\n"
    script = take(script, code, loader)

    anchor = "     KEEP (*(.gcc_except_table))\n"
    script = take(script, anchor, anchor + rdata)
    twk = ("  .twk BLOCK(__section_alignment__) :\n  {\n    ___twk_start = .;\n" + code + consts +
           "    ___twk_end = .;\n  }\n")
    start, body, end = section_block(script, ".eh_frame")
    script = script[:start] + twk + script[start:]

    start, body, end = section_block(script, ".idata")
    script = script[:end - len("  }\n")] + data + script[end - len("  }\n"):]
    with open(output, "w") as f:
        f.write(script)


if __name__ == "__main__":
    main()
