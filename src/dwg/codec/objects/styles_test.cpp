// Table styles of 2010 and later: a style taken through its bits and back keeps DXF's
// groups, its title and header suppression in the flags word, groups the layout has no
// field for keep the style out of the file, and a damaged record is refused.
#include <gtest/gtest.h>

#include "dwg/codec/objects/codec_test_drawing.h"

namespace quodra::dwg {
namespace {

using dxf::DxfPair;
using test::I;
using test::R;
using test::T;

// A style in the form DXF of 2010 and later gives it (the version first), its three
// cell styles told apart by their text style, height, alignment, colours, fill, format
// and borders.
std::vector<DxfPair> style_pairs() {
  std::vector<DxfPair> v = {T(100, "AcDbTableStyle"), I(280, 0), T(3, "Schedules"), I(70, 0), I(71, 0),
                            R(40, 0.05), R(41, 0.08), I(280, 0), I(281, 0)};
  for (int cell = 0; cell < 3; ++cell) {
    v.insert(v.end(), {T(7, cell == 1 ? "Notes" : "Standard"), R(140, 0.18 + cell), I(170, 2 + cell), I(62, cell),
                       I(63, cell == 2 ? 3 : 7), I(283, cell == 2 ? 1 : 0), I(90, cell == 0 ? 2 : 512), I(91, 0),
                       T(1, cell == 0 ? "%lu2%pr3" : "")});
    for (int k = 0; k < 6; ++k) v.insert(v.end(), {I(274 + k, k == 3 ? 25 : -2), I(284 + k, k != 4), I(64 + k, k + cell)});
  }
  return v;
}

struct Drawing2018 : test::TestDrawing {
  Drawing2018() {
    doc.version = DwgFileVersion::R2018;
    add_named("STYLE", "Standard", 0x11);
    add_named("STYLE", "Notes", 0x12);
  }
};

const ObjectCodec& table_style_codec() { return *codec_for_class("TABLESTYLE"); }

TEST(TableStyle2010, AStyleThroughItsBitsKeepsItsGroups) {
  Drawing2018 t;
  // As it is, and with its title and header suppressed: the flags word carries them
  // beside its other bits.
  auto suppressed = style_pairs();
  suppressed[4] = I(71, 7);
  suppressed[7] = I(280, 1);
  suppressed[8] = I(281, 1);
  for (const auto& pairs : {style_pairs(), suppressed}) {
    const DwgObject in = test::record("TABLESTYLE", 0x87, 0x86, pairs);
    EXPECT_EQ(t.round_trip(in).pairs, in.pairs);
  }
}

TEST(TableStyle2010, GroupsTheLayoutCannotHoldKeepTheStyleOut) {
  // A flow direction, suppression switches the flags word does not carry and flags
  // bits without their switch, a fill colour with the fill off, a colour that is no
  // colour number.
  const std::vector<std::pair<std::size_t, DxfPair>> changes = {
      {3, I(70, 1)}, {4, I(71, 1)}, {7, I(280, 1)}, {8, I(281, 1)}, {13, I(63, 5)}, {12, I(62, 300)}};
  Drawing2018 t;
  for (const auto& [at, pair] : changes) {
    auto pairs = style_pairs();
    ASSERT_EQ(pairs[at].code, pair.code);
    pairs[at] = pair;
    BitWriter data, strings, handles;
    EncodeContext ctx;
    ctx.version = DwgFileVersion::R2018;
    ctx.data = &data;
    ctx.strings = &strings;
    ctx.handles = &handles;
    ctx.lookup = &t;
    PairCursor in(pairs);
    EXPECT_FALSE(table_style_codec().encode(ctx, in)) << pair.code;
  }
}

TEST(TableStyle2010, ADamagedRecordIsRefused) {
  Drawing2018 t;
  const auto pairs = style_pairs();
  BitWriter data, strings, handles;
  EncodeContext e;
  e.version = DwgFileVersion::R2018;
  e.data = &data;
  e.strings = &strings;
  e.handles = &handles;
  e.lookup = &t;
  PairCursor in(pairs);
  ASSERT_TRUE(table_style_codec().encode(e, in));
  const std::uint64_t bits = data.position();
  data.bl(0x12345);  // bits beyond the layout
  const auto data_bytes = data.bytes(), string_bytes = strings.bytes(), handle_bytes = handles.bytes();
  // The whole record reads; cut short, or with bits after it, it is refused.
  for (const std::uint64_t end : {bits, bits - 40, data.position()}) {
    BitReader d(data_bytes, 0, end), s(string_bytes), h(handle_bytes);
    DecodeContext ctx;
    ctx.version = DwgFileVersion::R2018;
    ctx.data = &d;
    ctx.strings = &s;
    ctx.handles = &h;
    ctx.document = &t.doc;
    std::vector<DxfPair> out;
    EXPECT_EQ(table_style_codec().decode(ctx, out), end == bits) << end;
  }
}

}  // namespace
}  // namespace quodra::dwg
