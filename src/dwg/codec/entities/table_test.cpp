// The table record of 2010 and later on a small hand-built record: one column, one row,
// one empty cell, or a small grid of empty cells with merged ranges. It reads as DXF's
// cell list, counts a damaged record declares beyond its bits are refused before
// anything is allocated from them, and its merged ranges are kept within the table. A
// cell list written in that structure reads back the same, or in its plain form.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "dwg/codec/object_codec.h"

namespace quodra::dwg {
namespace {

using dxf::DxfPair;

// Declared counts of the record; a damaged record declares more than it holds.
struct Counts {
  std::int32_t cols = 1, rows = 1, cells = 1, items = 0, borders = -1, merged = 0;
  bool trailing_bits = false;
  // What is written: a grid of that many rows and columns, and merged ranges (top, left,
  // bottom, right) after the declared count.
  std::int32_t grid_rows = 1, grid_cols = 1;
  std::vector<std::array<std::int32_t, 4>> ranges;
};

struct Streams {
  std::vector<std::uint8_t> data, strings, handles;
  std::uint64_t data_bits = 0;
};

Streams table_record(const Counts& n) {
  BitWriter w, s, h;
  auto style = [&](std::int32_t kind, bool with_borders) {
    w.bl(kind);
    w.bs(with_borders ? 1 : 0);
    if (!with_borders) return;
    w.bl(0);  // overrides
    w.bl(0);  // merge flags
    for (int k = 0; k < 2; ++k) {  // background, then the format's own fields and colour
      if (k == 1) {
        w.bl(0);
        w.bl(0);
        w.bl(0);
        w.bl(0);
        s.tu("");
        w.bd(0);
        w.bd(1);
        w.bl(1);
      }
      w.bs(0);
      w.bl(0);
      w.rc(0);
      if (k == 0) w.bl(1);  // content layout
    }
    h.handle_ref(RefKind::HardPointer, 0);  // text style
    w.bd(0.18);
    w.bs(0);  // no margins
    w.bl(n.borders);
  };
  w.point3bd({5, 6, 0});
  w.bb(3);
  w.bd(0);
  w.point3bd({0, 0, 1});
  h.handle_ref(RefKind::HardPointer, 0x70);  // the table's block
  w.b(false);
  w.rc(0);
  w.bl(0);
  w.b(true);
  w.b(false);
  s.tu("");
  s.tu("");
  w.bl(n.cols);
  for (std::int32_t c = 0; c < n.grid_cols; ++c) {
    s.tu("");
    w.bl(0);
    w.bl(0);
    style(3, false);
    w.bl(0);
    w.bd(2.5);
  }
  w.bl(n.rows);
  for (std::int32_t row = 0; row < n.grid_rows; ++row) {
    w.bl(n.cells);
    for (std::int32_t c = 0; c < n.grid_cols; ++c) {
      w.bl(0);  // state
      s.tu("");
      w.bl(0);
      w.bl(n.items);
      w.bl(0);  // not linked
      h.handle_ref(RefKind::HardPointer, 0);
      w.bl(0);  // no content
      style(1, n.borders >= 0);
      w.bl(0);
      w.bl(0);  // no geometry
    }
    w.bl(0);
    w.bl(0);
    style(2, false);
    w.bl(3);
    w.bd(0.75);
  }
  w.bl(0);
  style(4, false);
  w.bl(n.merged + std::int32_t(n.ranges.size()));
  for (const auto& range : n.ranges)
    for (std::int32_t v : range) w.bl(v);
  w.bs(22);
  w.point3bd({1, 0, 0});
  for (int k = 0; k < 7; ++k) w.bl(0);
  if (n.trailing_bits) w.bl(0x12345);
  h.handle_ref(RefKind::HardPointer, 0);
  h.handle_ref(RefKind::HardPointer, 0x87);  // the table style
  return {w.bytes(), s.bytes(), h.bytes(), w.position()};
}

bool decode_table(const Streams& st, std::vector<DxfPair>& out, std::uint64_t* merged_cell_budget = nullptr) {
  const ObjectCodec* codec = codec_for_class("ACAD_TABLE");
  if (!codec) return false;
  DwgDocument doc;
  // The data ends where the writer's bits end, as a record's data ends at its strings.
  BitReader data(st.data, 0, st.data_bits), strings(st.strings), handles(st.handles);
  DecodeContext ctx;
  ctx.version = DwgFileVersion::R2018;
  ctx.self = 0x100;
  ctx.data = &data;
  ctx.strings = &strings;
  ctx.handles = &handles;
  ctx.document = &doc;
  ctx.merged_cell_budget = merged_cell_budget;
  return codec->decode(ctx, out) && ctx.ok();
}

std::vector<std::string> texts(const std::vector<DxfPair>& pairs) {
  std::vector<std::string> out;
  for (const auto& p : pairs) out.push_back(std::to_string(p.code) + "=" + dxf::pair_value_to_string(p));
  return out;
}

TEST(TableContent, AnEmptyCellReadsAsDxfsCellList) {
  std::vector<DxfPair> out;
  ASSERT_TRUE(decode_table(table_record({}), out));
  const auto got = texts(out);
  auto from = std::find(got.begin(), got.end(), "100=AcDbTable");
  ASSERT_NE(from, got.end());
  const std::vector<std::string> table(from, got.end());
  EXPECT_EQ(table, (std::vector<std::string>{
                       "100=AcDbTable", "280=0", "342=87", "343=70", "11=1.0", "21=0.0", "31=0.0", "90=22", "91=1", "92=1",
                       "93=0", "94=0", "95=0", "96=0", "141=0.75", "142=2.5", "171=1", "172=0", "173=0", "174=0",
                       "175=1", "176=1", "91=0", "178=0", "145=0.0", "92=0", "301=CELL_VALUE", "93=7", "90=0", "94=0",
                       "300=", "302=", "304=ACVALUE_END"}));
}

TEST(TableContent, DamagedCountsAreRefused) {
  const Counts rows[] = {
      {.cols = 0x7FFFFFFF},  {.rows = 0x7FFFFFFF}, {.cols = 2},      {.items = 0x7FFFFFFF},
      {.borders = 0x7FFFFFFF}, {.merged = 0x7FFFFFFF}, {.trailing_bits = true},
  };
  for (const Counts& n : rows) {
    std::vector<DxfPair> out;
    EXPECT_FALSE(decode_table(table_record(n), out))
        << n.cols << " " << n.rows << " " << n.items << " " << n.borders << " " << n.merged << " " << n.trailing_bits;
  }
  // The same record with its counts intact, and with a border count that fits, reads.
  std::vector<DxfPair> out;
  EXPECT_TRUE(decode_table(table_record({.borders = 0}), out));
}

// Each cell's merge flag and spans, in grid order.
std::vector<std::string> merge_marks(const std::vector<DxfPair>& pairs) {
  std::vector<std::string> out;
  for (const std::string& p : texts(pairs)) {
    const std::string code = p.substr(0, p.find('='));
    if (code == "171") out.emplace_back();
    if (!out.empty() && (code == "173" || code == "175" || code == "176")) out.back() += (out.back().empty() ? "" : " ") + p;
  }
  return out;
}

// Merged ranges a damaged record declares are cut to the grid; ranges that are inverted,
// cover one cell or need more cells than the file's budget has left are passed over.
TEST(TableContent, MergedRangesAreCutToTheTableAndTheBudget) {
  const Counts n{.cols = 3, .rows = 3, .cells = 3, .grid_rows = 3, .grid_cols = 3,
                 .ranges = {{1, 1, 9, 0x7FFFFFFF},          // rows 1 to 2, columns 1 to 2
                            {0, 0, 0, 0},                   // one cell
                            {2, 0, 1, 0},                   // inverted
                            {-0x7FFFFFFF - 1, 0, 0x7FFFFFFF, 0}}};  // far more than the budget
  const std::string plain = "173=0 175=1 176=1", covered = "173=1 175=0 176=0";
  std::vector<DxfPair> out;
  ASSERT_TRUE(decode_table(table_record(n), out));
  EXPECT_EQ(merge_marks(out), (std::vector<std::string>{plain, plain, plain, plain, "173=1 175=2 176=2", covered,
                                                        plain, covered, covered}));
  // Four cells left in the file's budget: the range is used and the budget spent; with
  // three, it is passed over.
  for (std::uint64_t left : {4u, 3u}) {
    std::uint64_t budget = left;
    out.clear();
    ASSERT_TRUE(decode_table(table_record(n), out, &budget));
    EXPECT_EQ(merge_marks(out)[4], left == 4 ? "173=1 175=2 176=2" : plain);
    EXPECT_EQ(budget, left == 4 ? 0u : 3u);
  }
}

// A table of 2010 and later written from its cell list, for a cell list given as the
// reader gives it: "code=value" texts, from the AcDbTable marker on.
std::vector<DxfPair> pairs_of(const std::vector<std::string>& texts) {
  std::vector<DxfPair> out{DxfPair::text(100, "AcDbBlockReference"), DxfPair::text(2, "*T1")};
  out.push_back(DxfPair::real(10, 5));
  out.push_back(DxfPair::real(20, 6));
  out.push_back(DxfPair::real(30, 0));
  for (const std::string& t : texts) {
    const auto eq = t.find('=');
    const int code = std::stoi(t.substr(0, eq));
    const std::string v = t.substr(eq + 1);
    if (code == 340 || code == 342 || code == 343) out.push_back(handle_pair(code, std::stoull(v, nullptr, 16)));
    else if ((code >= 10 && code < 60) || (code >= 140 && code < 150)) out.push_back(DxfPair::real(code, std::stod(v)));
    else if (code == 1 || code == 2 || code == 100 || (code >= 300 && code < 310)) out.push_back(DxfPair::text(code, v));
    else out.push_back(DxfPair::integer(code, std::stoll(v)));
  }
  return out;
}

bool encode_table(const std::vector<DxfPair>& pairs, Streams& st) {
  const ObjectCodec* codec = codec_for_class("ACAD_TABLE");
  if (!codec) return false;
  BitWriter w, s, h;
  EncodeContext ctx;
  ctx.version = DwgFileVersion::R2018;
  ctx.self = 0x100;
  ctx.data = &w;
  ctx.strings = &s;
  ctx.handles = &h;
  PairCursor in(pairs);
  if (!codec->encode(ctx, in)) return false;
  st = {w.bytes(), s.bytes(), h.bytes(), w.position()};
  return true;
}

// Three rows of two cells: a title over both columns, a filled text cell and a block
// cell with an edge of its own, data cells with a colour and no fill; the data rows'
// text height and a margin are the table's.
const std::vector<std::string> kTable = {
    "100=AcDbTable", "280=0", "342=87", "343=70", "11=1.0", "21=0.0", "31=0.0", "90=22", "91=3", "92=2",
    "93=4194312", "94=0", "95=0", "96=0", "40=0.05", "140=0.18", "141=1.0", "141=0.75", "141=0.75", "142=2.5",
    "142=3.0",
    // The title, over both columns, and the cell it covers.
    "171=1", "172=0", "173=1", "174=0", "175=2", "176=1", "91=33", "178=0", "145=0.0", "170=5", "140=0.3", "92=0",
    "301=CELL_VALUE", "93=6", "90=4", "1=Title", "94=0", "300=", "302=Title", "304=ACVALUE_END",
    "171=1", "172=0", "173=1", "174=0", "175=0", "176=0", "91=0", "178=0", "145=0.0", "92=0", "301=CELL_VALUE",
    "93=7", "90=0", "94=0", "300=", "302=", "304=ACVALUE_END",
    // A filled cell holding a whole number; a block scaled to fit, with its right edge.
    "171=1", "172=0", "173=0", "174=0", "175=1", "176=1", "91=6", "178=0", "145=90.0", "63=1", "283=0", "92=0",
    "301=CELL_VALUE", "93=0", "90=1", "91=42", "94=0", "300=", "302=42", "304=ACVALUE_END",
    "171=2", "172=2", "173=0", "174=1", "175=1", "176=1", "91=34944", "178=0", "145=0.0", "340=99", "144=0.5",
    "179=0", "275=50", "65=3", "285=1", "92=0", "301=CELL_VALUE", "93=1", "90=4", "94=0", "300=", "302=",
    "304=ACVALUE_END",
    // Data cells with their own heights: a coloured text, an empty cell without fill.
    "171=1", "172=0", "173=0", "174=0", "175=1", "176=1", "91=262184", "178=0", "145=0.0", "64=1", "140=0.18",
    "92=0", "301=CELL_VALUE", "93=6", "90=4", "1=a", "94=0", "300=", "302=a", "304=ACVALUE_END",
    "171=1", "172=0", "173=0", "174=0", "175=1", "176=1", "91=34", "178=0", "145=0.0", "283=1", "140=0.2",
    "92=0", "301=CELL_VALUE", "93=7", "90=0", "94=0", "300=", "302=", "304=ACVALUE_END"};

std::vector<std::string> from_table_marker(const std::vector<DxfPair>& pairs) {
  const auto got = texts(pairs);
  return {std::find(got.begin(), got.end(), "100=AcDbTable"), got.end()};
}

TEST(TableContent, ACellListWrittenReadsBackTheSame) {
  Streams st;
  ASSERT_TRUE(encode_table(pairs_of(kTable), st));
  std::vector<DxfPair> out;
  ASSERT_TRUE(decode_table(st, out));
  const auto got = from_table_marker(out);
  for (std::size_t i = 0; i < std::min(got.size(), kTable.size()); ++i)
    ASSERT_EQ(got[i], kTable[i]) << "pair " << i;
  EXPECT_EQ(got.size(), kTable.size());
}

// The file keeps merged ranges, not merge flags: flags that disagree with the spans,
// covered cells with spans of 1 rather than 0, and a span past the grid's edge still
// write the table, which reads back with the ranges the spans give.
TEST(TableContent, MergesFollowTheSpansWhateverTheFlagsSay) {
  auto index_of = [](const std::string& pair, std::size_t from = 0) {
    return std::size_t(std::find(kTable.begin() + std::ptrdiff_t(from), kTable.end(), pair) - kTable.begin());
  };
  const std::size_t title_span = index_of("175=2"), covered = index_of("171=1", title_span);
  auto no_flags = kTable, covered_spans_one = kTable, span_past_edge = kTable;
  no_flags[title_span - 2] = no_flags[covered + 2] = "173=0";
  covered_spans_one[covered + 4] = "175=1";
  covered_spans_one[covered + 5] = "176=1";
  span_past_edge[title_span] = "175=3";
  for (const auto& table : {no_flags, covered_spans_one, span_past_edge}) {
    Streams st;
    ASSERT_TRUE(encode_table(pairs_of(table), st));
    std::vector<DxfPair> out;
    ASSERT_TRUE(decode_table(st, out));
    EXPECT_EQ(from_table_marker(out), kTable);
  }
}

// Each cell's kind, span, shown text and block, in grid order.
std::vector<std::string> cell_summary(const std::vector<std::string>& pairs) {
  std::vector<std::string> out;
  for (const std::string& p : pairs) {
    const std::string code = p.substr(0, p.find('='));
    if (code == "171") out.emplace_back();
    if (!out.empty() && (code == "171" || code == "175" || code == "176" || code == "302" || code == "340"))
      out.back() += p + " ";
  }
  return out;
}

// Cell lists no content structure reads back as they are: the table is written in its
// plain form (the grid, each cell's span with its text or block) rather than left out.
TEST(TableContent, CellListsTheStructureCannotHoldAreWrittenPlain) {
  auto with = [](std::size_t at, const std::string& pair) {
    auto t = kTable;
    EXPECT_LT(at, t.size()) << pair;
    if (at < t.size()) t[at] = pair;
    return t;
  };
  auto index_of = [](const std::string& pair, std::size_t from = 0) {
    return std::size_t(std::find(kTable.begin() + std::ptrdiff_t(from), kTable.end(), pair) - kTable.begin());
  };
  const std::size_t block_edges = index_of("172=2");
  const std::vector<std::vector<std::string>> rows = {
      with(block_edges, "172=0"),                        // edge flags that disagree with the edge overrides
      with(index_of("174=0", index_of("171=1", 40)), "174=1"),  // a text cell fitted like a block
      with(index_of("63=1"), "63=300"),                  // a colour that is no colour number
      with(index_of("283=1"), "283=0"),                  // no fill with a fill colour missing
      with(index_of("93=4194312"), "93=1048584"),        // a title height no title row carries
      with(index_of("91=6"), "91=22"),                   // a text-style override
      with(index_of("94=0"), "94=1"),                    // a table field no layout holds
  };
  const auto want = cell_summary(kTable);
  ASSERT_EQ(want.size(), 6u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    Streams st;
    ASSERT_TRUE(encode_table(pairs_of(rows[i]), st));
    std::vector<DxfPair> out;
    ASSERT_TRUE(decode_table(st, out));
    EXPECT_EQ(cell_summary(texts(out)), want);
  }
}

}  // namespace
}  // namespace quodra::dwg
