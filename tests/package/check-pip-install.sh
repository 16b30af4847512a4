#!/usr/bin/env bash
# The Python package installed by pip, offline, from the source tree into a
# fresh virtual environment over Debian's interpreter (its system packages
# seen, so NumPy and the build backend come from Debian): it imports from the
# environment alone and computes the tank example's Table 7 total of point 1.
# Usage: check-pip-install.sh SOURCE_DIR WORK PYTHON
# Exits 77 (skipped) where the interpreter has no venv or pip.
set -euo pipefail
source="$1"
work="$2"
python="$3"

if ! "$python" -c 'import venv, ensurepip' 2>/dev/null; then
  echo "skipped: $python has no venv with ensurepip (Debian: apt-get install python3-venv)"
  exit 77
fi
if ! "$python" -m pip --version >/dev/null 2>&1; then
  echo "skipped: $python has no pip (Debian: apt-get install python3-pip)"
  exit 77
fi

# A new environment each time; the CMake build folder is kept, so that a
# second run rebuilds only what changed, but not setuptools' staging.
rm -rf "$work/venv" "$work/build/setuptools" "$work/build/settle.egg-info" "$work/run"
mkdir -p "$work/build" "$work/run"
"$python" -m venv --system-site-packages "$work/venv"
venv_python="$work/venv/bin/python"
if ! "$venv_python" -m pip --version >/dev/null 2>&1; then
  echo "skipped: the virtual environment of $python has no pip"
  exit 77
fi

unset PYTHONPATH
export PIP_DISABLE_PIP_VERSION_CHECK=1 SETTLE_PIP_BUILD_DIR="$work/build"
(cd "$source" && "$venv_python" -m pip install --no-build-isolation --no-index .) \
  >"$work/pip.log" 2>&1 || {
  cat "$work/pip.log"
  echo "pip install of $source failed" >&2
  exit 1
}

# Away from the source, so that only the installed package can be imported.
cd "$work/run"
"$venv_python" - "$source/examples/tank-on-soft-clay.dat" "$work/venv" <<'EOF'
import os
import sys

import _settle
import settle

deck, venv = sys.argv[1:]
for module in (settle, _settle):
    if not os.path.realpath(module.__file__).startswith(os.path.realpath(venv) + os.sep):
        sys.exit(f"{module.__name__} is imported from {module.__file__}, not from {venv}")
total = settle.compute(settle.read_deck(deck)).total_settlement[0]
print(f"point 1: {total:.3f} mm")
if f"{total:.3f}" != "502.732":
    sys.exit(f"point 1 of the tank settles {total:.3f} mm, not Table 7's 502.732 mm")
EOF
