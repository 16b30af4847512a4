"""settle.write_csv writes the program's CSV tables: byte for byte what
foundation-settlement --csv writes for the same deck, by the module's safe
replacement of files."""

import os
import subprocess

import pytest

import settle
from conftest import _program, computed_decks, deck_id, snapshot

TABLES = ("layers", "points", "areas")


@pytest.mark.parametrize("deck", computed_decks(), ids=deck_id)
def test_write_csv_equals_the_programs_files(deck, tmp_path):
    program_dir = tmp_path / "program"
    program_dir.mkdir()
    done = subprocess.run([_program(), str(deck), "-o", "run", "--csv", "run"],
                          cwd=program_dir, capture_output=True)
    assert done.returncode == 0, done.stderr
    names = settle.write_csv(settle.read_deck(deck), tmp_path / "py")
    assert names == tuple(f"{tmp_path / 'py'}-{t}.csv" for t in TABLES)
    for table, name in zip(TABLES, names):
        expected = (program_dir / f"run-{table}.csv").read_bytes()
        assert expected.count(b"\r\n") >= 1
        with open(name, "rb") as written:
            assert written.read() == expected, table


def test_failed_write_leaves_every_table_as_it_was(tmp_path):
    deck = computed_decks()[0]
    for table in TABLES:
        (tmp_path / f"old-{table}.csv").write_bytes(b"OLD\r\n")
    # The areas table cannot be replaced: its name is a folder.
    os.remove(tmp_path / "old-areas.csv")
    (tmp_path / "old-areas.csv").mkdir()
    before = snapshot(tmp_path)
    with pytest.raises(OSError):
        settle.write_csv(settle.read_deck(deck), tmp_path / "old")
    assert snapshot(tmp_path) == before
