#!/usr/bin/env python3
"""The level of the C library's checked calls: 2 where neither the flags nor
the compiler set one, the distribution's own where its flags give one (as
dpkg-buildflags may give -D_FORTIFY_SOURCE=3), never overridden.

    fortify_test.py SOURCE_DIR WORK_DIR
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

# Each row: its name, CMAKE_CXX_FLAGS, and the one _FORTIFY_SOURCE setting
# that the host program's sources must be compiled with.
ROWS = [
    ("no level given: 2", "", "-D_FORTIFY_SOURCE=2"),
    ("the distribution's level 3 stays", "-D_FORTIFY_SOURCE=3", "-D_FORTIFY_SOURCE=3"),
]


def main():
    source, work = sys.argv[1], sys.argv[2]
    os.makedirs(work, exist_ok=True)
    failures = []
    for name, flags, wanted in ROWS:
        folder = tempfile.mkdtemp(dir=work)
        r = subprocess.run(["cmake", "-S", source, "-B", folder, "-G", "Ninja",
                            "-DTARNSWEEP_TESTS=OFF", "-DTARNSWEEP_DOS=OFF",
                            "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON", "-DCMAKE_CXX_FLAGS=" + flags],
                           capture_output=True, text=True)
        if r.returncode != 0:
            failures.append("%s: configure failed:\n%s" % (name, r.stderr[-2000:]))
            continue
        with open(os.path.join(folder, "compile_commands.json")) as f:
            commands = json.load(f)
        for c in commands:
            if not c["file"].endswith("platform/posix/main.cc"):
                continue
            given = [w for w in c["command"].split() if "_FORTIFY_SOURCE" in w]
            if given != [wanted]:
                failures.append("%s: main.cc compiled with %r, not [%r]" % (name, given, wanted))
        shutil.rmtree(folder)
    for f in failures:
        print(f)
    print("FAIL" if failures else "ok")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
