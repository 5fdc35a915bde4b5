// The header's CRC at the speed of memory, for the hosts: the same sum as
// crc16_step's, taken eight bytes a step through tables, or sixty-four a
// step by carry-less multiplication where the processor has it.
#pragma once

#include <stddef.h>
#include <stdint.h>

// Eight bytes a step, with eight tables of 256 sums (4 KiB).
uint16_t crc16_sliced(uint16_t crc, const char* bytes, size_t length);

// Whether this processor multiplies without carries (PCLMULQDQ, and SSSE3
// for turning blocks about): asked once, when the program starts.
bool crc16_folding_available();

// Sixty-four bytes a step by carry-less multiplication; only where
// crc16_folding_available() says so.
uint16_t crc16_folded(uint16_t crc, const char* bytes, size_t length);
