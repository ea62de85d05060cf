#!/usr/bin/env python3
"""Writes the stub's linker script: the linker's own default script with the
read-only data merged into .text and the writable data merged into the
import table's section (the linker finds the import directory by that
section's name, so it keeps it).

Every section of a PE file is padded to the 512-byte file alignment; with
three sections instead of five the stub saves about a kilobyte, which counts
in a program that must stay below 64 KiB.

    stub_linker_script.py LD OUTPUT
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


def main():
    ld, output = sys.argv[1], sys.argv[2]
    verbose = subprocess.run([ld, "--verbose"], capture_output=True, text=True, check=True).stdout
    script = verbose.split("==================================================\n")[1]

    start, body, end = section_block(script, ".rdata")
    rdata = script[body:end - len("  }\n")]
    script = script[:start] + script[end:]
    start, body, end = section_block(script, ".data")
    data = script[body:end - len("  }\n")]
    script = script[:start] + script[end:]

    anchor = "     KEEP (*(.gcc_except_table))\n"
    if anchor not in script:
        raise SystemExit("linker script: end of .text not found")
    script = script.replace(anchor, anchor + rdata, 1)
    start, body, end = section_block(script, ".idata")
    script = script[:end - len("  }\n")] + data + script[end - len("  }\n"):]
    with open(output, "w") as f:
        f.write(script)


if __name__ == "__main__":
    main()
