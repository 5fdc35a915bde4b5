#!/usr/bin/env python3
"""The Windows program end to end under Wine: one named row a case, each in
a folder of its own, run without a terminal (standard output and standard
error redirected, as a scheduled task's are) and with COMSPEC naming cmd.exe,
as on every Windows. A row checks the files left, the exit code, and what
standard output and standard error must hold.

    wine_test.py --list                       the names of the rows
    wine_test.py BUILD_DIR WINDOWS_BUILD ROW  runs one row: tarnsweep.exe and
                                              hold.exe of WINDOWS_BUILD, the
                                              Wine prefix of BUILD_DIR/wine
"""
import os
import pty
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "dos"))
import dosbox_test  # noqa: E402  (the locations and the report format)
import wine  # noqa: E402

COPY = b"nodelist\r\n"
BANNER = "TARNSWEEP 1.1  [November 22/89]"


def report(number, location):
    return dosbox_test.report(number, location)


class Row:
    """files: names as laid; NAME! read-only, NAME= empty, NAME/ a folder,
    NAME^ hidden, NAME* a system file, NAME@TARGET a symbolic link to TARGET.
    out and err: lines each must hold; last: standard output's last line;
    no_out: lines it must not hold."""

    def __init__(self, name, files, args=(), env=None, left=None, exit=0, out=(), err=(),
                 last=None, no_out=(), hold=None, folder_name=None, check=None):
        self.name, self.files, self.args, self.env = name, files, list(args), env or {}
        self.left = [f.rstrip(KINDS) for f in files] if left is None else left
        self.exit, self.out, self.err, self.last, self.no_out = exit, out, err, last, no_out
        self.hold, self.folder_name, self.check = hold, folder_name, check


ALL3 = ["nodelist.300", "nodelist.310", "nodelist.320"]
KINDS = "!=/^*"
# The attribute bits Wine keeps in a file's user.DOSATTRIB, as Samba does.
HIDDEN, SYSTEM = 0x2, 0x4

