"""The dialog templates and the program icon under Wine, checked by
build/bin/stub-templates-checks.exe: every template created as the program
creates it (pages inside their frame) and compared, control by control, with
the layout tables of tests/win32/templates_checks.cpp; the stub's icon 100 in
both sizes, and no dialog among its resources.

With TW_TEMPLATE_SHOTS=<folder> in the environment the test also saves a
screenshot of a few templates there, shown with the wizard's fonts."""

import os
import subprocess
import time
from pathlib import Path

from harness import BIN, STUB

CHECKS = BIN / "stub-templates-checks.exe"
SHOWN = (130, 137, 141, 150, 161, 200)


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
        return
    Path(folder).mkdir(parents=True, exist_ok=True)
    exe = shared_prefix.put(CHECKS, "C:\\tw\\templates")
    shared_prefix.start_server()
    for dialog in SHOWN:
        proc = subprocess.Popen(["wine", exe, "show", str(dialog), "4000"], env=shared_prefix.env(),
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(2.5)
        subprocess.run(["import", "-window", "root", "-display", shared_prefix.display,
                        str(Path(folder) / f"template-{dialog}.png")], check=True, timeout=30)
        proc.wait(timeout=60)
