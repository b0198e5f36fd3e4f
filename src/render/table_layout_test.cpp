// Table layout and drawing: merges, border choice and joining, cell styles, scale,
// fragments, the outline fallback, and the colours and widths the drawing gives.
#include "render/table_layout.h"

#include <gtest/gtest.h>

#include "doc/header_vars.h"
#include "doc/table_style.h"
#include "render/draw_entity.h"
#include "render/table_drawing.h"
#include "render/text_boxes.h"

namespace quodra::render {
namespace {

doc::Table table(std::size_t rows, std::size_t cols) {
  doc::Table t;
  t.insert = {10, 20, 0};
  t.col_widths.assign(cols, 2.0);
  t.row_heights.assign(rows, 1.0);
  t.cells.assign(rows, std::vector<doc::TableCell>(cols));
  t.title = t.header = false;
  t.style = "T";
  return t;
}

// A drawing whose table style "T" holds the given cell styles.
doc::Drawing drawing_with(std::vector<doc::CellStyle> styles) {
  doc::Drawing d = doc::new_drawing();
  doc::TableStyle ts = doc::standard_table_style();
  ts.name = "T";
  for (doc::CellStyle& s : styles) doc::table_style_put_cell_style(ts, std::move(s));
  d.table_styles.push_back(ts);
  return d;
}

doc::CellStyle style(const char* name) {
  doc::CellStyle s = doc::table_cell_style(doc::standard_table_style(), name);
  s.name = name;
  return s;
}

bool is_outline(const TableLayout& l) {
  return l.borders.size() == 4 && l.fills.empty() && l.texts.empty() &&
         l.borders[0].color == doc::Color::by_block() && l.borders[0].lineweight == doc::Lineweight::by_block();
}

TEST(TableLayout, EmptyFullAndOutline) {
  const doc::Drawing d = drawing_with({});
  doc::Table no_cols = table(3, 0), no_rows = table(0, 3);
  for (const doc::Table* t : {&no_cols, &no_rows}) {
    const TableLayout l = table_layout(d, *t);
    EXPECT_TRUE(l.borders.empty() && l.fills.empty() && l.texts.empty());
  }
  // A million cells are laid out, each row and column edge joined into one segment; one
  // more row degrades to the outline.
  doc::Table full = table(1000, 1000);
  full.cells.clear();
  EXPECT_EQ(table_layout(d, full).borders.size(), 2002u);
  full.row_heights.push_back(1.0);
  const TableLayout outline = table_layout(d, full);
  ASSERT_TRUE(is_outline(outline));
  EXPECT_EQ(outline.borders[1].start, (Vec2{2010, 20}));
  EXPECT_EQ(outline.borders[2].end, (Vec2{10, 20 - 1001}));

  // Merges that overlap everywhere spend the marking budget: the outline again.
  doc::Table tangled = table(100, 100);
  for (auto& row : tangled.cells)
    for (auto& c : row) c.merged = std::pair{100u, 100u};
  EXPECT_TRUE(table_cell_grid(tangled).overflow);
  EXPECT_TRUE(is_outline(table_layout(d, tangled)));
}

// A cell text wraps at its cell's (or span's) width inside the margins, and a row grows
// to hold a text wrapped to more lines than it has room for; a short text changes nothing.
TEST(TableLayout, TextsWrapInTheirCellsAndRowsGrowToHoldThem) {
  const doc::Drawing d = drawing_with({});
  doc::Table t = table(2, 2);
  t.col_widths = {2.0, 40.0};
  t.row_heights = {0.5, 0.5};
  t.cells[0][0].text = "FLANGE FL-150-06 WELD NECK";
  t.cells[0][1].text = "FLANGE FL-150-06";
  t.cells[1][0].text = "Q1";
  const TableLayout l = table_layout(d, t);
  ASSERT_EQ(l.texts.size(), 3u);
  const double margin = doc::table_cell_style(doc::standard_table_style(), "Data").margin_h;
  EXPECT_DOUBLE_EQ(l.texts[0].width, 2.0 - 2 * margin);
  EXPECT_DOUBLE_EQ(l.texts[1].width, 40.0 - 2 * margin);
  EXPECT_DOUBLE_EQ(table_text_mtext(l.texts[0]).width, l.texts[0].width);

  const std::vector<double> heights = table_row_heights_for_texts(d, t);
  ASSERT_EQ(heights.size(), 2u);
  EXPECT_GT(heights[0], 0.5);  // the long text wraps to lines the row could not hold
  EXPECT_EQ(heights[1], 0.5);  // "Q1" fits
  // What the row holds now, the text stays inside: the drawn text box is within the cell.
  t.row_heights = heights;
  const std::optional<TextCorners> box = mtext_corners(d, table_text_mtext(table_layout(d, t).texts[0]));
  ASSERT_TRUE(box);
  for (const geom::Vec2& c : *box) {
    EXPECT_GE(c.x, 10 - 1e-9);
    EXPECT_LE(c.x, 10 + 2 + 1e-9);
    EXPECT_LE(c.y, 20 + 1e-9);
    EXPECT_GE(c.y, 20 - heights[0] - 1e-9);
  }
  EXPECT_EQ(table_row_heights_for_texts(d, t), heights);  // fitted rows stay as they are
}

TEST(TableLayout, MergedCellSpansItsRegion) {
  doc::CellStyle data = style("Data");
  data.fill = doc::Color::index(3);
  data.align = 5;
  const doc::Drawing d = drawing_with({data});
  doc::Table t = table(3, 3);
  t.cells[0][0].merged = std::pair{2u, 2u};
  t.cells[0][0].text = "wide";
  t.cells[1][1].text = "hidden under the merge";
  const TableLayout l = table_layout(d, t);
  ASSERT_EQ(l.texts.size(), 1u);
  EXPECT_EQ(l.texts[0].position, (Vec2{10 + 2, 20 - 1}));
  EXPECT_EQ(l.texts[0].align, 5);
  ASSERT_EQ(l.fills.size(), 6u);  // the merged cell and the five single ones
  EXPECT_EQ(l.fills[0].corners[0], (Vec2{10, 18}));
  EXPECT_EQ(l.fills[0].corners[2], (Vec2{14, 20}));
  // No segment runs inside the merged region (10..14, 18..20).
  for (const TableBorderSegment& b : l.borders) {
    const Vec2 mid = (b.start + b.end) * 0.5;
    EXPECT_FALSE(mid.x > 10 && mid.x < 14 && mid.y > 18 && mid.y < 20) << mid.x << "," << mid.y;
  }
}

TEST(TableLayout, BordersBetweenCellsOfOneStyleAndOfTwo) {
  doc::CellStyle data = style("Data"), head = style("Header");
  data.borders.inside_h.color = doc::Color::index(1);
  data.borders.top.color = doc::Color::index(2);
  head.borders.bottom.color = doc::Color::index(4);
  const doc::Drawing d = drawing_with({data, head});
  doc::Table t = table(3, 1);
  t.header = true;  // row 0 is a header row, rows 1 and 2 data
  auto at_y = [&](const TableLayout& l, double y) -> const TableBorderSegment* {
    for (const auto& b : l.borders)
      if (b.start.y == y && b.end.y == y) return &b;
    return nullptr;
  };
  TableLayout l = table_layout(d, t);
  ASSERT_TRUE(at_y(l, 19) && at_y(l, 18));
  EXPECT_EQ(at_y(l, 19)->color, doc::Color::index(2)) << "different styles: the lower cell's top";
  EXPECT_EQ(at_y(l, 18)->color, doc::Color::index(1)) << "the same style: its inside border";
  ASSERT_TRUE(at_y(l, 20));
  EXPECT_EQ(at_y(l, 20)->color, doc::Color::by_block()) << "the table's edge: the header's top";

  // Hidden on either side hides the border between two styles.
  doc::CellStyle hidden_bottom = head;
  hidden_bottom.borders.bottom.visible = false;
  l = table_layout(drawing_with({data, hidden_bottom}), t);
  EXPECT_FALSE(at_y(l, 19));
  EXPECT_TRUE(at_y(l, 18));
}

TEST(TableLayout, CellStylesScaleAndRowStyles) {
  doc::CellStyle title = style("Title");
  title.align = 1;
  const doc::Drawing d = drawing_with({title});
  doc::Table t = table(2, 1);
  t.title = true;
  t.row_styles = {"   ", "TITLE"};
  t.text_height = 0.36;  // twice the style's 0.18
  t.cells[0][0].text = "a";
  t.cells[1][0].text = "b";
  t.cells[1][0].text_height = 0.1;
  const TableLayout l = table_layout(d, t);
  ASSERT_EQ(l.texts.size(), 2u);
  // A blank row style falls back to Title by position; the margins double with the scale.
  EXPECT_DOUBLE_EQ(l.texts[0].height, 2 * title.text_height);
  EXPECT_DOUBLE_EQ(l.texts[0].position.x, 10 + 2 * title.margin_h);
  EXPECT_DOUBLE_EQ(l.texts[0].position.y, 20 - 2 * title.margin_v);
  EXPECT_DOUBLE_EQ(l.texts[1].height, 0.2) << "a cell's own height, scaled";
  EXPECT_EQ(l.texts[1].align, 1) << "the row style, in another letter case";

  t.text_height = 0;
  EXPECT_DOUBLE_EQ(table_layout(d, t).texts[0].height, title.text_height) << "scale 1";
}

TEST(TableLayout, BrokenTableRepeatsItsHeadRows) {
  const doc::Drawing d = drawing_with({});
  doc::Table t = table(6, 1);
  t.title = t.header = true;
  for (std::size_t r = 0; r < 6; ++r) t.cells[r][0].text = std::to_string(r);
  t.breaks = doc::TableBreak{true, doc::BreakDirection::Right, true, false, 4, {}, 1, {}};
  const TableLayout l = table_layout(d, t);
  std::vector<std::size_t> rows;
  for (const TableCellText& x : l.texts) rows.push_back(x.row);
  EXPECT_EQ(rows, (std::vector<std::size_t>{0, 1, 2, 3, 0, 1, 4, 5}));
  EXPECT_DOUBLE_EQ(l.texts[4].position.x, l.texts[0].position.x + 3) << "width 2 plus spacing 1";
  EXPECT_EQ(l.texts[4].text, "0");
}

TEST(TableLayout, KeptLayoutPlacesOnlyChangedTexts) {
  doc::CellStyle data = style("Data");
  data.fill = doc::Color::index(2);
  const doc::Drawing d = drawing_with({data});
  doc::Table t = table(50, 4);
  for (std::size_t r = 0; r < 50; ++r)
    for (std::size_t c = 0; c < 4; ++c) t.cells[r][c].text = std::to_string(r * 4 + c);
  t.cells[10].resize(2);  // a short row: two cells without a record
  TableLayoutCache cache;
  EXPECT_EQ(cache.layout(d, t), table_layout(d, t));
  EXPECT_EQ(cache.last_relaid_texts(), 198u);
  struct Step {
    const char* what;
    void (*edit)(doc::Table&);
    std::size_t relaid;
  };
  const Step steps[] = {
      {"one text", [](doc::Table& x) { x.cells[7][2].text = "changed"; }, 1},
      {"a text emptied", [](doc::Table& x) { x.cells[3][1].text.clear(); }, 1},
      {"a text filled again", [](doc::Table& x) { x.cells[3][1].text = "back"; }, 1},
      {"a formula alone", [](doc::Table& x) { x.cells[0][0].formula = "=1"; }, 0},
      {"a column wider", [](doc::Table& x) { x.col_widths[1] = 5; }, 198},
      {"a merge", [](doc::Table& x) { x.cells[0][0].merged = std::pair{2u, 2u}; }, 195},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.edit(t);
    EXPECT_EQ(cache.layout(d, t), table_layout(d, t));
    EXPECT_EQ(cache.last_relaid_texts(), s.relaid);
  }
}

struct Drawn {
  std::vector<DisplayPrimitive> strokes, fills;
};

RenderContext drawn(const doc::Drawing& d, const doc::Table& t, RenderOptions o = {}, std::uint64_t id = 1) {
  o.lineweights = true;
  RenderContext ctx = new_render_context(std::make_shared<const RenderOptions>(o), false);
  doc::Common common;
  common.color = doc::Color::index(1);
  common.lineweight = doc::Lineweight::mm100(50);
  draw_entity(ctx, top_level_draw_state(d, id), doc::Entity{doc::Handle{id}, common, t});
  return ctx;
}

Drawn draw(const doc::Drawing& d, const doc::Table& t, RenderOptions o = {}) {
  const RenderContext ctx = drawn(d, t, o);
  Drawn out;
  for (const auto& p : ctx.list.primitives) (p.kind == PrimitiveKind::Fill ? out.fills : out.strokes).push_back(p);
  return out;
}

TEST(TableDrawing, BorderWidthsFromTheirLineweights) {
  struct Case {
    std::optional<std::int64_t> lwdefault;
    float width;
  };
  for (const Case c : {Case{25, 0.25f}, {211, 2.11f}, {212, 0.25f}, {-1, 0.25f}, {std::nullopt, 0.25f}}) {
    doc::CellStyle data = style("Data");
    data.borders.top.lineweight = doc::Lineweight::default_weight();
    data.borders.left.lineweight = doc::Lineweight::mm100(70);
    doc::Drawing d = drawing_with({data});
    if (c.lwdefault) doc::set_header_var(d.header, "LWDEFAULT", doc::HeaderValue{*c.lwdefault});
    const Drawn out = draw(d, table(1, 1));
    ASSERT_EQ(out.strokes.size(), 4u);  // top, bottom, left, right
    EXPECT_FLOAT_EQ(out.strokes[0].width, c.width);
    EXPECT_FLOAT_EQ(out.strokes[1].width, 0.5f) << "ByBlock: the table's own";
    EXPECT_FLOAT_EQ(out.strokes[2].width, 0.7f);
  }
}

TEST(TableDrawing, PieceColoursFillsAndTexts) {
  doc::CellStyle data = style("Data");
  data.fill = doc::Color::by_block();
  doc::CellStyle head = style("Header");
  head.fill = doc::Color::index(7);
  doc::Drawing d = drawing_with({data, head});
  doc::Table t = table(2, 1);
  t.header = true;
  t.cells[1][0].text = "x";
  Drawn out = draw(d, t);
  ASSERT_GE(out.fills.size(), 2u);
  EXPECT_EQ(out.fills[0].color_flags, 1) << "index 7 paints in the foreground";
  EXPECT_EQ(out.fills[1].red, 255) << "ByBlock takes the table's red";
  EXPECT_EQ(out.fills[1].color_flags, 0);

  RenderOptions no_fills;
  no_fills.fills = false;
  out = draw(d, t, no_fills);
  EXPECT_GT(out.strokes.size(), 5u) << "the five joined borders and the text";
  EXPECT_TRUE(out.fills.empty());
  RenderOptions no_text = no_fills;
  no_text.text = false;
  EXPECT_EQ(draw(d, t, no_text).strokes.size(), 5u) << "three row edges, two column edges";

  doc::Table huge = table(1001, 1000);
  huge.cells.clear();
  out = draw(d, huge);
  ASSERT_EQ(out.strokes.size(), 4u);
  EXPECT_EQ(out.strokes[0].red, 255);
  EXPECT_FLOAT_EQ(out.strokes[0].width, 0.5f);
}

// The renderer keeps a table's layout between draws: every kind of edit shows at the
// next draw exactly as a first draw of the edited table.
TEST(TableDrawing, KeptLayoutFollowsEdits) {
  doc::CellStyle data = style("Data");
  data.fill = doc::Color::index(3);
  doc::Drawing d = drawing_with({data});
  doc::Table t = table(3, 3);
  t.cells[1][1].text = "x";
  using Edit = void (*)(doc::Drawing&, doc::Table&);
  const Edit edits[] = {
      [](doc::Drawing&, doc::Table&) {},
      [](doc::Drawing&, doc::Table& t) { t.cells[1][1].text = "y"; },
      [](doc::Drawing&, doc::Table& t) { t.cells[0][2].text = "new"; },
      [](doc::Drawing&, doc::Table& t) { t.cells[1][1].text.clear(); },
      [](doc::Drawing&, doc::Table& t) { t.col_widths[0] = 5; },
      [](doc::Drawing&, doc::Table& t) { t.row_heights[2] = 0.25; },
      [](doc::Drawing&, doc::Table& t) { t.cells[0][0].merged = std::pair{2u, 2u}; },
      [](doc::Drawing&, doc::Table& t) { t.insert.x += 1; },
      [](doc::Drawing& d, doc::Table&) {
        doc::table_style_put_cell_style(d.table_styles.back(), [] {
          doc::CellStyle s = style("Data");
          s.fill = doc::Color::index(5);
          return s;
        }());
      },
      // Broken into fragments, then redrawn unchanged, then a text edited.
      [](doc::Drawing&, doc::Table& t) {
        t.breaks = doc::TableBreak{true, doc::BreakDirection::Right, false, false, 2, {}, 1, {}};
      },
      [](doc::Drawing&, doc::Table&) {},
      [](doc::Drawing&, doc::Table& t) { t.cells[2][0].text = "late"; },
  };
  // What was drawn, apart from the object it was drawn for.
  auto picture = [&](std::uint64_t id) {
    RenderContext ctx = drawn(d, t, {}, id);
    for (DisplayPrimitive& p : ctx.list.primitives) p.entity = 0;
    return std::tuple{ctx.list.primitives, ctx.list.vertices, ctx.list.fill_vertices};
  };
  (void)picture(2);
  std::uint64_t fresh = 100;
  for (Edit edit : edits) {
    edit(d, t);
    EXPECT_EQ(picture(2), picture(++fresh)) << "edit " << fresh - 100;
  }
}

}  // namespace
}  // namespace quodra::render
