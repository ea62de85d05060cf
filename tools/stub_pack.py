#!/usr/bin/env python3
"""Packs the stub after the link: deflates its .twk section (the code and
read-only data that run after the loader) and fills in the loader's PackInfo
record; the loader (stub/startup/unpack.cpp) inflates it into place at start.
Before deflating, the 4 bytes after each E8 or E9 byte (call and jmp with a
relative target) get their end offset in the section added: calls to the same
function then repeat and compress better (about 5%). The loader undoes it and
checks the Adler-32 of the result.

    stub_pack.py STUB.exe STUB.map UNPACKED.exe [OBJDUMP]

STUB.exe is packed in place; UNPACKED.exe receives the linker's output as it
was, for the ledger. Before packing, the loader code in .text is checked: it
must not refer to anything in .twk except the program's start (StartProgram)
and the start of the section itself, or it would run packed bytes. Every
failure removes STUB.exe, so that the next build links it again.

The stream has the form of the package's: a zlib header and deflate blocks
ending in a sync flush, with no final block and no trailer. The section keeps
its virtual size, so the system maps zeros behind the packed bytes and the
image layout does not change; only the file offsets of the later sections
move. If packing would not make the file smaller it stays unpacked (the
loader then finds a packed size of 0).
"""
import os
import re
import shutil
import struct
import subprocess
import sys
import zlib
from array import array

PACK_MAGIC = 0x4B505754            # "TWPK", PackInfo's first field
SECTION_NAME = b".twk"
LOADER_SECTION = ".text"
START_SYMBOL_SECTION = ".text$StartProgram"

IMAGE_SCN_CNT_CODE = 0x20
IMAGE_SCN_CNT_INITIALIZED_DATA = 0x40
IMAGE_SCN_MEM_EXECUTE = 0x20000000
IMAGE_SCN_MEM_WRITE = 0x80000000


class PackError(Exception):
    pass


class Section:
    def __init__(self, data, offset):
        self.header = offset
        (name, self.vsize, self.va, self.raw_size, self.raw, _, _, _, _,
         self.flags) = struct.unpack_from("<8sIIIIIIHHI", data, offset)
        self.name = name.rstrip(b"\0")

    def write(self, out):
        struct.pack_into("<IIII", out, self.header + 8, self.vsize, self.va, self.raw_size, self.raw)


class PeFile:
    """The parts of a 32-bit PE file the packer reads and changes."""

    def __init__(self, data):
        if len(data) < 0x40 or data[:2] != b"MZ":
            raise PackError("not an MZ executable")
        self.pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[self.pe:self.pe + 4] != b"PE\0\0":
            raise PackError("no PE header")
        count, self.symbols = struct.unpack_from("<H", data, self.pe + 6)[0], \
            struct.unpack_from("<I", data, self.pe + 12)[0]
        opt_size = struct.unpack_from("<H", data, self.pe + 20)[0]
        self.opt = self.pe + 24
        if struct.unpack_from("<H", data, self.opt)[0] != 0x10B:
            raise PackError("not a 32-bit PE file")
        (self.size_of_code, self.size_of_data, _, self.entry) = struct.unpack_from("<IIII", data, self.opt + 4)
        self.image_base, _, self.file_alignment = struct.unpack_from("<III", data, self.opt + 28)
        self.checksum_offset = self.opt + 64
        self.checksum = struct.unpack_from("<I", data, self.checksum_offset)[0]
        dirs = struct.unpack_from("<I", data, self.opt + 92)[0]
        self.directories = [struct.unpack_from("<II", data, self.opt + 96 + 8 * k) for k in range(min(dirs, 16))]
        self.sections = [Section(data, self.opt + opt_size + 40 * k) for k in range(count)]

    def section(self, name):
        for s in self.sections:
            if s.name == name:
                return s
        raise PackError(f"no {name.decode()} section")

    def raw_bytes(self, data, s, size=None):
        """The first size bytes of a section's contents as mapped (zeros past its raw data)."""
        size = s.vsize if size is None else size
        stored = data[s.raw:s.raw + min(s.raw_size, size)]
        return bytes(stored) + bytes(size - len(stored))


