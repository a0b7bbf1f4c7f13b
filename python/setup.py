"""Builds the extension uescape._uescape from the project's own sources:
the library's face (libuescape), the code page 936 side and the engine,
compiled in, so that the module needs nothing else at run time. It is
written in CPython's own C API; the headers of utfcpp and Highway come
from the system (Debian: libutfcpp-dev, libhwy-dev); nothing is
downloaded."""
import os
import re
import sys
from glob import glob

from setuptools import Extension, setup

here = os.path.dirname(os.path.abspath(__file__))
# The project's folder: this one's parent, or where a copy of this folder
# is built apart from it, UESCAPE_SOURCE_DIR.
project = os.environ.get("UESCAPE_SOURCE_DIR") or os.path.dirname(here)


def relative(*parts):
    # setuptools wants source paths relative to this folder.
    return os.path.relpath(os.path.join(project, *parts), here)


with open(os.path.join(project, "CMakeLists.txt"), encoding="utf-8") as cmake:
    version = re.search(r"project\(UEscape VERSION ([0-9.]+)", cmake.read()).group(1)

sources = sorted(os.path.join("src", os.path.basename(path)) for path in glob(os.path.join(here, "src", "*.cpp")))
sources += [relative("libuescape", name) for name in ("mode.cpp", "one_call.cpp", "saved_state.cpp", "stream.cpp")]
for folder in ("conversions", "cp936", "engine", "common", "simd"):
    sources += sorted(relative(folder, os.path.basename(path)) for path in glob(os.path.join(project, folder, "*.cpp"))
                      if not path.endswith("_generator.cpp"))

include_dirs = [project, os.path.join(project, "libuescape")]
for utfcpp in ("/usr/include/utf8cpp", "/usr/local/include/utf8cpp"):
    if os.path.exists(os.path.join(utfcpp, "utf8.h")):
        include_dirs.append(utfcpp)

link_args = []
if sys.platform == "win32":
    compile_args = ["/std:c++20", "/utf-8", "/EHsc"]
else:
    compile_args = ["-std=c++20", "-fvisibility=hidden", "-O3"]
    if sys.platform.startswith("linux"):
        link_args = ["-Wl,-z,relro", "-Wl,-z,now"]  # hardened as Debian hardens its modules

setup(
    version=version,
    ext_modules=[Extension(
        "uescape._uescape",
        sources=sources,
        include_dirs=include_dirs,
        # Every SIMD target Highway can compile here, its later AVX-512 one
        # (asked for by name) among them, as the project's own build does.
        define_macros=[("UESCAPE_STATIC", None), ("HWY_COMPILE_ALL_ATTAINABLE", None), ("HWY_WANT_AVX3_DL", None),
                       ("UESCAPE_VERSION_TEXT", f'"{version}"')],
        extra_compile_args=compile_args,
        extra_link_args=link_args,
        language="c++",
    )],
)
