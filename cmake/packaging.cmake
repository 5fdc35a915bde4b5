# Installing the Linux program and its documentation.
include(GNUInstallDirs)

# The one version number, from project(), for --version.
add_compile_definitions(TARNSWEEP_VERSION="${PROJECT_VERSION}")

set(TARNSWEEP_MAINTAINER "TARNSWEEP maintainers <tarnsweep@localhost>"
    CACHE STRING "The maintainer named in the Debian package")

# The Linux program. tarnsweep finds dosshell at ../libexec/tarnsweep from
# its own folder.
install(TARGETS tarnsweep DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT linux)
install(TARGETS dosshell DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/tarnsweep COMPONENT linux)
install(FILES doc/tarnsweep.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT linux)

# Debian's copyright file: LICENSE in the machine-readable layout.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS LICENSE)
file(READ LICENSE license)
string(REGEX REPLACE "\n+$" "" license "${license}")
string(REPLACE "\n\n" "\n.\n" license "${license}")
string(REPLACE "\n" "\n " license "${license}")
file(CONFIGURE OUTPUT copyright @ONLY CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: tarnsweep

Files: *
Copyright: the TARNSWEEP authors
License: TARNSWEEP
 ${license}
")
install(FILES README.md LICENSE ${CMAKE_CURRENT_BINARY_DIR}/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT linux)
