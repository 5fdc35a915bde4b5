#!/usr/bin/env python3
"""Installs the Linux program and makes the packages as a user would, then
checks what they hold: the installed and the packaged program prune a copy
of sample/ with no COMSPEC and no controlling terminal, the Debian package has
its fields and only its own files, is hardened, stripped and passes lintian,
its systemd units pass systemd-analyze and are sandboxed, the DOS zip holds
exactly its three files as DOS text and the FreeDOS package its own layout,
all names fit for DOS, two build folders make the same bytes, the date of the
sources is taken from where it should be, the manual page passes mandoc's
lint, and the exit-code tables of the three manuals agree.

    package_test.py SOURCE_DIR BUILD_DIR VERSION DOS(ON|OFF) [SCENARIO ...]

Each scenario works in a temporary folder of its own, so they may run side by
side. One that needs a tool this machine lacks (lintian, systemd-analyze)
prints "skip NAME: why", which ctest shows as skipped.
"""
import email.utils
import io
import os
import re
import shutil
import subprocess
import struct
import sys
import tarfile
import tempfile
import time
import zipfile

SOURCE, BUILD, VERSION, DOS = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4] == "ON"
ARCH = subprocess.run(["dpkg", "--print-architecture"], capture_output=True, text=True,
                      check=True).stdout.strip()
DEB = "tarnsweep_%s_%s.deb" % (VERSION, ARCH)
# TSWP and the version's digits, for an 8.3 name: TSWP110.ZIP for 1.1.0.
DOS_ZIP = "TSWP%s.ZIP" % re.sub(r"[^0-9]", "", VERSION)
FREEDOS_ZIP = "TARNSWEP.ZIP"
# The maintainer that the cache setting TARNSWEEP_MAINTAINER names by default:
# the project has no address of its own.
DEFAULT_MAINTAINER = "TARNSWEEP maintainers <tarnsweep@localhost>"

UNITS = ["share/doc/tarnsweep/examples/tarnsweep@.service",
         "share/doc/tarnsweep/examples/tarnsweep@.timer"]
# What the Linux program installs, under its prefix.
INSTALLED = sorted([
    "bin/tarnsweep",
    "libexec/tarnsweep/dosshell",
    "share/doc/tarnsweep/LICENSE",
    "share/doc/tarnsweep/README.md",
    "share/doc/tarnsweep/changelog.gz",
    "share/doc/tarnsweep/copyright",
    "share/man/man1/tarnsweep.1.gz",
] + UNITS)
# The package leaves LICENSE out: its copyright file carries the same text,
# and lintian counts a second copy as an extra license file.
PACKAGED = [f for f in INSTALLED if f != "share/doc/tarnsweep/LICENSE"]
PROGRAMS = ["bin/tarnsweep", "libexec/tarnsweep/dosshell"]
DOS_FILES = ["FILE_ID.DIZ", "TARNSWEP.COM", "TARNSWEP.TXT"]
# The FreeDOS layout, folders included, and where each file comes from.
FREEDOS_FILES = {
    "APPINFO/TARNSWEP.LSM": "TARNSWEP.LSM",
    "BIN/TARNSWEP.COM": "TARNSWEP.COM",
    "DOC/TARNSWEP/TARNSWEP.TXT": "TARNSWEP.TXT",
}
FREEDOS_FOLDERS = ["APPINFO/", "BIN/", "DOC/", "DOC/TARNSWEP/"]
LSM_FIELDS = ["Title", "Version", "Entered-date", "Description", "Keywords", "Author",
              "Maintained-by", "Primary-site", "Original-site", "Platforms", "Copying-policy"]
# The error numbers a failure report can give, as the manuals list them:
# README and the manual page all of them, the DOS manual those DOS can give,
# without the ones only the Linux program gives.
ERROR_NUMBERS = [2, 5, 7, 27, 51, 53, 57, 61, 62, 67, 70, 71, 72, 74, 75, 76, 80, 81, 82, 83, 84,
                 85]
LINUX_ONLY_ERROR_NUMBERS = [61, 84, 85]
DOS_ERROR_NUMBERS = [n for n in ERROR_NUMBERS if n not in LINUX_ONLY_ERROR_NUMBERS]

failures = []


class Failed(Exception):
    """Ends a scenario that cannot go on; what failed is in failures."""


class Skipped(Exception):
    """Ends a scenario that this machine cannot run, with the reason."""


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


def install(work, *options):
    prefix = os.path.join(work, "prefix" + "".join(options).replace("-", "_"))
    r = run(["cmake", "--install", BUILD, "--prefix", prefix] + list(options))
    expect_equal(r.returncode, 0, "cmake --install exit code (%s)" % r.stderr.decode())
    return prefix


def cpack(work, *generator, build=None, umask=-1):
    """Makes the packages of build (BUILD by default) into work/packages, under
    umask where one is given; the names of the files made."""
    out = os.path.join(work, "packages")
    r = run(["cpack", "--config", os.path.join(build or BUILD, "CPackConfig.cmake"), "-B", out]
            + list(generator), cwd=work, umask=umask)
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


def built(name):
    """A file of the DOS build, as the build made it."""
    with open(os.path.join(BUILD, "dos", name), "rb") as f:
        return f.read()


