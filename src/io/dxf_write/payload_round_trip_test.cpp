// The program's own records through a saved file and back: constraints, annotation
// state, plot style tables, table styles with their cell styles, multileader styles,
// and a table's own data.
#include <gtest/gtest.h>

#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "io/dxf_read/dxf_reader.h"
#include "io/dxf_read/style_objects.h"
#include "io/dxf_write/dxf_writer.h"
#include "io/dxf_write/sample_drawings.h"

namespace quodra::io {
namespace {

// Uses EXPECT rather than ASSERT because ASSERT macros return void and cannot be used in a
// function that returns a value. A failed save or load is therefore reported, and the caller goes
// on with a fallback drawing whose later checks then fail too.
doc::Drawing read_back(const doc::Drawing& d) {
  auto bytes = write_dxf(d, {dxf::DrawingVersion::R2018, false});
  EXPECT_TRUE(bytes);
  auto back = read_dxf_document(bytes.value_or(""));
  EXPECT_TRUE(back) << (back ? "" : back.error().message);
  return back ? std::move(*back) : doc::new_drawing();
}

TEST(PayloadRoundTrip, EveryProgramRecordComesBack) {
  doc::Drawing d = sample_new_drawing();
  // The handle is kept because the constraints and the bar exceptions below refer to the line by
  // it, so comparing them after the trip also needs handles to survive the file.
  doc::Handle line = *doc::add_entity(d, doc::Space::model(), doc::default_common(), doc::Line{{0, 0, 0}, {5, 0, 0}});
  // One constraint takes the line whole; the other spans its two ends as d1 = 5, the length of the
  // line from (0,0,0) to (5,0,0). The parameter w then builds on d1 by name.
  d.constraints = {doc::Constraint{3, doc::ConstraintKind::Horizontal, {{line, {doc::Sub::Whole{}}}}, "", ""},
                   doc::Constraint{4, doc::ConstraintKind::distance(doc::DistanceDirection::Aligned), {{line, {doc::Sub::Start{}}}, {line, {doc::Sub::End{}}}}, "d1", "5"}};
  d.parametric.parameters = {{"w", "d1*2", "width"}};
  d.parametric.settings.bar_exceptions = {line};
  doc::BlockDefinition door;
  door.name = "Door";
  door.parameters = {{"h", "2100", ""}};
  door.annotative = true;
  // The map gets its own copy, so the local door stays usable as the expected value.
  d.blocks["Door"] = std::make_shared<doc::BlockDefinition>(door);

  doc::set_header_text(d.header, "CANNOSCALE", "1:50");
  doc::Common anno = doc::default_common();
  anno.set_anno_scales(std::vector<doc::AnnoScale>{{"1:50", 1, 50}, {"1:100", 1, 100}});
  doc::Text label;
  label.value = "Kitchen";
  label.height = 2.5;
  doc::Handle text = *doc::add_entity(d, doc::Space::model(), anno, label);

  doc::PlotStyleTable pst;
  pst.name = "Office";
  pst.kind = doc::PlotStyleKind::Named;
  doc::PlotStyle red = doc::normal_plot_style();
  red.name = "Red";
  red.color = doc::Rgb{255, 0, 0};
  red.lineweight = 35;
  pst.styles = {doc::normal_plot_style(), red};
  // Stored already normalized, so the later comparison is with the normalized form and not with
  // pst as typed.
  d.plot_style_tables = {doc::normalize_plot_style_table(pst)};

  doc::TableStyle ts = doc::standard_table_style();
  ts.name = "Schedule";
  // Off in the style only; the table below leaves its own title alone, which makes the two
  // settings distinguishable after reading.
  ts.title = false;
  doc::CellStyle total;
  total.name = "Total";
  total.fill = doc::Color::index(2);
  total.format = doc::CellFormat::Decimal;
  ts.cell_styles = {total};
  d.table_styles.push_back(ts);

  doc::MLeaderStyle ml = doc::standard_mleader_style();
  ml.name = "Notes";
  ml.arrow_size = 0.3;
  ml.dogleg = 0.5;
  ml.annotative = true;
  d.mleader_styles.push_back(ml);

  doc::Table table;
  table.col_widths = {2, 2};
  table.row_heights = {1, 1, 1};
  // Three rows of two cells, matching the three row heights, two column widths and three row
  // styles.
  table.cells.assign(3, std::vector<doc::TableCell>(2));
  table.cells[2][1].text = "12";
  table.cells[2][1].style = "Total";
  // A3 is the left neighbour, cells[2][0], which is given no text. Text and formula are separate
  // values, and both must come back as stored.
  table.cells[2][1].formula = "=A3*2";
  table.cells[2][1].text_height = 0.3;
  table.cells[0][0].text = "Rooms";
  table.cells[0][0].merged = std::make_pair(1u, 2u);
  table.header = false;
  table.style = "Schedule";
  table.row_styles = {"Title", "Header", "Data"};
  table.data_link = doc::DataLink{"rooms.csv", 1};
  doc::Handle tab = *doc::add_entity(d, doc::Space::model(), doc::default_common(), table);
  // Stops the test before layouts[0] is indexed on an empty list.
  ASSERT_FALSE(d.layouts.empty());
  d.layouts[0].paper_view = doc::PaperView{12.5, -8, 20};

  // A DXF file keeps the cell styles with their TABLESTYLE and in the drawing-wide
  // payload record, for a reader that drops the style's extended data.
  auto bytes = write_dxf(d, {dxf::DrawingVersion::R2018, false});
  ASSERT_TRUE(bytes);
  EXPECT_NE(bytes->find("VANTEL_CELLSTYLES"), std::string::npos);
  // The drawing-wide record, which lists cell styles under their table style's name. It says
  // "version" where the style's own payload, searched for next, says "v", so one copy cannot
  // satisfy both checks. The match is on exact text, so key order and spacing count.
  EXPECT_NE(bytes->find("{\"version\":1,\"styles\":[[\"Schedule\",[{\"name\":\"Total\""), std::string::npos);
  EXPECT_NE(bytes->find("{\"v\":1,\"styles\":[{\"name\":\"Total\""), std::string::npos);

  doc::Drawing back = read_back(d);
  // The message is evaluated only when the check fails, so front() is never called on an empty
  // list.
  EXPECT_TRUE(back.warnings.empty()) << back.warnings.front();
  EXPECT_EQ(back.constraints, d.constraints);
  EXPECT_EQ(back.parametric, d.parametric);
  ASSERT_TRUE(back.blocks.contains("Door"));
  // Blocks are held by shared pointer, so the contents are compared; the pointers themselves would
  // differ.
  EXPECT_EQ(back.blocks["Door"]->parameters, door.parameters);
  EXPECT_TRUE(back.blocks["Door"]->annotative);
  EXPECT_EQ(doc::header_text_or(back.header, "CANNOSCALE", ""), "1:50");
  const doc::SharedEntity* t = back.model.find(text);
  ASSERT_TRUE(t);
  EXPECT_EQ(std::vector<doc::AnnoScale>((*t)->common.anno_scales().begin(), (*t)->common.anno_scales().end()),
            (std::vector<doc::AnnoScale>{{"1:50", 1, 50}, {"1:100", 1, 100}}));
  EXPECT_EQ(back.plot_style_tables, d.plot_style_tables);
  // Looked up in lower case on purpose: the name search must ignore case.
  const doc::TableStyle* got = doc::table_style_by_name(back, "schedule");
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, ts);
  const doc::MLeaderStyle* notes = doc::mleader_style_by_name(back, "Notes");
  ASSERT_TRUE(notes);
  EXPECT_EQ(*notes, ml);
  const doc::SharedEntity* te = back.model.find(tab);
  ASSERT_TRUE(te);
  const doc::Table* bt = (*te)->kind.get_if<doc::Table>();
  ASSERT_TRUE(bt);
  EXPECT_EQ(bt->style, "Schedule");
  EXPECT_EQ(bt->row_styles, table.row_styles);
  EXPECT_EQ(bt->cells, table.cells);
  // The table's own flag wins here although its style Schedule has the title off.
  EXPECT_TRUE(bt->title);
  EXPECT_FALSE(bt->header);
  EXPECT_EQ(bt->data_link, table.data_link);
  ASSERT_FALSE(back.layouts.empty());
  EXPECT_EQ(back.layouts[0].paper_view, d.layouts[0].paper_view) << "the layout's saved view";

