// The shape of the text screen as the video BIOS describes it, and where the
// failure report goes on it. Shared by the backends that draw the report
// themselves, so that each draws it on every text mode alike.
#pragma once

#include <stdint.h>

namespace text_screen {

constexpr uint8_t monochrome_mode = 0x07;
constexpr uint16_t colour_segment = 0xB800;
constexpr uint16_t monochrome_segment = 0xB000;
constexpr uint16_t bytes_per_cell = 2;
// CGA and MDA BIOSes keep no row count: their text screens have 25 rows.
constexpr uint16_t bios_default_rows = 25;

struct shape {
  uint16_t segment;      // of the text buffer
  uint16_t page_offset;  // of the active page in it
  uint16_t columns;
  uint16_t rows;
};

// From the BIOS data area: the mode (0040:0049), the columns (0040:004A), the
// rows less one (0040:0084, 0 where the BIOS keeps none) and the offset of
// the active page (0040:004E).
constexpr shape from_bios(uint8_t mode, uint16_t columns, uint8_t rows_less_one,
                          uint16_t page_offset) {
  return shape{mode == monochrome_mode ? monochrome_segment : colour_segment, page_offset, columns,
               rows_less_one == 0 ? bios_default_rows : static_cast<uint16_t>(rows_less_one + 1)};
}

// The offset in the buffer of the cell at row and column, both from 0.
constexpr uint16_t cell_offset(const shape& s, uint16_t row, uint16_t column) {
  return static_cast<uint16_t>(s.page_offset + (row * s.columns + column) * bytes_per_cell);
}

// The report goes on the row below the cursor; from the last two rows, the
// rows above the last scroll up by one instead and the report goes on the
// last but one, so that the bottom row never changes.
struct place {
  bool scroll;
  uint16_t row;
};
constexpr place report_place(const shape& s, uint16_t cursor_row) {
  const uint16_t last_but_one = static_cast<uint16_t>(s.rows - 2);
  if (cursor_row >= last_but_one) return place{true, last_but_one};
  return place{false, static_cast<uint16_t>(cursor_row + 1)};
}

}  // namespace text_screen
