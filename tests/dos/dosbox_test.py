#!/usr/bin/env python3
"""Runs TARNSWEP.COM in DOSBox, headless, and checks what a user would see.

Each scenario lays out a C: drive in a temporary folder, runs a batch file
there that starts the program, saves the text screen and cursor with
SCRDUMP.COM and records whether the exit code was 0, then checks the screen,
the files left and the exit code.

    dosbox_test.py DOS_BUILD_DIR [SCENARIO ...]
    dosbox_test.py --list       (the scenarios' names, one a line)
"""
import os
import re
import shutil
import struct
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
BUFFER_BYTES = 80 * 50 * 2
# Tiny programs for the tests: an interpreter that writes nothing (INT 20h),
# 40-column text mode (INT 10h 0001h), and 50 rows (INT 10h 1112h, the 8x8 font).
EXTRA_PROGRAMS = {
    "NOTHING.COM": b"\xCD\x20",
    "MODE40.COM": b"\xB8\x01\x00\xCD\x10\xC3",
    "ROWS50.COM": b"\xB8\x12\x11\x31\xDB\xCD\x10\xC3",
}
TOOLS = ("TARNSWEP.COM", "SCRDUMP.COM", "STANDIN.COM", "ENVRUN.COM", "CRIT24.COM", "EAT.COM",
         "FREEMEM.COM")
LOCATIONS_H = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "base",
                           "locations.h")


def read_locations(path):
    """The location of each call site by name, from the X(name, value) list of
    base/locations.h, so that these tests expect what the program was built with."""
    with open(path) as f:
        pairs = re.findall(r"\bX\((\w+),\s*(0x[0-9A-Fa-f]+|[0-9]+)\)", f.read())
    if not pairs:
        raise SystemExit("no locations found in %s" % path)
    return {name: int(value, 0) for name, value in pairs}


LOCATIONS = read_locations(LOCATIONS_H)


def report(error_number, location):
    """The failure report as the screen shows it, its closing blank stripped."""
    return "Error %d  at pgm-ctr: %d" % (error_number, LOCATIONS[location])


class Screen:
    """The text screen as SCRDUMP.COM saved it, in the shape the BIOS gave it."""

    def __init__(self, dump):
        buffer, tail = dump[:BUFFER_BYTES], dump[BUFFER_BYTES:]
        self.cursor = (tail[0], tail[1])
        self.columns = tail[2] | (tail[3] << 8)
        self.row_count = tail[4] + 1 if tail[4] else ROWS
        width = self.columns * 2
        cells = [buffer[r * width : (r + 1) * width] for r in range(self.row_count)]
        self.rows = [row[::2].decode("cp437").rstrip() for row in cells]
        self.attributes = [row[1::2] for row in cells]


def exit_code_lines(then):
    """Batch lines that write the exit code of the program run last, exactly,
    into EXIT.TXT in the current folder, then go to the label then.
    "if errorlevel N" is true for N and above, so the tests go from 255 down;
    a redirection on an "if" line would make its file whether or not the test
    holds, so each code has its label."""
    lines = ["if errorlevel %d goto code%d" % (n, n) for n in range(255, 0, -1)]
    lines += ["goto code0"]
    for n in range(256):
        lines += [":code%d" % n, "echo %d> EXIT.TXT" % n, "goto " + then]
    return lines


def code_batch():
    """CODE.BAT: writes the exit code of the program run last into EXIT.TXT in
    the current folder, for a batch file that runs the program more than once."""
    lines = ["@echo off"] + exit_code_lines("end") + [":end"]
    return "\r\n".join(lines) + "\r\n"


