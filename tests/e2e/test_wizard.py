"""The setup wizard under Wine, clicked through as a user would: what each
page shows (frame title, texts, button captions, check states, which
controls are visible and enabled), Back over pages that are not shown and
the exit actions of the pages passed over, Cancel before and during the
installation, the language switch, the Start menu page's options, the
finish page's options and what the setup leaves on disk afterwards.

TW_GALLERY=1 saves the pictures of the pages (both layouts) to docs/gallery.
"""

import os
import random

import pytest

from harness import BIN, STUB
from system_support import craft_setup, product_record, record, text
from wizard_support import (BACK, CANCEL, COMPLETED, MARKER, NEXT, NOT_INSTALLED,
                            QUIT_QUESTION, QUIT_WHILE_INSTALLING, TOOLS, UNINSTALL_KEY, P,
                            cancel_wizard, dumped_pages, make_setup, marker_program, on_page,
                            open_wizard, pages, put_marker, q, read_lines, save_pictures)

WS_MINIMIZEBOX = 0x20000

LICENSE = "Licence of the product\r\nYou may use it.\r\n"
NOTES = "Notes of the product\r\nRead them first.\r\n"


@pytest.fixture(scope="module")
def prefix(make_prefix):
    """One prefix for the wizard runs; each setup installs into folders and
    keys of its own."""
    p = make_prefix("wizard")
    put_marker(p)
    yield p
    p.stop_server()


def start_menu_folders(prefix):
    """The all-users and the user's own Start menu program folders."""
    common = prefix.drive_c / "ProgramData/Microsoft/Windows/Start Menu/Programs"
    [own] = prefix.drive_c.glob("users/*/AppData/Roaming/Microsoft/Windows/Start Menu/Programs")
    return common, own


def run(prefix, setup, **kw):
    """Runs a setup from a folder of its own (not the one it installs into)."""
    return prefix.run_exe(setup, folder="C:\\tw\\setups\\" + setup.stem, **kw)


def box_tuples(t):
    return [(b["caption"], b["text"], b["icon"], b["buttons"], b["answer"]) for b in t.boxes]


def assert_ended(t, code):
    assert not t.timed_out and not t.crashed, t.summary()
    assert t.exit_code == code, t.summary()
    assert not t.of("error"), t.summary()


# --------------------------------------------------------------- every page

def full_setup(tmp_path, layout):
    marker = MARKER.read_bytes()
    name = f"Full{layout.capitalize()}"
    product = (f'launch = "%InstallPath%\\\\tw-marker.exe"\n'
               f'readme = "%InstallPath%\\\\readme\\\\tw-marker.exe"\n'
               f"compact_layout = {'true' if layout == 'compact' else 'false'}\n"
               "offer_group_option = true\noffer_desktop_option = true\n")
    body = ('[languages]\noffer = ["english", "german"]\nchoose_user_language = false\n\n'
            '[license]\nfile = "license.txt"\n\n[readme]\nfile = "notes.txt"\n\n'
            '[[shortcuts]]\nlink = "<Programs>\\\\%ShortcutsGroup%\\\\Tw Full.lnk"\n'
            'target = "%InstallPath%\\\\app.txt"\n\n'
            '[[shortcuts]]\nlink = "<Desktop>\\\\Tw Full.lnk"\ntarget = "%InstallPath%\\\\app.txt"\n\n')
    folder = tmp_path / name
    folder.mkdir()
    (folder / "license.txt").write_text(LICENSE.replace("\r\n", "\n"))
    (folder / "notes.txt").write_text(NOTES.replace("\r\n", "\n"))
    return make_setup(tmp_path, name, body, product, files=[
        ("app.txt", "the application"), ("tw-marker.exe", marker), ("readme/tw-marker.exe", marker)])


