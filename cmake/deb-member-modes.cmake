# Run by cpack (CPACK_POST_BUILD_SCRIPTS) once it has made the packages and
# before it copies them out: each member of a .deb, an ar archive of
# debian-binary, control.tar.* and data.tar.*, gets the mode 0644 that
# dpkg-deb gives them. cpack writes those three files under the umask of the
# one who builds and takes their modes into the archive's headers, so a umask
# of 002 or 077 would otherwise make other bytes. The mode is the 8 bytes at
# 40 of each 60-byte member header, octal in ASCII; it is written in place.
foreach(package ${CPACK_PACKAGE_FILES})
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  file(SIZE "${package}" size)
  file(READ "${package}" magic LIMIT 8)
  if(NOT magic STREQUAL "!<arch>\n")
    message(FATAL_ERROR "deb-member-modes.cmake: ${package} is no ar archive")
  endif()
  set(mode_file "${package}.mode")
  file(WRITE "${mode_file}" "100644  ")
  set(at 8)
  while(at LESS size)
    file(READ "${package}" header OFFSET ${at} LIMIT 60)
    string(SUBSTRING "${header}" 48 10 member_size)
    string(STRIP "${member_size}" member_size)
    if(NOT member_size MATCHES "^[0-9]+$")
      message(FATAL_ERROR "deb-member-modes.cmake: no member header at ${at} in ${package}")
    endif()
    math(EXPR mode_at "${at} + 40")
    execute_process(COMMAND dd "if=${mode_file}" "of=${package}" bs=1 count=8 seek=${mode_at}
                            conv=notrunc status=none
                    COMMAND_ERROR_IS_FATAL ANY)
    # Members start at even offsets.
    math(EXPR at "${at} + 60 + ${member_size} + (${member_size} % 2)")
  endwhile()
  file(REMOVE "${mode_file}")
endforeach()
