# Installing, and the packages that cpack makes in the build folder: a Debian
# package of the Linux program (component linux) and, with TARNSWEEP_DOS, a
# zip of the DOS program for a BBS file area (component dos).
include(GNUInstallDirs)

set(TARNSWEEP_MAINTAINER "TARNSWEEP maintainers <tarnsweep@localhost>"
    CACHE STRING "The maintainer named in the Debian package")

# The Linux program. tarnsweep finds dosshell at ../libexec/tarnsweep from
# its own folder.
install(TARGETS tarnsweep DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT linux)
install(TARGETS dosshell DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/tarnsweep COMPONENT linux)
# The manual page and the change log compressed as Debian's policy asks
# (gzip -9n: no name or time stamp, so the package builds the same twice);
# man reads the page as it is.
find_program(GZIP gzip REQUIRED)
foreach(doc tarnsweep.1 changelog)
  add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${doc}.gz
    COMMAND ${GZIP} -9n -c ${CMAKE_CURRENT_SOURCE_DIR}/doc/${doc} > ${CMAKE_CURRENT_BINARY_DIR}/${doc}.gz
    DEPENDS doc/${doc}
    COMMENT "Compressing ${doc}")
endforeach()
add_custom_target(compressed_docs ALL
  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/tarnsweep.1.gz ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/tarnsweep.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT linux)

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
              ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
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

set(CPACK_PACKAGE_NAME tarnsweep)
set(CPACK_PACKAGE_VENDOR "the TARNSWEEP authors")
set(CPACK_PACKAGE_CONTACT "${TARNSWEEP_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "keeps the newest nodelist copy, deletes the older ones")
set(CPACK_GENERATOR DEB)
if(TARNSWEEP_DOS)
  list(APPEND CPACK_GENERATOR ZIP)
endif()
# Each generator packs its own component (cmake/cpack-generators.cmake).
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_SOURCE_DIR}/cmake/cpack-generators.cmake)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)

set(CPACK_DEBIAN_LINUX_PACKAGE_NAME tarnsweep)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_LINUX_DESCRIPTION
"Run in a folder of dated nodelist copies named nodelist.NNN, NNN the day
of the year, tarnsweep keeps the newest copy and deletes the older ones,
taking two day numbers 100 or more apart as a turn of the year. No other
file is touched. It lists the folder the way DOS does, through a command
interpreter of its own that writes the listing of the DOS 3 dir, and its
exit code is the error number of a failure, for cron and systemd timers.")

set(CPACK_ARCHIVE_DOS_FILE_NAME tarnsweep-${PROJECT_VERSION}-dos)

include(CPack)
cpack_add_component(linux DISPLAY_NAME "tarnsweep for Linux")
if(TARNSWEEP_DOS)
  cpack_add_component(dos DISPLAY_NAME "TARNSWEP.COM for DOS")
endif()

# What a user gets from the install and the packages (tests/package).
if(TARNSWEEP_TESTS)
  set(package_scenarios
    install_lays_out_the_linux_files_only
    installed_program_prunes_without_comspec
    cpack_makes_the_deb_and_the_zip
    deb_has_its_fields_and_only_its_files
    deb_program_prunes_without_comspec
    manual_page_passes_mandoc_lint
    exit_code_tables_agree)
  if(TARNSWEEP_DOS)
    list(APPEND package_scenarios
      dos_zip_holds_exactly_the_program_and_its_texts
      dos_zip_file_id_diz_fits_a_file_area
      dos_zip_manual_is_dos_text)
    set(dos ON)
  else()
    set(dos OFF)
  endif()
  foreach(scenario ${package_scenarios})
    add_test(NAME package.${scenario}
      COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/tests/package/package_test.py
              ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_BINARY_DIR} ${PROJECT_VERSION} ${dos} ${scenario})
  endforeach()
endif()