@pytest.mark.parametrize("layout", ["standard", "compact"])
def test_every_page_in_order_and_what_the_installation_leaves(prefix, tmp_path, layout):
    compact = layout == "compact"
    setup = full_setup(tmp_path, layout)
    name = f"Full{layout.capitalize()}"
    product = f"Tw {name}"
    chosen = f"C:\\tw\\{name}-chosen"
    common, own = start_menu_folders(prefix)
    (own / "Tw Picked").mkdir(parents=True, exist_ok=True)
    shots = {}

    def shot(n, page):
        bmp = tmp_path / f"{layout}-{n}-{page}.bmp"
        shots[f"{layout}-{n}-{page}.png"] = bmp
        return prefix.win_path(bmp)

    group_list = P(1021) if compact else P(1019)
    script = (open_wizard(f"{product} Setup")
              + on_page("Select Setup Language", snap=shot(1, "language")) + [f"click {NEXT}"]
              + on_page("Welcome to", snap=shot(2, "welcome")) + [f"click {NEXT}"]
              + on_page("License Agreement", snap=shot(3, "license"))
              + [f"click {CANCEL}", f'box-if "Are you sure" NO', f"click {NEXT}"]
              + on_page("Information", snap=shot(4, "readme")) + [f"click {NEXT}"]
              + on_page("Choose Destination Location", snap=shot(5, "destination"))
              + [f"set-text {P(1018)} {q(chosen)}", f"click {NEXT}"]
              + on_page("Select Start Menu Folder", snap=shot(6, "start-menu"))
              + [f'select {group_list} "Tw Picked"', f"check {P(1004)} 0", "sleep 100", "dump",
                 f"click {NEXT}"]
              + on_page("Ready to Install", snap=shot(7, "ready")) + [f"click {NEXT}"]
              + on_page("Setup Complete", snap=shot(9, "finish")) + [f"click {CANCEL}"])
    t = run(prefix, setup, script=script, timeout=90)
    assert_ended(t, COMPLETED)
    # The only box: the licence page's No asks the ordinary quit question.
    assert box_tuples(t) == [(f"{product} Setup", QUIT_QUESTION, "question", ["YES", "NO"], "NO")], \
        t.summary()
    language, welcome, license, readme, destination, start, start_after, ready, finish = \
        dumped_pages(t)
    for page in dumped_pages(t):
        assert page.caption == f"{product} Setup", page

    # The buttons of each page: (caption, visible, enabled) of Back, Next, Cancel.
    browsing = [("< &Back", True, True), ("&Next >", True, True), ("Cancel", True, True)]
    assert language.buttons()[1:] == browsing[1:] and language.buttons()[0][1:] == (False, False)
    for page in (welcome, readme, destination, start):
        assert page.buttons() == browsing, page
    assert license.buttons() == [("< &Back", True, True), ("&Yes", True, True), ("&No", True, True)]
    assert ready.buttons() == [("< &Back", True, True), ("&Install", True, True),
                               ("Cancel", True, True)]
    assert [b[1:] for b in finish.buttons()] == [(False, False), (False, False), (True, True)]
    assert finish.buttons()[2][0] == "&Finish"

    # Texts of the pages.
    combo = language.page[1021]
    assert combo["items"] == ["English", "German"] and combo["selected"] == 0
    assert language.text(1003) == "&Language:"
    if compact:
        assert welcome.text(1001) == "Welcome to Setup"   # text 7 replaces the title
        assert not welcome.shown(1003)
    else:
        assert welcome.text(1001) == f"Welcome to {product} setup program"
        assert welcome.text(1003).startswith("It is strongly recommemded")
    assert welcome.text(1002) == f"This program will install {product} on your computer."
    assert welcome.text(1006) == "Click Next to continue, or Cancel to exit Setup."
    assert license.text(1017).replace("\r\n", "\n").strip() == LICENSE.replace("\r\n", "\n").strip()
    assert license.text(1003) == "Do you accept all the terms of the preceding license agreement?"
    assert readme.text(1017).replace("\r\n", "\n").strip() == NOTES.replace("\r\n", "\n").strip()
    assert destination.text(1018) == f"C:\\tw\\{name}"
    assert destination.page[1013]["text"] == "B&rowse..."
    assert destination.text(1005) == "Required free space:"

    # Start menu: the group shortcut's box is checked and may be switched
    # off, so may the desktop one; there is no Quick Launch shortcut.
    assert start.check(1003) == (1, True, True)
    assert start.check(1004) == (1, True, True)
    assert start.check(1005) == (0, False, True)
    names = start.page[1021 if compact else 1019]["items"]
    assert (names[0] if compact else names[names.index(product)]) == product
    assert "Tw Picked" in names and len(names) == len({n.lower() for n in names})
    field = 1021 if compact else 1018
    assert start.text(field) == product and start_after.text(field) == "Tw Picked"
    assert start_after.check(1004)[0] == 0

    assert ready.text(1003).startswith("Click Install to begin the installation")
    # Finish: the readme and the launch options, both ticked; no restart.
    assert finish.check(1005) == (1, True, True) and finish.check(1004) == (1, True, True)
    assert not finish.shown(1006) and not finish.shown(1008) and not finish.shown(1007)
    assert finish.text(1004) == f"&Launch {product}" and finish.text(1005) == "&View the readme file"

    # What was installed, where the user chose.
    folder = prefix.unix_path(chosen)
    assert (folder / "app.txt").read_text() == "the application"
    assert (folder / "uninstall.exe").exists() and (folder / "uninstall.log").exists()
    assert (own / "Tw Picked" / "Tw Full.lnk").exists()
    assert not (own / product).exists()
    assert not list(prefix.drive_c.glob("users/*/Desktop/Tw Full.lnk"))
    entry = prefix.reg_query(UNINSTALL_KEY + f"Tw{name}")
    assert entry["UninstallString"][1] == chosen + "\\uninstall.exe"
    # The finish options opened both files, each in the installation folder.
    for opened in (folder / "readme" / "opened.txt", folder / "opened.txt"):
        assert f"folder={chosen}" in opened.read_text(), opened
    save_pictures(shots, tmp_path)


