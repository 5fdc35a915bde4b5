/*
 * Runs a table of screen modes through from_bios, then hands each resulting shape to cell_offset
 * and report_place, so one wrong field shows in the cell offsets and report rows as well.
 */
#include "platform/shared/text_screen.h"

#include <gtest/gtest.h>

namespace {

TEST(TextScreen, ShapeAndCellsFromTheBiosDataArea) {
  struct shape_case {
    const char* name;
    uint8_t mode;
    uint16_t columns;
    uint8_t rows_less_one;
    uint16_t page_offset;
    uint16_t segment, rows;
    uint16_t row, column, cell;  // a cell and its offset in the buffer
  };
  const shape_case cases[] = {
      {"colour 80x25, EGA", 0x03, 80, 24, 0, 0xB800, 25, 24, 79, (24 * 80 + 79) * 2},
      {"colour 80x25, CGA keeps no row count", 0x03, 80, 0, 0, 0xB800, 25, 1, 0, 160},
      {"colour 40x25", 0x01, 40, 24, 0, 0xB800, 25, 1, 0, 80},
      {"monochrome", 0x07, 80, 0, 0, 0xB000, 25, 23, 3, (23 * 80 + 3) * 2},
      {"50 rows", 0x03, 80, 49, 0, 0xB800, 50, 48, 0, 48 * 160},
      {"43 rows", 0x03, 80, 42, 0, 0xB800, 43, 41, 0, 41 * 160},
      {"page 1 of 40 columns", 0x01, 40, 24, 0x0800, 0xB800, 25, 2, 3, 0x0800 + (2 * 40 + 3) * 2},
  };
  for (const shape_case& c : cases) {
    const text_screen::shape s =
        text_screen::from_bios(c.mode, c.columns, c.rows_less_one, c.page_offset);
    EXPECT_EQ(s.segment, c.segment) << c.name;
    EXPECT_EQ(s.rows, c.rows) << c.name;
    EXPECT_EQ(s.columns, c.columns) << c.name;
    // For page 1 of 40 columns, row 2 and column 3 give 0x0800 + (2 * 40 + 3) * 2 = 2214, so the
    // page's offset is counted in bytes, not cells.
    EXPECT_EQ(text_screen::cell_offset(s, c.row, c.column), c.cell) << c.name;
    // From the last two rows the report stands on the last but one, scrolling.
    const text_screen::place last = text_screen::report_place(s, c.rows - 1);
    EXPECT_TRUE(last.scroll) << c.name;
    EXPECT_EQ(last.row, c.rows - 2) << c.name;
    // Row 3 is above the last but one on each screen in the table (the smallest has 25 rows), so
    // the report takes row 4 without scrolling.
    const text_screen::place middle = text_screen::report_place(s, 3);
    EXPECT_FALSE(middle.scroll) << c.name;
    EXPECT_EQ(middle.row, 4) << c.name;
  }
}

}  // namespace
