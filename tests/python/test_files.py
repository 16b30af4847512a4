"""The files the module writes (decks, the study's results) replace the old
ones whole: a write that fails leaves every old file byte for byte and no
temporary file beside it; a symbolic link's target is replaced in its own
folder, keeping its mode and the link; a FIFO is written through."""

import os
import stat
import subprocess
import sys
import threading

import pytest

import settle
from conftest import ROOT, snapshot

MAT = ROOT / "examples" / "mat-on-layered-clay.dat"
OLD = b"THE OLD DECK\n"


def doubled_mat():
    problem = settle.read_deck(MAT)
    problem.areas[0].load *= 2
    return problem


NEW = doubled_mat().deck_text().encode()


@pytest.fixture
def umask_027():
    old = os.umask(0o027)
    yield
    os.umask(old)


def old_deck(path, mode=0o604):
    path.parent.mkdir(exist_ok=True)
    path.write_bytes(OLD)
    path.chmod(mode)
    return path


# Each: the name written and the files there afterwards.
def existing(tmp):
    old_deck(tmp / "deck.dat")
    return tmp / "deck.dat", {"deck.dat": (0o604, NEW)}


def linked(tmp):
    old_deck(tmp / "b" / "deck.dat", 0o640)
    (tmp / "a").mkdir()
    (tmp / "a" / "link.dat").symlink_to("../b/deck.dat")
    return tmp / "a" / "link.dat", {"a/link.dat": ("link", "../b/deck.dat"),
                                    "b/deck.dat": (0o640, NEW)}


def dangling(tmp):
    (tmp / "b").mkdir()
    (tmp / "link.dat").symlink_to("b/new.dat")
    return tmp / "link.dat", {"link.dat": ("link", "b/new.dat"), "b/new.dat": (0o640, NEW)}


def new(tmp):
    return tmp / "new.dat", {"new.dat": (0o640, NEW)}  # 0666 less the umask


@pytest.mark.parametrize("setup", [existing, linked, dangling, new])
def test_deck_is_written_whole_in_its_targets_folder(setup, tmp_path, umask_027):
    path, expected = setup(tmp_path)
    doubled_mat().write_deck(path)
    assert snapshot(tmp_path) == expected


def test_fifo_is_written_through(tmp_path):
    fifo = tmp_path / "deck.dat"
    os.mkfifo(fifo)
    received = []
    reader = threading.Thread(target=lambda: received.append(fifo.read_bytes()), daemon=True)
    reader.start()
    doubled_mat().write_deck(fifo)
    reader.join(10)
    assert received == [NEW]
    assert stat.S_ISFIFO(os.lstat(fifo).st_mode)
    assert sorted(tmp_path.iterdir()) == [fifo]


@pytest.mark.parametrize("name,error", [("folder", IsADirectoryError),
                                        ("deck.dat\0.new", ValueError)],
                         ids=["a directory", "a NUL byte"])
def test_name_that_cannot_be_written_changes_nothing(name, error, tmp_path):
    (tmp_path / "folder").mkdir()
    old_deck(tmp_path / "deck.dat")
    before = snapshot(tmp_path)
    with pytest.raises(error):
        doubled_mat().write_deck(f"{tmp_path}/{name}")
    assert snapshot(tmp_path) == before


# In a child: what it writes, how the write fails, and the file-size limit.
FAILING_WRITE = """
import os, resource, signal, sys
import settle
from settle import study
what, how, limit, mat, folder = sys.argv[1:]
if how == "size limit":
    signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
    resource.setrlimit(resource.RLIMIT_FSIZE, (int(limit), int(limit)))
else:
    def interrupted(fd):
        raise KeyboardInterrupt
    os.fsync = interrupted
if what == "deck":
    problem = settle.read_deck(mat)
    problem.areas[0].load *= 2
    problem.write_deck(os.path.join(folder, "deck.dat"))
else:
    sys.exit(study.main([mat, "--samples", "20", "--workers", "1",
                         "--vary", "load:all=uniform(0.9,1.1)",
                         "--output", os.path.join(folder, "mat")]))
"""


@pytest.mark.parametrize("what,how,limit,message", [
    ("deck", "size limit", 512, "File too large"),
    ("deck", "interrupt", 0, "KeyboardInterrupt"),
    # The CSV and JSON files fit the limit, the SVG file does not: none is
    # replaced.
    ("study", "size limit", 4096, "cannot write the results: [Errno 27] File too large"),
])
def test_failed_write_leaves_every_old_file(what, how, limit, message, tmp_path, python_env):
    if what == "deck":
        old_deck(tmp_path / "deck.dat")
    else:
        for suffix in ("csv", "json", "svg"):
            old_deck(tmp_path / f"mat.{suffix}")
    before = snapshot(tmp_path)
    done = subprocess.run([sys.executable, "-c", FAILING_WRITE, what, how, str(limit), str(MAT),
                           str(tmp_path)], capture_output=True, text=True, env=python_env,
                          timeout=60)
    assert done.returncode != 0
    assert message in done.stderr
    assert snapshot(tmp_path) == before
