#!/usr/bin/env python3
"""Runs every row of the backends-alike table (folders.txt beside this file)
on the Linux host or in DOSBox, and checks that each ends as the row says:
the files left, the last line on the screen and the exit code. The simulated
PC runs the same rows in alike_sim_test.cc.

    alike_test.py host BUILD_DIR     build/tarnsweep with COMSPEC=build/dosshell,
                                     no terminal, each row in a folder of its own
    alike_test.py dosbox BUILD_DIR   TARNSWEP.COM in one DOSBox session, each row
                                     in C:\\ROWn, with COMSPEC=C:\\STANDIN.COM
    alike_test.py windows BUILD_DIR WINDOWS_BUILD_DIR
                                     tarnsweep.exe under Wine (the prefix of
                                     BUILD_DIR/wine), COMSPEC naming cmd.exe as
                                     on every Windows, output redirected
"""
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "dos"))
sys.path.insert(0, os.path.join(HERE, "..", "windows"))
import dosbox_test  # noqa: E402  (the screen dump, the locations and the report format)
import wine  # noqa: E402  (the tests' Wine prefix and wineserver)

TABLE = os.path.join(HERE, "folders.txt")
COPY_BYTES = b"nodelist\r\n"
# build/make_nodelist, for the rows' generated nodelists; set by main.
make_nodelist_bin = None
KEYS = {"row", "files", "comspec", "list", "left", "last", "exit", "not on"}


class Row:
    def __init__(self):
        self.name = ""
        self.files = []  # (name, kind): "!" read-only, "=" empty, "/" a folder, "" a copy
        self.no_comspec = False
        self.list = None  # the list's name, given on the command line
        self.left = []
        self.last = ""
        self.exit = None
        self.not_on = []

    def shown_on(self, backend):
        return backend not in self.not_on


def last_line(value):
    """'Done.' as it stands; 'report ERROR LOCATION' as the screen shows the report."""
    words = value.split()
    if not words or words[0] != "report":
        return value
    if len(words) != 3:
        raise SystemExit("%s: a report needs an error number and a location: %s" % (TABLE, value))
    return dosbox_test.report(int(words[1]), words[2])


def read_table(path):
    rows, current = [], None
    with open(path) as f:
        for line in f.read().splitlines():
            if line.startswith("#"):
                continue
            if not line.strip():
                if current:
                    rows.append(current)
                current = None
                continue
            key, _, value = line.partition(":")
            value = value.strip()
            if key not in KEYS:
                raise SystemExit("%s: unknown key %r" % (path, key))
            current = current or Row()
            if key == "row":
                current.name = value
            elif key == "files":
                current.files = [(w.split(":")[0], w[w.index(":"):]) if ":" in w
                                 else (w[:-1], w[-1]) if w[-1] in "!=/" else (w, "")
                                 for w in value.split()]
            elif key == "comspec":
                if value not in ("none", "stand-in"):
                    raise SystemExit("%s: comspec is stand-in or none, not %r" % (path, value))
                current.no_comspec = value == "none"
            elif key == "list":
                current.list = value
            elif key == "left":
                current.left = value.split()
            elif key == "last":
                current.last = last_line(value)
            elif key == "exit":
                current.exit = int(value)
            elif key == "not on":
                current.not_on.append(value.partition(":")[0].strip())
    if current:
        rows.append(current)
    if not rows:
        raise SystemExit("%s holds no rows" % path)
    return rows


def in_dos_name_order(files):
    return sorted(files, key=lambda f: f[0].upper())


def last_of(lines):
    lines = [l.rstrip() for l in lines if l.strip()]
    return lines[-1] if lines else ""


failures = []  # (row name, what differs)


def check(row, left, last, exit_code):
    for what, got, expected in (("files left", sorted(n.upper() for n in left), sorted(row.left)),
                                ("last line", last, row.last),
                                ("exit code", exit_code, row.exit)):
        if got != expected:
            failures.append((row.name, "%s\n    got      %r\n    expected %r" % (
                what, got, expected)))


