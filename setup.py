"""The Python package settle for pip: `pip install --no-build-isolation
--no-index .` builds the module _settle through the project's own CMake
(its compiler flags, exact arithmetic among them, are the build's), for the
interpreter pip runs under, and puts it beside python/settle in the wheel.

It needs only Debian's packages: python3-setuptools, python3-wheel and
python3-pip, with what the module's build needs (python3-dev, python3-numpy,
pybind11-dev, python3-pybind11, cmake, ninja-build, a C++20 compiler).

The CMake build folder is build-pip/ in the source, kept between installs so
that a second one rebuilds only what changed; SETTLE_PIP_BUILD_DIR names
another (setuptools' own staging goes under it too, never into build/).
"""

import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = Path(__file__).resolve().parent
BUILD = Path(os.environ.get("SETTLE_PIP_BUILD_DIR", ROOT / "build-pip")).resolve()


def project_version() -> str:
    """The library header's version, as CMake takes it."""
    text = (ROOT / "include" / "settle" / "version.h").read_text(encoding="ascii")
    found = re.search(r'^#define SETTLE_VERSION_STRING "(\d+\.\d+\.\d+)"$', text, re.M)
    if not found:
        sys.exit("include/settle/version.h: no SETTLE_VERSION_STRING")
    return found.group(1)


class CMakeBuild(build_ext):
    """Builds _settle with the project's CMake for this interpreter and copies
    it where setuptools puts the wheel's extension modules."""

    def run(self):
        cmake = shutil.which("cmake")
        if cmake is None:
            sys.exit("settle: cmake is needed to build the module _settle (apt-get install cmake)")
        tree = BUILD / "cmake"
        generator = ["-G", "Ninja"] if shutil.which("ninja") else []
        configure = [cmake, "-S", str(ROOT), "-B", str(tree), *generator,
                     f"-DPython_EXECUTABLE={sys.executable}",
                     "-DCMAKE_BUILD_TYPE=Release", "-DBUILD_TESTING=OFF",
                     "-DSETTLE_BENCHMARKS=OFF", "-DSETTLE_MAP=OFF", "-DSETTLE_SANITIZE=OFF",
                     "-DSETTLE_FUZZERS=OFF", "-DSETTLE_PYTHON=ON"]
        subprocess.run(configure, check=True)
        built = subprocess.run([cmake, "--build", str(tree), "--target", "settle-python"])
        if built.returncode != 0:
            sys.exit("settle: the module _settle did not build (see CMake's messages above)")
        modules = sorted((tree / "python").glob("_settle*.so"))
        if not modules:
            sys.exit("settle: CMake built no module _settle; its configuration says why "
                     "(\"Python module: not built ...\" above)")
        for ext in self.extensions:
            target = Path(self.get_ext_fullpath(ext.name))
            target.parent.mkdir(parents=True, exist_ok=True)
            shutil.copyfile(modules[-1], target)


BUILD.mkdir(parents=True, exist_ok=True)
setup(
    version=project_version(),
    package_dir={"": "python"},
    packages=["settle"],
    ext_modules=[Extension("_settle", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    options={
        "build": {"build_base": str(BUILD / "setuptools")},
        "egg_info": {"egg_base": str(BUILD)},
    },
)
