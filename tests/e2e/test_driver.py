"""The driver itself, against the small self-test program: what the other
end-to-end tests rely on when they find no message box."""

import pytest

from harness import DRIVER, SELFTEST, run_to_files

# MessageBox styles
MB_OK, MB_YESNO, MB_YESNOCANCEL = 0x0, 0x4, 0x3
MB_ICONERROR, MB_ICONQUESTION, MB_ICONWARNING, MB_ICONINFORMATION = 0x10, 0x20, 0x30, 0x40
IDOK, IDCANCEL, IDYES, IDNO = 1, 2, 6, 7


def boxes_args(*boxes):
    return " ".join(f'box {flags:#x} "{caption}" "{text}"' for flags, caption, text in boxes)


def test_boxes_are_read_and_answered_from_the_script(shared_prefix):
    t = shared_prefix.run_exe(SELFTEST, boxes_args(
        (MB_YESNOCANCEL | MB_ICONWARNING, "First", "Go on?"),
        (MB_YESNO | MB_ICONQUESTION, "Second", "Line one\nline two"),
        (MB_OK | MB_ICONINFORMATION, "Third", "Done.")),
        script=["box YES", 'box-if "line two" NO', "box OK"])
    assert [(b["caption"], b["text"], b["buttons"], b["icon"], b["answer"], b["scripted"])
            for b in t.boxes] == [
        ("First", "Go on?", ["YES", "NO", "CANCEL"], "warning", "YES", True),
        ("Second", "Line one\nline two", ["YES", "NO"], "question", "NO", True),
        ("Third", "Done.", ["OK"], "information", "OK", True),
    ], t.summary()
    # The program saw the answers: one hex digit each.
    assert t.exit_code == (IDYES << 8) | (IDNO << 4) | IDOK
    assert not t.of("unused") and not t.of("error")


@pytest.mark.parametrize("flags,default,answer", [
    (MB_YESNOCANCEL, None, "CANCEL"),
    (MB_YESNO, None, "NO"),
    (MB_OK | MB_ICONERROR, None, "OK"),
    (MB_YESNO, "YES,OK", "YES"),
])
def test_unexpected_boxes_get_the_default_answer(shared_prefix, flags, default, answer):
    t = shared_prefix.run_exe(SELFTEST, boxes_args((flags, "Surprise", "Unexpected")),
                              default=default)
    [box] = t.boxes
    assert box["answer"] == answer and not box["scripted"], t.summary()
    assert t.exit_code == {"CANCEL": IDCANCEL, "NO": IDNO, "OK": IDOK, "YES": IDYES}[answer]


def test_a_scripted_answer_the_box_lacks_falls_back_to_the_default(shared_prefix):
    t = shared_prefix.run_exe(SELFTEST, boxes_args((MB_OK | MB_ICONERROR, "Tarnwick", "Oops")),
                              script=["box YES"])
    [box] = t.boxes
    assert box["icon"] == "error" and box["answer"] == "OK" and not box["scripted"]
    assert t.of("error")


def test_boxes_of_started_processes_are_seen_until_the_whole_tree_ends(shared_prefix):
    # The first process starts a copy of itself and ends at once, as the
    # uninstaller will when it relaunches from the temporary folder.
    t = shared_prefix.run_exe(SELFTEST, "spawn " + boxes_args((MB_YESNO, "Child", "From the copy")),
                              script=["box YES"])
    first, child = t.processes
    assert child["parent"] == first["pid"]
    [box] = t.boxes
    assert box["pid"] == child["pid"] and box["answer"] == "YES"
    exits = {e["pid"]: e["code"] for e in t.of("process-exit")}
    assert exits == {first["pid"]: 7, child["pid"]: IDYES}
    assert t.exit_code == 7  # the started process's own code
    # The copy outlived the first process, and the driver waited for it.
    assert t.of("box")[0]["t"] > next(e["t"] for e in t.of("process-exit") if e["pid"] == first["pid"])


def test_dialog_controls_can_be_set_clicked_and_dumped(shared_prefix):
    t = shared_prefix.run_exe(SELFTEST, "dialog", script=[
        'wait-window "Selftest Page"', 'set-text 1001 "hello"', "check 1002 1", "dump",
        "click 2", "box NO",          # Cancel asks; No keeps the page
        "wait-enabled 1011", "click 1011"])
    [dump] = t.of("dump")
    controls = {c["id"]: c for c in dump["controls"]}
    assert dump["caption"] == "Selftest Page"
    assert controls[1001]["text"] == "hello"
    assert controls[1002]["checked"] == 1 and controls[1002]["text"] == "Create a shortcut"
    assert controls[1011]["text"] == "&Next >" and controls[1011]["enabled"]
    [box] = t.boxes
    assert box["text"] == "Really cancel?" and box["answer"] == "NO"
    assert t.exit_code == 100 + 1 + 2, t.summary()


def test_a_hanging_program_is_killed_at_the_timeout(shared_prefix):
    t = shared_prefix.run_exe(SELFTEST, "sleep 60000", script=["box OK"], timeout=3)
    assert t.timed_out and t.exit_code is None
    assert [e["action"] for e in t.of("unused")] == ["box OK"]


def test_a_crash_is_reported(shared_prefix):
    t = shared_prefix.run_exe(SELFTEST, "crash")
    assert t.crashed and t.exit_code == 0xC0000005


def test_the_driver_refuses_to_run_without_a_display(shared_prefix):
    env = shared_prefix.env()
    del env["DISPLAY"]
    shared_prefix.start_server()
    proc = run_to_files(["wine", str(DRIVER), "--cmdline",
                         shared_prefix.win_path(SELFTEST) + " exit 0"], env, 60)
    assert proc.returncode == 3
    assert "no display" in proc.stdout
