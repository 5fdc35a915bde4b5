// What the Windows host (windows.cc) offers beyond platform.h: its entry
// and its tests use these.
#pragma once

#include <stdint.h>

#include <string>

namespace windows_host {

// The error number the failure report gives for Win32's error code e: 2 to
// 18 are DOS's codes and 32 and 33 its sharing and lock violations, turned
// by DOS's own table; 19 to 31 are its critical errors, turned by the
// device table; what DOS has no word for is "another DOS error".
uint16_t error_number(uint32_t e);

// Win32's words for error code e, in UTF-8, with the code after them.
std::string error_words(uint32_t e);

// True where a file the folder holds is one DOS sees, by its attributes and,
// where it is a reparse point, its tag: no folder, no symbolic link and no
// junction.
bool seen_by_dos(uint32_t attributes, uint32_t reparse_tag);

// Between UTF-16, which Windows' calls speak, and UTF-8, which the program
// speaks inside.
std::wstring wide(const std::string& utf8);
std::string narrow(const std::wstring& utf16);

}  // namespace windows_host