# --------------------------------------------------------------- sequence

SEQ_LOG = TOOLS + "\\seq-stages.txt"


def sequence_setup(tmp_path):
    """Welcome, destination and ready pages; tw-marker notes every stage it
    is run at (once only where said)."""
    body = pages(welcome=True, destination=True, ready=True)
    for stage, once in (("after-language", True), ("after-welcome", False),
                        ("after-license", True), ("after-readme", False), ("after-page4", True),
                        ("after-page5", True), ("after-page7", True), ("after-start-menu", True),
                        ("after-ready", True)):
        body += marker_program(SEQ_LOG, stage, stage, once)
    body += marker_program(SEQ_LOG, "dest=%InstallPath%", "after-destination")
    return make_setup(tmp_path, "Seq", body, files=[("a.txt", "a")])


def test_back_next_exit_actions_and_cancel_on_the_ready_page(prefix, tmp_path):
    setup = sequence_setup(tmp_path)
    typed = "C:\\tw\\SeqTyped\\"
    script = (open_wizard("Tw Seq Setup") + on_page("Welcome to")
              + ["key ENTER"]      # Enter acts as Next
              + on_page("Choose Destination Location")
              + [f"set-text {P(1018)} {q(typed)}", f"click {BACK}"]
              + on_page("Welcome to") + [f"click {NEXT}"]
              + on_page("Choose Destination Location") + [f"click {NEXT}"]
              + on_page("Ready to Install")
              + [f"click {CANCEL}", 'box-if "Are you sure" NO', "sleep 300", "dump",
                 f"click {CANCEL}", 'box-if "Are you sure" YES'])
    t = run(prefix, setup, script=script, timeout=60)
    assert_ended(t, NOT_INSTALLED)
    welcome, dest, welcome2, dest2, ready, ready_after_no = dumped_pages(t)
    # Back on the first page shown is hidden; later pages show it.
    assert welcome.buttons()[0][1:] == (False, False) and welcome2.buttons()[0][1:] == (False, False)
    assert dest.buttons()[0][1:] == (True, True) and ready.buttons()[0][1:] == (True, True)
    # The folder typed before Back came back without its trailing backslash.
    assert dest.text(1018) == "C:\\tw\\Seq" and dest2.text(1018) == typed.rstrip("\\")
    assert ready_after_no.text(1001) == "Ready to Install"
    assert [b["text"] for b in t.boxes] == [QUIT_QUESTION, QUIT_QUESTION], t.summary()
    # The pages passed over ran their actions in page order as the wizard
    # moved on; the disabled page before the first one shown never did.
    # Going over the welcome page again repeated only what is not run-once,
    # and the destination page's action saw the folder the user chose.
    assert read_lines(prefix, SEQ_LOG) == [
        "after-welcome", "after-license", "after-readme", "after-page4", "after-page5",
        "after-welcome", "after-readme",
        "dest=C:\\tw\\SeqTyped", "after-page7", "after-start-menu"]
    # Cancelled before the installation: nothing was written.
    assert not prefix.unix_path("C:\\tw\\SeqTyped").exists()
    assert prefix.reg_query(UNINSTALL_KEY + "TwSeq") is None


