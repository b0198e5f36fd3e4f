// The table record of 2010 and later on a small hand-built record: one column, one row,
// one empty cell. It reads as DXF's cell list, and counts a damaged record declares
// beyond its bits are refused before anything is allocated from them.
#include <gtest/gtest.h>

#include <algorithm>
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
  s.tu("");
  w.bl(0);
  w.bl(0);
  style(3, false);
  w.bl(0);
  w.bd(2.5);
  w.bl(n.rows);
  w.bl(n.cells);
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
  w.bl(0);
  w.bl(0);
  style(2, false);
  w.bl(3);
  w.bd(0.75);
  w.bl(0);
  style(4, false);
  w.bl(n.merged);
  w.bs(22);
  w.point3bd({1, 0, 0});
  for (int k = 0; k < 7; ++k) w.bl(0);
  if (n.trailing_bits) w.bl(0x12345);
  h.handle_ref(RefKind::HardPointer, 0);
  h.handle_ref(RefKind::HardPointer, 0x87);  // the table style
  return {w.bytes(), s.bytes(), h.bytes(), w.position()};
}

bool decode(const Streams& st, std::vector<DxfPair>& out) {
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
  return codec->decode(ctx, out) && ctx.ok();
}

std::vector<std::string> texts(const std::vector<DxfPair>& pairs) {
  std::vector<std::string> out;
  for (const auto& p : pairs) out.push_back(std::to_string(p.code) + "=" + dxf::pair_value_to_string(p));
  return out;
}

TEST(TableContent, AnEmptyCellReadsAsDxfsCellList) {
  std::vector<DxfPair> out;
  ASSERT_TRUE(decode(table_record({}), out));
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
    EXPECT_FALSE(decode(table_record(n), out)) << n.cols << " " << n.rows << " " << n.items << " " << n.borders << " "
                                               << n.merged << " " << n.trailing_bits;
  }
  // The same record with its counts intact, and with a border count that fits, reads.
  std::vector<DxfPair> out;
  EXPECT_TRUE(decode(table_record({.borders = 0}), out));
}

}  // namespace
}  // namespace quodra::dwg
