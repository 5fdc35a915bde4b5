# Read by cpack once for each generator: the Windows build's zip holds the
# Windows program; the Debian package holds the Linux program, the zips the
# DOS program: TSWP110.ZIP its files at the top as DOS
# users expect, TARNSWEP.ZIP in the folders of a FreeDOS package.
if(CPACK_TARNSWEEP_WINDOWS)
  # The Windows build (cmake/windows.cmake) packs its one zip.
  set(CPACK_COMPONENTS_ALL windows)
elseif(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_COMPONENTS_ALL linux)
elseif(CPACK_GENERATOR STREQUAL "ZIP")
  set(CPACK_COMPONENTS_ALL dos freedos)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
endif()

# Both generators take the time of every file they pack from
# SOURCE_DATE_EPOCH, given the date of the sources here so that a plain cpack
# makes the same bytes from the same commit. A zip keeps that time as the
# local time of the machine that packs it; packed in UTC, it is the same
# everywhere.
set(ENV{SOURCE_DATE_EPOCH} "${CPACK_TARNSWEEP_SOURCE_DATE_EPOCH}")
set(ENV{TZ} UTC)