class Run:
    """One DOSBox session on a fresh C: drive."""

    def __init__(self, build, files, commands, comspec="C:\\STANDIN.COM", before="", folders=()):
        self.drive = tempfile.mkdtemp(prefix="tarnsweep-dosbox-")
        self.timed_out = False
        for tool in TOOLS:
            shutil.copy(os.path.join(build, tool), self.drive)
        for name, code in EXTRA_PROGRAMS.items():
            with open(os.path.join(self.drive, name), "wb") as f:
                f.write(code)
        for name, content in files.items():
            with open(os.path.join(self.drive, name), "wb") as f:
                f.write(content)
        for name in folders:
            os.mkdir(os.path.join(self.drive, name))
        self._write("CODE.BAT", code_batch())
        lines = ["@echo off", "cls"]
        if comspec is not None:
            lines.append("set COMSPEC=" + comspec)
        lines += before.splitlines() + commands.splitlines()
        lines += exit_code_lines("dump")
        lines += [":dump", "SCRDUMP SCREEN.BIN"]
        self._write("RUN.BAT", "\r\n".join(lines) + "\r\n")
        conf = os.path.join(self.drive, "..", os.path.basename(self.drive) + ".conf")
        with open(conf, "w") as f:
            f.write(
                "[sdl]\nfullscreen=false\n[dosbox]\nmemsize=16\n[cpu]\ncycles=max\n"
                "[autoexec]\nmount c \"%s\"\nc:\ncall RUN.BAT\nexit\n" % self.drive
            )
        env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
        # A run that waits for a key never ends: its session is stopped.
        try:
            subprocess.run(
                ["dosbox", "-conf", conf, "-noconsole"],
                env=env,
                stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL,
                timeout=60,
                check=False,
                cwd=self.drive,
            )
        except subprocess.TimeoutExpired:
            self.timed_out = True
        os.remove(conf)
        dump = self.read_bytes("SCREEN.BIN")
        self.screen = Screen(dump if dump else bytes(BUFFER_BYTES + 5))
        self.exit = (self.read("EXIT.TXT") or "").strip()

    def _write(self, name, text):
        with open(os.path.join(self.drive, name), "w", newline="") as f:
            f.write(text)

    def read_bytes(self, name):
        path = os.path.join(self.drive, name)
        if not os.path.exists(path):
            return None
        with open(path, "rb") as f:
            return f.read()

    def read(self, name):
        content = self.read_bytes(name)
        return None if content is None else content.decode("cp437")

    def files(self):
        skip = set(TOOLS) | set(EXTRA_PROGRAMS) | {"RUN.BAT", "CODE.BAT", "SCREEN.BIN", "EXIT.TXT",
                                                   "STANDIN.SHT"}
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


# The stand-in lists in the DOS 3 layout in the order the drive gives;
# DOSBox's own dir writes one header line, and two lines where nothing matches.
SHELLS = (("the stand-in", "C:\\STANDIN.COM"), ("DOSBox's shell", "Z:\\COMMAND.COM"))


def in_both_shells(build, files, left, exit_code="0", last="Done.", folders=(), before="",
                   command="TARNSWEP"):
    """Runs TARNSWEP once with each interpreter; checks the files left, the
    last line on the screen and the exit code. The runs, for their drives."""
    runs = []
    for shell, comspec in SHELLS:
        run = Run(build, files, command, comspec=comspec, folders=folders, before=before)
        expect(not run.timed_out, "%s: the run ended" % shell)
        expect_equal(run.files(), sorted(left), "%s: files left" % shell)
        lines = [r for r in run.screen.rows if r]
        expect_equal(lines[-1] if lines else "", last, "%s: last line" % shell)
        expect_equal(run.exit, exit_code, "%s: exit code" % shell)
        runs.append(run)
    return runs


