"""Builds the Python module with the project's own CMake build, for pip.

Only the library and the module are configured; the built module is copied
to where setuptools puts an extension.  Everything built goes under
build-python/, apart from the CMake builds in build*/.
"""

import os
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

SOURCE = Path(__file__).resolve().parent


class CMakeExtension(Extension):
    def __init__(self, name):
        super().__init__(name, sources=[])


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build = Path(self.build_temp).resolve() / "cmake"
        # pybind11's CMake files where its Python package says they are
        # (Debian's python3-pybind11, or pip's pybind11); else CMake searches.
        hints = []
        try:
            import pybind11
            hints.append(f"-Dpybind11_DIR={pybind11.get_cmake_dir()}")
        except ImportError:
            pass
        subprocess.run([
            "cmake", "-S", str(SOURCE), "-B", str(build),
            "-DCMAKE_BUILD_TYPE=Release",
            f"-DPython_EXECUTABLE={sys.executable}",
            "-DBOTTLENECK_PAIRING_PYTHON=ON",
            "-DBOTTLENECK_PAIRING_PYTHON_REQUIRED=ON",
            "-DBOTTLENECK_PAIRING_PROGRAM=OFF",
            "-DBOTTLENECK_PAIRING_TESTS=OFF",
            "-DBOTTLENECK_PAIRING_BENCH=OFF",
            "-DBOTTLENECK_PAIRING_INSTALL=OFF",
            *hints,
        ], check=True)
        jobs = str(os.cpu_count() or 1)
        subprocess.run(["cmake", "--build", str(build), "--target", "bottleneck_pairing_python",
                        "-j", jobs], check=True)
        built = sorted((build / "python" / "module").glob("bottleneck_pairing*"))
        if len(built) != 1:
            raise RuntimeError(f"expected one built module in {build / 'python' / 'module'}, found {built}")
        target = Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built[0], target)


BUILD_BASE = "build-python"
os.makedirs(SOURCE / BUILD_BASE, exist_ok=True)
setup(
    ext_modules=[CMakeExtension("bottleneck_pairing")],
    cmdclass={"build_ext": CMakeBuild},
    options={"build": {"build_base": BUILD_BASE}, "egg_info": {"egg_base": BUILD_BASE}},
)
