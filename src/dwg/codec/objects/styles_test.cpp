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

// The writing of a record of 2018 into three streams, names looked up in the drawing.
EncodeContext encode_2018(const Drawing2018& t, BitWriter& data, BitWriter& strings, BitWriter& handles) {
  EncodeContext ctx;
  ctx.version = DwgFileVersion::R2018;
  ctx.data = &data;
  ctx.strings = &strings;
  ctx.handles = &handles;
  ctx.lookup = &t;
  return ctx;
}

// The style in the three streams of 2018, its main data up to bit `end`, read by the codec;
// false when the codec refuses it.
bool decode_2018(const Drawing2018& t, const BitWriter& data, const BitWriter& strings, const BitWriter& handles,
                 std::uint64_t end, std::vector<DxfPair>& out) {
  BitReader d(data.bytes(), 0, end), s(strings.bytes()), h(handles.bytes());
  DecodeContext ctx;
  ctx.version = DwgFileVersion::R2018;
  ctx.data = &d;
  ctx.strings = &s;
  ctx.handles = &h;
  ctx.document = &t.doc;
  return table_style_codec().decode(ctx, out);
}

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
    EncodeContext ctx = encode_2018(t, data, strings, handles);
    PairCursor in(pairs);
    EXPECT_FALSE(table_style_codec().encode(ctx, in)) << pair.code;
  }
}

TEST(TableStyle2010, ADamagedRecordIsRefused) {
  Drawing2018 t;
  const auto pairs = style_pairs();
  BitWriter data, strings, handles;
  EncodeContext e = encode_2018(t, data, strings, handles);
  PairCursor in(pairs);
  ASSERT_TRUE(table_style_codec().encode(e, in));
  const std::uint64_t bits = data.position();
  data.bl(0x12345);  // bits beyond the layout
  // The whole record reads; cut short, or with bits after it, it is refused.
  for (const std::uint64_t end : {bits, bits - 40, data.position()}) {
    std::vector<DxfPair> out;
    EXPECT_EQ(decode_2018(t, data, strings, handles, end, out), end == bits) << end;
  }
}

// A colour-book colour keeps its true colour and its book and name at every version that
// has them, from 2007 on as texts of the string stream; its index is the true colour's
// nearest.
TEST(ColourBookColour, ThroughItsBitsAtEveryVersion) {
  for (const DwgFileVersion v : {DwgFileVersion::R2004, DwgFileVersion::R2007, DwgFileVersion::R2018}) {
    test::TestDrawing t;
    t.doc.version = v;
    const DwgObject in =
        test::record("DBCOLOR", 0x996, 0x73, {T(100, "AcDbColor"), I(62, 42), I(420, 14848000), T(430, "RAL CLASSIC$RAL 1006")});
    EXPECT_EQ(t.round_trip(in).pairs, in.pairs) << version_magic(v);
  }
}

// Other programs write styles the samples do not show: a cell style without properties
// of its own, one with borders for some edges only, cell styles of their own beyond the
// three. The three DXF keeps come from them, each with what it does not say as a new
// style has it; the others stay in the style's cell style map.
TEST(TableStyle2010, CellStylesWithoutPropertiesOrOfTheirOwnAreRead) {
  Drawing2018 t;
  BitWriter data, strings, handles;
  EncodeContext e = encode_2018(t, data, strings, handles);
  auto color = [&](std::uint32_t method_value) {
    data.bs(0);
    data.bl(std::int32_t(method_value));
    data.rc(0);
  };
  // A cell style with properties: text height, alignment, text colour and the borders
  // of the edges given (weight 30 each).
  auto cell = [&](double height, std::int32_t align, std::uint32_t text_color, std::vector<int> edges) {
    data.bl(5);
    data.bs(1);
    data.bl(0);
    data.bl(0);
    color(0xC8000000u);  // no fill
    data.bl(1);
    data.bl(0);
    data.bl(0);
    data.bl(512);
    data.bl(0);
    e.text("");
    data.bd(0);
    data.bd(1);
    data.bl(align);
    color(text_color);
    handles.handle_ref(RefKind::HardPointer, 0x12);
    data.bd(height);
    data.bs(0);  // no margins
    data.bl(std::int32_t(edges.size()));
    for (int k : edges) {
      data.bl(1 << k);
      data.bl(0);
      data.bl(1);
      color(0xC3000001u);
      data.bl(30);
      handles.handle_ref(RefKind::HardPointer, 0);
      data.bl(0);
      data.bd(0.045);
    }
  };
  auto bare = [&] {
    data.bl(5);
    data.bs(0);
  };
  auto listed = [&](std::int32_t id, std::string_view name, auto&& body) {
    data.bl(id);
    body();
    data.bl(id);
    data.bl(1);
    e.text(name);
  };
  data.rc(0);
  e.text("Bought");
  data.bs(0);
  data.bl(101);
  handles.handle_ref(RefKind::HardPointer, 0);
  bare();  // the table-wide one
  data.bl(4);
  data.bl(2);
  e.text("Table");
  data.bl(4);
  listed(1, "_TITLE", [&] { cell(0.5, 5, 0xC3000002u, {0, 1, 2, 3, 4, 5}); });
  listed(7, "Totals", [&] { cell(0.9, 1, 0xC3000004u, {0, 1, 2, 3, 4, 5}); });
  listed(2, "_HEADER", bare);
  listed(3, "_DATA", [&] { cell(0.2, 2, 0xC3000003u, {2, 5}); });
  std::vector<DxfPair> out;
  ASSERT_TRUE(decode_2018(t, data, strings, handles, data.position(), out));
  // The cell styles in DXF's order: data, title, header, each from its text style on.
  std::vector<std::vector<DxfPair>> cells;
  for (const DxfPair& p : out) {
    if (p.code == 7) cells.emplace_back();
    if (!cells.empty()) cells.back().push_back(p);
  }
  ASSERT_EQ(cells.size(), 3u);
  auto value = [](const std::vector<DxfPair>& c, int code) {
    for (const DxfPair& p : c)
      if (p.code == code) return dxf::pair_value_as_real(p);
    return -1.0;
  };
  EXPECT_EQ(value(cells[0], 140), 0.2);
  EXPECT_EQ(value(cells[0], 170), 2);
  EXPECT_EQ(value(cells[0], 62), 3);
  EXPECT_EQ(value(cells[0], 276), 30) << "its bottom border";
  EXPECT_EQ(value(cells[0], 279), 30) << "its right border";
  EXPECT_EQ(value(cells[0], 274), -2) << "its top border, not given";
  EXPECT_EQ(value(cells[1], 140), 0.5) << "the title's own, not the style of its own";
  EXPECT_EQ(value(cells[1], 62), 2);
  EXPECT_EQ(value(cells[2], 140), 0.18) << "the header has no properties: a new style's";
  EXPECT_EQ(value(cells[2], 170), 5);
}

}  // namespace
}  // namespace quodra::dwg