def cache(build=None):
    """The settings in a build folder's CMakeCache.txt."""
    settings = {}
    with open(os.path.join(build or BUILD, "CMakeCache.txt")) as f:
        for line in f:
            m = re.match(r"^([A-Za-z_][A-Za-z0-9_]*):[A-Z]+=(.*)$", line.rstrip("\n"))
            if m:
                settings[m.group(1)] = m.group(2)
    return settings


def source_date(build=None):
    """The date of the sources the build configured, as it gave it to cpack."""
    with open(os.path.join(build or BUILD, "CPackConfig.cmake")) as f:
        m = re.search(r'^set\(CPACK_TARNSWEEP_SOURCE_DATE_EPOCH "(\d+)"\)$', f.read(), re.M)
    if m is None:
        failures.append("no CPACK_TARNSWEEP_SOURCE_DATE_EPOCH in CPackConfig.cmake")
        raise Failed("no source date")
    return int(m.group(1))


def configure_like_build(folder, *options, source=SOURCE, env=None, umask=-1):
    """Configures a new build folder of source with the compiler, generator and
    settings of BUILD, and options after them, without tests or fuzz targets,
    under umask where one is given."""
    settings = cache()
    argv = ["cmake", "-S", source, "-B", folder, "-G", settings["CMAKE_GENERATOR"],
            "-DTARNSWEEP_TESTS=OFF", "-DTARNSWEEP_FUZZ=OFF"]
    for name in ["CMAKE_CXX_COMPILER", "CMAKE_BUILD_TYPE", "CMAKE_CXX_FLAGS", "TARNSWEEP_WERROR",
                 "TARNSWEEP_HARDENING", "TARNSWEEP_DOS", "TARNSWEEP_MAINTAINER",
                 "TARNSWEEP_REAL_MODE_CXX", "TARNSWEEP_REAL_MODE_LD", "TARNSWEEP_REAL_MODE_OBJCOPY",
                 "TARNSWEEP_REAL_MODE_NM"]:
        if settings.get(name):
            argv.append("-D%s=%s" % (name, settings[name]))
    r = run(argv + list(options), env=env, umask=umask)
    expect_equal(r.returncode, 0, "configuring %s (%s)" % (folder, r.stderr.decode()[-2000:]))
    if r.returncode != 0:
        raise Failed("configure failed")


def build_targets(folder, *targets, umask=-1):
    r = run(["cmake", "--build", folder, "--target"] + list(targets), umask=umask)
    expect_equal(r.returncode, 0, "building %s (%s)" % (folder, r.stdout.decode()[-2000:]))
    if r.returncode != 0:
        raise Failed("build failed")


def extract_deb(work, out):
    root = os.path.join(work, "root")
    r = run(["dpkg-deb", "-x", os.path.join(out, DEB), root])
    expect_equal(r.returncode, 0, "dpkg-deb -x exit code")
    return root


def lintian_findings(deb):
    """lintian's findings on deb, pedantic and informational ones included, as
    (severity letter, tag, rest of the line)."""
    r = run(["lintian", "-IL", "+pedantic", deb])
    findings = []
    for line in r.stdout.decode().splitlines():
        m = re.match(r"^([A-Z]): [^:]+: (\S+)\s*(.*)$", line)
        if m:
            findings.append(m.groups())
    return findings


def is_dos_name(name):
    """An 8.3 name in capitals: up to 8 characters, a dot and up to 3 more."""
    return re.match(r"^[A-Z0-9_$~!#%&-]{1,8}(\.[A-Z0-9_$~!#%&-]{1,3})?$", name) is not None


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
    expect_equal(made, sorted([DEB, DOS_ZIP, FREEDOS_ZIP] if DOS else [DEB]),
                 "packages made by a plain cpack")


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
    expect_equal(files, ["usr/" + f for f in PACKAGED], "files in the package")
    expect(re.search(r"^-rwxr-xr-x root/root .* \./usr/bin/tarnsweep$", contents, re.M)
           is not None, "usr/bin/tarnsweep executable, owned by root: %r" % contents)


def deb_program_prunes_without_comspec(work):
    out, _ = cpack(work, "-G", "DEB")
    root = extract_deb(work, out)
    with open(os.path.join(root, "usr/share/doc/tarnsweep/copyright")) as f:
        copyright = f.read()
    expect(copyright.startswith("Format: "), "copyright in the machine-readable layout")
    expect("without charge" in copyright, "copyright states the terms")
    prunes_sample_without_comspec(os.path.join(root, "usr", "bin", "tarnsweep"), work)


def dos_zip_holds_exactly_the_program_and_its_texts(work):
    out, _ = cpack(work, "-G", "ZIP")
    archive = os.path.join(out, DOS_ZIP)
    names = run(["unzip", "-Z1", archive]).stdout.decode().split()
    expect_equal(sorted(names), DOS_FILES, "files in the zip, at its top")
    for name in DOS_FILES:
        expect(zip_member(archive, name) == built(name), "%s as built" % name)


def dos_zip_file_id_diz_fits_a_file_area(work):
    out, _ = cpack(work, "-G", "ZIP")
    lines = dos_lines(zip_member(os.path.join(out, DOS_ZIP), "FILE_ID.DIZ"), "FILE_ID.DIZ")
    expect(0 < len(lines) <= 10, "FILE_ID.DIZ has 1 to 10 lines: %d" % len(lines))
    for i, line in enumerate(lines, 1):
        expect(len(line) <= 45, "FILE_ID.DIZ line %d at most 45 characters: %r" % (i, line))
        expect(all(0x20 <= b < 0x7F for b in line), "FILE_ID.DIZ line %d plain ASCII" % i)
    expect(lines[0].startswith(b"TARNSWEEP " + VERSION.encode()), "version on the first line")


