#!/usr/bin/env python3
"""Runs TARNSWEP.COM in DOSBox, headless, and checks what a user would see.

Each scenario lays out a C: drive in a temporary folder, runs a batch file
there that starts the program, saves the text screen and cursor with
SCRDUMP.COM and records whether the exit code was 0, then checks the screen,
the files left and the exit code.

    dosbox_test.py DOS_BUILD_DIR [SCENARIO ...]
"""
import os
import shutil
import subprocess
import sys
import tempfile

BANNER = [
    "TARNSWEEP 1.1  [November 22/89]",
    "Written by the TARNSWEEP authors for nodelist keepers everywhere.",
    "",
    "",
    "This program is free: you may copy it and share it with anyone,",
    "as long as it is passed on unchanged and without charge.",
    "",
    "Working, keep your shirt on...",
    "",
]
ROWS, COLUMNS = 25, 80
TOOLS = ("TARNSWEP.COM", "SCRDUMP.COM", "STANDIN.COM")


class Screen:
    def __init__(self, dump):
        cells = dump[: ROWS * COLUMNS * 2]
        self.rows = [
            cells[r * COLUMNS * 2 : (r + 1) * COLUMNS * 2 : 2].decode("cp437").rstrip()
            for r in range(ROWS)
        ]
        self.attributes = [cells[r * COLUMNS * 2 + 1 :: 2][:COLUMNS] for r in range(ROWS)]
        self.cursor = (dump[ROWS * COLUMNS * 2], dump[ROWS * COLUMNS * 2 + 1])


class Run:
    """One DOSBox session on a fresh C: drive."""

    def __init__(self, build, files, commands, comspec="C:\\STANDIN.COM", before=""):
        self.drive = tempfile.mkdtemp(prefix="tarnsweep-dosbox-")
        for tool in TOOLS:
            shutil.copy(os.path.join(build, tool), self.drive)
        for name, content in files.items():
            with open(os.path.join(self.drive, name), "wb") as f:
                f.write(content)
        lines = ["@echo off", "cls"]
        if comspec is not None:
            lines.append("set COMSPEC=" + comspec)
        lines += before.splitlines() + commands.splitlines()
        lines += [
            "if errorlevel 1 goto bad",
            "SCRDUMP SCREEN.BIN",
            "echo 0> EXIT.TXT",
            "goto end",
            ":bad",
            "SCRDUMP SCREEN.BIN",
            "echo not 0> EXIT.TXT",
            ":end",
        ]
        self._write("RUN.BAT", "\r\n".join(lines) + "\r\n")
        conf = os.path.join(self.drive, "..", os.path.basename(self.drive) + ".conf")
        with open(conf, "w") as f:
            f.write(
                "[sdl]\nfullscreen=false\n[dosbox]\nmemsize=16\n[cpu]\ncycles=max\n"
                "[autoexec]\nmount c \"%s\"\nc:\ncall RUN.BAT\nexit\n" % self.drive
            )
        env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
        subprocess.run(
            ["dosbox", "-conf", conf, "-noconsole"],
            env=env,
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
            timeout=120,
            check=False,
            cwd=self.drive,
        )
        os.remove(conf)
        with open(os.path.join(self.drive, "SCREEN.BIN"), "rb") as f:
            self.screen = Screen(f.read())
        self.exit = self.read("EXIT.TXT").strip()

    def _write(self, name, text):
        with open(os.path.join(self.drive, name), "w", newline="") as f:
            f.write(text)

    def read(self, name):
        path = os.path.join(self.drive, name)
        if not os.path.exists(path):
            return None
        with open(path, "rb") as f:
            return f.read().decode("cp437")

    def files(self):
        skip = set(TOOLS) | {"RUN.BAT", "SCREEN.BIN", "EXIT.TXT", "STANDIN.SHT"}
        return sorted(n for n in os.listdir(self.drive) if n not in skip)

    def close(self):
        shutil.rmtree(self.drive, ignore_errors=True)


def copies(*extensions, extra=()):
    files = {"NODELIST." + e: b"nodelist\r\n" for e in extensions}
    files.update({name: b"other\r\n" for name in extra})
    return files


failures = []


def expect(condition, what):
    if not condition:
        failures.append(what)


def expect_equal(actual, expected, what):
    expect(actual == expected, "%s:\n  got      %r\n  expected %r" % (what, actual, expected))


# --- Scenarios -----------------------------------------------------------------


def prunes_through_a_dos3_interpreter(build):
    run = Run(build, copies("300", "310", "005", extra=["NODEDIFF.300"]), "TARNSWEP")
    expect_equal(run.files(), ["NODEDIFF.300", "NODELIST.005"], "files left")
    expect_equal(run.screen.rows[:11], BANNER + ["Done.", ""], "screen")
    expect_equal(run.screen.cursor, (10, 0), "cursor")
    expect_equal(run.exit, "0", "exit code")
    return run


def prunes_through_dosboxs_own_interpreter(build):
    # DOSBox's dir writes one header line, so the first three copies it
    # lists (in name order) are read as header lines and kept.
    run = Run(build, copies("304", "301", "306", "302", "305", "303"), "TARNSWEP",
              comspec="Z:\\COMMAND.COM")
    expect_equal(run.files(), ["NODELIST.301", "NODELIST.302", "NODELIST.303", "NODELIST.306"],
                 "files left")
    expect_equal(run.screen.rows[9], "Done.", "Done.")
    expect_equal(run.exit, "0", "exit code")
    return run