  // A second save of what was read keeps every record again.
  doc::Drawing again = read_back(back);
  // Compared with the first drawing, not with back, so a change made by either trip shows up.
  EXPECT_EQ(again.constraints, d.constraints);
  EXPECT_EQ(again.plot_style_tables, d.plot_style_tables);
  EXPECT_EQ(again.layouts[0].paper_view, d.layouts[0].paper_view);
  EXPECT_EQ(*doc::table_style_by_name(again, "Schedule"), ts);
}

// The names are searched for in the whole output, so even an empty record would fail the test.
TEST(PayloadRoundTrip, DrawingWithoutProgramRecordsWritesNone) {
  doc::Drawing d = sample_new_drawing();
  auto bytes = write_dxf(d, {dxf::DrawingVersion::R2018, false});
  ASSERT_TRUE(bytes);
  for (const char* name : {"VANTEL_CONSTRAINTS", "VANTEL_ANNOTATION", "VANTEL_PLOTSTYLES", "VANTEL_CELLSTYLES"})
    EXPECT_EQ(bytes->find(name), std::string::npos) << name;
}

// TABLESTYLE groups as other programs write them.
TEST(TableStyleFromDxf, HeadSectionsAndBorders) {
  using dxf::DxfPair;
  // Each group 7 opens the next cell section, and sections are told apart by order alone: Data,
  // Header, Title. Groups before the first 7 belong to the style as a whole.
  std::vector<DxfPair> pairs = {
      DxfPair::text(100, "AcDbTableStyle"), DxfPair::real(40, 0.1), DxfPair::integer(280, 1),
      // Data
      DxfPair::text(7, "Standard"), DxfPair::real(140, 0.25), DxfPair::integer(170, 1), DxfPair::integer(283, 1),
      DxfPair::integer(274, -1), DxfPair::integer(275, -2), DxfPair::integer(276, -3), DxfPair::integer(277, 211),
      DxfPair::integer(278, 212), DxfPair::integer(289, 0), DxfPair::integer(64, 0),
      // Header: a height within rounding of the standard one
      DxfPair::text(7, "Standard"), DxfPair::real(140, 0.25 + 1e-12), DxfPair::integer(63, 3),
      // Title, then a fourth section that is ignored
      DxfPair::text(7, "Standard"), DxfPair::text(7, "Other"), DxfPair::integer(170, 9)};
  doc::TableStyle t = table_style_from_dxf("S", pairs, std::nullopt);
  // An exact comparison: the header's 0.25 + 1e-12 in place of the data height would fail it.
  EXPECT_EQ(t.text_height, 0.25);
  EXPECT_EQ(t.margin, 0.1);
  // Group 280 is a suppress switch, so 1 turns the title off. No 281 is given, so the header stays
  // on.
  EXPECT_FALSE(t.title);
  EXPECT_TRUE(t.header);
  doc::CellStyle data = doc::table_cell_style(t, "Data");
  EXPECT_EQ(data.align, 1);
  EXPECT_EQ(data.fill, doc::Color::index(7)) << "fill on without a colour";
  // Negative weights are codes: -1 is by layer, -2 by block and -3 the default weight.
  EXPECT_EQ(data.borders.top.lineweight, doc::Lineweight::by_layer());
  EXPECT_EQ(data.borders.inside_h.lineweight, doc::Lineweight::by_block());
  EXPECT_EQ(data.borders.bottom.lineweight, doc::Lineweight::default_weight());
  EXPECT_EQ(data.borders.left.lineweight, doc::Lineweight::mm100(211));
  // 211 is kept as a weight just above, while 212 is out of range and falls back to by layer.
  EXPECT_EQ(data.borders.inside_v.lineweight, doc::Lineweight::by_layer());
  EXPECT_FALSE(data.borders.right.visible);
  // Colour number 0 in group 64 means by block.
  EXPECT_EQ(data.borders.top.color, doc::Color::by_block());
  EXPECT_FALSE(doc::table_cell_style(t, "Header").fill) << "a fill colour without the fill switch";
  // Title's section is empty, so it keeps alignment 5; a 9 here would mean the fourth section had
  // leaked into it.
  EXPECT_EQ(doc::table_cell_style(t, "Title").align, 5);

  // From 2010 on the style's version comes first, itself a 280: the title's switch is
  // the one after it.
  for (const bool hidden : {false, true}) {
    // With hidden true the 280s read 0 and then 1. Taking the first as the switch would leave the
    // title on, and the check would fail on that pass.
    const std::vector<DxfPair> later = {DxfPair::text(100, "AcDbTableStyle"), DxfPair::integer(280, 0),
                                        DxfPair::text(3, ""), DxfPair::integer(71, hidden ? 3 : 0),
                                        DxfPair::integer(280, hidden), DxfPair::integer(281, hidden)};
    const doc::TableStyle v = table_style_from_dxf("S", later, std::nullopt);
    EXPECT_EQ(std::pair(v.title, v.header), std::pair(!hidden, !hidden));
  }

  // The kept list counts only when the style's own payload does not read.
  doc::CellStyle kept;
  kept.name = "Kept";
  // The style's own payload is extended data: the application name, a tag, then the JSON text.
  // Version 2 is not read, so the kept list is used.
  std::vector<DxfPair> own = {DxfPair::text(1001, "VANTEL"), DxfPair::text(1000, "CELLSTYLES"),
                              DxfPair::text(1000, R"({"v":2,"styles":[]})")};
  EXPECT_EQ(table_style_from_dxf("S", own, std::vector<doc::CellStyle>{kept}).cell_styles,
            std::vector<doc::CellStyle>{kept});
  // With version 1 the payload reads, and its empty list is a real answer: the kept style must not
  // be brought back.
  own.back() = DxfPair::text(1000, R"({"v":1,"styles":[]})");
  EXPECT_TRUE(table_style_from_dxf("S", own, std::vector<doc::CellStyle>{kept}).cell_styles.empty());
}

}  // namespace
}  // namespace quodra::io
