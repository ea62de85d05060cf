"""The full example (every record type, two languages) built by the builder
and loaded by the real stub: the script is walked to its end and acted on as
the user would see it."""

import re

from harness import EXAMPLES, build_setup
from test_startup import assert_wizard_cancelled
from wizard_support import cancel_wizard

FULL = EXAMPLES / "full" / "full.toml"


def test_the_full_example_stops_at_its_access_demand_in_english(shared_prefix, tmp_path):
    # The requirements record sits between the texts and the action records, so
    # this message (in the script's own words, with the product's caption)
    # shows that everything before it was decoded.
    exe = build_setup(FULL, tmp_path / "full-setup.exe")
    t = shared_prefix.run_exe(exe)
    assert not t.timed_out and not t.crashed, t.summary()
    assert [(b["caption"], b["icon"]) for b in t.boxes] == [("Acme Editor 2 Setup", "warning")], t.summary()
    assert "Microsoft Access 97" in t.boxes[0]["text"], t.summary()
    assert t.exit_code != 0, t.summary()


def test_the_full_example_without_its_access_demand_shows_its_wizard(shared_prefix, tmp_path):
    project = FULL.read_text(encoding="utf-8")
    project = re.sub(r'(?m)^access = "97"\n', "", project)
    copy = FULL.parent / "full-no-access.toml"
    try:
        copy.write_text(project, encoding="utf-8")
        exe = build_setup(copy, tmp_path / "full-setup.exe")
    finally:
        copy.unlink()
    t = shared_prefix.run_exe(exe, script=cancel_wizard("Acme Editor 2 Setup"))
    assert_wizard_cancelled(t, "Acme Editor 2 Setup")