ROWS = [
    Row("plain run: the banner, the newest copy kept, Done.", ALL3, left=["nodelist.320"],
        out=[BANNER, "Working, keep your shirt on..."], last="Done."),
    Row("-q: neither the banner nor Done.", ALL3, args=["-q"], left=["nodelist.320"],
        no_out=[BANNER, "Done."]),
    Row("-n: the plan, oldest first, and nothing deleted", ALL3, args=["-n"],
        out=["would delete nodelist.300", "would delete nodelist.310", "would keep nodelist.320"],
        last="Done."),
    Row("-v: each copy deleted and the one kept", ALL3, args=["-v"], left=["nodelist.320"],
        out=["deleted nodelist.300", "deleted nodelist.310", "kept nodelist.320"], last="Done."),
    Row("-qv bundle: the verbose lines alone", ALL3, args=["-qv"], left=["nodelist.320"],
        out=["deleted nodelist.300", "kept nodelist.320"], no_out=[BANNER, "Done."]),
    Row("/? is the help, as Windows' commands take it; nothing touched", ALL3, args=["/?"],
        out=["Usage: tarnsweep [OPTION]...", "  /?             the same as --help",
             "The program lists the copies itself, in memory; COMSPEC, which names cmd.exe,"]),
    Row("-h is the help too", ALL3, args=["-h"], out=["Usage: tarnsweep [OPTION]..."]),
    Row("-V: the version", ALL3, args=["-V"], out=["tarnsweep 1.1.0"]),
    Row("an operand is refused: it never prunes another folder", ALL3, args=["C:\\FIDO"],
        exit=2, err=["tarnsweep: takes no operand; it works in the current folder",
                     "Try 'tarnsweep --help' for more information."]),
    Row("an unknown option is refused in GNU's words", ALL3, args=["--force"], exit=2,
        err=["tarnsweep: unrecognized option '--force'"]),
    Row("a read-only copy: 75 part way, the newest copies stay",
        ["nodelist.300", "nodelist.310!", "nodelist.320"], left=["nodelist.310", "nodelist.320"],
        exit=75, last=report(75, "delete_losing_copy"),
        err=[report(75, "delete_losing_copy"),
             "tarnsweep: cannot delete nodelist.310: read-only (its read-only attribute is set)"]),
    Row("-n with a read-only copy stops where the run would, nothing deleted",
        ["nodelist.300", "nodelist.310!", "nodelist.320"], args=["-n"], exit=75,
        out=["would delete nodelist.300"], last=report(75, "delete_losing_copy")),
    Row("COMSPEC naming cmd.exe, whose dir writes the name last: still pruned", ALL3,
        env={"COMSPEC": "C:\\windows\\system32\\cmd.exe"}, left=["nodelist.320"], last="Done."),
    Row("an empty COMSPEC: still pruned, COMSPEC is never read", ALL3,
        env={"COMSPEC": ""}, left=["nodelist.320"], last="Done."),
    Row("a folder named like a newer copy is no copy", ALL3 + ["NODELIST.330/"],
        left=["nodelist.320", "NODELIST.330"], last="Done."),
    # Wine shows a link to a folder as a folder that is a reparse point, with
    # no tag; a link to a file it shows as the plain file (windows_test.cc
    # tells those by the tags a real Windows gives them).
    Row("a link to a folder, named like a newer copy, is no copy",
        ALL3 + ["nodes/", "nodelist.330@nodes"], args=["-v"],
        left=["nodelist.320", "nodelist.330", "nodes"], out=["kept nodelist.320"],
        no_out=["deleted nodelist.320"], last="Done."),
    Row("an empty copy, a download that failed, is passed over", ALL3 + ["nodelist.330="],
        left=["nodelist.320", "nodelist.330"], last="Done."),
    Row("names in capitals and mixed case are copies, shown as they stand",
        ["NODELIST.300", "Nodelist.310", "nodelist.320"], args=["-v"], left=["nodelist.320"],
        out=["deleted NODELIST.300", "deleted Nodelist.310", "kept nodelist.320"]),
    Row("a name longer than 8.3 is no copy, though Windows would match it to nodelist.*",
        ["nodelist.3000", "nodelist.310", "nodelist.3100"], args=["-v"],
        out=["kept nodelist.310"], no_out=["deleted nodelist.3000"]),
    Row("copies too far apart: 80, nothing deleted, the plain line names them",
        ["nodelist.050", "nodelist.160"], exit=80, last=report(80, "order_copies"),
        err=["tarnsweep: nodelist.050 and nodelist.160 lie 110 days apart: nothing deleted"]),
    Row("a copy held open by another program without share-delete is left, the others go: 70",
        ALL3, hold=["open", "nodelist.300"], left=["nodelist.300", "nodelist.320"], exit=70,
        last=report(70, "delete_losing_copy"), err=["tarnsweep: cannot delete nodelist.300: "]),
    Row("-n sees the copy held open as the run would: 70", ALL3, args=["-n"],
        hold=["open", "nodelist.300"], exit=70, last=report(70, "delete_losing_copy")),
    Row("another run holds the folder: 84 after the wait, before the banner", ALL3,
        env={"TARNSWEEP_WAIT_SECONDS": "1"}, hold=["lock"], exit=84, no_out=[BANNER],
        err=["tarnsweep: cannot lock the folder: another run has held it for 1 seconds"]),
    Row("a hidden copy is no copy, as DOS's dir leaves it out: left, never judged",
        ALL3 + ["nodelist.330^"], args=["-v"], left=["nodelist.320", "nodelist.330"],
        out=["deleted nodelist.300", "deleted nodelist.310", "kept nodelist.320"],
        no_out=["kept nodelist.330"], last="Done."),
    Row("a system file named like a copy is no copy either",
        ["nodelist.300*", "nodelist.310"], args=["-v"],
        left=["nodelist.300", "nodelist.310"], out=["kept nodelist.310"],
        no_out=["deleted nodelist.300"], last="Done."),
    Row("a folder whose path has non-ASCII characters", ALL3, args=["-v"],
        folder_name="nodelists-\u00e4\u00f6\u00fc-\u65e5\u672c", left=["nodelist.320"],
        out=["kept nodelist.320"], last="Done."),
]


def lay_out(folder, files):
    for f in files:
        if "@" in f:
            name, target = f.split("@")
            os.symlink(target, os.path.join(folder, name))
            continue
        name, kind = (f[:-1], f[-1]) if f[-1] in KINDS else (f, "")
        path = os.path.join(folder, name)
        if kind == "/":
            os.mkdir(path)
            continue
        with open(path, "wb") as out:
            out.write(b"" if kind == "=" else COPY)
        if kind == "!":
            os.chmod(path, 0o444)  # Wine shows it read-only
        if kind in ("^", "*"):
            bits = HIDDEN if kind == "^" else SYSTEM
            os.setxattr(path, "user.DOSATTRIB", b"0x%x" % bits)


def lines(data):
    return [l.rstrip() for l in data.decode("utf-8").splitlines()]


