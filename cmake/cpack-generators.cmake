# Read by cpack once for each generator: the Debian package holds the Linux
# program, the zip the DOS program, its files at the top as DOS users expect.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_COMPONENTS_ALL linux)
elseif(CPACK_GENERATOR STREQUAL "ZIP")
  set(CPACK_COMPONENTS_ALL dos)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
endif()
