# Installing the Linux program and its documentation, and the DOS texts.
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

# The DOS program with its manual and the description that BBS file areas
# show, as DOS text. Left out of a plain install; cpack puts them in the zip.
if(TARNSWEEP_DOS)
  function(dos_text name)
    add_custom_command(OUTPUT ${real_mode_dir}/${name}
      COMMAND ${CMAKE_COMMAND} -DIN=${CMAKE_CURRENT_SOURCE_DIR}/doc/${name}
              -DOUT=${real_mode_dir}/${name} -DPROJECT_VERSION=${PROJECT_VERSION} ${ARGN}
              -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/dos-text.cmake
      DEPENDS doc/${name} cmake/dos-text.cmake
      COMMENT "Making ${name}")
  endfunction()
  dos_text(TARNSWEP.TXT -DMAX_WIDTH=79)
  dos_text(FILE_ID.DIZ -DMAX_WIDTH=45 -DMAX_LINES=10)
  add_custom_target(dos_texts ALL
    DEPENDS ${real_mode_dir}/TARNSWEP.TXT ${real_mode_dir}/FILE_ID.DIZ)
  install(FILES ${real_mode_dir}/TARNSWEP.COM ${real_mode_dir}/FILE_ID.DIZ
                ${real_mode_dir}/TARNSWEP.TXT
          DESTINATION . COMPONENT dos EXCLUDE_FROM_ALL)
endif()
