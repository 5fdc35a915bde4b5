#!/usr/bin/env python3
"""Installs the Linux program and makes the packages as a user would, then
checks what they hold: the installed and the packaged program prune a copy
of sample/ with no COMSPEC and no controlling terminal, the Debian package has
its fields and only its own files, the DOS zip holds exactly its three files
as DOS text, the manual page passes mandoc's lint, and the exit-code tables of
the three manuals agree.

    package_test.py SOURCE_DIR BUILD_DIR VERSION DOS(ON|OFF) [SCENARIO ...]

Each scenario works in a temporary folder of its own, so they may run side by
side.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

SOURCE, BUILD, VERSION, DOS = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4] == "ON"
ARCH = subprocess.run(["dpkg", "--print-architecture"], capture_output=True, text=True,
                      check=True).stdout.strip()
DEB = "tarnsweep_%s_%s.deb" % (VERSION, ARCH)
ZIP = "tarnsweep-%s-dos.zip" % VERSION

# What the Linux program installs, under its prefix.
INSTALLED = [
    "bin/tarnsweep",
    "libexec/tarnsweep/dosshell",
    "share/doc/tarnsweep/LICENSE",
    "share/doc/tarnsweep/README.md",
    "share/doc/tarnsweep/changelog.gz",
    "share/doc/tarnsweep/copyright",
    "share/man/man1/tarnsweep.1.gz",
]
DOS_FILES = ["FILE_ID.DIZ", "TARNSWEP.COM", "TARNSWEP.TXT"]
# The error numbers a failure report can give, as the manuals list them.
ERROR_NUMBERS = [2, 5, 7, 27, 51, 53, 57, 62, 67, 70, 71, 72, 74, 75, 76, 80, 81]

failures = []


class Failed(Exception):
    """Ends a scenario that cannot go on; what failed is in failures."""


def expect(condition, what):
    if not condition:
        failures.append(what)


def expect_equal(actual, expected, what):
    expect(actual == expected, "%s:\n  got      %r\n  expected %r" % (what, actual, expected))


def run(argv, **kwargs):
    return subprocess.run(argv, capture_output=True, stdin=subprocess.DEVNULL, **kwargs)


def files_under(top):
    return sorted(os.path.relpath(os.path.join(d, f), top)
                  for d, _, names in os.walk(top) for f in names)


def install(work):
    prefix = os.path.join(work, "prefix")
    r = run(["cmake", "--install", BUILD, "--prefix", prefix])
    expect_equal(r.returncode, 0, "cmake --install exit code (%s)" % r.stderr.decode())
    return prefix


def cpack(work, *generator):
    """Makes the packages into work/packages; the names of the files made."""
    out = os.path.join(work, "packages")
    r = run(["cpack", "--config", os.path.join(BUILD, "CPackConfig.cmake"), "-B", out]
            + list(generator), cwd=work)
    expect_equal(r.returncode, 0, "cpack exit code (%s)" % r.stdout.decode()[-2000:])
    if r.returncode != 0:
        raise Failed("cpack failed")
    return out, sorted(n for n in os.listdir(out) if os.path.isfile(os.path.join(out, n)))


def prunes_sample_without_comspec(program, work):
    """Runs program on a copy of sample/ as cron would: no COMSPEC, no
    controlling terminal, nothing on standard input."""
    folder = os.path.join(work, "nodelists")
    shutil.copytree(os.path.join(SOURCE, "sample"), folder)
    r = run([program], cwd=folder, env={"PATH": "/usr/bin:/bin"}, start_new_session=True,
            timeout=120)
    expect_equal(r.returncode, 0, "exit code (standard error %r)" % r.stderr)
    expect_equal(sorted(os.listdir(folder)), ["nodediff.002", "nodelist.002", "readme.txt"],
                 "files left: the newest copy, across the turn of the year, and the others")
    for name in os.listdir(folder):
        with open(os.path.join(folder, name), "rb") as a, \
                open(os.path.join(SOURCE, "sample", name), "rb") as b:
            expect(a.read() == b.read(), "%s unchanged" % name)
    expect_equal(r.stdout, b"", "standard output")
    expect(b"Done." in r.stderr, "Done. on standard error: %r" % r.stderr)


def zip_member(archive, name):
    return run(["unzip", "-p", archive, name], check=True).stdout


def dos_lines(data, what):
    """The lines of a DOS text, each of which must end in CR LF."""
    expect(data.endswith(b"\r\n"), "%s ends with CR LF" % what)
    lines = data.split(b"\r\n")[:-1]
    for i, line in enumerate(lines, 1):
        expect(b"\n" not in line and b"\r" not in line, "%s line %d ends with CR LF" % (what, i))
    return lines


# --- Scenarios -----------------------------------------------------------------


def install_lays_out_the_linux_files_only(work):
    prefix = install(work)
    expect_equal(files_under(prefix), INSTALLED, "files installed")
    for program in ("bin/tarnsweep", "libexec/tarnsweep/dosshell"):
        expect(os.access(os.path.join(prefix, program), os.X_OK), program + " is executable")
    with open(os.path.join(prefix, "share/doc/tarnsweep/LICENSE")) as f:
        expect("passed on unchanged and without charge" in f.read(), "LICENSE states the terms")


def installed_program_prunes_without_comspec(work):
    prefix = install(work)
    prunes_sample_without_comspec(os.path.join(prefix, "bin", "tarnsweep"), work)


def cpack_makes_the_deb_and_the_zip(work):
    _, made = cpack(work)
    expect_equal(made, sorted([DEB, ZIP] if DOS else [DEB]), "packages made by a plain cpack")


def deb_has_its_fields_and_only_its_files(work):
    out, _ = cpack(work, "-G", "DEB")
    deb = os.path.join(out, DEB)
    info = run(["dpkg-deb", "-I", deb]).stdout.decode()
    fields = dict(re.findall(r"^ ([A-Za-z-]+): (.*)$", info, re.M))
    expect_equal(fields.get("Package"), "tarnsweep", "Package")
    expect_equal(fields.get("Version"), VERSION, "Version")
    expect_equal(fields.get("Architecture"), ARCH, "Architecture")
    expect("libc6" in fields.get("Depends", ""), "Depends, from dpkg-shlibdeps: %r" % info)
    expect(len(fields.get("Description", "")) > 0, "Description: %r" % info)
    expect(re.search(r"^ Description: .*\n  \S", info, re.M) is not None,
           "Description has a long part: %r" % info)
    expect("<" in fields.get("Maintainer", ""), "Maintainer with an address: %r" % info)
    contents = run(["dpkg-deb", "-c", deb]).stdout.decode()
    files = sorted(line.split()[-1][len("./"):] for line in contents.splitlines()
                   if not line.startswith("d"))
    expect_equal(files, ["usr/" + f for f in INSTALLED], "files in the package")
    expect(re.search(r"^-rwxr-xr-x root/root .* \./usr/bin/tarnsweep$", contents, re.M)
           is not None, "usr/bin/tarnsweep executable, owned by root: %r" % contents)


def deb_program_prunes_without_comspec(work):
    out, _ = cpack(work, "-G", "DEB")
    root = os.path.join(work, "root")
    r = run(["dpkg-deb", "-x", os.path.join(out, DEB), root])
    expect_equal(r.returncode, 0, "dpkg-deb -x exit code")
    with open(os.path.join(root, "usr/share/doc/tarnsweep/copyright")) as f:
        copyright = f.read()
    expect(copyright.startswith("Format: "), "copyright in the machine-readable layout")
    expect("without charge" in copyright, "copyright states the terms")
    prunes_sample_without_comspec(os.path.join(root, "usr", "bin", "tarnsweep"), work)


def dos_zip_holds_exactly_the_program_and_its_texts(work):
    out, _ = cpack(work, "-G", "ZIP")
    archive = os.path.join(out, ZIP)
    names = run(["unzip", "-Z1", archive]).stdout.decode().split()
    expect_equal(sorted(names), DOS_FILES, "files in the zip, at its top")
    with open(os.path.join(BUILD, "dos", "TARNSWEP.COM"), "rb") as f:
        expect(zip_member(archive, "TARNSWEP.COM") == f.read(), "TARNSWEP.COM as built")


def dos_zip_file_id_diz_fits_a_file_area(work):
    out, _ = cpack(work, "-G", "ZIP")
    lines = dos_lines(zip_member(os.path.join(out, ZIP), "FILE_ID.DIZ"), "FILE_ID.DIZ")
    expect(0 < len(lines) <= 10, "FILE_ID.DIZ has 1 to 10 lines: %d" % len(lines))
    for i, line in enumerate(lines, 1):
        expect(len(line) <= 45, "FILE_ID.DIZ line %d at most 45 characters: %r" % (i, line))
        expect(all(0x20 <= b < 0x7F for b in line), "FILE_ID.DIZ line %d plain ASCII" % i)
    expect(lines[0].startswith(b"TARNSWEEP " + VERSION.encode()), "version on the first line")


def dos_zip_manual_is_dos_text(work):
    out, _ = cpack(work, "-G", "ZIP")
    lines = dos_lines(zip_member(os.path.join(out, ZIP), "TARNSWEP.TXT"), "TARNSWEP.TXT")
    text = [line.decode("cp437") for line in lines]
    expect(len(text) > 50, "the whole manual: %d lines" % len(text))
    expect_equal([t for t in text if t.startswith(";;")], [], "notes for editors left out")
    expect_equal([t for t in text if len(t) > 79], [], "lines wider than 79 characters")
    expect(("TARNSWEEP %s for DOS" % VERSION) in text[0], "version in the title: %r" % text[0])


def manual_page_passes_mandoc_lint(work):
    r = run(["mandoc", "-Tlint", "-W", "warning", os.path.join(SOURCE, "doc", "tarnsweep.1")])
    expect_equal(r.stdout + r.stderr, b"", "mandoc's findings")
    expect_equal(r.returncode, 0, "mandoc exit code")


def exit_code_tables_agree(work):
    def read(path):
        with open(os.path.join(SOURCE, path)) as f:
            return f.read()

    def section(text, start, end):
        first = text.index(start) + len(start)
        return text[first:text.index(end, first)]

    man = section(read("doc/tarnsweep.1"), ".SH EXIT STATUS\n", ".SH ")
    txt = section(read("doc/TARNSWEP.TXT"), "EXIT CODES\n---", "\n\n\n")
    readme = section(read("README.md"), "## Exit codes\n", "\n## ")
    tables = {
        "doc/tarnsweep.1": [int(n) for n in re.findall(r"^\.TP.*\n\.B (\d+)$", man, re.M)],
        "doc/TARNSWEP.TXT": [int(n) for n in re.findall(r"^ +(\d+)  \S", txt, re.M)],
        "README.md": [int(n) for n in re.findall(r"^\| (\d+) \|", readme, re.M)],
    }
    for where, numbers in tables.items():
        expect_equal(numbers, ERROR_NUMBERS, "error numbers in " + where)


SCENARIOS = [
    install_lays_out_the_linux_files_only,
    installed_program_prunes_without_comspec,
    cpack_makes_the_deb_and_the_zip,
    deb_has_its_fields_and_only_its_files,
    deb_program_prunes_without_comspec,
    dos_zip_holds_exactly_the_program_and_its_texts,
    dos_zip_file_id_diz_fits_a_file_area,
    dos_zip_manual_is_dos_text,
    manual_page_passes_mandoc_lint,
    exit_code_tables_agree,
]


def main():
    wanted = sys.argv[5:] or [s.__name__ for s in SCENARIOS]
    unknown = set(wanted) - {s.__name__ for s in SCENARIOS}
    if unknown:
        print("unknown scenario: %s" % " ".join(sorted(unknown)))
        return 2
    failed = 0
    for scenario in SCENARIOS:
        if scenario.__name__ not in wanted:
            continue
        failures.clear()
        work = tempfile.mkdtemp(prefix="tarnsweep-package-")
        try:
            scenario(work)
        except Failed:
            pass
        except Exception as e:  # a step that broke: report it as this scenario's failure
            failures.append("%s: %s" % (type(e).__name__, e))
        if failures:
            failed += 1
            print("FAIL %s (work kept in %s)" % (scenario.__name__, work))
            for f in failures:
                print("  " + f)
        else:
            print("ok   %s" % scenario.__name__)
            shutil.rmtree(work)
    ran = sum(1 for s in SCENARIOS if s.__name__ in wanted)
    print("%d passed, %d failed" % (ran - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
