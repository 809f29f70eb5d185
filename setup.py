# pip install . builds the module varno with the project's CMake (no
# network: Debian's setuptools and pybind11 are used as installed; see
# docs/python.md).
import os
import pathlib
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

SOURCE = pathlib.Path(__file__).resolve().parent


class CMakeBuild(build_ext):
    """Builds the extension _varno with CMake and puts it into the package."""

    def build_extension(self, ext):
        build = pathlib.Path(self.build_temp).resolve() / "cmake"
        jobs = str(min(4, os.cpu_count() or 1))
        subprocess.check_call(
            ["cmake", "-S", str(SOURCE), "-B", str(build), "-DCMAKE_BUILD_TYPE=Release", "-DVARNO_PYTHON=ON",
             "-DVARNO_TESTS=OFF", "-DPython_EXECUTABLE=" + sys.executable])
        subprocess.check_call(["cmake", "--build", str(build), "--target", "_varno", "-j", jobs])
        target = pathlib.Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copy(build / "python" / "varno" / target.name, target)


setup(
    name="varno",
    version="1158",
    description="Design of non-hybridising DNA strand sets (the VARNO engine from Python)",
    packages=["varno"],
    package_dir={"": "python"},
    ext_modules=[Extension("varno._varno", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    python_requires=">=3.9",
)
