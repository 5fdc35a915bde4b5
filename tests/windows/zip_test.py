#!/usr/bin/env python3
"""The Windows zip is the same bytes from two build folders, built under
two umasks, as the other packages are: the program carries no link time
and no build folder, the zip's times are the date of the sources and its
modes do not follow the umask.

    zip_test.py SOURCE_DIR WORK_DIR
"""
import os
import shutil
import subprocess
import sys


def build(source, folder, umask):
    old = os.umask(umask)
    try:
        subprocess.run(["cmake", "-S", source, "-B", folder, "-G", "Ninja",
                        "-DCMAKE_TOOLCHAIN_FILE=%s/cmake/mingw-w64.cmake" % source,
                        "-DCMAKE_BUILD_TYPE=Release", "-DTARNSWEEP_WERROR=ON"],
                       check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", folder], check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["cpack"], cwd=folder, check=True, stdout=subprocess.DEVNULL)
    finally:
        os.umask(old)
    zips = [f for f in os.listdir(folder) if f.endswith("-win64.zip")]
    if len(zips) != 1:
        raise SystemExit("FAIL: %s holds %r" % (folder, zips))
    with open(os.path.join(folder, zips[0]), "rb") as f:
        return zips[0], f.read()


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    source, work = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    if shutil.which("x86_64-w64-mingw32-g++") is None:
        print("skip the cross compiler is not installed (tools/install-deps installs it)")
        return 0
    shutil.rmtree(work, ignore_errors=True)
    first = build(source, os.path.join(work, "one"), 0o022)
    second = build(source, os.path.join(work, "two", "deeper"), 0o077)
    if first != second:
        print("FAIL: %s differs between the two build folders" % first[0])
        return 1
    shutil.rmtree(work, ignore_errors=True)
    print("ok   %s is the same %d bytes from both" % (first[0], len(first[1])))
    return 0


if __name__ == "__main__":
    sys.exit(main())