def dos_zip_manual_is_dos_text(work):
    out, _ = cpack(work, "-G", "ZIP")
    lines = dos_lines(zip_member(os.path.join(out, DOS_ZIP), "TARNSWEP.TXT"), "TARNSWEP.TXT")
    text = [line.decode("cp437") for line in lines]
    expect(len(text) > 50, "the whole manual: %d lines" % len(text))
    expect_equal([t for t in text if t.startswith(";;")], [], "notes for editors left out")
    expect_equal([t for t in text if len(t) > 79], [], "lines wider than 79 characters")
    expect(("TARNSWEEP %s for DOS" % VERSION) in text[0], "version in the title: %r" % text[0])


def installed_and_packaged_programs_are_hardened_and_stripped(work):
    # Both ways a user gets stripped programs: cmake --install --strip and the
    # Debian package.
    out, _ = cpack(work, "-G", "DEB")
    trees = {"cmake --install --strip": install(work, "--strip"),
             "the .deb": os.path.join(extract_deb(work, out), "usr")}
    hardened = cache().get("TARNSWEEP_HARDENING") == "ON"
    if not hardened:
        print("note: TARNSWEEP_HARDENING is off in this build; only the stripping is checked")
    env = dict(os.environ, LC_ALL="C")
    for where, top in trees.items():
        for program in PROGRAMS:
            path = os.path.join(top, program)
            what = "%s in %s" % (program, where)
            sections = run(["readelf", "-SW", path], env=env).stdout.decode()
            names = set(re.findall(r"^\s*\[\s*\d+\]\s+(\S+)", sections, re.M))
            for unneeded in (".comment", ".note", ".symtab"):
                expect(unneeded not in names, "%s has no %s section" % (what, unneeded))
            if not hardened:
                continue
            headers = run(["readelf", "-lW", path], env=env).stdout.decode()
            dynamic = run(["readelf", "-dW", path], env=env).stdout.decode()
            imports = run(["nm", "-D", "--undefined-only", path], env=env).stdout.decode()
            checks = [
                ("relocations read-only after start (GNU_RELRO)", "GNU_RELRO" in headers),
                ("every symbol bound at start (BIND_NOW)",
                 re.search(r"\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*\bNOW\b", dynamic) is not None),
                ("the stack protector (__stack_chk_fail)", "__stack_chk_fail" in imports),
                ("fortified C library calls (__*_chk)",
                 re.search(r"\b__(?!stack_chk)\w+_chk\b", imports) is not None),
            ]
            for name, present in checks:
                expect(present, "%s: %s" % (what, name))


def deb_changelog_and_copyright_are_debian_text(work):
    out, _ = cpack(work, "-G", "DEB")
    root = extract_deb(work, out)
    doc = os.path.join(root, "usr/share/doc/tarnsweep")
    changelog = os.path.join(work, "changelog")
    with open(changelog, "wb") as f:
        f.write(run(["gzip", "-dc", os.path.join(doc, "changelog.gz")], check=True).stdout)
    r = run(["dpkg-parsechangelog", "-l", changelog])
    expect_equal(r.returncode, 0, "dpkg-parsechangelog exit code")
    expect_equal(r.stderr.decode(), "", "dpkg-parsechangelog's warnings")
    fields = dict(re.findall(r"^([A-Za-z-]+): (.*)$", r.stdout.decode(), re.M))
    maintainer = run(["dpkg-deb", "-f", os.path.join(out, DEB), "Maintainer"]).stdout.decode()
    for name, expected in [("Source", "tarnsweep"), ("Version", VERSION),
                           ("Distribution", "unstable"), ("Urgency", "medium"),
                           ("Maintainer", maintainer.strip())]:
        expect_equal(fields.get(name), expected, "changelog's newest entry: " + name)
    date = fields.get("Date", "")
    parsed = email.utils.parsedate_tz(date)
    expect(parsed is not None, "changelog date in RFC 2822 form: %r" % date)
    if parsed is not None:
        weekday = time.strftime("%a", time.gmtime(email.utils.mktime_tz(parsed)
                                                  + (parsed[9] or 0)))
        expect_equal(date[:3], weekday, "changelog date's day of the week")
    with open(os.path.join(doc, "copyright")) as f:
        copyright = f.read()
    year = time.gmtime(source_date()).tm_year
    expect("\nCopyright: %d the TARNSWEEP authors\n" % year in copyright,
           "copyright names the year of the sources, %d: %r" % (year, copyright))


def lintian_on(work, deb, maintainer):
    """Fails on every warning and error lintian gives; with the default
    maintainer it lets pass only the two that name its address, which has no
    real mail host. The informational findings left must each have their
    reason in the README."""
    excused = set()
    if maintainer == DEFAULT_MAINTAINER:
        excused = {("E", "bogus-mail-host"), ("E", "bogus-mail-host-in-debian-changelog")}
    findings = lintian_findings(deb)
    for severity, tag, rest in findings:
        if severity in "WE" and (severity, tag) not in excused:
            failures.append("lintian: %s: %s %s" % (severity, tag, rest))
        if (severity, tag) in excused:
            expect("tarnsweep@localhost" in rest, "excused %s names the default address" % tag)
    with open(os.path.join(SOURCE, "README.md")) as f:
        readme = f.read()
    hardened = cache().get("TARNSWEEP_HARDENING") == "ON"
    for severity, tag, rest in findings:
        if severity in "IP" and not (tag.startswith("hardening-") and not hardened):
            expect("`%s`" % tag in readme, "lintian %s: %s has its reason in README.md" %
                   (severity, tag))


