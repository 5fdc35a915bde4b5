"""Running the Windows program under Wine for the tests: one prefix under
the Linux build folder, made once with wineboot, and one wineserver kept up
(wineserver -p) for the whole ctest run, so that each run of the program
takes some hundredths of a second instead of the seconds a wineserver's
start costs. WINEDEBUG=-all keeps Wine's own notes off standard error, and
no DISPLAY is needed: the program is a console program.

    wine.py start BUILD_DIR   makes the prefix and starts the wineserver
                              (ctest's fixture wine, before the Wine tests)
    wine.py stop BUILD_DIR    ends that wineserver (after them)

A machine where Wine cannot run has the reason written in BUILD_DIR/wine/
skip, and every Wine test skips with it instead of failing.
"""
import os
import shutil
import subprocess
import sys


def folder(build):
    return os.path.join(os.path.abspath(build), "wine")


def environment(build, extra=None):
    """The environment of a Windows program under Wine: the tests' own
    prefix, no debug output, no display, and COMSPEC as Windows always sets it."""
    env = {
        "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
        "HOME": os.environ.get("HOME", "/root"),
        "WINEPREFIX": os.path.join(folder(build), "prefix"),
        "WINEDEBUG": "-all",
        # Wine reads Unix file names in the locale's encoding: without a
        # UTF-8 locale it cannot name a folder of non-ASCII characters, and
        # starts the program in C:\\windows instead.
        "LC_ALL": "C.UTF-8",
        "WINEDLLOVERRIDES": "mscoree,mshtml=",
        "COMSPEC": "C:\\windows\\system32\\cmd.exe",
    }
    env.update(extra or {})
    return env


def why_not(build, exe):
    """None where Wine can run exe, else why it cannot."""
    if shutil.which("wine") is None:
        return "wine is not installed (tools/install-deps installs it)"
    if not os.path.exists(exe):
        return "%s is not built (tools/build-windows builds it)" % exe
    skip = os.path.join(folder(build), "skip")
    if os.path.exists(skip):
        with open(skip) as f:
            return f.read().strip()
    if not os.path.exists(os.path.join(folder(build), "ready")):
        return "the Wine prefix was not made (ctest's fixture wine, wine.py start)"
    return None


def skip_unless_ready(build, exe):
    """Ends the test as skipped, with the reason, where Wine cannot run exe."""
    reason = why_not(build, exe)
    if reason is not None:
        print("skip %s" % reason)
        sys.exit(0)


def run(build, exe, args=(), cwd=None, env=None, stdin=subprocess.DEVNULL, timeout=120):
    """Runs exe under Wine without a terminal; the completed process."""
    return subprocess.run(["wine", exe] + list(args), cwd=cwd, env=environment(build, env),
                          stdin=stdin, capture_output=True, start_new_session=True,
                          timeout=timeout)


def start(build):
    os.makedirs(folder(build), exist_ok=True)
    for marker in ("ready", "skip"):
        if os.path.exists(os.path.join(folder(build), marker)):
            os.remove(os.path.join(folder(build), marker))

    def cannot(reason):
        with open(os.path.join(folder(build), "skip"), "w") as f:
            f.write(reason + "\n")
        print("skip %s" % reason)
        return 0

    if shutil.which("wine") is None or shutil.which("wineserver") is None:
        return cannot("wine is not installed (tools/install-deps installs it)")
    env = environment(build)
    # The wineserver and the services wineboot starts stay up after these
    # calls: none may hold ctest's pipes, which ctest waits on to close.
    log = os.path.join(folder(build), "wineboot.log")
    # wineserver starts in the prefix, which wineboot then fills.
    os.makedirs(env["WINEPREFIX"], exist_ok=True)
    try:
        with open(log, "wb") as out:
            subprocess.run(["wineserver", "-p"], env=env, check=True, timeout=60,
                           stdin=subprocess.DEVNULL, stdout=out, stderr=out)
            boot = subprocess.run(["wineboot", "-i"], env=env, timeout=300,
                                  stdin=subprocess.DEVNULL, stdout=out, stderr=out)
    except (OSError, subprocess.SubprocessError) as e:
        return cannot("Wine did not start: %s" % e)
    if boot.returncode != 0:
        with open(log, errors="replace") as f:
            said = f.read().strip()[-300:]
        return cannot("wineboot could not make the prefix (exit code %d): %s" % (
            boot.returncode, said))
    open(os.path.join(folder(build), "ready"), "w").close()
    print("Wine prefix in %s, wineserver kept up" % env["WINEPREFIX"])
    return 0


def stop(build):
    if shutil.which("wineserver") is not None:
        subprocess.run(["wineserver", "-k"], env=environment(build), timeout=60,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] not in ("start", "stop"):
        raise SystemExit(__doc__)
    sys.exit(start(sys.argv[2]) if sys.argv[1] == "start" else stop(sys.argv[2]))