def run_row(build, windows_build, row):
    exe = os.path.join(windows_build, "tarnsweep.exe")
    top = tempfile.mkdtemp(prefix="tarnsweep-wine-")
    folder = os.path.join(top, row.folder_name or "copies")
    os.mkdir(folder)
    lay_out(folder, row.files)
    holder = None
    try:
        if row.hold:
            # The second Wine process says "ready" once it holds what it
            # holds, and lets go when its standard input closes.
            holder = subprocess.Popen(["wine", os.path.join(windows_build, "hold.exe")] + row.hold,
                                      cwd=folder, env=wine.environment(build),
                                      stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                      stderr=subprocess.DEVNULL, start_new_session=True)
            said = holder.stdout.readline().decode(errors="replace").strip()
            if said != "ready":
                return ["the holder did not hold %s: %r" % (row.hold, said)]
        r = wine.run(build, exe, row.args, cwd=folder, env=row.env)
    finally:
        if holder is not None:
            holder.stdin.close()
            holder.wait(timeout=60)
    out, err = lines(r.stdout), lines(r.stderr)
    problems = []
    left = sorted(os.listdir(folder))
    if left != sorted(row.left):
        problems.append("files left %r, expected %r" % (left, sorted(row.left)))
    if r.returncode != row.exit:
        problems.append("exit code %d, expected %d" % (r.returncode, row.exit))
    for want, got, what in ((row.out, out, "standard output"), (row.err, err, "standard error")):
        for line in want:
            if not any(l.startswith(line.rstrip()) for l in got):
                problems.append("%s lacks %r" % (what, line))
    for line in row.no_out:
        if any(l.startswith(line) for l in out):
            problems.append("standard output holds %r" % line)
    shown = [l for l in out if l.strip()]
    if row.last is not None and (not shown or shown[-1] != row.last):
        problems.append("last line %r, expected %r" % (shown[-1] if shown else "", row.last))
    # Redirected, every line ends with CR LF, in UTF-8.
    if b"\n" in r.stdout.replace(b"\r\n", b""):
        problems.append("a line of standard output is not ended by CR LF")
    if problems:
        problems.append("standard output:\n      " + "\n      ".join(out))
        problems.append("standard error:\n      " + "\n      ".join(err))
    shutil.rmtree(top, ignore_errors=True)
    return problems


# --- The zip and PRUNE.CMD ----------------------------------------------------------------


def zip_rows(build, windows_build):
    """The zip holds the program, README.TXT, LICENSE.TXT and PRUNE.CMD, its
    texts in CR LF; its program prunes a folder as the README says; PRUNE.CMD
    prunes the folder it names and ends with the program's exit code, or with
    3 where the folder is not there, touching nothing."""
    zips = [f for f in os.listdir(windows_build) if re.fullmatch(r"tarnsweep-.*-win64\.zip", f)]
    if len(zips) != 1:
        return ["expected one tarnsweep-VERSION-win64.zip in %s, found %r" % (windows_build, zips)]
    problems = []
    top = tempfile.mkdtemp(prefix="tarnsweep-wine-zip-")
    with zipfile.ZipFile(os.path.join(windows_build, zips[0])) as z:
        names = sorted(z.namelist())
        if names != ["LICENSE.TXT", "PRUNE.CMD", "README.TXT", "tarnsweep.exe"]:
            problems.append("the zip holds %r" % names)
        z.extractall(os.path.join(top, "zip"))
    unpacked = os.path.join(top, "zip")
    for text in ("README.TXT", "LICENSE.TXT", "PRUNE.CMD"):
        with open(os.path.join(unpacked, text), "rb") as f:
            data = f.read()
        if b"\n" in data.replace(b"\r\n", b"") or not data.endswith(b"\r\n"):
            problems.append("%s is not CR LF text" % text)
    with open(os.path.join(unpacked, "LICENSE.TXT"), "rb") as f, \
            open(os.path.join(HERE, "..", "..", "LICENSE"), "rb") as g:
        if f.read() != g.read().replace(b"\n", b"\r\n"):
            problems.append("LICENSE.TXT is not LICENSE in CR LF")
    with open(os.path.join(unpacked, "PRUNE.CMD"), "rb") as f:
        prune = f.read().decode("ascii")
    # Wine's cmd runs what follows || and && whether the command before
    # failed or not: the script tests errorlevel instead, as every cmd reads it.
    if "||" in prune or "&&" in prune or "if errorlevel 1 exit /b 3" not in prune:
        problems.append("PRUNE.CMD does not test errorlevel alone after pushd:\n" + prune)
    # The README's way: the program run in the folder of copies.
    copies = os.path.join(top, "copies")
    os.mkdir(copies)
    lay_out(copies, ALL3)
    r = wine.run(build, os.path.join(unpacked, "tarnsweep.exe"), ["-q"], cwd=copies)
    if r.returncode != 0 or sorted(os.listdir(copies)) != ["nodelist.320"]:
        problems.append("the zip's program left %r with %d" % (os.listdir(copies), r.returncode))
    # PRUNE.CMD started elsewhere, as the Task Scheduler starts it, with its
    # folder changed: each row the folder's files, the files left and the
    # exit code, the program's or 3 where the folder is not there.
    pruned = os.path.join(top, "pruned")
    for what, folder, files, left, code in [
            ("a folder that is not there", "missing", [], None, 3),
            ("a folder of copies", "pruned", ALL3, ["nodelist.320"], 0),
            ("a read-only copy", "pruned", ["nodelist.300!", "nodelist.320"],
             ["nodelist.300", "nodelist.320"], 75)]:
        shutil.rmtree(pruned, ignore_errors=True)
        os.mkdir(pruned)
        lay_out(pruned, files)
        lay_out(copies, ALL3[:2])
        target = "Z:" + os.path.join(top, folder).replace("/", "\\")
        with open(os.path.join(unpacked, "PRUNE.CMD"), "w", newline="") as f:
            f.write(re.sub(r'pushd "[^"]*"', lambda m: 'pushd "%s"' % target, prune))
        script = "Z:" + os.path.join(unpacked, "PRUNE.CMD").replace("/", "\\")
        r = subprocess.run(["wine", "cmd", "/c", script], cwd=copies, env=wine.environment(build),
                           stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
        if r.returncode != code:
            problems.append("PRUNE.CMD with %s ended with %d, not %d" % (what, r.returncode, code))
        if left is not None and sorted(os.listdir(pruned)) != left:
            problems.append("PRUNE.CMD with %s left %r" % (what, sorted(os.listdir(pruned))))
        if sorted(os.listdir(copies)) != sorted(ALL3):
            problems.append("PRUNE.CMD with %s touched the folder it started in: %r" %
                            (what, os.listdir(copies)))
    shutil.rmtree(top, ignore_errors=True)
    return problems


def console_row(build, windows_build):
    """On a console (Wine makes one of a terminal) the lines go through
    WriteConsoleW: the banner, Done. and a report each on a line of their
    own, and the report only once, as no standard error is apart from it."""
    folder = tempfile.mkdtemp(prefix="tarnsweep-wine-console-")
    lay_out(folder, ["nodelist.300", "nodelist.310!", "nodelist.320"])
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(folder)
        env = wine.environment(build)
        os.execvpe("wine", ["wine", os.path.join(windows_build, "tarnsweep.exe")], env)
    data = b""
    while True:
        try:
            chunk = os.read(fd, 4096)
        except OSError:
            break
        if not chunk:
            break
        data += chunk
    _, status = os.waitpid(pid, 0)
    shutil.rmtree(folder, ignore_errors=True)
    # Wine's console draws with escape sequences; the text is what is left.
    text = re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]", b"", data).decode("utf-8", errors="replace")
    shown = [l.strip() for l in text.replace("\r", "\n").split("\n") if l.strip()]
    problems = []
    if os.waitstatus_to_exitcode(status) != 75:
        problems.append("exit code %d, expected 75" % os.waitstatus_to_exitcode(status))
    wanted = report(75, "delete_losing_copy")
    if BANNER not in shown or shown.count(wanted) != 1:
        problems.append("the console showed:\n      " + "\n      ".join(shown))
    return problems


