# The Windows program, tarnsweep.exe, cross-compiled with mingw-w64
# (cmake/mingw-w64.cmake, tools/build-windows), and its zip: the program,
# README.TXT, LICENSE.TXT and PRUNE.CMD, an example for the Task Scheduler. Included by
# CMakeLists.txt in place of the Linux and DOS builds, which need tools for
# the build machine itself.

# What every host shares: DOS names, the DOS 3 dir's lines, the PC's glyphs,
# the command line and the lines written beside the screen.
add_library(host_names STATIC platform/shared/dos_names.cc platform/shared/dir_listing.cc
                              platform/shared/cp437.cc)
target_link_libraries(host_names PUBLIC tarnsweep_defaults PRIVATE tarnsweep_hardening)
add_library(platform_host STATIC platform/host/command_line.cc platform/host/run_lines.cc
                                 platform/host/passed_over.cc platform/host/start_answers.cc
                                 platform/host/host_services.cc
                                 platform/host/crc16_fast.cc)
target_link_libraries(platform_host PUBLIC tarnsweep_defaults PRIVATE tarnsweep_hardening)
target_compile_definitions(platform_host PRIVATE TARNSWEEP_VERSION="${PROJECT_VERSION}")

add_library(platform_windows STATIC platform/windows/windows.cc platform/windows/folder_lock.cc)
target_link_libraries(platform_windows PUBLIC host_names platform_host dos_errors
                       PRIVATE tarnsweep_hardening)
# Only the calls the program makes, and no min and max macros over std::min.
target_compile_definitions(platform_windows PUBLIC WIN32_LEAN_AND_MEAN NOMINMAX)

# One program that needs no DLL beyond Windows' own: the C++ and GCC
# runtimes linked in (-static), wmain as the entry (-municode), no symbols
# (-s), and no time of the link in its header, so that two builds of one
# commit are the same bytes.
set(windows_link_options -static -municode -s -Wl,--no-insert-timestamp)
# Hardened as Windows hardens its own programs: loaded at a random address
# (ASLR, with the whole 64-bit range) and no data run as code. Debian's
# stack protector and checked calls need GCC's libssp on Windows, which
# imports ADVAPI32 for its random guard: they are left out here.
list(APPEND windows_link_options -Wl,--dynamicbase,--high-entropy-va,--nxcompat)
set_property(TARGET tarnsweep_hardening PROPERTY INTERFACE_COMPILE_OPTIONS "")
add_executable(tarnsweep platform/windows/main.cc)
target_link_libraries(tarnsweep PRIVATE
  -Wl,--start-group core platform_windows platform_host -Wl,--end-group tarnsweep_hardening)
target_link_options(tarnsweep PRIVATE ${windows_link_options})

# The tests' helper under Wine: holds a file open, or a folder's lock, for
# as long as its standard input stays open (tests/windows/).
add_executable(hold tests/windows/hold.cc)
target_link_libraries(hold PRIVATE platform_windows)
target_link_options(hold PRIVATE ${windows_link_options})

# The Windows host's own tables, run under Wine (tests/windows/).
add_executable(windows_tests tests/windows/windows_test.cc)
target_link_libraries(windows_tests PRIVATE
  -Wl,--start-group core platform_windows platform_host -Wl,--end-group)
target_link_options(windows_tests PRIVATE ${windows_link_options})

# The texts of the zip as Windows text: CR LF, printable ASCII, and the
# README's lines fit a console of 80 columns.
function(windows_text source name)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${name}
    COMMAND ${CMAKE_COMMAND} -DIN=${CMAKE_CURRENT_SOURCE_DIR}/${source}
            -DOUT=${CMAKE_BINARY_DIR}/${name} -DPROJECT_VERSION=${PROJECT_VERSION} ${ARGN}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/dos-text.cmake
    DEPENDS ${source} cmake/dos-text.cmake
    COMMENT "Making ${name}" VERBATIM)
endfunction()
windows_text(doc/windows/README.TXT README.TXT -DMAX_WIDTH=79)
windows_text(doc/windows/PRUNE.CMD PRUNE.CMD -DMAX_WIDTH=79)
# The licence goes with the program, as it asks.
windows_text(LICENSE LICENSE.TXT -DMAX_WIDTH=79)
add_custom_target(windows_texts ALL
  DEPENDS ${CMAKE_BINARY_DIR}/README.TXT ${CMAKE_BINARY_DIR}/PRUNE.CMD
          ${CMAKE_BINARY_DIR}/LICENSE.TXT)

install(TARGETS tarnsweep DESTINATION . COMPONENT windows)
install(FILES ${CMAKE_BINARY_DIR}/README.TXT ${CMAKE_BINARY_DIR}/PRUNE.CMD
              ${CMAKE_BINARY_DIR}/LICENSE.TXT
        DESTINATION . COMPONENT windows)

# The zip, tarnsweep-VERSION-win64.zip, every time in it the date of the
# sources (cmake/source-date.cmake), packed in UTC
# (cmake/cpack-generators.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/source-date.cmake)
tarnsweep_source_date(${CMAKE_SOURCE_DIR} source_date)
set(CPACK_TARNSWEEP_SOURCE_DATE_EPOCH ${source_date})
set(CPACK_TARNSWEEP_WINDOWS ON)
set(CPACK_PACKAGE_NAME tarnsweep)
set(CPACK_PACKAGE_VENDOR "the TARNSWEEP authors")
set(CPACK_GENERATOR ZIP)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_PACKAGE_FILE_NAME tarnsweep-${PROJECT_VERSION}-win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_SOURCE_DIR}/cmake/cpack-generators.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/cmake/package-modes.cmake)
include(CPack)
cpack_add_component(windows DISPLAY_NAME "tarnsweep.exe for Windows")
