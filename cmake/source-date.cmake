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

# The time of the first trailer line (" -- Name <mail>  Thu, 24 Dec 2026
# 07:20:23 +0000") of a Debian changelog, which is the newest release's.
function(tarnsweep_changelog_date changelog out)
  file(STRINGS "${changelog}" trailers REGEX "^ -- ")
  list(LENGTH trailers count)
  if(count EQUAL 0)
    message(FATAL_ERROR "${changelog}: no trailer line \" -- Name <mail>  date\"")
  endif()
  list(GET trailers 0 trailer)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  # Two spaces, then the day of the week, the date, the time and the zone.
  set(d2 "([0-9][0-9])")
  set(form "  [A-Z][a-z][a-z], ([0-9]?[0-9]) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9])")
  string(APPEND form " ${d2}:${d2}:${d2} ([+-])${d2}${d2}$")
  if(NOT trailer MATCHES "${form}")
    message(FATAL_ERROR "${changelog}: the date of \"${trailer}\" is not in the form of "
                        "\"Thu, 24 Dec 2026 07:20:23 +0000\"")
  endif()
  # Leading zeros are dropped: math() would read 08 and 09 as bad octal.
  # (Each match is taken before the first string(REGEX), which clears them.)
  set(i 0)
  set(fields day month_name year hour minute second sign zone_hours zone_minutes)
  foreach(name ${fields})
    math(EXPR i "${i} + 1")
    set(${name} "${CMAKE_MATCH_${i}}")
  endforeach()
  foreach(name ${fields})
    string(REGEX REPLACE "^0([0-9])" "\\1" ${name} "${${name}}")
  endforeach()
  list(FIND months ${month_name} month)
  if(month LESS 0)
    message(FATAL_ERROR "${changelog}: no month ${month_name} in \"${trailer}\"")
  endif()
  # The days from 1970-01-01 to the date in the Gregorian calendar, counted
  # in years that start in March, so that a leap day is a year's last day.
  if(month LESS 2)
    math(EXPR year "${year} - 1")
    math(EXPR month "${month} + 10")
  else()
    math(EXPR month "${month} - 2")
  endif()
  math(EXPR era "${year} / 400")
  math(EXPR year_of_era "${year} - ${era} * 400")
  math(EXPR day_of_year "(153 * ${month} + 2) / 5 + ${day} - 1")
  math(EXPR day_of_era
       "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year}")
  math(EXPR days "${era} * 146097 + ${day_of_era} - 719468")
  # A time east of Greenwich (+0100) is that much earlier in UTC.
  math(EXPR zone "${zone_hours} * 3600 + ${zone_minutes} * 60")
  if(sign STREQUAL "+")
    math(EXPR zone "0 - ${zone}")
  endif()
  math(EXPR seconds "${days} * 86400 + ${hour} * 3600 + ${minute} * 60 + ${second} + ${zone}")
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
