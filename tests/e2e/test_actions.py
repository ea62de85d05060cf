"""The install engine's actions under Wine: shortcuts, registry values of every
type, INI entries, associations, shared-file counts, DLL calls (cdecl and
stdcall, with 0, 1 and 2 arguments) and program launches, checked from real
record texts by build/bin/stub-actions-checks.exe, with every question the
actions ask answered through the driver."""

import shutil

from harness import BIN

ACTIONS_CHECKS = BIN / "stub-actions-checks.exe"
CALLS_DLL = BIN / "tw-calls.dll"
MARKER = BIN / "tw-marker.exe"
FOLDER = "C:\\tw\\acts"
CAPTION = "Acme Setup"


def yes_no(text):
    return (CAPTION, text, "error", ["YES", "NO"])


def test_actions_on_a_real_system(fresh_prefix):
    prefix = fresh_prefix
    for src, name in ((CALLS_DLL, None), (CALLS_DLL, "tw-planted.dll"), (MARKER, None)):
        prefix.put(src, FOLDER, name)
    report = FOLDER + "\\report.txt"
    # The questions in the order the checks raise them, each with its answer.
    script = [
        'box-if "dir.lnk" YES', 'box-if "dir.lnk" NO', 'box-if "\'Acme.lnk\'" YES',
        'box-if "registry key" NO', 'box-if "registry value" YES',
        'box-if "\'.twc\'" YES', 'box-if "for \'\'" NO',
        'box-if "error" OK', 'box-if "succ" OK', 'box-if "error" OK',
    ]
    t = prefix.run_exe(ACTIONS_CHECKS, report, folder=FOLDER, script=script, timeout=120)
    results = prefix.unix_path(report).read_text(errors="replace") if prefix.unix_path(report).exists() else ""
    assert not t.timed_out and not t.crashed, t.summary() + "\n" + results
    assert t.exit_code == 0 and " 0 failed" in results, t.summary() + "\n" + results

    system_error = [b["text"] for b in t.boxes if "registry key" in b["text"]]
    assert [(b["caption"], b["text"], b["icon"], b["buttons"]) for b in t.boxes] == [
        yes_no(f"Error creating shortcut '{FOLDER}\\dir.lnk'.  \nContinue?"),
        yes_no(f"Error creating shortcut '{FOLDER}\\dir.lnk'.  \nContinue?"),
        yes_no("Error creating shortcut 'Acme.lnk'.  \nContinue?"),
        yes_no(system_error[0] if system_error else "<no key box>"),
        yes_no("Error creating a registry value '" + "n" * 17000 + "' in the key "
               "'HKCU\\Software\\TwActs'.  \n" + t.boxes[4]["text"].split("  \n", 1)[-1]
               if len(t.boxes) > 4 else "<no value box>"),
        yes_no("Error creating the association for '.twc'. Continue?"),
        yes_no("Error creating the association for ''. Continue?"),
        ("dll function returned", "error", "none", ["OK"]),
        ("", "succ", "none", ["OK"]),
        ("dll function returned", "error", "none", ["OK"]),
    ], t.summary()
    # The key of a root that does not exist: no root name, the key path and
    # the system's reason before the question.
    key_box = system_error[0]
    assert key_box.startswith("Error creating a registry key '\\Software\\TwActs'.  \n"), key_box
    assert key_box.endswith("Continue?") and len(key_box) > len(
        "Error creating a registry key '\\Software\\TwActs'.  \nContinue?"), key_box
    # Everything the checks wrote under HKCR and HKCU is gone again, and
    # nothing was written to the classes root itself.
    assert prefix.reg_query("HKCR\\.twa") is None
    assert "Content Type" not in (prefix.reg_query("HKCR") or {})
