"""The dialog templates and the program icon under Wine, checked by
build/bin/stub-templates-checks.exe: every template created as the program
creates it (pages inside their frame) and compared, control by control, with
the layout tables of tests/win32/templates_checks.cpp; the stub's icon 100 in
both sizes, and no dialog among its resources. Then the generator
(tools/dialog_templates.py) on made-up resource files.

With TW_TEMPLATE_SHOTS=<folder> in the environment the test also saves a
screenshot of every template there, shown with the wizard's fonts."""

import os
import re
import struct
import subprocess
import sys
import time
from pathlib import Path

import pytest

from harness import BIN, REPO, STUB

sys.path.insert(0, str(REPO / "tools"))
import dialog_templates  # noqa: E402

CHECKS = BIN / "stub-templates-checks.exe"
SHOWN = (142, 162, 129, 130, 131, 132, 135, 137, 138, 139, 140, 149, 150, 151, 152, 155, 157, 158,
         159, 160, 141, 161, 200)


def run(prefix, *args):
    exe = prefix.put(CHECKS, "C:\\tw\\templates")
    return prefix.wine([exe, *args], check=False, timeout=120)


def test_every_template_matches_its_layout(shared_prefix):
    proc = run(shared_prefix)
    assert proc.returncode == 0 and " 0 failed" in proc.stdout, proc.stdout + proc.stderr
    assert "note:" not in proc.stdout, proc.stdout


def test_the_stub_has_its_icon_and_no_dialog_resources(shared_prefix):
    stub = shared_prefix.put(STUB, "C:\\tw\\templates", "stub.exe")
    proc = run(shared_prefix, "icon", stub)
    assert proc.returncode == 0 and " 0 failed" in proc.stdout, proc.stdout + proc.stderr


def test_screenshots_for_review(shared_prefix):
    folder = os.environ.get("TW_TEMPLATE_SHOTS")
    if not folder:
        pytest.skip("screenshots only with TW_TEMPLATE_SHOTS=<folder>")
    Path(folder).mkdir(parents=True, exist_ok=True)
    exe = shared_prefix.put(CHECKS, "C:\\tw\\templates")
    shared_prefix.start_server()
    shots = [(str(d), f"template-{d}") for d in SHOWN]
    shots += [(f"{d} leftover", f"template-{d}-leftover") for d in (141, 161)]
    for args, name in shots:
        dialog, *view = args.split()
        proc = subprocess.Popen(["wine", exe, "show", dialog, "4000", *view], env=shared_prefix.env(),
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(2.5)
        subprocess.run(["import", "-window", "root", "-display", shared_prefix.display,
                        str(Path(folder) / f"{name}.png")], check=True, timeout=30)
        proc.wait(timeout=60)


# --------------------------------------------------------------- the generator


def res_entry(kind, name, body):
    """One entry of a .res file, names as ordinals."""
    header = struct.pack("<II", len(body), 32) + struct.pack("<HHHH", 0xFFFF, kind, 0xFFFF, name)
    header += struct.pack("<IHHII", 0, 0x30, 0x409, 0, 0)
    return header + body + b"\0" * (-len(body) % 4)


def dialog(controls=(), font=True, caption=""):
    """A DLGTEMPLATE with the given (class, text) controls."""
    style = 0x50000044 if font else 0x50000004
    data = bytearray(struct.pack("<IIHhhhh", style, 0, len(controls), 0, 0, 100, 50))
    data += b"\0\0\0\0" + caption.encode("utf-16-le") + b"\0\0"
    if font:
        data += struct.pack("<H", 8) + "MS Sans Serif".encode("utf-16-le") + b"\0\0"
    for i, (cls, text) in enumerate(controls):
        data += b"\0" * (-len(data) % 4)
        data += struct.pack("<IIhhhhH", 0x50000000, 0, 1, 2, 3, 4, 1000 + i)
        data += cls.encode("utf-16-le") + b"\0\0" + text.encode("utf-16-le") + b"\0\0" + b"\0\0"
    return bytes(data)


def res_file(templates):
    empty = struct.pack("<II", 0, 32) + struct.pack("<HHHH", 0xFFFF, 0, 0xFFFF, 0) + bytes(16)
    return empty + b"".join(res_entry(5, name, body) for name, body in templates.items())


def generate(tmp_path, data):
    source, output = tmp_path / "in.res", tmp_path / "out.cpp"
    source.write_bytes(data)
    old = sys.argv
    sys.argv = ["dialog_templates.py", str(source), str(output)]
    try:
        code = dialog_templates.main()
    finally:
        sys.argv = old
    return code, output.read_text() if output.exists() else None


def every(body):
    return {name: body for name in dialog_templates.EXPECTED}


def test_generator_writes_predefined_classes_as_ordinals(tmp_path):
    templates = every(dialog([("STATIC", "Hi"), ("RICHEDIT", "")]))
    code, text = generate(tmp_path, res_file(templates))
    assert code == 0
    blob = bytes(int(b, 16) for b in re.findall(r"0x([0-9a-f]{2})", text.split("kIndex")[0]))
    one = dialog_templates.compact_template(129, dialog([("STATIC", "Hi"), ("RICHEDIT", "")]))
    assert blob.startswith(one) and len(blob) % 4 == 0
    assert b"\xff\xff\x82\x00" in one  # Static as an ordinal
    assert "RICHEDIT".encode("utf-16-le") in one  # other classes keep their names
    assert "{200, " in text and '".rdata$dialogs"' in text


@pytest.mark.parametrize("case, message", [
    ("missing", "missing dialog templates: 141, 200"),
    ("no-font", "no font"),
    ("other-resource", "only numbered dialogs"),
    ("truncated", "runs past the end"),
    ("control-cut", "runs past the end"),
])
def test_generator_refuses_what_the_program_cannot_use(tmp_path, capsys, case, message):
    templates = every(dialog([("STATIC", "Hi")]))
    data = None
    if case == "missing":
        del templates[141], templates[200]
    elif case == "no-font":
        templates[130] = dialog(font=False)
    elif case == "other-resource":
        data = res_file(templates) + res_entry(3, 1, b"icon")
    elif case == "truncated":
        data = res_file(templates)[:-40]
    elif case == "control-cut":
        templates[200] = dialog([("STATIC", "Hi")])[:-8]
    code, text = generate(tmp_path, data if data is not None else res_file(templates))
    assert code == 1 and text is None
    assert message in capsys.readouterr().err
