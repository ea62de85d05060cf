"""The wizard's destination folder logic and background window under Wine,
checked by build/bin/stub-wizard-checks.exe: CheckInstallFolder with the
message boxes it shows, the space labels of a destination page, free space and
the folder browser; the background window's gradient, captions and behaviour,
pixel by pixel, with a picture of it taken from the screen."""

import os
import shutil
import subprocess
import threading
import time

from harness import BIN, REPO

WIZARD_CHECKS = BIN / "stub-wizard-checks.exe"
FOLDER = "C:\\tw\\wizard"
CAPTION = "Acme Setup"
GALLERY = REPO / "docs" / "gallery" / "background.png"


def report_of(prefix, report):
    path = prefix.unix_path(report)
    return path.read_text(errors="replace") if path.exists() else ""


def test_folder_check_space_labels_and_browse(fresh_prefix):
    prefix = fresh_prefix
    report = FOLDER + "\\folder-report.txt"
    script = ['box-if "not valid" OK', 'box-if "drive" OK', 'box-if "free space" OK',
              'box-if "create files" OK', 'box-if "subfolders" OK',
              'wait-window "Browse"', 'click 1']
    t = prefix.run_exe(WIZARD_CHECKS, "folder " + report, folder=FOLDER, script=script, timeout=90)
    results = report_of(prefix, report)
    assert not t.timed_out and not t.crashed, t.summary() + "\n" + results
    assert t.exit_code == 0 and " 0 failed" in results, t.summary() + "\n" + results
    assert not t.of("unused"), t.summary()

    boxes = [(b["caption"], b["text"], b["icon"], b["buttons"]) for b in t.boxes]
    expected = [
        (CAPTION, "The installation folder is not valid.", "error", ["OK"]),
        (CAPTION, "The target drive does not exist: 'R:\\App'.", "error", ["OK"]),
        (CAPTION, f"There is not enough free space for '{FOLDER}'.", "error", ["OK"]),
        # A folder whose access list refuses new files and subfolders: the
        # folder itself, then a folder to be made inside it.
        (CAPTION, f"Insufficient access rights to create files in '{FOLDER}\\Locked'.", "error", ["OK"]),
        (CAPTION, f"Insufficient access rights to create subfolders in a folder '{FOLDER}\\Locked'.",
         "error", ["OK"]),
    ]
    assert boxes == expected, t.summary()


def photograph(display, target):
    """The whole screen of the display as a PNG file."""
    subprocess.run(["import", "-window", "root", "-display", display, str(target)],
                   check=True, timeout=60, capture_output=True)


def test_background_window_gradient_captions_and_behaviour(fresh_prefix, display, tmp_path):
    prefix = fresh_prefix
    report = FOLDER + "\\background-report.txt"
    ready, done = FOLDER + "\\ready", FOLDER + "\\done"
    exe = prefix.put(WIZARD_CHECKS, FOLDER)
    result = {}

    def run():
        result["proc"] = prefix.wine([exe, "background", report, ready, done], check=False, timeout=180)

    worker = threading.Thread(target=run)
    worker.start()
    picture = tmp_path / "background.png"
    try:
        deadline = time.monotonic() + 120
        while not prefix.unix_path(ready).exists() and worker.is_alive() and time.monotonic() < deadline:
            time.sleep(0.2)
        if prefix.unix_path(ready).exists():
            photograph(display, picture)
    finally:
        prefix.unix_path(done).write_text("")
        worker.join()
    proc = result["proc"]
    results = report_of(prefix, report)
    assert proc.returncode == 0 and " 0 failed" in results, results + proc.stderr[-2000:]
    assert picture.exists() and picture.stat().st_size > 10000
    # TW_GALLERY=1 keeps the picture for the README's gallery.
    if os.environ.get("TW_GALLERY"):
        GALLERY.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(picture, GALLERY)
