# Installing, and the packages that cpack makes in the build folder: a Debian
# package of the Linux program (component linux) and, with TARNSWEEP_DOS, the
# zip of the DOS program for a BBS file area (component dos) and the FreeDOS
# package (component freedos).
include(GNUInstallDirs)
include(${CMAKE_CURRENT_LIST_DIR}/source-date.cmake)

# The project has no mail host of its own: the default address is a local
# one, which lintian names (README's notes on lintian).
set(default_maintainer "TARNSWEEP maintainers <tarnsweep@localhost>")
set(TARNSWEEP_MAINTAINER "${default_maintainer}"
    CACHE STRING "The maintainer named in the Debian package")

# Every date in the packages is the date of the sources (cmake/source-date.cmake),
# so that two builds of one commit give the same bytes. string(TIMESTAMP)
# takes the time from SOURCE_DATE_EPOCH, and cpack is given it too
# (cmake/cpack-generators.cmake).
tarnsweep_source_date(${CMAKE_SOURCE_DIR} source_date)
set(ENV{SOURCE_DATE_EPOCH} ${source_date})
string(TIMESTAMP source_year "%Y" UTC)
string(TIMESTAMP source_day "%Y-%m-%d" UTC)
set(CPACK_TARNSWEEP_SOURCE_DATE_EPOCH ${source_date})

