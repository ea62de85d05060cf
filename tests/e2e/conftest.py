"""Fixtures of the end-to-end tests: one Xvfb display and one template Wine
prefix per test run, a shared prefix for tests that change nothing, and a
fresh prefix for each test that does.

Run with:  /usr/bin/python3 -m pytest tests/e2e   (after make host win32)
"""

import os
import shutil
import subprocess
import time
from pathlib import Path

import pytest

from harness import (BIN, BUILDER, DRIVER, EXAMPLES, SELFTEST, STUB, HarnessError, WinePrefix,
                     build_setup, start_xvfb,
                     clone_prefix, create_template)


def _require(*paths):
    missing = [str(p) for p in paths if not Path(p).exists()]
    if missing:
        pytest.fail("missing build outputs (run make host win32): " + ", ".join(missing),
                    pytrace=False)


# --------------------------------------------------------------- display

def _start_xvfb():
    try:
        return start_xvfb()
    except HarnessError as e:
        pytest.fail(str(e), pytrace=False)


@pytest.fixture(scope="session")
def display():
    """The DISPLAY of an Xvfb started for this run; it is ended afterwards."""
    proc, name = _start_xvfb()
    yield name
    proc.terminate()
    try:
        proc.wait(timeout=10)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


# --------------------------------------------------------------- prefixes

@pytest.fixture(scope="session")
def wine_root(tmp_path_factory):
    root = tmp_path_factory.mktemp("wine")
    yield root
    shutil.rmtree(root, ignore_errors=True)


@pytest.fixture(scope="session")
def wine_template(wine_root, display):
    """The template prefix: booted once, never run afterwards, only copied."""
    _require(DRIVER, SELFTEST)
    started = time.monotonic()
    create_template(wine_root / "template", display)
    print(f"\nWine template prefix ready in {time.monotonic() - started:.1f} s")
    return wine_root / "template"


@pytest.fixture(scope="session")
def make_prefix(wine_root, wine_template, display):
    """make_prefix(label) clones the template into a new prefix. The caller
    stops its wineserver; the folder goes with the session's wine_root."""
    count = 0

    def make(label):
        nonlocal count
        count += 1
        path = wine_root / f"{label}-{count}"
        clone_prefix(wine_template, path)
        return WinePrefix(path, display)

    return make


@pytest.fixture(scope="session")
def shared_prefix(make_prefix):
    """A prefix for the tests that change nothing in it but their own files."""
    prefix = make_prefix("shared")
    yield prefix
    prefix.stop_server()


@pytest.fixture
def fresh_prefix(make_prefix):
    """A prefix of its own for a test that changes the system."""
    prefix = make_prefix("fresh")
    yield prefix
    prefix.stop_server()
    shutil.rmtree(prefix.path, ignore_errors=True)


@pytest.fixture(scope="session", autouse=True)
def display_guard(shared_prefix):
    """Without a working display Wine's message boxes return at once and every
    test that expects no box would pass. Prove once that a box is seen."""
    t = shared_prefix.run_exe(SELFTEST, 'box 0x10 "Guard" "Is the display there?"',
                              script=["box OK"], timeout=30)
    boxes = t.boxes
    if (len(boxes) != 1 or boxes[0]["text"] != "Is the display there?"
            or boxes[0]["icon"] != "error" or t.exit_code != 1):
        pytest.fail("the driver does not see message boxes on the test display:\n"
                    + t.summary(), pytrace=False)


# --------------------------------------------------------------- setups

@pytest.fixture(scope="session")
def hello_setup(tmp_path_factory):
    """The hello example built once with the builder."""
    _require(BUILDER, STUB)
    out = tmp_path_factory.mktemp("setups") / "hello-setup.exe"
    return build_setup(EXAMPLES / "hello" / "hello.toml", out)