def deb_passes_lintian(work):
    if shutil.which("lintian") is None:
        raise Skipped("lintian is not installed (tools/install-deps installs it)")
    out, _ = cpack(work, "-G", "DEB")
    lintian_on(work, os.path.join(out, DEB), cache().get("TARNSWEEP_MAINTAINER"))


def deb_with_a_real_maintainer_passes_lintian(work):
    # With a real address, neither the package's Maintainer field nor the
    # changelog's trailer may leave lintian anything to say.
    if shutil.which("lintian") is None:
        raise Skipped("lintian is not installed (tools/install-deps installs it)")
    maintainer = "Jane Doe <jane.doe@example.org>"
    folder = os.path.join(work, "build")
    configure_like_build(folder, "-DTARNSWEEP_DOS=OFF", "-DTARNSWEEP_MAINTAINER=" + maintainer)
    build_targets(folder, "tarnsweep", "dosshell", "compressed_docs")
    out, _ = cpack(work, "-G", "DEB", build=folder)
    deb = os.path.join(out, DEB)
    expect_equal(run(["dpkg-deb", "-f", deb, "Maintainer"]).stdout.decode().strip(), maintainer,
                 "Maintainer field")
    changelog = run(["gzip", "-dc", os.path.join(folder, "changelog.gz")]).stdout.decode()
    expect(("\n -- %s  " % maintainer) in changelog, "the changelog's trailer names the maintainer")
    lintian_on(work, deb, maintainer)


def unit_settings(path):
    """The settings of a systemd unit file, as {(section, key): [values]}."""
    settings = {}
    section = None
    with open(path) as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith(("#", ";")):
                continue
            m = re.match(r"^\[(.+)\]$", line)
            if m:
                section = m.group(1)
                continue
            key, _, value = line.partition("=")
            settings.setdefault((section, key.strip()), []).append(value.strip())
    return settings


def systemd_units_pass_systemd_analyze_verify(work):
    if shutil.which("systemd-analyze") is None:
        raise Skipped("systemd-analyze is not installed (Debian package systemd)")
    out, _ = cpack(work, "-G", "DEB")
    root = extract_deb(work, out)
    for unit in UNITS:
        expect(os.path.isfile(os.path.join(root, "usr", unit)), "/usr/%s in the .deb" % unit)
    # The units as an instance for a real folder, as a user enables them. The
    # program is the packaged one where it was unpacked, and the user one
    # that exists here (nodelist, to be adjusted, need not): those are the
    # only two lines that differ from the shipped units.
    folder = os.path.join(work, "nodelists")
    os.mkdir(folder)
    instance = run(["systemd-escape", "--path", folder], check=True).stdout.decode().strip()
    units = os.path.join(work, "units")
    os.mkdir(units)
    user = run(["id", "-un"], check=True).stdout.decode().strip()
    program = os.path.join(root, "usr/bin/tarnsweep")
    names = []
    for unit in UNITS:
        with open(os.path.join(root, "usr", unit)) as f:
            text = f.read()
        if unit.endswith(".service"):
            for old, new in [("\nExecStart=/usr/bin/tarnsweep ", "\nExecStart=%s " % program),
                             ("\nUser=nodelist\n", "\nUser=%s\n" % user)]:
                expect_equal(text.count(old), 1, "%r once in %s" % (old.strip(), unit))
                text = text.replace(old, new)
        name = os.path.basename(unit).replace("@.", "@%s." % instance)
        with open(os.path.join(units, name), "w") as f:
            f.write(text)
        names.append(name)
    # It also looks up the manual page that Documentation= names: the
    # packaged one.
    env = dict(os.environ, MANPATH=os.path.join(root, "usr/share/man"))
    r = run(["systemd-analyze", "verify"] + names, cwd=units, env=env)
    expect_equal(r.returncode, 0, "systemd-analyze verify exit code")
    # A setting it cannot read is only a warning, with exit code 0.
    expect_equal((r.stdout + r.stderr).decode(), "", "systemd-analyze verify's findings")