# The Linux program. tarnsweep finds dosshell at ../libexec/tarnsweep from
# its own folder.
install(TARGETS tarnsweep DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT linux)
install(TARGETS dosshell DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/tarnsweep COMPONENT linux)
# Where the programs are stripped (cmake --install --strip, and cpack), the
# compiler's notes that strip leaves in, .comment and .note, go too, as
# Debian's own packages drop them: they name the compiler, not the program.
install(CODE "
if(CMAKE_INSTALL_DO_STRIP)
  foreach(program \"${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:tarnsweep>\"
                  \"${CMAKE_INSTALL_LIBEXECDIR}/tarnsweep/$<TARGET_FILE_NAME:dosshell>\")
    if(NOT IS_ABSOLUTE \"\${program}\")
      set(program \"\${CMAKE_INSTALL_PREFIX}/\${program}\")
    endif()
    execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                            \"\$ENV{DESTDIR}\${program}\" COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
endif()" COMPONENT linux)

# The manual page and the change log compressed as Debian's policy asks
# (gzip -9n: no name or time stamp, so the package builds the same twice);
# man reads the page as it is. The page's title line carries the version and
# the date of the sources. doc/changelog, a changelog Debian's tools read
# as it stands, names the default maintainer in its trailer lines; the
# package's names the one this build was given.
set(SOURCE_DAY ${source_day})
configure_file(doc/tarnsweep.1 tarnsweep.1 @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS doc/changelog)
file(READ doc/changelog changelog_text)
string(REPLACE "\n -- ${default_maintainer}  " "\n -- ${TARNSWEEP_MAINTAINER}  " changelog_text
       "${changelog_text}")
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/changelog.new "${changelog_text}")
# Copied only where it changed, so that the compressed copy is not made anew
# at every configure.
configure_file(${CMAKE_CURRENT_BINARY_DIR}/changelog.new changelog COPYONLY)
find_program(GZIP gzip REQUIRED)
foreach(doc tarnsweep.1 changelog)
  set(doc_source ${CMAKE_CURRENT_BINARY_DIR}/${doc})
  add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${doc}.gz
    COMMAND ${GZIP} -9n -c ${doc_source} > ${CMAKE_CURRENT_BINARY_DIR}/${doc}.gz
    DEPENDS ${doc_source}
    COMMENT "Compressing ${doc}")
endforeach()
add_custom_target(compressed_docs ALL
  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/tarnsweep.1.gz ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/tarnsweep.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT linux)

# Debian's copyright file: LICENSE in the machine-readable layout, the year
# that of the sources.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS LICENSE)
file(READ LICENSE license)
string(REGEX REPLACE "\n+$" "" license "${license}")
string(REPLACE "\n\n" "\n.\n" license "${license}")
string(REPLACE "\n" "\n " license "${license}")
file(CONFIGURE OUTPUT copyright @ONLY CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: tarnsweep

Files: *
Copyright: ${source_year} the TARNSWEEP authors
License: TARNSWEEP
 ${license}
")
install(FILES README.md ${CMAKE_CURRENT_BINARY_DIR}/copyright
              ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT linux)
# LICENSE beside them in an install of its own; the Debian package leaves it
# out, as its copyright file already carries the same text.
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT license)
# A systemd service and timer for each folder of copies, to copy into
# /etc/systemd/system (see the comments in them).
install(FILES doc/examples/tarnsweep@.service doc/examples/tarnsweep@.timer
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples COMPONENT linux)

# The DOS program with its manual and the description that BBS file areas
# show, as DOS text. Left out of a plain install; cpack puts them in the zip
# for file areas, TSWP and the version's digits (TSWP110.ZIP for 1.1.0), and
# in the FreeDOS package TARNSWEP.ZIP, each name fit for DOS.
if(TARNSWEEP_DOS)
  string(REGEX REPLACE "[^0-9]" "" version_digits "${PROJECT_VERSION}")
  set(dos_zip TSWP${version_digits})
  string(LENGTH "${dos_zip}" length)
  if(length GREATER 8)
    message(FATAL_ERROR "${dos_zip}.ZIP is no DOS name: more than 8 characters before the dot")
  endif()

  function(dos_text name)
    add_custom_command(OUTPUT ${real_mode_dir}/${name}
      COMMAND ${CMAKE_COMMAND} -DIN=${CMAKE_CURRENT_SOURCE_DIR}/doc/${name}
              -DOUT=${real_mode_dir}/${name} -DPROJECT_VERSION=${PROJECT_VERSION} ${ARGN}
              -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/dos-text.cmake
      DEPENDS doc/${name} cmake/dos-text.cmake
      COMMENT "Making ${name}" VERBATIM)
  endfunction()
  dos_text(TARNSWEP.TXT -DMAX_WIDTH=79)
  dos_text(FILE_ID.DIZ -DMAX_WIDTH=45 -DMAX_LINES=10)
  dos_text(TARNSWEP.LSM -DMAX_WIDTH=79 -DENTERED_DATE=${source_day}
           -DTARNSWEEP_MAINTAINER=${TARNSWEEP_MAINTAINER} -DDOS_ZIP=${dos_zip}.ZIP)
  add_custom_target(dos_texts ALL
    DEPENDS ${real_mode_dir}/TARNSWEP.TXT ${real_mode_dir}/FILE_ID.DIZ
            ${real_mode_dir}/TARNSWEP.LSM)
  install(FILES ${real_mode_dir}/TARNSWEP.COM ${real_mode_dir}/FILE_ID.DIZ
                ${real_mode_dir}/TARNSWEP.TXT
          DESTINATION . COMPONENT dos EXCLUDE_FROM_ALL)
  # FreeDOS's layout: the LSM file in APPINFO, the program in BIN, its
  # manual in DOC under the package's name.
  install(FILES ${real_mode_dir}/TARNSWEP.LSM DESTINATION APPINFO
          COMPONENT freedos EXCLUDE_FROM_ALL)
  install(FILES ${real_mode_dir}/TARNSWEP.COM DESTINATION BIN COMPONENT freedos EXCLUDE_FROM_ALL)
  install(FILES ${real_mode_dir}/TARNSWEP.TXT DESTINATION DOC/TARNSWEP
          COMPONENT freedos EXCLUDE_FROM_ALL)
endif()

set(CPACK_PACKAGE_NAME tarnsweep)
set(CPACK_PACKAGE_VENDOR "the TARNSWEEP authors")
set(CPACK_PACKAGE_CONTACT "${TARNSWEEP_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "keeps the newest FidoNet nodelist copy, deletes the older ones")
set(CPACK_GENERATOR DEB)
if(TARNSWEEP_DOS)
  list(APPEND CPACK_GENERATOR ZIP)
endif()
# Each generator packs its own components (cmake/cpack-generators.cmake).
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_SOURCE_DIR}/cmake/cpack-generators.cmake)
# The same bytes whatever the umask of the build: every folder in the
# packages 0755 (cmake/package-modes.cmake), files 0644 or 0755 from
# install(), and the .deb made again by dpkg-deb with root as every file's
# owner (cmake/deb-build.cmake).
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/cmake/package-modes.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/cmake/deb-build.cmake)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)