def pe_checksum(data, checksum_offset):
    """The PE image checksum: 16-bit one's complement sum plus the file length."""
    padded = bytes(data) + b"\0" * (len(data) & 1)
    words = array("H", padded)
    if sys.byteorder != "little":
        words.byteswap()
    total = sum(words) - words[checksum_offset // 2] - words[checksum_offset // 2 + 1]
    while total >> 16:
        total = (total & 0xFFFF) + (total >> 16)
    return (total + len(data)) & 0xFFFFFFFF


def pack_info_offset(data, pe):
    """File offset of the loader's PackInfo record (magic, packed size, unpacked size)."""
    text = pe.section(LOADER_SECTION.encode())
    start, end = text.raw, text.raw + min(text.raw_size, text.vsize)
    magic = struct.pack("<I", PACK_MAGIC)
    found = [m.start() for m in re.finditer(re.escape(magic), bytes(data[start:end]))]
    if len(found) != 1:
        raise PackError(f"{len(found)} PackInfo records in {LOADER_SECTION} (expected one)")
    return start + found[0]


def read_pack_info(data):
    """(packed size, unpacked size, Adler-32) of a stub; packed size 0 when it is not packed."""
    pe = PeFile(data)
    return struct.unpack_from("<III", data, pack_info_offset(data, pe) + 4)


def filter_calls(data, sign):
    """Adds (sign 1) or subtracts (sign -1) the end offset of each E8/E9
    instruction to the 4 bytes after it, as the loader does (sign -1)."""
    out = bytearray(data)
    i = 0
    while i + 5 <= len(out):
        if out[i] & 0xFE == 0xE8:
            value = struct.unpack_from("<I", out, i + 1)[0]
            struct.pack_into("<I", out, i + 1, (value + sign * (i + 5)) & 0xFFFFFFFF)
            i += 5
        else:
            i += 1
    return bytes(out)


def map_sections(map_path):
    """The input sections of the linker map: (output section, name, address, size, source)."""
    result = []
    output = None
    pending = None
    with open(map_path, encoding="utf-8", errors="replace") as f:
        for line in f:
            top = re.match(r"^(\.[\w$.]+)\s", line)
            if top:
                output = top.group(1)
                continue
            m = re.match(r"^ (\.[\w$.]+)\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$", line)
            if m:
                result.append((output, m.group(1), int(m.group(2), 16), int(m.group(3), 16), m.group(4)))
                pending = None
                continue
            # Long input-section names put the address on the next line.
            n = re.match(r"^ (\.[\w$.]+)\s*$", line)
            if n:
                pending = n.group(1)
                continue
            m = re.match(r"^\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$", line) if pending else None
            if m:
                result.append((output, pending, int(m.group(1), 16), int(m.group(2), 16), m.group(3)))
            pending = None
    return result


def check_loader(exe, map_path, pe, objdump):
    """Fails unless the loader code in .text refers to nothing in .twk but the
    program's start and the section's start. Returns the loader's size."""
    twk = pe.section(SECTION_NAME)
    text = pe.section(LOADER_SECTION.encode())
    twk_lo = pe.image_base + twk.va
    twk_hi = twk_lo + twk.vsize
    if not text.va <= pe.entry < text.va + text.vsize:
        raise PackError(f"the entry point {pe.entry + pe.image_base:#x} is not in {LOADER_SECTION}")

    inputs = map_sections(map_path)
    loader = [i for i in inputs if i[1].startswith(".ldr") and i[3]]
    misplaced = [i for i in loader if i[0] != LOADER_SECTION]
    if misplaced:
        raise PackError("loader sections outside " + LOADER_SECTION + ": " +
                        ", ".join(f"{i[1]} of {i[4]} in {i[0]}" for i in misplaced))
    if not loader:
        raise PackError("the map shows no loader (.ldr) section")
    starts = [i[2] for i in inputs if i[0] == ".twk" and i[1] == START_SYMBOL_SECTION]
    if len(starts) != 1:
        raise PackError(f"{START_SYMBOL_SECTION} not found in .twk: the program's start has changed name")
    start_program = starts[0]
    code = [i for i in inputs if i[0] == LOADER_SECTION and i[3] and (i[1] == ".ldr" or i[1].startswith(".text"))]

    def piece(address, among=code):
        for i in among:
            if i[2] <= address < i[2] + i[3]:
                return i
        return None

    listing = subprocess.run([objdump, "-d", "--no-show-raw-insn", "-j", LOADER_SECTION, exe],
                             capture_output=True, text=True, check=True).stdout
    faults = []
    calls = 0
    for line in listing.splitlines():
        m = re.match(r"^\s*([0-9a-f]+):\s+(\S+)\s*(.*)$", line)
        if not m:
            continue
        address, mnemonic, operands = int(m.group(1), 16), m.group(2), m.group(3)
        owner = piece(address)
        if not owner:
            continue
        direct = mnemonic.startswith(("call", "jmp")) and not operands.startswith("*")
        for value in (int(v, 16) for v in re.findall(r"0x([0-9a-f]+)", operands)):
            if not twk_lo <= value < twk_hi:
                continue
            if direct and value == start_program:
                calls += 1
            elif not direct and value == twk_lo:
                pass        # the section's start, where the loader inflates to
            else:
                target = piece(value, inputs)
                faults.append(f"  {address:#x} {mnemonic} {operands}  (in {owner[1]} of {owner[4]}; "
                              f"{value:#x} is in {target[1] if target else 'the section'})")
    if faults:
        raise PackError("loader code refers to the packed section .twk; give the function it needs "
                        "TW_LOADER (stub/startup/loader.h) and keep constants out of the loader:\n" +
                        "\n".join(faults))
    if not calls:
        raise PackError("the loader never calls StartProgram (or its listing could not be read)")
    return sum(i[3] for i in loader)


def pack(data, pe):
    """The packed file, or None when packing would not make it smaller."""
    twk = pe.section(SECTION_NAME)
    if twk.flags & IMAGE_SCN_MEM_WRITE:
        raise PackError(".twk is writable")
    for s in pe.sections:
        if s.flags & IMAGE_SCN_MEM_WRITE and s.flags & IMAGE_SCN_MEM_EXECUTE:
            raise PackError(f"section {s.name.decode()} is writable and executable")
    info = pack_info_offset(data, pe)
    if struct.unpack_from("<III", data, info + 4) != (0, 0, 0):
        raise PackError("the stub is packed already")
    # Nothing may refer to file offsets that move.
    if pe.symbols or any(pe.directories[k][0] for k in (4, 6) if k < len(pe.directories)):
        raise PackError("symbols, a certificate or debug data in the file: cannot move sections")
    later = [s for s in pe.sections if s.raw_size and s.raw > twk.raw]
    if any(s.raw < twk.raw + twk.raw_size for s in later):
        raise PackError("sections overlap .twk in the file")

    original = pe.raw_bytes(data, twk)
    stream = zlib.compressobj(9, zlib.DEFLATED, 15, 9)
    packed = stream.compress(filter_calls(original, 1)) + stream.flush(zlib.Z_SYNC_FLUSH)
    align = pe.file_alignment
    raw_size = (len(packed) + align - 1) // align * align
    if raw_size >= twk.raw_size:
        return None
    delta = twk.raw_size - raw_size

    out = bytearray(data[:twk.raw]) + packed + bytes(raw_size - len(packed)) + data[twk.raw + twk.raw_size:]
    twk.raw_size = raw_size
    twk.write(out)
    for s in later:
        s.raw -= delta
        s.write(out)
    if twk.flags & IMAGE_SCN_CNT_CODE:
        pe.size_of_code -= delta
    if twk.flags & IMAGE_SCN_CNT_INITIALIZED_DATA:
        pe.size_of_data -= delta
    struct.pack_into("<II", out, pe.opt + 4, pe.size_of_code, pe.size_of_data)
    struct.pack_into("<III", out, info + 4, len(packed), twk.vsize, zlib.adler32(original))
    if pe.checksum:
        struct.pack_into("<I", out, pe.checksum_offset, pe_checksum(out, pe.checksum_offset))
    return bytes(out)


def verify(original, packed):
    """Reads the packed file back as the loader and the system would."""
    before, after = PeFile(original), PeFile(packed)
    size, unpacked, checksum = read_pack_info(packed)
    twk = after.section(SECTION_NAME)
    if unpacked != twk.vsize or size > twk.raw_size:
        raise PackError("PackInfo does not match the .twk section")
    stream = after.raw_bytes(packed, twk, size)
    # As the loader: check the header, then inflate the raw deflate data.
    if (stream[0] & 0x0F) != 8 or (stream[0] >> 4) > 7 or (stream[0] << 8 | stream[1]) % 31 or stream[1] & 0x20:
        raise PackError("bad zlib header")
    inflater = zlib.decompressobj(-15)
    contents = filter_calls(inflater.decompress(stream[2:]), -1)
    if contents != before.raw_bytes(original, before.section(SECTION_NAME)) or zlib.adler32(contents) != checksum:
        raise PackError("the packed .twk does not inflate to the original")
    for a, b in zip(before.sections, after.sections):
        if (a.name, a.vsize, a.va, a.flags) != (b.name, b.vsize, b.va, b.flags):
            raise PackError(f"section {a.name.decode()} changed")
        if a.name == SECTION_NAME:
            continue
        contents = bytearray(after.raw_bytes(packed, b))
        if a.name == LOADER_SECTION.encode():
            # Only the sizes in PackInfo may differ.
            at = pack_info_offset(packed, after) - b.raw + 4
            contents[at:at + 12] = bytes(12)
        if before.raw_bytes(original, a) != bytes(contents):
            raise PackError(f"the contents of {a.name.decode()} changed")
    if after.entry != before.entry or after.checksum and after.checksum != pe_checksum(packed, after.checksum_offset):
        raise PackError("bad entry point or checksum")


def main():
    if len(sys.argv) < 4:
        print(__doc__, file=sys.stderr)
        return 2
    exe, map_path, unpacked_copy = sys.argv[1:4]
    objdump = sys.argv[4] if len(sys.argv) > 4 else "i686-w64-mingw32-objdump"
    try:
        with open(exe, "rb") as f:
            data = f.read()
        pe = PeFile(data)
        loader_size = check_loader(exe, map_path, pe, objdump)
        shutil.copyfile(exe, unpacked_copy)
        result = pack(data, pe)
        twk = PeFile(data).section(SECTION_NAME)
        if result is None:
            print(f"stub_pack: .twk ({twk.vsize} bytes) left unpacked: packing would not make it smaller")
            return 0
        verify(data, result)
        with open(exe + ".tmp", "wb") as f:
            f.write(result)
        os.replace(exe + ".tmp", exe)
        packed = read_pack_info(result)[0]
        print(f"stub_pack: .twk {twk.vsize} -> {packed} bytes; loader {loader_size} bytes; "
              f"file {len(data)} -> {len(result)} bytes")
        return 0
    except (PackError, OSError, subprocess.CalledProcessError, zlib.error) as e:
        print(f"error: stub_pack: {e}", file=sys.stderr)
        for path in (exe, exe + ".tmp"):
            if os.path.exists(path):
                os.remove(path)
        return 1


if __name__ == "__main__":
    sys.exit(main())