def systemd_units_are_sandboxed(work):
    prefix = install(work)
    service = unit_settings(os.path.join(prefix, UNITS[0]))
    timer = unit_settings(os.path.join(prefix, UNITS[1]))
    # (unit, section, key, the value it must have)
    wanted = [
        (service, "Service", "Type", "oneshot"),
        (service, "Service", "ExecStart", "/usr/bin/tarnsweep -q -d nodediff"),
        (service, "Service", "WorkingDirectory", "%f"),
        (service, "Service", "ReadWritePaths", "%f"),
        (service, "Unit", "RequiresMountsFor", "%f"),
        (service, "Service", "ProtectSystem", "strict"),
        (service, "Service", "NoNewPrivileges", "yes"),
        (service, "Service", "PrivateTmp", "yes"),
        (service, "Service", "PrivateDevices", "yes"),
        (service, "Service", "PrivateNetwork", "yes"),
        (service, "Service", "CapabilityBoundingSet", ""),
        (service, "Service", "SystemCallFilter", "@system-service"),
        (timer, "Timer", "Persistent", "true"),
        (timer, "Install", "WantedBy", "timers.target"),
    ]
    for unit, section, key, value in wanted:
        expect_equal(unit.get((section, key)), [value], "[%s] %s" % (section, key))
    users = service.get(("Service", "User"), [])
    expect(len(users) == 1 and users[0] not in ("", "root", "0"),
           "User= one account that is not root: %r" % users)
    # ProtectSystem=strict already makes /home read-only, so that
    # ProtectHome=read-only adds nothing; yes or tmpfs would hide a folder
    # that lies there.
    expect_equal(service.get(("Service", "ProtectHome")), None, "no ProtectHome=")
    calendar = timer.get(("Timer", "OnCalendar"), [])
    expect(len(calendar) == 1, "one OnCalendar=: %r" % calendar)
    if shutil.which("systemd-analyze") is not None and len(calendar) == 1:
        r = run(["systemd-analyze", "calendar", calendar[0]])
        expect_equal(r.returncode, 0, "OnCalendar=%s is a calendar event" % calendar[0])
    delay = timer.get(("Timer", "RandomizedDelaySec"), [""])[0]
    m = re.match(r"^(\d+)\s*(s|sec|min|m|h)?$", delay)
    seconds = int(m.group(1)) * {None: 1, "s": 1, "sec": 1, "min": 60, "m": 60, "h": 3600}[
        m.group(2)] if m else 0
    expect(0 < seconds <= 3600, "RandomizedDelaySec= a little, at most an hour: %r" % delay)


def changelog_epoch(path):
    r = run(["cmake", "-DCHANGELOG=" + path, "-P", os.path.join(SOURCE, "cmake/source-date.cmake")])
    return r.returncode, r.stderr.decode().strip()


def changelog_dates_read_as_utc_seconds(work):
    # Each date as a changelog trailer gives it; Python reads the same.
    dates = [
        "Thu, 01 Jan 1970 00:00:00 +0000",  # the start of the count
        "Thu, 24 Dec 2026 07:20:23 +0000",
        "Tue, 29 Feb 2028 23:59:59 +0000",  # a leap day
        "Wed, 01 Mar 2028 00:00:00 +0000",  # the day after it
        "Sat, 01 Jan 2000 00:00:00 +0100",  # east of Greenwich: the year before in UTC
        "Fri, 31 Dec 1999 20:00:00 -0930",  # west of it: the next year in UTC
        "Mon, 08 Sep 2025 09:08:09 +0000",  # 08 and 09, which are no octal numbers
        "Fri, 28 Feb 2025 12:00:00 +0545",  # a zone of hours and minutes
    ]
    for date in dates:
        path = os.path.join(work, "changelog")
        with open(path, "w") as f:
            f.write("tarnsweep (1.0.0) unstable; urgency=medium\n\n  * A change.\n\n"
                    " -- A Maintainer <a@example.org>  %s\n\n"
                    "tarnsweep (0.9.0) unstable; urgency=medium\n\n  * An older one.\n\n"
                    " -- A Maintainer <a@example.org>  Mon, 01 Jan 2024 00:00:00 +0000\n" % date)
        code, out = changelog_epoch(path)
        expect_equal((code, out), (0, str(int(email.utils.mktime_tz(email.utils.parsedate_tz(
            date))))), "seconds of " + date)
    # A changelog the build cannot take a date from stops it.
    for what, text in [("no trailer", "tarnsweep (1.0.0) unstable; urgency=medium\n\n  * A.\n"),
                       ("no day of the week", "x (1) unstable; urgency=low\n\n  * A.\n\n"
                        " -- A <a@example.org>  24 Dec 2026 07:20:23 +0000\n"),
                       ("no such month", "x (1) unstable; urgency=low\n\n  * A.\n\n"
                        " -- A <a@example.org>  Thu, 24 Dez 2026 07:20:23 +0000\n")]:
        path = os.path.join(work, "bad")
        with open(path, "w") as f:
            f.write(text)
        code, out = changelog_epoch(path)
        expect(code != 0, "a changelog with %s is refused: %r" % (what, out))