def without_comspec_reports_error_5(build):
    run = Run(build, copies("300", "310"), "set COMSPEC=\r\nTARNSWEP", comspec=None)
    expect_equal(run.screen.rows[:11], BANNER + ["", "Error 5  at pgm-ctr: 272"], "screen")
    expect_equal(run.screen.cursor, (10, 25), "cursor after the report's closing blank")
    expect(all(a == 7 for a in run.screen.attributes[10][:25]), "report in attribute 7")
    expect_equal(run.files(), ["NODELIST.300", "NODELIST.310"], "nothing deleted, no listing")
    expect_equal(run.exit, "0", "exit code")
    return run


def a_short_listing_reports_62_and_stays(build):
    files = copies("300", "310")
    files["STANDIN.SHT"] = b""
    run = Run(build, files, "TARNSWEP")
    expect_equal(run.screen.rows[10], "Error 62  at pgm-ctr: 352", "report")
    expect_equal(run.files(), ["NEWESTNL.$$$", "NODELIST.300", "NODELIST.310"], "files left")
    expect_equal(run.exit, "0", "exit code")
    return run


def redirected_standard_output_stays_empty(build):
    run = Run(build, copies("300", "310"), "TARNSWEP > OUT.TXT")
    expect_equal(run.read("OUT.TXT"), "", "standard output")
    expect_equal(run.screen.rows[:10], BANNER + ["Done."], "screen")
    expect_equal(run.files(), ["NODELIST.310", "OUT.TXT"], "files left")
    expect_equal(run.exit, "0", "exit code")
    return run


def dos_1_is_refused(build):
    run = Run(build, copies("300", "310"), "ver set 1 0\r\nTARNSWEP > OUT.TXT")
    expect_equal(run.read("OUT.TXT"), "Requires DOS #2.XX/3.XX", "standard output")
    expect_equal(run.screen.rows, [""] * ROWS, "nothing on the screen")
    expect_equal(run.files(), ["NODELIST.300", "NODELIST.310", "OUT.TXT"], "files left")
    expect_equal(run.exit, "0", "exit code")
    return run


def too_little_memory_is_refused(build):
    # loadfix takes all but a little conventional memory: enough to load the
    # program, not enough for its data and stack.
    free_kib = 632 - LOADFIX_KIB
    run = Run(build, copies("300", "310"), "loadfix -%d TARNSWEP > OUT.TXT" % LOADFIX_KIB)
    out = run.read("OUT.TXT") or ""
    # loadfix's own lines stand around it; the refusal has no line break of its own.
    expect("\r\nProgram too big to fit in memory%d kb freed." % LOADFIX_KIB in out,
           "standard output holds the refusal (about %d KiB free): %r" % (free_kib, out))
    expect(not any(r.startswith("TARNSWEEP") for r in run.screen.rows), "no banner")
    expect_equal(run.files(), ["NODELIST.300", "NODELIST.310", "OUT.TXT"], "files left")
    expect_equal(run.exit, "0", "exit code")
    return run


LOADFIX_KIB = 620


def from_the_bottom_row_the_banner_scrolls(build):
    run = Run(build, copies("300", "310"), "TARNSWEP", before="echo.\r\n" * 24)
    expect_equal(run.screen.rows[14:25], BANNER + ["Done.", ""], "screen")
    expect_equal(run.screen.cursor, (24, 0), "cursor")
    expect_equal(run.exit, "0", "exit code")
    return run


def from_the_bottom_row_the_report_stands_on_row_24(build):
    run = Run(build, copies("300", "310"), "set COMSPEC=\r\nTARNSWEP", comspec=None,
              before="echo.\r\n" * 24)
    expect_equal(run.screen.rows[13:23], [""] + BANNER, "banner scrolled up once more")
    expect_equal(run.screen.rows[23], "Error 5  at pgm-ctr: 272", "report on row 24")
    expect_equal(run.screen.rows[24], "", "row 25 unchanged")
    expect_equal(run.screen.cursor, (23, 25), "cursor")
    expect_equal(run.exit, "0", "exit code")
    return run


SCENARIOS = [
    prunes_through_a_dos3_interpreter,
    prunes_through_dosboxs_own_interpreter,
    without_comspec_reports_error_5,
    a_short_listing_reports_62_and_stays,
    redirected_standard_output_stays_empty,
    dos_1_is_refused,
    too_little_memory_is_refused,
    from_the_bottom_row_the_banner_scrolls,
    from_the_bottom_row_the_report_stands_on_row_24,
]


def main():
    build = sys.argv[1]
    wanted = sys.argv[2:] or [s.__name__ for s in SCENARIOS]
    failed = 0
    for scenario in SCENARIOS:
        if scenario.__name__ not in wanted:
            continue
        failures.clear()
        run = scenario(build)
        if failures:
            failed += 1
            print("FAIL %s (drive kept in %s)" % (scenario.__name__, run.drive))
            for f in failures:
                print("  " + f)
        else:
            print("ok   %s" % scenario.__name__)
            run.close()
    ran = sum(1 for s in SCENARIOS if s.__name__ in wanted)
    print("%d passed, %d failed" % (ran - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