def generated(name, kind):
    """The bytes of a generated nodelist NAME:YEAR or NAME:YEAR:cut, the
    latter cut to half its bytes, as the simulated PC makes them."""
    parts = kind.split(":")[1:]
    out = tempfile.mktemp(prefix="tarnsweep-alike-list-")
    subprocess.run([make_nodelist_bin, out, "--day", str(int(name.split(".")[1])),
                    "--year", parts[0]], check=True)
    with open(out, "rb") as f:
        data = f.read()
    os.unlink(out)
    return data[:len(data) // 2] if parts[1:] == ["cut"] else data


def lay_out(folder, row, small_letters):
    for name, kind in in_dos_name_order(row.files):
        path = os.path.join(folder, name.lower() if small_letters else name)
        if kind == "/":
            os.mkdir(path)
            continue
        data = generated(name, kind) if kind.startswith(":") else \
            b"" if kind == "=" else COPY_BYTES
        with open(path, "wb") as f:
            f.write(data)
        if kind == "!":
            os.chmod(path, 0o444)


# --- The Linux host --------------------------------------------------------------


def run_host(build, rows):
    tarnsweep = os.path.join(build, "tarnsweep")
    dosshell = os.path.join(build, "dosshell")
    for row in rows:
        folder = tempfile.mkdtemp(prefix="tarnsweep-alike-")
        # In small letters, as a sysop's folder usually holds them: the host
        # sees them as DOS does, case ignored.
        lay_out(folder, row, small_letters=True)
        env = {"PATH": "/usr/bin:/bin", "COMSPEC": "" if row.no_comspec else dosshell}
        # A new session has no controlling terminal: the screen lines go to
        # standard error as plain text.
        args = [tarnsweep] + (["-l", row.list] if row.list else [])
        r = subprocess.run(args, cwd=folder, env=env, stdin=subprocess.DEVNULL,
                           capture_output=True, start_new_session=True, timeout=60)
        # The host's plain lines ("tarnsweep: ...") follow the report; the
        # screen's last line is the one before them.
        screen = [l for l in r.stderr.decode("utf-8").splitlines()
                  if not l.startswith("tarnsweep: ")]
        check(row, os.listdir(folder), last_of(screen), r.returncode)
        shutil.rmtree(folder, ignore_errors=True)


# --- Windows, under Wine ------------------------------------------------------------


def run_windows(build, windows_build, rows):
    exe = os.path.join(windows_build, "tarnsweep.exe")
    wine.skip_unless_ready(build, exe)
    for row in rows:
        folder = tempfile.mkdtemp(prefix="tarnsweep-alike-windows-")
        # Wine shows a file without write permission as read-only.
        lay_out(folder, row, small_letters=True)
        r = wine.run(build, exe, ["-l", row.list] if row.list else [], cwd=folder)
        # Redirected, the screen's lines are standard output, in UTF-8.
        check(row, os.listdir(folder), last_of(r.stdout.decode("utf-8").splitlines()),
              r.returncode)
        shutil.rmtree(folder, ignore_errors=True)


# --- DOSBox ----------------------------------------------------------------------

EXIT_FILE, SCREEN_FILE = "EXIT.TXT", "SCREEN.BIN"


def run_dosbox(build, rows):
    drive = tempfile.mkdtemp(prefix="tarnsweep-alike-dosbox-")
    for tool in dosbox_test.TOOLS:
        shutil.copy(os.path.join(build, "dos", tool), drive)
    batch = ["@echo off", "set COMSPEC=C:\\STANDIN.COM"]
    folders = []
    for i, row in enumerate(rows, 1):
        folder = "ROW%d" % i
        os.mkdir(os.path.join(drive, folder))
        lay_out(os.path.join(drive, folder), row, small_letters=False)
        folders.append(folder)
        batch += ["cd \\" + folder, "cls"]
        if row.no_comspec:
            batch.append("set COMSPEC=")
        batch += ["C:\\TARNSWEP" + (" " + row.list if row.list else ""), "call C:\\CODE.BAT", "C:\\SCRDUMP " + SCREEN_FILE,
                  "set COMSPEC=C:\\STANDIN.COM"]
    batch += ["cd \\"]
    with open(os.path.join(drive, "RUN.BAT"), "w", newline="") as f:
        f.write("\r\n".join(batch) + "\r\n")
    with open(os.path.join(drive, "CODE.BAT"), "w", newline="") as f:
        f.write(dosbox_test.code_batch())
    conf = drive + ".conf"
    with open(conf, "w") as f:
        f.write("[sdl]\nfullscreen=false\n[dosbox]\nmemsize=16\n[cpu]\ncycles=max\n"
                "[autoexec]\nmount c \"%s\"\nc:\ncall RUN.BAT\nexit\n" % drive)
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    subprocess.run(["dosbox", "-conf", conf, "-noconsole"], env=env, cwd=drive,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300, check=False)
    os.remove(conf)
    for folder, row in zip(folders, rows):
        path = os.path.join(drive, folder)
        try:
            with open(os.path.join(path, SCREEN_FILE), "rb") as f:
                screen = dosbox_test.Screen(f.read())
            with open(os.path.join(path, EXIT_FILE)) as f:
                code = int(f.read().strip())
        except (OSError, ValueError) as e:
            failures.append((row.name, "the row did not run to its end (%s)" % e))
            continue
        left = [n for n in os.listdir(path) if n not in (SCREEN_FILE, EXIT_FILE)]
        check(row, left, last_of(screen.rows), code)
    return drive


def main():
    if not (len(sys.argv) == 3 and sys.argv[1] in ("host", "dosbox")) and not (
            len(sys.argv) == 4 and sys.argv[1] == "windows"):
        raise SystemExit(__doc__)
    backend, build = sys.argv[1], os.path.abspath(sys.argv[2])
    global make_nodelist_bin
    make_nodelist_bin = os.path.join(build, "make_nodelist")
    rows = read_table(TABLE)
    shown = [r for r in rows if r.shown_on(backend)]
    kept = None
    if backend == "host":
        run_host(build, shown)
    elif backend == "windows":
        run_windows(build, os.path.abspath(sys.argv[3]), shown)
    else:
        kept = run_dosbox(build, shown)
    for r in rows:
        if not r.shown_on(backend):
            print("not on %s: %s" % (backend, r.name))
    failed = []
    for name, what in failures:
        if name not in failed:
            failed.append(name)
            print("FAIL %s: %s" % (backend, name))
        print("  " + what)
    for r in shown:
        if r.name not in failed:
            print("ok   %s: %s" % (backend, r.name))
    if kept:
        if failures:
            print("(the drive is kept in %s)" % kept)
        else:
            shutil.rmtree(kept, ignore_errors=True)
    print("%d passed, %d failed" % (len(shown) - len(failed), len(failed)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