def source_date_comes_from_the_environment_git_or_the_changelog(work):
    def copy_sources(to):
        shutil.copytree(SOURCE, to, ignore=lambda d, names: [
            n for n in names if d == SOURCE and (n == ".git" or n.startswith("build"))])

    # The newest release's date, from the first trailer line of the source,
    # whose maintainer the build puts in.
    with open(os.path.join(SOURCE, "doc/changelog")) as f:
        trailer = next(line for line in f if line.startswith(" -- "))
    changelog = email.utils.mktime_tz(email.utils.parsedate_tz(trailer.split("  ", 1)[1]))
    git = run(["git", "-C", SOURCE, "rev-parse", "--show-toplevel"])
    in_git = git.returncode == 0 and os.path.realpath(git.stdout.decode().strip()) == \
        os.path.realpath(SOURCE)

    # The sources in a git work tree of another project, whose last commit
    # is not theirs.
    outer = os.path.join(work, "outer")
    os.mkdir(outer)
    copy_sources(os.path.join(outer, "tarnsweep"))
    gitenv = dict(os.environ, GIT_COMMITTER_DATE="@1000000000 +0000",
                  GIT_AUTHOR_DATE="@1000000000 +0000")
    for argv in (["init", "-q"], ["add", "-A"],
                 ["-c", "user.name=A", "-c", "user.email=a@example.org", "commit", "-qm", "x"]):
        run(["git", "-C", outer] + argv, env=gitenv, check=True)
    plain = os.path.join(work, "plain")
    copy_sources(plain)

    env = {k: v for k, v in os.environ.items() if k != "SOURCE_DATE_EPOCH"}
    cases = [  # (what, the sources, SOURCE_DATE_EPOCH or None, the date expected)
        ("SOURCE_DATE_EPOCH over git", SOURCE, "1234567890", 1234567890),
        ("sources without git: the changelog", plain, None, int(changelog)),
        ("sources inside another project's work tree: the changelog",
         os.path.join(outer, "tarnsweep"), None, int(changelog)),
    ]
    if in_git:
        last_commit = run(["git", "-C", SOURCE, "log", "-1", "--format=%ct"],
                          check=True).stdout.decode().strip()
        cases.append(("a git work tree: the last commit", SOURCE, None, int(last_commit)))
    else:
        print("note: %s is no git work tree; the date of the last commit is not checked" % SOURCE)
    for i, (what, source, epoch, expected) in enumerate(cases):
        folder = os.path.join(work, "build%d" % i)
        case_env = dict(env, SOURCE_DATE_EPOCH=epoch) if epoch else env
        configure_like_build(folder, "-DTARNSWEEP_DOS=OFF", source=source, env=case_env)
        expect_equal(source_date(folder), expected, what)
        with open(os.path.join(folder, "copyright")) as f:
            expect("\nCopyright: %d the" % time.gmtime(expected).tm_year in f.read(),
                   what + ": the year in copyright")


def packages_are_the_same_bytes_from_two_build_folders(work):
    # Two build folders at paths of different lengths, configured alike and
    # built at different times, must make the same packages, byte for byte.
    # The second is configured, built and packed under umask 077, which
    # makes its folders and files owner-only: the packages may not show it.
    targets = ["tarnsweep", "dosshell", "compressed_docs"]
    packages = [DEB]
    if DOS:
        targets += ["dos_program", "dos_texts"]
        packages += [DOS_ZIP, FREEDOS_ZIP]
    else:
        print("note: TARNSWEEP_DOS is off in this build; only the .deb is compared")
    made = []
    for i, (folder, umask) in enumerate([(os.path.join(work, "a", "build"), 0o022),
                                         (os.path.join(work, "bb", "cc", "longer-build-folder"),
                                          0o077)]):
        configure_like_build(folder, umask=umask)
        build_targets(folder, *targets, umask=umask)
        if i == 0:
            # The files of the first build are given a time of long ago, so
            # that a package which took the time of a file from its build
            # differs, however close together the two builds ran.
            for top, dirs, names in os.walk(folder):
                for name in dirs + names:
                    os.utime(os.path.join(top, name), (1000000000, 1000000000),
                             follow_symlinks=False)
        out = os.path.join(work, "packages%d" % i)
        os.mkdir(out)
        run(["cpack", "--config", os.path.join(folder, "CPackConfig.cmake"), "-B", out],
            cwd=out, check=True, umask=umask)
        made.append(out)
    for name in packages:
        first, second = (os.path.join(out, name) for out in made)
        with open(first, "rb") as a, open(second, "rb") as b:
            if a.read() != b.read():
                failures.append("%s differs between the build folders: %s" %
                                (name, differences(first, second)))


def differences(first, second):
    """What differs between two packages of one name, to say where to look."""
    if first.endswith(".deb"):
        listings = [run(["dpkg-deb", "-c", p]).stdout.decode().splitlines()
                    for p in (first, second)]
        if listings[0] != listings[1]:
            return "the listings differ: %r" % sorted(set(listings[0]) ^ set(listings[1]))[:6]
        trees = []
        for p in (first, second):
            tree = p + ".tree"
            run(["dpkg-deb", "-R", p, tree], check=True)
            trees.append(tree)
        differing = []
        for name in files_under(trees[0]):
            with open(os.path.join(trees[0], name), "rb") as a, \
                    open(os.path.join(trees[1], name), "rb") as b:
                if a.read() != b.read():
                    differing.append(name)
        return "files that differ: %r" % differing if differing else "only the archive around them"
    with zipfile.ZipFile(first) as a, zipfile.ZipFile(second) as b:
        infos = [[(i.filename, i.date_time, i.external_attr, i.extra) for i in z.infolist()]
                 for z in (a, b)]
        return "members: %r / %r" % tuple(infos)


def ar_members(path):
    """The members of an ar archive (a .deb) as (name, mtime, data, mode)."""
    with open(path, "rb") as f:
        data = f.read()
    members = []
    if not data.startswith(b"!<arch>\n"):
        failures.append("%s is no ar archive" % path)
        return members
    at = 8
    while at + 60 <= len(data):
        header = data[at:at + 60]
        size = int(header[48:58])
        members.append((header[:16].decode().strip().rstrip("/"), int(header[16:28]),
                        data[at + 60:at + 60 + size], int(header[40:48], 8)))
        at += 60 + size + (size & 1)
    return members


