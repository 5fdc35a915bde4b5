# The time the sources are from, in seconds since 1970 UTC: every date the
# packages carry (the copyright year, the date in the FreeDOS LSM file, the
# times of the files in the .deb and the zips) is this one, so that the same
# sources give the same packages, byte for byte, whenever they are built.
#
# It is, in this order:
#   - SOURCE_DATE_EPOCH from the environment, as reproducible-builds.org
#     defines it, for whoever packages a release from their own tree;
#   - the date of the last commit, where the source folder is the top of a
#     git work tree;
#   - the date of the newest release in doc/changelog, for sources that come
#     without git (a tarball, a copy).
#
# Included by the build, it defines tarnsweep_source_date(). Run as a script,
#   cmake -DCHANGELOG=file -P source-date.cmake
# it prints the time of the changelog's newest release, for the tests.

# The time of the newest release in a Debian changelog, from its first
# trailer line (" -- Name <mail>  Thu, 24 Dec 2026 07:20:23 +0000"), as
# dpkg-parsechangelog reads it; without Debian's tools GNU date reads the
# same date. A trailer whose date lacks a part of that form (the day of the
# week, which dpkg takes as optional) or that either tool warns about stops
# the build: the packages would carry a date nobody wrote.
function(tarnsweep_changelog_date changelog out)
  file(STRINGS "${changelog}" trailers REGEX "^ -- ")
  if(NOT trailers)
    message(FATAL_ERROR "${changelog}: no trailer line \" -- Name <mail>  date\"")
  endif()
  list(GET trailers 0 trailer)
  set(form "  [A-Z][a-z][a-z], [0-9]?[0-9] [A-Z][a-z][a-z] [0-9][0-9][0-9][0-9] ")
  string(APPEND form "[0-9][0-9]:[0-9][0-9]:[0-9][0-9] [+-][0-9][0-9][0-9][0-9]$")
  if(NOT trailer MATCHES "${form}")
    message(FATAL_ERROR "${changelog}: the date of \"${trailer}\" is not in the form of "
                        "\"Thu, 24 Dec 2026 07:20:23 +0000\"")
  endif()
  find_program(TARNSWEEP_DPKG_PARSECHANGELOG dpkg-parsechangelog)
  if(TARNSWEEP_DPKG_PARSECHANGELOG)
    execute_process(COMMAND ${TARNSWEEP_DPKG_PARSECHANGELOG} -l "${changelog}" -STimestamp
      OUTPUT_VARIABLE seconds ERROR_VARIABLE warnings RESULT_VARIABLE failed
      OUTPUT_STRIP_TRAILING_WHITESPACE)
  else()
    string(REGEX REPLACE "^ -- .*  " "" date "${trailer}")
    execute_process(COMMAND date -u -d "${date}" +%s
      OUTPUT_VARIABLE seconds ERROR_VARIABLE warnings RESULT_VARIABLE failed
      OUTPUT_STRIP_TRAILING_WHITESPACE)
  endif()
  if(failed OR NOT warnings STREQUAL "" OR NOT seconds MATCHES "^[0-9]+$")
    message(FATAL_ERROR "${changelog}: no date can be read from \"${trailer}\": ${warnings}")
  endif()
  set(${out} ${seconds} PARENT_SCOPE)
endfunction()

function(tarnsweep_source_date source_dir out)
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    if(NOT "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
      message(FATAL_ERROR "SOURCE_DATE_EPOCH=$ENV{SOURCE_DATE_EPOCH} is not a number of seconds")
    endif()
    set(${out} $ENV{SOURCE_DATE_EPOCH} PARENT_SCOPE)
    return()
  endif()
  # Only a work tree whose top is this source folder counts: sources copied
  # into some other project's tree are not that project's last commit.
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${source_dir} rev-parse --show-toplevel
      OUTPUT_VARIABLE top RESULT_VARIABLE no_tree OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT no_tree)
      file(REAL_PATH "${top}" top)
      file(REAL_PATH "${source_dir}" source_real)
    endif()
    if(NOT no_tree AND top STREQUAL source_real)
      execute_process(COMMAND ${GIT_EXECUTABLE} -C ${source_dir} log -1 --format=%ct
        OUTPUT_VARIABLE commit_time RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE
        ERROR_QUIET)
      if(NOT failed AND commit_time MATCHES "^[0-9]+$")
        # A new commit, or a checkout of another, configures the build anew.
        foreach(what HEAD logs/HEAD)
          execute_process(COMMAND ${GIT_EXECUTABLE} -C ${source_dir} rev-parse --git-path ${what}
            OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
          if(NOT IS_ABSOLUTE "${path}")
            set(path "${source_dir}/${path}")
          endif()
          if(EXISTS "${path}")
            set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${path}")
          endif()
        endforeach()
        set(${out} ${commit_time} PARENT_SCOPE)
        return()
      endif()
    endif()
  endif()
  tarnsweep_changelog_date(${source_dir}/doc/changelog seconds)
  set(${out} ${seconds} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  tarnsweep_changelog_date("${CHANGELOG}" seconds)
  message("${seconds}")
endif()
