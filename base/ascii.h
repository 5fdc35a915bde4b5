// The byte values that the program and its backends give a meaning of their
// own: the controls that the video BIOS acts on, the separators of a listing
// line and the mark that ends DOS text. One home for each, so that the reader,
// the writer and every simulated or real screen agree on them.
#pragma once

#include <stdint.h>

namespace ascii {

constexpr uint8_t bell = 0x07;
constexpr uint8_t backspace = 0x08;
constexpr uint8_t tab = 0x09;
constexpr uint8_t line_feed = 0x0A;
constexpr uint8_t carriage_return = 0x0D;
// Ctrl-Z: a DOS text file's data end at the first one.
constexpr uint8_t end_mark = 0x1A;
constexpr uint8_t blank = 0x20;
constexpr uint8_t double_quote = 0x22;
constexpr uint8_t comma = 0x2C;

}  // namespace ascii
