// The glyphs of the PC's character set (code page 437) in UTF-8.
#pragma once

#include <stdint.h>

#include <string>

// The UTF-8 bytes of the glyph that the PC's display draws for byte.
std::string cp437_glyph(uint8_t byte);