# --------------------------------------------------------------- cancel while installing

def slow_setup(tmp_path, name, layout):
    """Enough files that the installation lasts a few seconds."""
    rng = random.Random(7)
    files = [(f"d{i // 100}/f{i}.bin", rng.randbytes(16384)) for i in range(2000)]
    product = "compact_layout = true" if layout == "compact" else ""
    return make_setup(tmp_path, name, pages(ready=True, finish=True), product, files=files)


# The installation goes on after No (compact layout) and is rolled back after
# Yes (standard layout).
@pytest.mark.parametrize("answer,layout", [("NO", "compact"), ("YES", "standard")])
def test_cancel_while_installing_holds_the_thread(prefix, tmp_path, answer, layout):
    name = f"Slow{answer.capitalize()}"
    setup = slow_setup(tmp_path, name, layout)
    picture = tmp_path / f"{layout}-8-progress.bmp"
    held = ["wait-box", "dump", "sleep 1500", "dump", f'box-if "in progress" {answer}']
    script = (open_wizard(f"Tw {name} Setup") + on_page("Ready to Install", dump=False)
              + [f"click {NEXT}", f'wait-text {P(1001)} "Installing"', "sleep 200", "dump",
                 f"snap {q(prefix.win_path(picture))}", f"click {CANCEL}"] + held)
    if answer == "NO":
        script += on_page("Setup Complete") + [f"click {CANCEL}"]
    t = run(prefix, setup, script=script, timeout=120)
    folder = prefix.unix_path(f"C:\\tw\\{name}")
    dumps = dumped_pages(t)
    running, held1, held2 = dumps[:3]
    assert running.text(1001) == "Installing", running
    assert [b[1:] for b in running.buttons()[:2]] == [(False, False), (False, False)]
    assert running.buttons()[2] == ("Cancel", True, True)
    # While the question is open the installation stands still.
    pos = held1.page[1023]["pos"]
    assert 0 <= pos < 100 and held2.page[1023]["pos"] == pos, (held1.page[1023], held2.page[1023])
    assert box_tuples(t)[0] == (f"Tw {name} Setup", QUIT_WHILE_INSTALLING, "question",
                                ["YES", "NO"], answer), t.summary()
    if answer == "NO":
        # Released, it went on to the end.
        assert_ended(t, COMPLETED)
        assert dumps[3].text(1001) == "Setup Complete"
        assert len(list(folder.rglob("*.bin"))) == 2000
        assert prefix.reg_query(UNINSTALL_KEY + f"Tw{name}") is not None
    else:
        assert_ended(t, NOT_INSTALLED)
        # Rolled back: no file, folder, uninstaller or uninstall entry.
        assert not folder.exists(), list(folder.rglob("*"))[:5]
        assert prefix.reg_query(UNINSTALL_KEY + f"Tw{name}") is None
    assert len(t.boxes) == 1, t.summary()
    save_pictures({picture.with_suffix(".png").name: picture}, tmp_path)


