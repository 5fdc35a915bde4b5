#!/usr/bin/env python3
"""Configures the build on a machine whose tools cannot make 16-bit code, as
on an ARM board: a g++ that knows no -m16, a linker or an objcopy without
i386. Each is a stand-in script here. The DOS program is left out at
configure time with one message that names -DTARNSWEEP_DOS=OFF, and the
Linux program still builds.

    real_mode_probe_test.py SOURCE_DIR WORK_DIR [ROW ...]
    real_mode_probe_test.py --list
"""
import os
import shutil
import subprocess
import sys
import tempfile

# A g++ for another processor: every other flag it takes, -m16 it refuses
# in g++'s own words.
NO_M16 = """#!/bin/sh
for a; do
  if [ "$a" = -m16 ]; then
    echo "cc1plus: error: unrecognized command-line option '-m16'" >&2
    exit 1
  fi
done
exec g++ "$@"
"""
# A linker or objcopy that knows no i386.
NO_I386 = """#!/bin/sh
echo "$0: unsupported emulation or target: i386" >&2
exit 1
"""

# Each row: its name, the stand-in scripts, the settings that name them, the
# words the one message must hold (None: no message at all), and whether the
# Linux program is built too.
ROWS = [
    ("compiler_without_m16", {"g++": NO_M16},
     ["-DCMAKE_CXX_COMPILER={g++}", "-DTARNSWEEP_REAL_MODE_CXX={g++}"],
     ["TARNSWEEP_REAL_MODE_CXX", "-m16"], True),
    ("linker_without_i386", {"ld": NO_I386}, ["-DTARNSWEEP_REAL_MODE_LD={ld}"],
     ["TARNSWEEP_REAL_MODE_LD", "i386"], False),
    ("objcopy_without_i386", {"objcopy": NO_I386}, ["-DTARNSWEEP_REAL_MODE_OBJCOPY={objcopy}"],
     ["TARNSWEEP_REAL_MODE_OBJCOPY", "i386"], False),
    ("dos_turned_off", {"g++": NO_M16},
     ["-DCMAKE_CXX_COMPILER={g++}", "-DTARNSWEEP_REAL_MODE_CXX={g++}", "-DTARNSWEEP_DOS=OFF"],
     None, True),
]


def run(argv):
    return subprocess.run(argv, capture_output=True, text=True, stdin=subprocess.DEVNULL)


def check(source, work, row):
    name, scripts, settings, words, build = row
    failures = []
    folder = tempfile.mkdtemp(prefix=name + ".", dir=work)
    paths = {}
    for tool, text in scripts.items():
        paths[tool] = os.path.join(folder, "fake-" + tool)
        with open(paths[tool], "w") as f:
            f.write(text)
        os.chmod(paths[tool], 0o755)
    build_dir = os.path.join(folder, "build")
    r = run(["cmake", "-S", source, "-B", build_dir, "-G", "Ninja", "-DTARNSWEEP_TESTS=OFF"]
            + [s.format(**paths) for s in settings])
    said = r.stdout + r.stderr
    if r.returncode != 0:
        failures.append("configure failed:\n" + said[-3000:])
    left_out = said.count("TARNSWEP.COM, the DOS program, is left out")
    if words is None:
        if left_out or "-DTARNSWEEP_DOS=OFF" in said:
            failures.append("a message where the DOS program was turned off:\n" + said)
    else:
        if left_out != 1:
            failures.append("%d messages that the DOS program is left out, not one:\n%s" %
                            (left_out, said))
        for word in words + ["-DTARNSWEEP_DOS=OFF"]:
            if word not in said:
                failures.append("the message does not name %s:\n%s" % (word, said))
    if r.returncode == 0 and build:
        b = run(["cmake", "--build", build_dir])
        if b.returncode != 0:
            failures.append("the Linux program did not build:\n" + b.stdout[-3000:])
        if not os.path.isfile(os.path.join(build_dir, "tarnsweep")):
            failures.append("no tarnsweep built")
        if os.path.exists(os.path.join(build_dir, "dos", "TARNSWEP.COM")):
            failures.append("TARNSWEP.COM built all the same")
    if not failures:
        shutil.rmtree(folder)
    return failures


def main():
    if sys.argv[1:] == ["--list"]:
        print("\n".join(row[0] for row in ROWS))
        return 0
    source, work, wanted = sys.argv[1], sys.argv[2], sys.argv[3:]
    os.makedirs(work, exist_ok=True)
    failed = 0
    for row in ROWS:
        if wanted and row[0] not in wanted:
            continue
        failures = check(source, work, row)
        print("%s %s" % ("FAIL" if failures else "ok", row[0]))
        for f in failures:
            print("  " + f)
        failed += bool(failures)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