def tables_row(build, windows_build):
    """The host's tables, run as a Windows program of their own."""
    r = wine.run(build, os.path.join(windows_build, "windows_tests.exe"))
    if r.returncode != 0:
        return ["windows_tests.exe ended with %d:\n      %s" % (
            r.returncode, "\n      ".join(lines(r.stdout)))]
    return []


SPECIAL = {
    "the error numbers of Win32's codes and the words of the plain line": tables_row,
    "the zip: its program and PRUNE.CMD prune as the README says, LICENSE.TXT beside them":
        zip_rows,
    "on a console: the banner and the report through WriteConsoleW": console_row,
}


def key(name):
    """The row's name as ctest names it: words of small letters and digits."""
    return re.sub(r"[^a-z0-9]+", "_", name.lower()).strip("_")[:60].rstrip("_")


def main():
    names = [r.name for r in ROWS] + list(SPECIAL)
    keys = [key(n) for n in names]
    if len(set(keys)) != len(keys):
        raise SystemExit("two rows have the same key")
    if sys.argv[1:] == ["--list"]:
        print("\n".join(keys))
        return 0
    if len(sys.argv) != 4:
        raise SystemExit(__doc__)
    build, windows_build, name = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), \
        sys.argv[3]
    if name in keys:
        name = names[keys.index(name)]
    wine.skip_unless_ready(build, os.path.join(windows_build, "tarnsweep.exe"))
    if name in SPECIAL:
        problems = SPECIAL[name](build, windows_build)
    else:
        rows = [r for r in ROWS if r.name == name]
        if not rows:
            raise SystemExit("no row %r" % name)
        problems = run_row(build, windows_build, rows[0])
    if problems:
        print("FAIL %s\n  %s" % (name, "\n  ".join(problems)))
        return 1
    print("ok   %s" % name)
    return 0


if __name__ == "__main__":
    sys.exit(main())