def test_status_labels_written_by_a_worker_thread_keep_no_old_text(shared_prefix):
    """build/bin/stub-status-checks.exe: SetStatusText from a second thread
    on a transparent label of the progress page template."""
    t = shared_prefix.run_exe(BIN / "stub-status-checks.exe", timeout=60)
    assert not t.timed_out and not t.crashed and t.exit_code == 0, t.summary()


def test_a_failure_answered_no_closes_the_wizard_after_the_rollback(prefix, tmp_path):
    setup = make_setup(tmp_path, "Abort", pages(ready=True, finish=True),
                       files=[("a.txt", "a"), ("sub/b.txt", "b")])
    folder = prefix.unix_path("C:\\tw\\Abort")
    folder.mkdir(parents=True)
    (folder / "sub").write_text("a file where the setup wants a folder")
    t = run(prefix, setup, script=open_wizard() + on_page("Ready", dump=False)
            + [f"click {NEXT}", 'box-if "Error creating" NO'], timeout=60)
    # The installation stopped, was rolled back, and the wizard closed by
    # itself without the finish page.
    assert_ended(t, NOT_INSTALLED)
    assert [b["text"].startswith("Error creating") for b in t.boxes] == [True], t.summary()
    assert [p.name for p in folder.iterdir()] == ["sub"]
    assert prefix.reg_query(UNINSTALL_KEY + "TwAbort") is None


# --------------------------------------------------------------- language

def test_choosing_another_language_relabels_frame_buttons_and_page(prefix, tmp_path):
    body = ('[languages]\noffer = ["english", "german"]\nchoose_user_language = false\n\n'
            '[texts.english.language]\n0 = "Tw Lang Setup"\n\n'
            '[texts.german.language]\n0 = "Tw Lang Installation"\n\n'
            + pages(language=True, welcome=True, ready=True))
    setup = make_setup(tmp_path, "Lang", body)
    script = (open_wizard("Tw Lang Setup") + on_page("Select Setup Language")
              + [f'select {P(1021)} "German"'] + on_page("Sprache") 
              + [f'select {P(1021)} "German"', "sleep 300", "dump", f"click {NEXT}"]
              + on_page("Willkommen zum Setup") + [f"click {BACK}"]
              + on_page("Sprache") + [f'select {P(1021)} "English"'] + on_page("Select Setup")
              + cancel_wizard("Tw Lang Setup")[2:])
    t = run(prefix, setup, script=script, timeout=60)
    assert_ended(t, NOT_INSTALLED)
    english, german, german_again, welcome, back, english_again = dumped_pages(t)
    assert english.caption == "Tw Lang Setup"
    assert int(t.of("dump")[0]["style"], 16) & WS_MINIMIZEBOX   # no background: it may be minimised
    assert english.buttons()[1:] == [("&Next >", True, True), ("Cancel", True, True)]
    assert german.caption == "Tw Lang Installation"
    assert [b[0] for b in german.buttons()] == ["< &Zurück", "&Weiter >", "Abbrechen"]
    assert german.text(1001) == "Sprache für das Setup wählen"
    assert german.text(1003) == "&Sprache:"
    # The combo keeps its names; choosing the selected entry changes nothing.
    assert german.page[1021]["items"] == ["English", "German"] and german.page[1021]["selected"] == 1
    assert german_again.text(1001) == german.text(1001)
    # The next page and the page reached by Back are German too.
    assert welcome.text(1002) == "Dieses Programm installiert Tw Lang auf Ihrem Computer."
    assert back.page[1021]["selected"] == 1
    assert english_again.caption == "Tw Lang Setup" and english_again.text(1003) == "&Language:"
    # The quit question is asked in the language chosen last.
    assert [b["text"] for b in t.boxes] == [QUIT_QUESTION], t.summary()


