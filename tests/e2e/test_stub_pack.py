"""The stub's packed code: the loader inflates .twk at start and ends the
process cleanly when the packed bytes are damaged; the packer's check keeps
loader code from referring to anything that is still packed when it runs.
"""

import struct
import sys

import pytest

from harness import REPO, STUB

sys.path.insert(0, str(REPO / "tools"))
import stub_pack  # noqa: E402

UNPACKED = REPO / "build" / "win32" / "tarnwick-stub-unpacked.exe"
MAP = REPO / "build" / "win32" / "tarnwick-stub.map"
OBJDUMP = "i686-w64-mingw32-objdump"


def packed_stub():
    data = STUB.read_bytes()
    pe = stub_pack.PeFile(data)
    return bytearray(data), pe, pe.section(b".twk"), stub_pack.pack_info_offset(data, pe)


def test_the_built_stub_is_packed_and_has_no_writable_code():
    data, pe, twk, info = packed_stub()
    packed, unpacked, _ = struct.unpack_from("<III", data, info + 4)
    assert 0 < packed <= twk.raw_size < twk.vsize == unpacked
    for s in pe.sections:
        assert not (s.flags & stub_pack.IMAGE_SCN_MEM_WRITE and s.flags & stub_pack.IMAGE_SCN_MEM_EXECUTE), s.name
    stub_pack.verify(UNPACKED.read_bytes(), bytes(data))


def _damage(kind):
    data, pe, twk, info = packed_stub()
    packed = struct.unpack_from("<I", data, info + 4)[0]
    if kind == "flipped-byte":
        data[twk.raw + packed // 2] ^= 0x5A
    elif kind == "zlib-header":
        data[twk.raw] ^= 0x0F
    elif kind == "short-stream":
        struct.pack_into("<I", data, info + 4, packed // 3)
    elif kind == "checksum":
        data[info + 12] ^= 1
    return bytes(data)


@pytest.mark.parametrize("kind", ["intact", "flipped-byte", "zlib-header", "short-stream", "checksum"])
def test_damaged_packed_code_ends_the_process_before_it_runs(shared_prefix, tmp_path, kind):
    # The bare stub is an uninstaller: intact, it reads the log beside it and
    # asks (No ends it with 3); damaged, it ends with 1 before any message.
    exe = tmp_path / f"packed-{kind}.exe"
    exe.write_bytes(STUB.read_bytes() if kind == "intact" else _damage(kind))
    log = shared_prefix.unix_path(f"C:\\tw\\packed-{kind}\\packed-{kind}.log")
    log.parent.mkdir(parents=True, exist_ok=True)
    log.write_text("=== Tarnwick log file ===\nTw Packed\nTwPacked\n0\n")
    t = shared_prefix.run_exe(exe, script=["box NO"])
    assert not t.timed_out and not t.crashed, t.summary()
    assert len(t.boxes) == (1 if kind == "intact" else 0), t.summary()
    assert t.exit_code == (3 if kind == "intact" else 1), t.summary()


def _loader_patched(tmp_path, kind):
    """A copy of the linker's output with one loader instruction changed to
    refer into .twk the way a forgotten TW_LOADER or a constant would."""
    data = bytearray(UNPACKED.read_bytes())
    pe = stub_pack.PeFile(data)
    text, twk = pe.section(b".text"), pe.section(b".twk")
    twk_start = pe.image_base + twk.va
    inputs = stub_pack.map_sections(MAP)
    (start_program,) = [i[2] for i in inputs if i[1] == stub_pack.START_SYMBOL_SECTION]
    to_file = text.raw - text.va - pe.image_base
    loader = [at for i in inputs if i[1] == ".ldr" for at in range(i[2] + to_file, i[2] + i[3] + to_file - 4)]
    for at in loader:
        if kind == "call-elsewhere" and data[at] == 0xE8 and \
                at - to_file + 5 + struct.unpack_from("<i", data, at + 1)[0] == start_program:
            # The call to StartProgram now goes to another function in .twk.
            struct.pack_into("<i", data, at + 1, struct.unpack_from("<i", data, at + 1)[0] + 0x40)
            break
        if kind == "constant-in-twk" and struct.unpack_from("<I", data, at)[0] == twk_start:
            struct.pack_into("<I", data, at, twk_start + 0x1000)
            break
    else:
        pytest.fail(f"nothing to change for {kind} in the loader")
    path = tmp_path / f"{kind}.exe"
    path.write_bytes(data)
    return path, stub_pack.PeFile(data)


@pytest.mark.parametrize("kind", ["as-linked", "call-elsewhere", "constant-in-twk"])
def test_the_loader_check_finds_references_into_the_packed_section(tmp_path, kind):
    if kind == "as-linked":
        assert stub_pack.check_loader(str(UNPACKED), str(MAP), stub_pack.PeFile(UNPACKED.read_bytes()), OBJDUMP) > 0
        return
    path, pe = _loader_patched(tmp_path, kind)
    with pytest.raises(stub_pack.PackError, match="refers to the packed section"):
        stub_pack.check_loader(str(path), str(MAP), pe, OBJDUMP)