def nodelist(build, day, year, cut=False):
    """A nodelist that make_nodelist (beside the DOS build folder) makes for
    that day of the year; cut, only the first half of its bytes."""
    out = tempfile.mktemp(prefix="tarnsweep-dos-list-")
    subprocess.run([os.path.join(os.path.dirname(os.path.abspath(build)), "make_nodelist"), out,
                    "--day", str(day), "--year", str(year)], check=True)
    with open(out, "rb") as f:
        data = f.read()
    os.unlink(out)
    return data[:len(data) // 2] if cut else data


def a_list_named_on_the_command_line_prunes_its_copies_alone(build):
    files = copies("300", "310")
    for day in ("300", "310", "320"):
        files["FSXNET." + day] = b"fsxnet\r\n"
    files["FSXNET.TXT"] = b"notes\r\n"
    runs = in_both_shells(build, files, names(["300", "310"]) + ["FSXNET.320", "FSXNET.TXT"],
                          command="TARNSWEP FSXNET")
    # Blanks around the name are no part of it; the name in small letters
    # is the same list.
    runs += in_both_shells(build, files, names(["300", "310"]) + ["FSXNET.320", "FSXNET.TXT"],
                           command="TARNSWEP   fsxnet  ")
    # A second word names the list's diffs: the list is pruned as before,
    # then the diffs it has been made from go (300, 310: applied; 303: no
    # diff at all, older) and the one the next list is made from stays.
    files = copies("300", "310")
    diff = b";A old list\r\nD1\r\nA1\r\n;A new list\r\n"
    files.update({"NODEDIFF.300": diff, "NODEDIFF.303": b"diff\r\n", "NODEDIFF.310": diff,
                  "NODEDIFF.317": diff})
    runs += in_both_shells(build, files, ["NODEDIFF.317", "NODELIST.310"],
                           command="TARNSWEP NODELIST NODEDIFF")
    return runs


def loadfix_hands_the_program_its_own_name(build):
    # DOSBox's loadfix passes on its words, the program's name among them,
    # as TARNSWEP.TXT tells: "loadfix TARNSWEP" prunes the list named
    # TARNSWEP, and TARNSWEP.COM named in full is no list's name.
    files = copies("300", "310")
    files.update({"TARNSWEP.300": b"x\r\n", "TARNSWEP.310": b"x\r\n"})
    runs = []
    for command, left, out in [
            ("loadfix TARNSWEP > OUT.TXT", names(["300", "310"]) + ["TARNSWEP.310"], None),
            ("loadfix TARNSWEP.COM > OUT.TXT", names(["300", "310"]) + ["TARNSWEP.300",
                                                                       "TARNSWEP.310"],
             "Usage: TARNSWEP [LISTNAME [DIFFNAME]]  (NODELIST where none is given)")]:
        run = Run(build, files, command)
        expect_equal([f for f in run.files() if f != "OUT.TXT"], sorted(left),
                     "%s: files left" % command)
        if out is not None:
            expect(out in (run.read("OUT.TXT") or ""), "%s: the usage line" % command)
        runs.append(run)
    return runs


def a_folder_at_the_listing_name_is_75_at_292(build):
    # A folder named NEWESTNL.$$$ is no stale listing to delete and cannot be
    # opened as the listing: access denied where the listing is opened.
    return in_both_shells(build, copies("300", "310"), names(["300", "310"]) + ["NEWESTNL.$$$"],
                          "75", report(75, "open_listing"), folders=("NEWESTNL.$$$",))


def weekly(first, last):
    return ["%03d" % d for d in range(first, last + 1, 7)]


def names(days):
    return ["NODELIST." + d for d in days]


def the_newest_copy_is_kept_in_any_listing_order(build):
    return in_both_shells(build, copies("304", "301", "306", "302", "305", "303"),
                          names(["306"]))


def weekly_copies_across_new_year_keep_the_newest(build):
    days = weekly(302, 365) + weekly(1, 36)
    return in_both_shells(build, copies(*days), names(["036"]))


def a_year_of_weekly_copies_is_refused(build):
    days = weekly(204, 365) + weekly(1, 148)
    return in_both_shells(build, copies(*days), names(days), "80", report(80, "order_copies"))


def a_damaged_newest_copy_is_left_and_named(build):
    files = {"NODELIST.352": nodelist(build, 352, 2024),
             "NODELIST.359": nodelist(build, 359, 2024, cut=True)}
    runs = in_both_shells(build, files, names(["352", "359"]), "82",
                          report(82, "copy_passed_over"))
    for run in runs:
        expect("Passed over nodelist.359: damaged" in run.screen.rows,
               "the line that names the copy passed over: %r" % run.screen.rows)
    return runs


def a_dated_weekly_year_across_new_year_keeps_the_newest(build):
    files = {"NODELIST.%03d" % d: nodelist(build, d, 2024) for d in range(204, 366, 7)}
    files.update({"NODELIST.%03d" % d: nodelist(build, d, 2025) for d in range(1, 149, 7)})
    return in_both_shells(build, files, names(["148"]))


def copies_110_days_apart_are_refused(build):
    return in_both_shells(build, copies("050", "160"), names(["050", "160"]), "80",
                          report(80, "order_copies"))


def folders_and_empty_files_are_no_copies(build):
    files = copies("301", "303", "306")
    files["NODELIST.309"] = b""
    return in_both_shells(build, files, names(["290", "306", "309", "310"]),
                          folders=names(["310", "290"]))


def an_empty_folder_is_done(build):
    return in_both_shells(build, {"README.TXT": b"other\r\n"}, ["README.TXT"])


def dircmd_never_reaches_dir(build):
    # Thirty copies fill more than a screen: with /P dir would wait for a key.
    runs = []
    for option in ("/P", "/W", "/B", "/O-N"):
        days = ["%03d" % d for d in range(301, 331)]
        before = "set DIRCMD=%s" % option
        for run in in_both_shells(build, copies(*days), names(["330"]), before=before):
            runs.append(run)
    # SET writes the name in capitals, but a front end or Windows may hand
    # the program one in any case, and dir reads it in any case. ENVRUN
    # starts the program with ENV.BIN's strings as they stand.
    for name, option in (("dircmd", "/P"), ("Dircmd", "/W")):
        for shell, comspec in SHELLS:
            what = "%s=%s, %s" % (name, option, shell)
            days = ["%03d" % d for d in range(301, 331)]
            files = copies(*days)
            files["ENV.BIN"] = ("COMSPEC=%s\0%s=%s\0\0" % (comspec, name, option)).encode("ascii")
            run = Run(build, files, "ENVRUN C:\\TARNSWEP.COM ENV.BIN")
            expect(not run.timed_out, "%s: the run ended" % what)
            expect_equal(run.files(), ["ENV.BIN", "NODELIST.330"], "%s: files left" % what)
            lines = [r for r in run.screen.rows if r]
            expect_equal(lines[-1] if lines else "", "Done.", "%s: last line" % what)
            expect_equal(run.exit, "0", "%s: exit code" % what)
            runs.append(run)
    # The user's own environment keeps the setting.
    run = Run(build, copies("300", "310"), "TARNSWEP\r\nset > SET.TXT", before="set DIRCMD=/P")
    expect("DIRCMD=/P" in (run.read("SET.TXT") or ""), "DIRCMD is still set after the run")
    expect_equal(run.files(), ["NODELIST.310", "SET.TXT"], "files left")
    return runs + [run]


def a_daily_loop_over_the_turn_of_the_year(build):
    # One download a day, then the nightly run: every night one copy is left.
    days = ["%03d" % d for d in range(355, 367)] + ["%03d" % d for d in range(1, 11)]
    runs = []
    for shell, comspec in SHELLS:
        lines = []
        for before, day in zip([None] + days, days):
            lines += ["copy SEED.TXT NODELIST.%s > NUL" % day, "TARNSWEP > NUL",
                      "call CODE.BAT", "type EXIT.TXT >> CODES.TXT",
                      "if not exist NODELIST.%s echo %s gone >> LOG.TXT" % (day, day)]
            if before:
                lines.append("if exist NODELIST.%s echo %s left >> LOG.TXT" % (before, before))
        run = Run(build, {"SEED.TXT": b"nodelist\r\n"}, "\r\n".join(lines), comspec=comspec)
        # An "if" line's redirection makes the file even where the test fails.
        expect_equal(run.read("LOG.TXT"), "", "%s: each night one copy, the newest" % shell)
        expect_equal((run.read("CODES.TXT") or "").split(), ["0"] * len(days),
                     "%s: exit codes" % shell)
        expect_equal(run.files(), ["CODES.TXT", "LOG.TXT", "NODELIST.010", "SEED.TXT"],
                     "%s: files" % shell)
        runs.append(run)
    return runs


def three_weeks_of_nights_with_failed_downloads_and_diffs(build):
    # Nightly "TARNSWEP NODELIST NODEDIFF" over three weeks across a turn of
    # the year: most nights a whole list and its diff come, some nights the
    # download fails (cut short, a web page) or nothing comes. After each
    # night: the newest whole list, what came after it, the diffs not yet
    # applied; 82 only where something after the list kept is amiss.
    nights = [(2024, d) for d in range(352, 367)] + [(2025, d) for d in range(1, 8)]
    kinds = "wwcwwwpwwnwwwcwwwwnpww"
    files, lines, folder, expected, kept = {}, [], {}, [], None
    for (year, day), kind in zip(nights, kinds):
        stage = "%02d%03d" % (year % 100, day)
        if kind != "n":
            whole = nodelist(build, day, year)
            before = nodelist(build, day - 1 if day > 1 else 1, year)
            head = lambda b: b[:b.index(b"\n") + 1]
            data = {"w": whole, "c": whole[:len(whole) // 2],
                    "p": b"<html><body>404 Not Found</body></html>\r\n"}[kind]
            files["L%s.LST" % stage] = data
            files["D%s.DIF" % stage] = head(before) + b"D1\r\nA1\r\n" + head(whole) + b"\x1a"
            lines += ["copy L%s.LST NODELIST.%03d > NUL" % (stage, day),
                      "copy D%s.DIF NODEDIFF.%03d > NUL" % (stage, day)]
            folder["NODELIST.%03d" % day] = (kind, (year, day))
            folder["NODEDIFF.%03d" % day] = ("d", (year, day))
            if kind == "w":
                kept = (year, day)
        lines += ["TARNSWEP NODELIST NODEDIFF > NUL", "call CODE.BAT", "type EXIT.TXT >> CODES.TXT",
                  "dir /b NODE*.* >> LEFT.TXT", "echo --- >> LEFT.TXT"]
        left = sorted(n for n, (k, came) in folder.items()
                      if came > kept or (k == "w" and came == kept))
        code = "82" if any(came > kept and k in "cp" for k, came in folder.values()) else "0"
        expected.append((left, code))
        folder = {n: folder[n] for n in left}
    runs = []
    for shell, comspec in SHELLS:
        run = Run(build, files, "\r\n".join(lines), comspec=comspec)
        listed = (run.read("LEFT.TXT") or "").replace("\r", "").split("---\n")
        codes = (run.read("CODES.TXT") or "").split()
        for night, ((left, code), seen) in enumerate(zip(expected, listed)):
            expect_equal(sorted(seen.split()), left, "%s: night %d: files left" % (shell, night))
        expect_equal(codes, [code for _, code in expected], "%s: exit codes" % shell)
        runs.append(run)
    return runs


def without_comspec_reports_error_5(build):
    run = Run(build, copies("300", "310"), "set COMSPEC=\r\nTARNSWEP", comspec=None)
    expect_equal(run.screen.rows[:11], BANNER + ["", report(5, "run_listing_command")], "screen")
    expect_equal(run.screen.cursor, (10, 25), "cursor after the report's closing blank")
    expect(all(a == 7 for a in run.screen.attributes[10][:25]), "report in attribute 7")
    expect_equal(run.files(), ["NODELIST.300", "NODELIST.310"], "nothing deleted, no listing")
    expect_equal(run.exit, "5", "exit code")
    return run


def an_empty_listing_reports_62_and_stays(build):
    files = copies("300", "310")
    files["STANDIN.SHT"] = b""
    run = Run(build, files, "TARNSWEP")
    expect_equal(run.screen.rows[10], report(62, "read_file_line"), "report")
    expect_equal(run.files(), ["NEWESTNL.$$$", "NODELIST.300", "NODELIST.310"], "files left")
    expect_equal(run.exit, "62", "exit code")
    return run


USAGE = "Usage: TARNSWEP [LISTNAME [DIFFNAME]]  (NODELIST where none is given)\r\n"


def a_command_tail_gets_the_usage_and_touches_nothing(build):
    runs = []
    # Words written as the Linux examples' options, three words, and the
    # diffs named as the list are refused too.
    for tail in ("/?", "C:\\FIDO", "FSX.NET", "NODELISTS", "\tFSX NET X", "-q", "NODELIST /D",
                 "NODELIST NODELIST"):
        run = Run(build, copies("300", "310"), "TARNSWEP %s > OUT.TXT" % tail)
        expect_equal(run.read("OUT.TXT"), USAGE, "%r: standard output" % tail)
        expect(not any(r.startswith("TARNSWEEP") for r in run.screen.rows), "%r: no banner" % tail)
        expect_equal(run.files(), ["NODELIST.300", "NODELIST.310", "OUT.TXT"], "%r: files" % tail)
        expect_equal(run.exit, "2", "%r: exit code" % tail)
        runs.append(run)
    # A batch file's trailing blanks are no argument.
    run = Run(build, copies("300", "310"), "TARNSWEP   ")
    expect_equal(run.files(), ["NODELIST.310"], "trailing blanks: files left")
    expect_equal(run.exit, "0", "trailing blanks: exit code")
    return runs + [run]


def a_critical_error_is_answered_fail_where_dos_offers_it(build):
    """CRIT24 makes the first deletion, the listing's, meet a write-protected
    disk. Where DOS offers fail (DOS 3 and later, bit 3 of AH) the handler
    answers fail and DOS leaves the listing; else it answers ignore and DOS
    carries on. Either way the recorded code ends the run with its number."""
    runs = []
    listing = ["NEWESTNL.$$$", "NODELIST.300", "NODELIST.310"]
    for what, before, left in (
            ("DOS 5 offers fail", "CRIT24 F", listing),
            ("DOS 5 offers no fail here", "CRIT24 N", listing[1:]),
            ("DOS 2 knows no fail", "ver set 2 0\r\nCRIT24 F", listing[1:])):
        run = Run(build, copies("300", "310"), "TARNSWEP", before=before)
        expect(not run.timed_out, "%s: the run ended" % what)
        expect(report(70, "delete_listing") in run.screen.rows, "%s: the report" % what)
        expect_equal(run.files(), left, "%s: files left" % what)
        expect_equal(run.exit, "70", "%s: exit code" % what)
        runs.append(run)
    return runs


def map_address(build, symbol):
    with open(os.path.join(build, "TARNSWEP.map")) as f:
        found = re.search(r"0x([0-9a-f]+)\s+%s\n" % symbol, f.read())
    if not found:
        raise SystemExit("no %s in TARNSWEP.map" % symbol)
    return int(found.group(1), 16)


def an_old_processor_is_refused_with_81(build):
    # DOSBox is a 386 or later: a copy of the program whose first instruction
    # jumps to the refusal runs the refusal as an older processor would.
    with open(os.path.join(build, "TARNSWEP.COM"), "rb") as f:
        program = bytearray(f.read())
    jump_end = 0x100 + 3
    program[0:3] = b"\xE9" + struct.pack("<H", (map_address(build, "not_a_386") - jump_end) & 0xFFFF)
    runs = []
    for version, code in (("", "81"), ("ver set 1 0\r\n", "0")):
        files = copies("300", "310")
        files["OLDCPU.COM"] = bytes(program)
        run = Run(build, files, version + "OLDCPU > OUT.TXT")
        what = "DOS 1" if version else "DOS 5"
        expect_equal(run.read("OUT.TXT"), "Requires an 80386 or later processor",
                     "%s: standard output" % what)
        expect_equal(run.exit, code, "%s: exit code" % what)
        expect_equal(run.files(), ["NODELIST.300", "NODELIST.310", "OLDCPU.COM", "OUT.TXT"],
                     "%s: files" % what)
        runs.append(run)
    return runs


def an_empty_comspec_is_no_interpreter(build):
    # ENVRUN starts the program with "COMSPEC=" as its whole environment.
    run = Run(build, copies("300", "310"), "ENVRUN C:\\TARNSWEP.COM")
    expect_equal(run.screen.rows[:11], BANNER + ["", report(5, "run_listing_command")], "screen")
    expect_equal(run.files(), ["NODELIST.300", "NODELIST.310"], "nothing deleted, no listing")
    expect_equal(run.exit, "5", "exit code")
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


# The conventional memory DOSBox leaves free for a program run from a batch
# file, in KiB, with memsize 16.
DOSBOX_FREE_KIB = 632


def program_paragraphs(build):
    """What the program asks DOS to keep for it, PSP to stack top, from the map."""
    with open(os.path.join(build, "TARNSWEP.map")) as f:
        kept = re.search(r"0x([0-9a-f]+)\s+_program_paragraphs\s*=", f.read())
    if not kept:
        raise SystemExit("no _program_paragraphs in TARNSWEP.map")
    return int(kept.group(1), 16)


def loadfix_kib(build):
    """What loadfix must keep taken so that the program loads but cannot run:
    the free memory halfway between the file's size with its PSP and what
    the program needs for its code, data and stack (from the build's map)."""
    loads = os.path.getsize(os.path.join(build, "TARNSWEP.COM")) + 256
    runs = program_paragraphs(build) * 16
    if runs - loads < 2048:
        raise SystemExit("the program needs too little beyond its file to be refused in DOSBox")
    return DOSBOX_FREE_KIB - (loads + runs) // 2 // 1024


def too_little_memory_is_refused(build):
    # loadfix without a program keeps all but a little conventional memory
    # taken, enough to load the program, not enough for its data and stack;
    # the program then runs straight from the batch file, which sees its exit code.
    kib = loadfix_kib(build)
    free_kib = DOSBOX_FREE_KIB - kib
    run = Run(build, copies("300", "310"), "loadfix -%d > NUL\r\nTARNSWEP > OUT.TXT" % kib)
    expect_equal(run.read("OUT.TXT"), "Program too big to fit in memory",
                 "standard output holds the refusal alone (about %d KiB free)" % free_kib)
    expect(not any(r.startswith("TARNSWEEP") for r in run.screen.rows), "no banner")
    expect_equal(run.files(), ["NODELIST.300", "NODELIST.310", "OUT.TXT"], "files left")
    expect_equal(run.exit, "7", "exit code")
    return run



# The nightly batch file of TARNSWEP.TXT, guarded by a NEWESTNL.$$$ made
# before the run: every run that starts deletes it, a run that completes
# leaves none. It writes its verdict into VERDICT.TXT.
GUARDED_BATCH = """echo x > NEWESTNL.$$$
%s
if errorlevel 1 goto failed
if exist NEWESTNL.$$$ goto failed
echo pruned> VERDICT.TXT
goto verdict
:failed
echo failed> VERDICT.TXT
:verdict"""


def a_run_with_paragraphs_taken(build, taken):
    """A whole run, pruning three copies through the DOS 3 stand-in, while
    EAT.COM keeps `taken` paragraphs of conventional memory taken: whether
    it completed, and the free block FREEMEM.COM found just before it."""
    run = Run(build, copies("300", "310", "320"), "TARNSWEP",
              before="EAT %X\r\nFREEMEM > FREE.TXT" % taken)
    free = int((run.read("FREE.TXT") or "0").strip() or "0", 16)
    completed = run.exit == "0" and run.files() == ["FREE.TXT", "NODELIST.320"]
    run.close()
    return completed, free


DOCUMENTED_MEMORY = (
    # (file, what it says the program keeps, what it says a whole run needs)
    ("doc/TARNSWEP.TXT", r"keeps (\d+) paragraphs for itself",
     r"\* (\d+) paragraphs \([\d,]+ bytes, [\d.]+ KB\) or more: a whole run"),
    ("doc/tarnsweep.1", r"It keeps (\d+) paragraphs", r"completes with\s+(\d+) paragraphs"),
    ("doc/DESIGN.md", r"it keeps ([\d,]+) paragraphs", r"completes with ([\d,]+) paragraphs"),
)


def documented_memory():
    """The two figures each manual gives, as numbers, by file."""
    top = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    found = {}
    for path, keeps, needs in DOCUMENTED_MEMORY:
        with open(os.path.join(top, path), encoding="utf-8") as f:
            text = f.read()
        figures = [re.search(pattern, text) for pattern in (keeps, needs)]
        found[path] = tuple(int(m.group(1).replace(",", "")) if m else None for m in figures)
    return found


def the_memory_the_manuals_give_is_what_a_run_needs(build):
    """A sysop sizes a DOS machine's free memory by the manuals: the
    paragraphs the program keeps are its map's, and a whole run completes
    with the paragraphs they give free, and not with one paragraph less."""
    found = documented_memory()
    keeps, needs = found["doc/TARNSWEP.TXT"]
    for path, figures in found.items():
        expect_equal(figures, (keeps, needs), path + ": what it keeps, what a whole run needs")
    expect_equal(keeps, program_paragraphs(build),
                 "the paragraphs kept are _program_paragraphs of TARNSWEP.map")
    if needs is None:
        return []
    completed, free_then = a_run_with_paragraphs_taken(build, 1)
    expect(completed, "a whole run completes with all but one paragraph taken")
    taken = 1
    for free, completes in ((needs, True), (needs - 1, False)):
        # Each further paragraph taken is one less free, give or take the
        # block EAT.COM keeps: a session or two more find the exact count.
        for _ in range(3):
            if free_then == free:
                break
            taken += free_then - free
            completed, free_then = a_run_with_paragraphs_taken(build, taken)
        expect_equal(free_then, free, "paragraphs free when the program starts")
        expect_equal(completed, completes, "a whole run completes with %d paragraphs free" % free)
    return []


def the_batch_guard_tells_a_run_dos_never_started(build):
    # (what, how TARNSWEP is run, COMSPEC, the verdict, the files left)
    rows = [
        ("a whole run", "TARNSWEP", "C:\\STANDIN.COM", "pruned", ["NODELIST.310"]),
        # The guard file goes at the start, and the interpreter writes none.
        ("a failed run, no listing written", "TARNSWEP", "C:\\NOTHING.COM", "failed",
         ["NODELIST.300", "NODELIST.310"]),
        # loadfix keeps all but about 4 KiB taken, less than DOS needs to load
        # the program at all, and ends with exit code 0, which stays.
        ("DOS never started it", "loadfix -%d > NUL\r\nTARNSWEP" % (DOSBOX_FREE_KIB - 4),
         "C:\\STANDIN.COM", "failed", ["NEWESTNL.$$$", "NODELIST.300", "NODELIST.310"]),
    ]
    runs = []
    for what, command, comspec, verdict, left in rows:
        run = Run(build, copies("300", "310"), GUARDED_BATCH % command, comspec=comspec)
        expect_equal((run.read("VERDICT.TXT") or "").strip(), verdict, what + ": the verdict")
        expect_equal([f for f in run.files() if f != "VERDICT.TXT"], left, what + ": files left")
        runs.append(run)
    never_started = runs[-1]
    expect_equal(never_started.exit, "0", "DOS never started it: the exit code stays 0")
    expect(not any(r.startswith("TARNSWEEP") for r in never_started.screen.rows),
           "DOS never started it: no banner")
    return runs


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
    expect_equal(run.screen.rows[23], report(5, "run_listing_command"), "report on row 24")
    expect_equal(run.screen.rows[24], "", "row 25 unchanged")
    expect_equal(run.screen.cursor, (23, 25), "cursor")
    expect_equal(run.exit, "5", "exit code")
    return run


def only_day_numbered_copies_count(build):
    run = Run(build, copies("350", "360", "005", "1E2", "&H7", "000", "10", "367"), "TARNSWEP")
    # Of the days, 005 is the newest across the turn of the year.
    expect_equal(run.files(), ["NODELIST.&H7", "NODELIST.000", "NODELIST.005", "NODELIST.10",
                               "NODELIST.1E2", "NODELIST.367"], "files left")
    expect_equal(run.screen.rows[9], "Done.", "Done.")
    expect_equal(run.exit, "0", "exit code")
    return run


def a_stale_listing_is_not_read(build):
    # Left by an earlier run; the interpreter this time writes nothing.
    files = copies("300", "310")
    files["NEWESTNL.$$$"] = (
        b"\r\n Volume in drive C has no label\r\n Directory of  C:\\\r\n\r\n"
        + b"".join(b"NODELIST %s    123456  11-22-89  12:00p\r\n" % d for d in (b"300", b"305", b"310"))
        + b"        3 File(s)    1234567 bytes free\r\n")
    run = Run(build, files, "TARNSWEP", comspec="C:\\NOTHING.COM")
    expect_equal(run.screen.rows[10], report(53, "open_listing"), "report")
    expect_equal(run.files(), ["NODELIST.300", "NODELIST.310"], "files left")
    expect_equal(run.exit, "53", "exit code")
    return run


def the_report_shows_on_a_40_column_screen(build):
    run = Run(build, copies("300", "310"), "MODE40\r\nset COMSPEC=\r\nTARNSWEP", comspec=None)
    expect_equal(run.screen.columns, 40, "columns")
    row = run.screen.cursor[0]
    expect_equal(run.screen.rows[row], report(5, "run_listing_command"), "report at the cursor's row")
    expect_equal(run.screen.rows[row - 1], "", "the blank line the report starts below")
    expect_equal(run.screen.cursor[1], 25, "cursor after the report's closing blank")
    expect_equal(run.exit, "5", "exit code")
    return run


def the_report_shows_on_a_50_row_screen(build):
    run = Run(build, copies("300", "310"), "ROWS50\r\n" + "echo.\r\n" * 49 +
              "set COMSPEC=\r\nTARNSWEP", comspec=None)
    expect_equal(run.screen.row_count, 50, "rows")
    expect_equal(run.screen.rows[48], report(5, "run_listing_command"), "report on the last but one row")
    expect_equal(run.screen.rows[49], "", "the last row unchanged")
    expect_equal(run.screen.rows[47], "", "the blank line above the report")
    expect_equal(run.screen.rows[46], "Working, keep your shirt on...", "the banner above")
    expect_equal(run.screen.cursor, (48, 25), "cursor")
    expect_equal(run.exit, "5", "exit code")
    return run


SCENARIOS = [
    prunes_through_a_dos3_interpreter,
    the_newest_copy_is_kept_in_any_listing_order,
    weekly_copies_across_new_year_keep_the_newest,
    a_year_of_weekly_copies_is_refused,
    a_damaged_newest_copy_is_left_and_named,
    a_dated_weekly_year_across_new_year_keeps_the_newest,
    copies_110_days_apart_are_refused,
    folders_and_empty_files_are_no_copies,
    an_empty_folder_is_done,
    dircmd_never_reaches_dir,
    a_daily_loop_over_the_turn_of_the_year,
    three_weeks_of_nights_with_failed_downloads_and_diffs,
    without_comspec_reports_error_5,
    an_empty_listing_reports_62_and_stays,
    a_command_tail_gets_the_usage_and_touches_nothing,
    a_critical_error_is_answered_fail_where_dos_offers_it,
    a_list_named_on_the_command_line_prunes_its_copies_alone,
    loadfix_hands_the_program_its_own_name,
    a_folder_at_the_listing_name_is_75_at_292,
    an_old_processor_is_refused_with_81,
    an_empty_comspec_is_no_interpreter,
    redirected_standard_output_stays_empty,
    dos_1_is_refused,
    too_little_memory_is_refused,
    the_memory_the_manuals_give_is_what_a_run_needs,
    the_batch_guard_tells_a_run_dos_never_started,
    from_the_bottom_row_the_banner_scrolls,
    from_the_bottom_row_the_report_stands_on_row_24,
    only_day_numbered_copies_count,
    a_stale_listing_is_not_read,
    the_report_shows_on_a_40_column_screen,
    the_report_shows_on_a_50_row_screen,
]


def main():
    if sys.argv[1:] == ["--list"]:
        # The build registers one test per name printed here.
        print("\n".join(s.__name__ for s in SCENARIOS))
        return 0
    build = sys.argv[1]
    wanted = sys.argv[2:] or [s.__name__ for s in SCENARIOS]
    failed = 0
    for scenario in SCENARIOS:
        if scenario.__name__ not in wanted:
            continue
        failures.clear()
        runs = scenario(build)
        runs = runs if isinstance(runs, list) else [runs]
        if failures:
            failed += 1
            print("FAIL %s (drives kept in %s)" % (scenario.__name__,
                                                   " ".join(r.drive for r in runs)))
            for f in failures:
                print("  " + f)
        else:
            print("ok   %s" % scenario.__name__)
            for run in runs:
                run.close()
    ran = sum(1 for s in SCENARIOS if s.__name__ in wanted)
    print("%d passed, %d failed" % (ran - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