def test_in_front_of_a_background_window(prefix, tmp_path):
    body = ('[background]\ntop_color = "#003366"\nbottom_color = "#000000"\n\n'
            + pages(welcome=True, ready=True))
    setup = make_setup(tmp_path, "Bg", body, "background_has_caption = true")
    t = run(prefix, setup, script=open_wizard() + on_page("Welcome to") + cancel_wizard()[2:],
            timeout=60)
    assert_ended(t, NOT_INSTALLED)
    # The background's title is the page's title, variables replaced.
    windows = {w["class"]: w["caption"] for w in t.of("window")}
    assert windows == {"TarnwickBGWindow": "Tw Bg Setup", "#32770": "Tw Bg Setup"}, t.summary()
    # The frame cannot be minimised away from its background.
    assert not int(t.of("dump")[0]["style"], 16) & WS_MINIMIZEBOX
    assert box_tuples(t) == [("Tw Bg Setup", QUIT_QUESTION, "question", ["YES", "NO"], "YES")]


# --------------------------------------------------------------- start menu

# Shortcuts of the setup, [product] options, then the expected (checked,
# enabled) of the group, desktop and Quick Launch boxes and whether the
# group name controls are enabled.
GROUP_LINK = '[[shortcuts]]\nlink = "<Programs>\\\\%ShortcutsGroup%\\\\A.lnk"\ntarget = "x"\n\n'
DESKTOP_LINK = '[[shortcuts]]\nlink = "<Desktop>\\\\A.lnk"\ntarget = "x"\n\n'
QUICK_LINK = '[[shortcuts]]\nlink = "<QuickLaunch>\\\\A.lnk"\ntarget = "x"\n\n'
START_MENU_CASES = {
    # No group shortcut: the box is off and fixed, and so is the name.
    "no-group-shortcut": ("", "offer_group_option = true\noffer_desktop_option = true",
                          (0, False), (0, False), (0, False), False),
    # Group shortcuts the user may not switch off: checked, fixed, name free.
    "group-not-offered": (GROUP_LINK, "", (1, False), (0, False), (0, False), True),
    "group-offered": (GROUP_LINK, "offer_group_option = true", (1, True), (0, False), (0, False), True),
    "desktop-and-quick-launch": (DESKTOP_LINK + QUICK_LINK,
                                 "offer_desktop_option = true\noffer_quicklaunch_option = true",
                                 (0, False), (1, True), (1, True), False),
    "desktop-not-offered": (DESKTOP_LINK, "offer_quicklaunch_option = true",
                            (0, False), (1, False), (0, False), False),
}


@pytest.fixture(scope="module")
def start_menu_prefix(make_prefix):
    """Folders in both Start menus, one of them in both under different case."""
    p = make_prefix("startmenu")
    common, own = start_menu_folders(p)
    for folder in (common / "Zeta", common / "Beta", own / "alpha", own / "zeta"):
        folder.mkdir(parents=True, exist_ok=True)
    (own / "not-a-folder.lnk").write_text("x")
    yield p
    p.stop_server()


@pytest.mark.parametrize("layout", ["standard", "compact"])
@pytest.mark.parametrize("case", START_MENU_CASES)
def test_start_menu_options(start_menu_prefix, tmp_path, case, layout):
    links, options, group, desktop, quick, name_enabled = START_MENU_CASES[case]
    compact = layout == "compact"
    product = options + ("\ncompact_layout = true" if compact else "")
    body = pages(start_menu=True, ready=True) + links
    setup = make_setup(tmp_path, f"SM{case}{layout}".replace("-", ""), body, product)
    click_group = [f"check {P(1003)} 0", "sleep 100", "dump"] if group == (1, True) else []
    script = (open_wizard() + on_page("Select Start Menu Folder") + click_group
              + cancel_wizard()[2:])
    t = run(start_menu_prefix, setup, script=script, timeout=60)
    assert_ended(t, NOT_INSTALLED)
    page = dumped_pages(t)[0]
    assert (page.check(1003)[:2], page.check(1004)[:2], page.check(1005)[:2]) == \
        (group, desktop, quick), page.page
    names = [1021] if compact else [1018, 1019]
    assert [page.page[i]["enabled"] for i in names] == [name_enabled] * len(names)
    # The group name first, then each Start menu folder once, ignoring case;
    # the list box sorts, the compact combo keeps the order of adding.
    group_name = page.text(1021 if compact else 1018)
    items = page.page[1021 if compact else 1019]["items"]
    assert sorted(n.lower() for n in items) == sorted({n.lower() for n in items})
    assert {"alpha", "Beta", "Zeta"} <= set(items) and "zeta" not in items
    assert "not-a-folder.lnk" not in items
    if compact:
        assert items[0] == group_name
        assert items.index("Zeta") < items.index("alpha")   # all users first
    else:
        assert items == sorted(items, key=str.lower)
    assert items[page.page[1021 if compact else 1019]["selected"]] == group_name
    if click_group:
        unticked = dumped_pages(t)[1]
        assert unticked.check(1003)[0] == 0
        assert [unticked.page[i]["enabled"] for i in names] == [False] * len(names)


