# Run by cpack (CPACK_POST_BUILD_SCRIPTS) once it has made the packages and
# before it copies them out: each .deb is made again by Debian's own
# dpkg-deb from cpack's staging folder, so that its members and the files in
# them have the modes, owners and times Debian's tools give. cpack writes
# the members' modes from files it made under the umask of the one who
# builds, and its owners are that user's; dpkg-deb writes every member 0644,
# --root-owner-group makes every file root's, and SOURCE_DATE_EPOCH (set by
# cmake/cpack-generators.cmake) is the time of each member. The staging
# folder holds what cpack packed, its folders 0755 (cmake/package-modes.cmake)
# and its files 0644 or 0755 from install(); the control files are copied in
# with 0644 and every time set to the date of the sources, so that nothing
# of the build's umask, folders or clock reaches the package.
find_program(DPKG_DEB dpkg-deb)
if(NOT DPKG_DEB)
  message(FATAL_ERROR "deb-build.cmake: no dpkg-deb, which makes the .deb (Debian's dpkg)")
endif()
foreach(package ${CPACK_PACKAGE_FILES})
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  file(GLOB controls "${CPACK_TEMPORARY_DIRECTORY}/*/control")
  list(LENGTH controls count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "deb-build.cmake: not one control file in ${CPACK_TEMPORARY_DIRECTORY}")
  endif()
  get_filename_component(staging "${controls}" DIRECTORY)
  set(root "${staging}.dpkg-deb")
  file(REMOVE_RECURSE "${root}")
  file(MAKE_DIRECTORY "${root}/DEBIAN")
  set(folder_mode OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                  WORLD_EXECUTE)
  file(CHMOD "${root}" "${root}/DEBIAN" PERMISSIONS ${folder_mode})
  file(COPY "${staging}/control" "${staging}/md5sums" DESTINATION "${root}/DEBIAN"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  file(GLOB contents LIST_DIRECTORIES true "${staging}/*")
  list(FILTER contents EXCLUDE REGEX "/(control|md5sums|debian-binary|[a-z]+\\.tar\\.[a-z]+)$")
  # The files keep their modes (cp -a); links stay links.
  execute_process(COMMAND cp -a ${contents} "${root}/" COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND find "${root}" -exec touch -h -d "@$ENV{SOURCE_DATE_EPOCH}" {} +
                  COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${DPKG_DEB} --root-owner-group -Zgzip -z9 --build "${root}" "${package}"
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${root}")
endforeach()
