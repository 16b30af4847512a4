"""Writing the module's files: each one is replaced whole, never truncated
and then written, so that a failed write (a full disk, a file-size limit, an
interrupt) leaves the file that was there as it was.

The new text goes to a temporary file beside the file it replaces (beside a
symbolic link's target, not the link), with the mode of the file it replaces
(a new file gets 0666 less the umask), is flushed and synced, and is then
renamed over it. A name that leads to something other than a regular file (a
device such as /dev/null, a FIFO) is written directly; a directory is
refused. Renaming gives the name a new inode: other hard links to the old
file keep the old text.
"""

from __future__ import annotations

import contextlib
import errno
import os
import secrets
import stat
from typing import Iterable, List, Optional, Tuple

__all__ = ["checked_name", "write_file", "write_files"]


def checked_name(path) -> str:
    """The file name of `path` (str, bytes or path-like) as a str; a name
    holding a NUL byte, which the system would cut there, is refused."""
    name = os.fsdecode(os.fspath(path))
    if "\0" in name:
        raise ValueError(f"the file name {name!r} holds a NUL byte")
    return name


class _Staged:
    """A file ready to take its place: the temporary file written beside its
    target, or none when the target is written directly."""

    def __init__(self, target: str, data: bytes, temporary: Optional[str]):
        self.target = target
        self.data = data
        self.temporary = temporary


def _temporary_beside(target: str) -> Tuple[int, str]:
    folder, name = os.path.split(target)
    while True:
        temporary = os.path.join(folder, f".{name[:64]}.{secrets.token_hex(4)}.tmp")
        try:
            # Mode 0666 less the umask, as a new file gets.
            return os.open(temporary, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o666), temporary
        except FileExistsError:
            continue


def _stage(path, data: bytes) -> _Staged:
    target = os.path.realpath(checked_name(path))
    try:
        st = os.stat(target)
    except FileNotFoundError:
        st = None
    if st is not None and stat.S_ISDIR(st.st_mode):
        raise IsADirectoryError(errno.EISDIR, os.strerror(errno.EISDIR), os.fsdecode(path))
    if st is not None and not stat.S_ISREG(st.st_mode):
        return _Staged(target, data, None)
    fd, temporary = _temporary_beside(target)
    try:
        with open(fd, "wb") as out:
            if st is not None:
                os.fchmod(out.fileno(), stat.S_IMODE(st.st_mode))
            out.write(data)
            out.flush()
            os.fsync(out.fileno())
    except BaseException:
        os.unlink(temporary)
        raise
    return _Staged(target, data, temporary)


def write_files(files: Iterable[Tuple[object, bytes]]) -> None:
    """Writes each (path, data): every new text is written and synced before
    the first file is replaced, so a write that fails leaves every file as it
    was."""
    staged: List[_Staged] = []
    try:
        for path, data in files:
            staged.append(_stage(path, data))
        for s in staged:
            if s.temporary is None:
                with open(s.target, "wb") as out:
                    out.write(s.data)
            else:
                os.replace(s.temporary, s.target)
                s.temporary = None
    finally:
        for s in staged:
            if s.temporary is not None:
                # Gone already when an interrupt came between the rename and
                # the line after it.
                with contextlib.suppress(FileNotFoundError):
                    os.unlink(s.temporary)


def write_file(path, data: bytes) -> None:
    """Writes `data` as the whole of the file `path`, replacing it at once."""
    write_files([(path, data)])