# --------------------------------------------------------------- finish

FINISH_CASES = {
    # readme, launch, restart: the boxes shown (id: checked) and the rows.
    "launch-only": ('launch = "%InstallPath%\\\\tw-marker.exe"', {1004: 1}),
    "readme-only": ('readme = "%InstallPath%\\\\tw-marker.exe"', {1005: 1}),
    "restart": ('launch = "%InstallPath%\\\\tw-marker.exe"\nreboot_required = true', {1006: 1}),
}


@pytest.mark.parametrize("case", FINISH_CASES)
def test_finish_page_options(prefix, tmp_path, case):
    product, shown = FINISH_CASES[case]
    name = "Fin" + case.replace("-", "").capitalize()
    setup = make_setup(tmp_path, name, pages(finish=True), product,
                       files=[("tw-marker.exe", MARKER.read_bytes())])
    script = open_wizard() + on_page("Setup Complete")
    if case == "restart":
        # Unticked, the restart is left to the user, who is told so.
        script += [f"check {P(1006)} 0", f"click {CANCEL}", "box OK"]
    else:
        script += ["key ENTER", "sleep 500", "dump", "key ESCAPE"]   # Escape acts as Finish
    t = run(prefix, setup, script=script, timeout=60)
    assert_ended(t, COMPLETED)
    page = dumped_pages(t)[0]
    boxes = {i: page.page[i] for i in (1004, 1005, 1006) if page.shown(i)}
    assert {i: c["checked"] for i, c in boxes.items()} == shown, page.page
    opened = prefix.unix_path(f"C:\\tw\\{name}") / "opened.txt"
    if case == "restart":
        assert page.shown(1008) and page.text(1008).startswith("To complete the installation of")
        assert page.text(1003) == ("The system configuration has been changed; the change takes "
                                   "effect when the computer restarts.")
        assert box_tuples(t) == [(f"Tw {name} Setup",
                                  f"You must restart your computer before you use Tw{name}.",
                                  "none", ["OK"], "OK")], t.summary()
        assert not opened.exists()   # a restart is due: nothing is opened
    else:
        assert not page.shown(1008) and page.text(1003) == "Click Finish to exit Setup."
        # Enter did nothing on the finish page; Escape closed it without a question.
        assert dumped_pages(t)[1].text(1001) == "Setup Complete" and t.boxes == [], t.summary()
        assert "folder=" in opened.read_text()
    if case == "launch-only":
        # The launch box moved up into the readme box's row.
        assert page.page[1004]["rect"][1] == page.page[1005]["rect"][1]


def test_a_required_restart_without_finish_page_is_asked_for(prefix, tmp_path):
    setup = make_setup(tmp_path, "RestartAsk", pages(ready=True), "reboot_required = true",
                       files=[("a.txt", "a")])
    t = run(prefix, setup, script=open_wizard() + on_page("Ready", dump=False)
                       + [f"click {NEXT}", 'box-if "Restart the system now?" NO'], timeout=60)
    assert_ended(t, COMPLETED)
    assert box_tuples(t) == [(
        "Tw RestartAsk Setup", "To complete the installation your computer must be restarted. \n"
        "The system configuration has been changed. \n\nRestart the system now?", "question",
        ["YES", "NO"], "NO")], t.summary()


