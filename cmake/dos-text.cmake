# Makes a text file for DOS from its source in doc/:
#   cmake -DIN=src -DOUT=dest -DPROJECT_VERSION=v [-DMAX_LINES=n -DMAX_WIDTH=n] -P dos-text.cmake
# Lines that start with ";;" are notes for whoever edits the source and are
# dropped, @PROJECT_VERSION@ becomes the version, and every line is ended by
# CR LF. The source must be printable ASCII with LF line ends, which DOS
# shows the same in code page 437; a line longer than MAX_WIDTH or more
# lines than MAX_LINES fail the build.
file(READ "${IN}" text)
string(REGEX REPLACE "\n;;[^\n]*" "" text "\n${text}")
string(SUBSTRING "${text}" 1 -1 text)
string(CONFIGURE "${text}" text @ONLY)

if(NOT text MATCHES "\n$")
  message(FATAL_ERROR "${IN}: the last line has no line end")
endif()
string(REGEX MATCH "[^\n -~]" bad "${text}")
if(NOT bad STREQUAL "")
  message(FATAL_ERROR "${IN}: only printable ASCII and line ends, please (found a byte outside)")
endif()
if(DEFINED MAX_LINES)
  string(REGEX MATCHALL "\n" ends "${text}")
  list(LENGTH ends lines)
  if(lines GREATER MAX_LINES)
    message(FATAL_ERROR "${IN}: ${lines} lines, at most ${MAX_LINES}")
  endif()
endif()
if(DEFINED MAX_WIDTH)
  string(REPEAT "[^\n]" ${MAX_WIDTH} width)
  string(REGEX MATCH "${width}[^\n]+" long "${text}")
  if(NOT long STREQUAL "")
    message(FATAL_ERROR "${IN}: a line longer than ${MAX_WIDTH} characters: ${long}")
  endif()
endif()

string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUT}" "${text}")
