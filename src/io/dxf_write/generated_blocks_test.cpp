// The block content written for a table.
#include "io/dxf_write/generated_blocks.h"

#include <gtest/gtest.h>

#include "doc/drawing.h"
#include "doc/table_style.h"
#include "io/dxf_write/file_records.h"

namespace quodra::io {
namespace {

TEST(TableBlock, EveryFragmentInBlockCoordinates) {
  doc::Table t;
  t.insert = {100, 50, 0};
  t.col_widths = {2, 3};
  t.row_heights = {1, 1};
  t.title = t.header = false;
  t.cells = {{doc::TableCell{"a"}}, {doc::TableCell{}, doc::TableCell{"b"}}};
  t.breaks = doc::TableBreak{true, doc::BreakDirection::Down, false, false, 1, {}, 0.5, {}};
  const doc::Drawing d = doc::new_drawing();
  std::vector<doc::Entity> out = table_block_entities(d, FileRecords(d, {}), t, "0");
  std::vector<doc::Line> lines;
  std::vector<doc::MText> texts;
  for (const doc::Entity& e : out) {
    if (const auto* l = e.kind.get_if<doc::Line>()) lines.push_back(*l);
    if (const auto* m = e.kind.get_if<doc::MText>()) texts.push_back(*m);
  }
  ASSERT_EQ(lines.size(), 10u);  // two fragments of one row and two columns, each row edge one line
  EXPECT_EQ(lines[0], (doc::Line{{0, 0, 0}, {5, 0, 0}}));
  EXPECT_EQ(lines[5], (doc::Line{{0, -1.5, 0}, {5, -1.5, 0}})) << "the second fragment, below by row and spacing";
  ASSERT_EQ(texts.size(), 2u);
  // The Data cell style's middle left alignment, inside the cell margin, wrapped at the
  // cell's width inside both margins.
  EXPECT_NEAR(texts[1].insert.x, 2.06, 1e-12);
  EXPECT_NEAR(texts[1].insert.y, -2, 1e-12);
  EXPECT_EQ(texts[1].attach, 4);
  EXPECT_NEAR(texts[1].width, 3 - 2 * 0.06, 1e-12);
}

// Every piece is on the table's layer with a new entity's properties and its item's
// colour; only the grid lines take a width of their own.
TEST(TableBlock, PiecesOnTheTablesLayer) {
  doc::Drawing d = doc::new_drawing();
  doc::TableStyle style;
  style.name = "TS";
  doc::CellStyle data;
  data.fill = doc::Color::index(2);
  data.text_color = doc::Color::index(3);
  data.borders.top.lineweight = doc::Lineweight::mm100(35);
  style.cell_styles = {data};
  d.table_styles.push_back(style);
  doc::Table t;
  t.style = "TS";
  t.title = t.header = false;
  t.col_widths = {10, 8};
  t.row_heights = {5, 5};
  t.cells = {{doc::TableCell{"a"}, doc::TableCell{}}, {doc::TableCell{}, doc::TableCell{"b"}}};
  std::size_t solids = 0, lines = 0, texts = 0, wide = 0;
  for (const doc::Entity& e : table_block_entities(d, FileRecords(d, {}), t, "Walls")) {
    EXPECT_EQ(e.common.layer, "Walls");
    EXPECT_EQ(e.common.linetype, "ByLayer");
    if (e.kind.is<doc::Line>()) {
      ++lines;
      if (e.common.lineweight == doc::Lineweight::mm100(35)) ++wide;
      continue;
    }
    EXPECT_EQ(e.common.lineweight, doc::Lineweight::by_layer());
    if (e.kind.is<doc::Solid>()) {
      ++solids;
      EXPECT_EQ(e.common.color, doc::Color::index(2));
    }
    if (e.kind.is<doc::MText>()) {
      ++texts;
      EXPECT_EQ(e.common.color, doc::Color::index(3));
    }
  }
  EXPECT_EQ(solids, 4u);
  EXPECT_EQ(texts, 2u);
  EXPECT_GT(lines, wide);
  EXPECT_GT(wide, 0u);
}

}  // namespace
}  // namespace quodra::io