# --------------------------------------------------------------- short and odd scripts

def test_a_progress_only_setup_installs_and_closes_by_itself(prefix, tmp_path):
    setup = make_setup(tmp_path, "Quick", pages() + marker_program(
        "C:\\tw\\Quick-stages.txt", "after-install", "after-install"), files=[("a.txt", "a")])
    t = run(prefix, setup, timeout=60)
    assert_ended(t, COMPLETED)
    assert t.boxes == [], t.summary()
    assert [w["caption"] for w in t.of("window")] == ["Tw Quick Setup"], t.summary()
    assert prefix.unix_path("C:\\tw\\Quick\\a.txt").read_text() == "a"
    assert read_lines(prefix, "C:\\tw\\Quick-stages.txt") == ["after-install"]


def crafted(tmp_path, name, enabled, layout=0):
    """A hand-made script: the product, page switches (record type 2) and a
    title text for the progress page."""
    product = bytearray(product_record(f"Tw {name}", key=f"Tw{name}"))
    product[-2] |= layout
    switches = bytes(1 if i in enabled else 0 for i in range(12))
    records = [bytes(product), record(1, text("%InstallPath%") + text(f"C:\\tw\\{name}-app")),
               record(1, text("%UninstallerFileName%") + text("uninstall.exe")),
               record(2, switches),
               record(5, bytes([9, 0, 10, 0]) + text("Crafted Setup"))]
    return craft_setup(records, tmp_path / f"{name}.exe")


@pytest.mark.parametrize("case,enabled", [("none", []), ("slots-without-dialogs", [4, 5, 7])])
def test_a_script_that_shows_no_page_ends_without_a_window(prefix, tmp_path, case, enabled):
    t = run(prefix, crafted(tmp_path, f"NoPage{len(enabled)}", enabled), timeout=30)
    assert_ended(t, NOT_INSTALLED)
    assert t.boxes == [] and t.of("window") == [], t.summary()
    assert not prefix.unix_path(f"C:\\tw\\NoPage{len(enabled)}-app").exists()


def test_slots_without_dialogs_are_passed_over(prefix, tmp_path):
    t = run(prefix, crafted(tmp_path, "Slots", [4, 10]), timeout=60)
    assert_ended(t, COMPLETED)
    assert prefix.reg_query(UNINSTALL_KEY + "TwSlots") is not None
    assert [w["caption"] for w in t.of("window")] == ["Crafted Setup"], t.summary()


# --------------------------------------------------------------- corner link

@pytest.mark.parametrize("hidden", [False, True])
def test_the_corner_label_opens_the_makers_page(prefix, tmp_path, hidden):
    """Wine hands web addresses to the Unix programs its WineBrowser key
    names: here a script that notes the address."""
    seen = tmp_path / "browser.txt"
    browser = tmp_path / "browser.sh"
    browser.write_text(f'#!/bin/sh\necho "$1" >> "{seen}"\n')
    browser.chmod(0o755)
    prefix.reg_add("HKEY_CURRENT_USER\\Software\\Wine\\WineBrowser", "Browsers", str(browser))
    setup = make_setup(tmp_path, f"Link{int(hidden)}", pages(ready=True),
                       "hide_maker_link = true" if hidden else "")
    script = (open_wizard() + on_page("Ready", dump=False)
              + ["click-at 20 -36", "sleep 2500", "click-at 200 -36", "sleep 1000"]
              + cancel_wizard()[2:])
    t = run(prefix, setup, script=script, timeout=60)
    assert_ended(t, NOT_INSTALLED)
    opened = seen.read_text().split() if seen.exists() else []
    assert opened == ([] if hidden else ["https://tarnwick.org/"]), t.summary()
