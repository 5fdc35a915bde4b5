// The shape of the text screen as the video BIOS describes it, where the
// failure report goes on it, and the drawing of the report. Shared by the
// backends that draw the report on a PC's text screen (DOS and the
// simulated PC), so that both draw it with the same code on every text mode.
#pragma once

#include <stdint.h>

namespace text_screen {

// The BIOS data area (segment 0040h): what the video BIOS keeps of the screen.
constexpr uint16_t bios_data_segment = 0x0040;
constexpr uint16_t bios_video_mode = 0x49;
constexpr uint16_t bios_columns = 0x4A;
constexpr uint16_t bios_page_offset = 0x4E;
constexpr uint16_t bios_active_page = 0x62;
constexpr uint16_t bios_rows_less_one = 0x84;

// Light grey on black.
constexpr uint8_t report_attribute = 0x07;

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

// Draws the failure report on the active page: a line break (scrolling as
// report_place says), the characters in report_attribute straight into the
// text buffer, cut at the row's end, and the cursor left right after them.
// Video is the backend's machine, with these static functions:
//   uint8_t bios_byte(uint16_t offset), uint16_t bios_word(uint16_t offset):
//       the BIOS data area;
//   uint16_t cursor_row(uint8_t page): INT 10h 03h;
//   void scroll_up_one(uint16_t last_row, uint16_t last_column): INT 10h
//       0601h over rows 0 to last_row, the freed row in report_attribute;
//   void put_cell(uint16_t segment, uint16_t offset, uint16_t cell): a word
//       of the text buffer;
//   void set_cursor(uint8_t page, uint16_t row, uint16_t column): INT 10h 02h.
template <typename Video>
void draw_report(const char* text, uint16_t length) {
  const shape screen =
      from_bios(Video::bios_byte(bios_video_mode), Video::bios_word(bios_columns),
                Video::bios_byte(bios_rows_less_one), Video::bios_word(bios_page_offset));
  const uint8_t page = Video::bios_byte(bios_active_page);
  const place at = report_place(screen, Video::cursor_row(page));
  if (at.scroll) Video::scroll_up_one(at.row, static_cast<uint16_t>(screen.columns - 1));
  const uint16_t n = length <= screen.columns ? length : screen.columns;
  uint16_t cell = cell_offset(screen, at.row, 0);
  for (uint16_t i = 0; i < n; ++i, cell = static_cast<uint16_t>(cell + bytes_per_cell)) {
    Video::put_cell(screen.segment, cell,
                    static_cast<uint16_t>((report_attribute << 8) | static_cast<uint8_t>(text[i])));
  }
  Video::set_cursor(page, at.row, n);
}

}  // namespace text_screen
