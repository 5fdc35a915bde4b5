# Run by cpack (CPACK_PRE_BUILD_SCRIPTS) once the files of a package lie in
# its staging folder and before it packs them: every folder there becomes
# 0755. cpack and the install make their folders under the umask of the one
# who builds, so a umask of 002 or 077 would otherwise give folders of 0775
# or 0700 in the packages: lintian's non-standard-dir-perm, and other bytes
# than a build under 022. Files keep the modes that install() gives them
# whatever the umask, 0644 and 0755 for the programs; the package tests
# check both (tests/package).
# A symbolic link to a folder is not followed into it.
cmake_policy(SET CMP0009 NEW)
if(NOT IS_DIRECTORY "${CPACK_TEMPORARY_DIRECTORY}")
  message(FATAL_ERROR "package-modes.cmake: no staging folder ${CPACK_TEMPORARY_DIRECTORY}")
endif()
file(GLOB_RECURSE entries LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(entry "${CPACK_TEMPORARY_DIRECTORY}" ${entries})
  if(IS_DIRECTORY "${entry}" AND NOT IS_SYMLINK "${entry}")
    file(CHMOD "${entry}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
                                      GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()
endforeach()
