"""Shared fixtures of the Python module's tests: the decks, the
foundation-settlement program run on a deck in a directory of its own, and
the files of a folder, to see that a refused or failed write changed none."""

import os
import pathlib
import stat
import subprocess
import sys

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]
EXAMPLES = sorted((ROOT / "examples").glob("*.dat"))
TEST_DECKS = sorted((ROOT / "tests" / "decks").glob("*/deck.dat"))


def computed_decks():
    """Every example, and every test deck the program ends with status 0 and
    a computed report (not the one whose loaded areas fail their checks)."""
    decks = list(EXAMPLES)
    for deck in TEST_DECKS:
        expected = deck.parent / "expected"
        if (expected / "status").read_text().strip() == "0" and \
                "TABLE 7" in (expected / "report.txt").read_text(encoding="latin-1"):
            decks.append(deck)
    return decks


def deck_id(deck):
    return deck.stem if deck.parent.name == "examples" else deck.parent.name


def _program():
    path = os.environ.get("SETTLE_PROGRAM") or str(ROOT / "build" / "foundation-settlement")
    if not os.access(path, os.X_OK):
        pytest.skip(f"the program {path} is not built")
    return path


class ProgramRun:
    def __init__(self, directory, status, console):
        self.directory = directory
        self.status = status
        self.console = console

    def output(self, name):
        return (self.directory / name).read_bytes().decode("latin-1")

    def diagnostic(self):
        """The last console line: the diagnostic of a run that failed."""
        return self.console.rstrip("\r\n").split("\r\n")[-1].strip()

    def warnings(self):
        return [line for line in self.console.split("\r\n") if line.startswith("warning: ")]


@pytest.fixture
def run_program(tmp_path):
    """Runs the program on a deck (a path or bytes) in a fresh directory."""
    counter = [0]

    def run(deck):
        counter[0] += 1
        directory = tmp_path / f"run{counter[0]}"
        directory.mkdir()
        data = deck if isinstance(deck, bytes) else pathlib.Path(deck).read_bytes()
        (directory / "deck.dat").write_bytes(data)
        (directory / "names.dat").write_text("deck.dat\nreport.txt\nresults.dat\nlog.txt\n")
        done = subprocess.run([_program()], cwd=directory, capture_output=True)
        return ProgramRun(directory, done.returncode, done.stderr.decode("latin-1"))

    return run


@pytest.fixture(scope="session")
def python_env():
    """The environment of a child interpreter that imports this settle."""
    env = dict(os.environ)
    env["PYTHONPATH"] = os.pathsep.join(p for p in sys.path if p)
    return env


def snapshot(root):
    """Every file and link under root: a link's target, a file's mode and
    bytes."""
    out = {}
    for entry in sorted(root.rglob("*")):
        name = str(entry.relative_to(root))
        if entry.is_symlink():
            out[name] = ("link", os.readlink(entry))
        elif entry.is_file():
            out[name] = (stat.S_IMODE(entry.stat().st_mode), entry.read_bytes())
    return out