set(CPACK_DEBIAN_LINUX_PACKAGE_NAME tarnsweep)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_LINUX_DESCRIPTION
"The nodelist is the list of the systems of FidoNet, the network of bulletin
board systems; it is published as nodelist.NNN, NNN the day of the year it
was issued. Run in a folder of such dated copies, tarnsweep keeps the
newest copy and deletes the older ones, taking two day numbers 100 or more
apart as a turn of the year. No other file is touched. It lists the folder
the way DOS does, through a command interpreter of its own that writes the
listing of the DOS 3 dir, and its exit code is the error number of a
failure, for cron and systemd timers.")

if(TARNSWEEP_DOS)
  set(CPACK_ARCHIVE_DOS_FILE_NAME ${dos_zip})
  set(CPACK_ARCHIVE_FREEDOS_FILE_NAME TARNSWEP)
  # In capitals, as DOS names are.
  set(CPACK_ARCHIVE_FILE_EXTENSION .ZIP)
endif()

include(CPack)
cpack_add_component(linux DISPLAY_NAME "tarnsweep for Linux")
if(TARNSWEEP_DOS)
  cpack_add_component(dos DISPLAY_NAME "TARNSWEP.COM for DOS")
  cpack_add_component(freedos DISPLAY_NAME "TARNSWEP.COM as a FreeDOS package")
endif()

# What a user gets from the install and the packages (tests/package).
if(TARNSWEEP_TESTS)
  set(package_scenarios
    install_lays_out_the_linux_files_only
    installed_program_prunes_without_comspec
    cpack_makes_the_deb_and_the_zip
    deb_has_its_fields_and_only_its_files
    deb_program_prunes_without_comspec
    installed_and_packaged_programs_are_hardened_and_stripped
    deb_changelog_and_copyright_are_debian_text
    deb_passes_lintian
    deb_with_a_real_maintainer_passes_lintian
    systemd_units_pass_systemd_analyze_verify
    systemd_units_are_sandboxed
    changelog_dates_read_as_utc_seconds
    source_date_comes_from_the_environment_git_or_the_changelog
    manual_page_passes_mandoc_lint
    exit_code_tables_agree
    pgm_ctr_lists_name_every_location
    packages_are_the_same_bytes_from_two_build_folders
    package_times_are_the_date_of_the_sources
    package_modes_are_the_same_under_any_umask)
  if(TARNSWEEP_DOS)
    list(APPEND package_scenarios
      dos_zip_holds_exactly_the_program_and_its_texts
      dos_zip_file_id_diz_fits_a_file_area
      dos_zip_manual_is_dos_text
      dos_archive_names_are_dos_names
      freedos_zip_has_the_freedos_layout
      freedos_lsm_has_its_fields)
    set(dos ON)
  else()
    set(dos OFF)
  endif()
  foreach(scenario ${package_scenarios})
    add_test(NAME package.${scenario}
      COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/tests/package/package_test.py
              ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_BINARY_DIR} ${PROJECT_VERSION} ${dos} ${scenario})
    # A scenario that needs a tool this machine lacks says so, and is shown
    # as skipped rather than passed.
    set_tests_properties(package.${scenario} PROPERTIES SKIP_REGULAR_EXPRESSION "(^|\n)skip ")
  endforeach()
  # These build the program anew in folders of their own, on every core; run
  # alone, they leave the cores to the other tests the rest of the time.
  set_tests_properties(package.packages_are_the_same_bytes_from_two_build_folders
                       package.deb_with_a_real_maintainer_passes_lintian
                       PROPERTIES RUN_SERIAL ON)
endif()