def package_times_are_the_date_of_the_sources(work):
    # Whatever the clock said when the package was made, and whenever its
    # files were built, every time in it is the date of the sources.
    when = source_date()
    out, _ = cpack(work)
    members = ar_members(os.path.join(out, DEB))
    expect_equal([m[0] for m in members][:1], ["debian-binary"], "the .deb's first member")
    for name, mtime, data, _ in members:
        expect_equal(mtime, when, "the time of %s in the .deb" % name)
        if name.startswith(("control.tar", "data.tar")):
            if name.endswith(".gz"):
                gzip_time = struct.unpack("<I", data[4:8])[0]
                expect(gzip_time in (0, when), "the gzip time of %s: %d" % (name, gzip_time))
            with tarfile.open(fileobj=io.BytesIO(data)) as tar:
                late = [(m.name, m.mtime) for m in tar.getmembers() if m.mtime != when]
            expect_equal(late, [], "files of %s whose time is not %d" % (name, when))
    if not DOS:
        return
    # A zip keeps the time of a file twice: as DOS's local time, to two
    # seconds, which the packages give in UTC, and in seconds since 1970.
    utc = time.gmtime(when)
    dos_time = utc[:5] + (utc.tm_sec - utc.tm_sec % 2,)
    for archive in (DOS_ZIP, FREEDOS_ZIP):
        with zipfile.ZipFile(os.path.join(out, archive)) as z:
            for info in z.infolist():
                what = "%s in %s" % (info.filename, archive)
                expect_equal(info.date_time, dos_time, "the DOS time of " + what)
                extra = info.extra
                while len(extra) >= 4:
                    tag, size = struct.unpack("<HH", extra[:4])
                    if tag == 0x5455 and size >= 5:
                        expect_equal(struct.unpack("<I", extra[5:9])[0], when,
                                     "the time in seconds of " + what)
                    extra = extra[4 + size:]


def package_modes_are_the_same_under_any_umask(work):
    # Folders 0755, the Linux programs 0755 and every other file 0644 (DOS
    # has no execute bit: TARNSWEP.COM too), in the .deb, its own members
    # too, and in the zips, whatever the umask of the one who packs: 002
    # would give folders of 0775, 077 of 0700.
    programs = ["usr/" + p for p in PROGRAMS]
    for umask in (0o002, 0o077):
        packing = "packed under umask %03o" % umask
        out, _ = cpack(work, umask=umask)
        deb = os.path.join(out, DEB)
        for name, mode in [(m[0], m[3]) for m in ar_members(deb)]:
            expect_equal(mode, 0o100644, "the mode of the member %s of the .deb, %s" %
                         (name, packing))
        with tarfile.open(fileobj=io.BytesIO(next(m[2] for m in ar_members(deb)
                                                  if m[0].startswith("data.tar")))) as tar:
            modes = {m.name[len("./"):]: (m.isdir(), m.mode) for m in tar.getmembers()}
        zips = [a for a in (DOS_ZIP, FREEDOS_ZIP) if DOS]
        for archive in zips:
            with zipfile.ZipFile(os.path.join(out, archive)) as z:
                for info in z.infolist():
                    mode = info.external_attr >> 16
                    modes["%s:%s" % (archive, info.filename.rstrip("/"))] = (
                        info.is_dir(), mode & 0o7777)
        expect(len(modes) > len(PACKAGED), "the .deb lists its files and folders: %r" % modes)
        for name, (is_dir, mode) in sorted(modes.items()):
            wanted = 0o755 if is_dir or name.split(":")[-1] in programs else 0o644
            expect_equal(oct(mode), oct(wanted), "the mode of %s, %s" % (name, packing))
        shutil.rmtree(out)


def dos_archive_names_are_dos_names(work):
    out, made = cpack(work, "-G", "ZIP")
    expect_equal(made, sorted([DOS_ZIP, FREEDOS_ZIP]), "zips made")
    for archive in made:
        expect(is_dos_name(archive), "%s is an 8.3 name in capitals" % archive)
        for member in run(["unzip", "-Z1", os.path.join(out, archive)]).stdout.decode().split():
            for part in member.rstrip("/").split("/"):
                expect(is_dos_name(part), "%s in %s: %s an 8.3 name in capitals" %
                       (member, archive, part))


def freedos_zip_has_the_freedos_layout(work):
    out, _ = cpack(work, "-G", "ZIP")
    archive = os.path.join(out, FREEDOS_ZIP)
    names = run(["unzip", "-Z1", archive]).stdout.decode().split()
    expect_equal(sorted(names), sorted(list(FREEDOS_FILES) + FREEDOS_FOLDERS),
                 "files and folders in the FreeDOS package")
    for member, name in FREEDOS_FILES.items():
        expect(zip_member(archive, member) == built(name), "%s as built" % member)


def freedos_lsm_has_its_fields(work):
    out, _ = cpack(work, "-G", "ZIP")
    lines = dos_lines(zip_member(os.path.join(out, FREEDOS_ZIP), "APPINFO/TARNSWEP.LSM"),
                      "TARNSWEP.LSM")
    text = [line.decode("ascii", "replace") for line in lines]
    expect_equal(text[:1], ["Begin3"], "first line")
    expect_equal(text[-1:], ["End"], "last line")
    expect_equal([t for t in text if len(t) > 79 or not t.isprintable()], [],
                 "lines wider than 79 or not printable ASCII")
    fields = {}
    for line in text[1:-1]:
        m = re.match(r"^([A-Za-z-]+):\s+(\S.*)$", line)
        expect(m is not None, "a field with a value: %r" % line)
        if m:
            expect(m.group(1) not in fields, "%s once" % m.group(1))
            fields[m.group(1)] = m.group(2)
    expect_equal(sorted(fields), sorted(LSM_FIELDS), "the fields")
    day = time.strftime("%Y-%m-%d", time.gmtime(source_date()))
    for name, expected in [("Version", VERSION), ("Entered-date", day),
                           ("Maintained-by", cache().get("TARNSWEEP_MAINTAINER")),
                           ("Title", "TARNSWEEP")]:
        expect_equal(fields.get(name), expected, name)
    expect(DOS_ZIP in fields.get("Primary-site", ""), "Primary-site names " + DOS_ZIP)


def manual_page_passes_mandoc_lint(work):
    # The page as the build fills it in: its title line names this version.
    page = os.path.join(BUILD, "tarnsweep.1")
    r = run(["mandoc", "-Tlint", "-W", "warning", page])
    expect_equal(r.stdout + r.stderr, b"", "mandoc's findings")
    expect_equal(r.returncode, 0, "mandoc exit code")
    with open(page) as f:
        title = f.readline()
    expect(re.match(r'\.TH TARNSWEEP 1 \d{4}-\d\d-\d\d "tarnsweep %s" ' % re.escape(VERSION), title),
           "the title line names the version and the date: %r" % title)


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
    wanted = {"doc/TARNSWEP.TXT": DOS_ERROR_NUMBERS}
    for where, numbers in tables.items():
        expect_equal(numbers, wanted.get(where, ERROR_NUMBERS), "error numbers in " + where)


def pgm_ctr_lists_name_every_location(work):
    # Every location of base/locations.h, in hex there and in decimal in the
    # report, has its entry in the manual page's DIAGNOSTICS and in the DOS
    # manual's PGM-CTR, and neither names one the program does not have.
    with open(os.path.join(SOURCE, "base/locations.h")) as f:
        locations = sorted(int(v, 16) for v in re.findall(r"^\s*X\(\w+, (0x[0-9A-Fa-f]+)\)",
                                                          f.read(), re.M))
    expect(len(locations) >= 10, "locations read from base/locations.h: %r" % locations)
    with open(os.path.join(SOURCE, "doc/tarnsweep.1")) as f:
        man = f.read()
    with open(os.path.join(SOURCE, "doc/TARNSWEP.TXT")) as f:
        txt = f.read()
    man = man[man.index(".SH DIAGNOSTICS\n"):]
    man = man[:man.index("\n.SH ")]
    txt = txt[txt.index("PGM-CTR\n---"):]
    txt = txt[:txt.index("\n\n\n")] if "\n\n\n" in txt else txt
    # The hosts have call sites of their own (the folder's lock), which the
    # Linux manual lists too and the DOS program has not.
    with open(os.path.join(SOURCE, "platform/host/host_services.h")) as f:
        host_only = [int(v, 16) for v in re.findall(
            r"^constexpr platform::location \w+ = (0x[0-9A-Fa-f]+);", f.read(), re.M)]
    lists = {
        "doc/tarnsweep.1 DIAGNOSTICS": (re.findall(r"^\.TP.*\n\.B (\d+)$", man, re.M),
                                        sorted(locations + host_only)),
        "doc/TARNSWEP.TXT PGM-CTR": (re.findall(r"^  (\d+)  \S", txt, re.M), locations),
    }
    for where, (numbers, expected) in lists.items():
        expect_equal(sorted(int(n) for n in numbers), expected, "the pgm-ctr values in " + where)


SCENARIOS = [
    install_lays_out_the_linux_files_only,
    installed_program_prunes_without_comspec,
    cpack_makes_the_deb_and_the_zip,
    deb_has_its_fields_and_only_its_files,
    deb_program_prunes_without_comspec,
    installed_and_packaged_programs_are_hardened_and_stripped,
    deb_changelog_and_copyright_are_debian_text,
    deb_passes_lintian,
    deb_with_a_real_maintainer_passes_lintian,
    systemd_units_pass_systemd_analyze_verify,
    systemd_units_are_sandboxed,
    changelog_dates_read_as_utc_seconds,
    source_date_comes_from_the_environment_git_or_the_changelog,
    packages_are_the_same_bytes_from_two_build_folders,
    package_times_are_the_date_of_the_sources,
    package_modes_are_the_same_under_any_umask,
    dos_zip_holds_exactly_the_program_and_its_texts,
    dos_zip_file_id_diz_fits_a_file_area,
    dos_zip_manual_is_dos_text,
    dos_archive_names_are_dos_names,
    freedos_zip_has_the_freedos_layout,
    freedos_lsm_has_its_fields,
    manual_page_passes_mandoc_lint,
    exit_code_tables_agree,
    pgm_ctr_lists_name_every_location,
]


def main():
    wanted = sys.argv[5:] or [s.__name__ for s in SCENARIOS]
    unknown = set(wanted) - {s.__name__ for s in SCENARIOS}
    if unknown:
        print("unknown scenario: %s" % " ".join(sorted(unknown)))
        return 2
    failed = skipped = 0
    for scenario in SCENARIOS:
        if scenario.__name__ not in wanted:
            continue
        failures.clear()
        work = tempfile.mkdtemp(prefix="tarnsweep-package-")
        try:
            scenario(work)
        except Failed:
            pass
        except Skipped as e:
            if not failures:
                skipped += 1
                print("skip %s: %s" % (scenario.__name__, e))
                shutil.rmtree(work)
                continue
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
    print("%d passed, %d failed, %d skipped" % (ran - failed - skipped, failed, skipped))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
