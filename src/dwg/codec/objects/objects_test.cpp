// Non-entity objects: dictionaries, extension records, layouts and page setups, groups,
// styles, draw order, scales, image and clip objects through bits and back.
#include <gtest/gtest.h>

#include "dwg/codec/objects/codec_test_drawing.h"

namespace quodra::dwg::test {
namespace {

using dxf::DxfPair;

// Describes records as lists of DXF pairs, sends them through the codecs by
// TestDrawing::round_trip and expects the same list back. Whole lists are compared, so a case must
// hold the pairs that the decoder writes, in its order and with defaults included. The drawing's
// named records and version are set up before a round trip that depends on them. The last two
// tests skip the encoder and hand made-up bits straight to decode, to see that it fails or stops
// within its data. The settings built here serve both the layout and the page setup.
std::vector<DxfPair> plot_settings(std::string_view page) {
  return {T(100, "AcDbPlotSettings"), T(1, page), T(2, "none_device"), T(4, "ISO_A4_(210.00_x_297.00_MM)"),
          T(6, ""), R(40, 7.5), R(41, 20.0), R(42, 7.5), R(43, 20.0), R(44, 210.0), R(45, 297.0), R(46, 0.0),
          R(47, 0.0), R(48, 0.0), R(49, 0.0), R(140, 0.0), R(141, 0.0), R(142, 1.0), R(143, 1.0), I(70, 688),
          I(72, 1), I(73, 1), I(74, 5), T(7, "monochrome.ctb"), I(75, 16), R(147, 1.0), R(148, 0.0), R(149, 0.0)};
}

// The first list is taken by value, so appending changes only the copy. Its pairs stay in front,
// which puts the plot settings ahead of the AcDbLayout marker.
std::vector<DxfPair> cat(std::vector<DxfPair> a, const std::vector<DxfPair>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(DwgObjects, RoundTripThroughBits) {
  TestDrawing t;
  t.add_named("LTYPE", "Continuous", 0x16);
  // Several cases hold values that a careless conversion would lose. In the extension record
  // -70000 needs more than 16 bits and 1LL << 40 more than 32, the text has a character of two
  // UTF-8 bytes, and code 280 occurs once ahead of the data and once within it. The dictionaries
  // cover entries under code 350, an entry under 360, and no entries at all. In the draw order
  // table each 331 belongs with the 5 after it, so the order of the pairs carries meaning.
  const std::vector<DwgObject> cases = {
      record("DICTIONARY", 0xC, 0,
             {T(100, "AcDbDictionary"), I(281, 1), T(3, "ACAD_GROUP"), Hd(350, 0xD), T(3, "ACAD_LAYOUT"),
              Hd(350, 0x1A)}),
      record("DICTIONARY", 0xE, 0xC,
             {T(100, "AcDbDictionary"), I(280, 1), I(281, 1), T(3, "Entry"), Hd(360, 0x70)}),
      record("DICTIONARY", 0xF, 0xC, {T(100, "AcDbDictionary"), I(281, 0)}),
      record("ACDBDICTIONARYWDFLT", 0x11, 0xC,
             {T(100, "AcDbDictionary"), I(281, 1), T(3, "Normal"), Hd(350, 0x12), T(100, "AcDbDictionaryWithDefault"),
              Hd(340, 0x12)}),
      record("ACDBPLACEHOLDER", 0x12, 0x11, {}),
      record("XRECORD", 0x71, 0xE,
             {T(100, "AcDbXrecord"), I(280, 1), T(1, "This is my data \xC3\xA9"), R(10, 1.0), R(20, 2.0),
              R(30, 3.0), I(70, 33), I(90, -70000), R(40, 2.5), I(280, 7), I(160, 1LL << 40),
              DxfPair::raw(310, "00FF10"), Hd(330, 0x1F), T(300, ""), R(1041, -0.5), I(1071, 12)}),
      record("DICTIONARYVAR", 0x72, 0xE, {T(100, "DictionaryVariables"), I(280, 0), T(1, "2")}),
      record("LAYOUT", 0x1A, 0xD,
             cat(plot_settings("Setup A"),
                 {T(100, "AcDbLayout"), T(1, "Layout1"), I(70, 1), I(71, 1), R(10, -0.5), R(20, -0.5),
                  R(11, 11.5), R(21, 8.5), R(12, 0.0), R(22, 0.0), R(32, 0.0), R(14, 1.0), R(24, 2.0), R(34, 0.0),
                  R(15, 9.0), R(25, 7.0), R(35, 0.0), R(146, 0.0), R(13, 0.0), R(23, 0.0), R(33, 0.0), R(16, 1.0),
                  R(26, 0.0), R(36, 0.0), R(17, 0.0), R(27, 1.0), R(37, 0.0), I(76, 0), Hd(330, 0x1B),
                  Hd(331, 0x1C)})),
      record("PLOTSETTINGS", 0x73, 0xE, plot_settings("Plotter setup")),
      record("GROUP", 0x74, 0xD,
             {T(100, "AcDbGroup"), T(300, "doors"), I(70, 0), I(71, 1), Hd(340, 0x80), Hd(340, 0x81)}),
      record("MLINESTYLE", 0x75, 0xE,
             {T(100, "AcDbMlineStyle"), T(2, "Standard"), I(70, 0), T(3, ""), I(62, 256), R(51, 90.0), R(52, 90.0),
              I(71, 2), R(49, 0.5), I(62, 256), T(6, "BYLAYER"), R(49, -0.5), I(62, 1), T(6, "BYBLOCK")}),
      record("SORTENTSTABLE", 0x76, 0x77,
             {T(100, "AcDbSortentsTable"), Hd(330, 0x1F), Hd(331, 0x90), Hd(5, 0x95), Hd(331, 0x91),
              Hd(5, 0x90)}),
      record("SCALE", 0x78, 0xE,
             {T(100, "AcDbScale"), I(70, 0), T(300, "1:50"), R(140, 1.0), R(141, 50.0), I(290, 0)}),
      record("IMAGEDEF", 0x79, 0xE,
             {T(100, "AcDbRasterImageDef"), I(90, 0), T(1, "C:\\images\\site.png"), R(10, 640.0), R(20, 480.0),
              R(11, 0.01), R(21, 0.01), I(280, 1), I(281, 2)}),
      record("IMAGEDEF_REACTOR", 0x7A, 0x7B, {T(100, "AcDbRasterImageDefReactor"), I(90, 2)}),
      record("RASTERVARIABLES", 0x7C, 0xE,
             {T(100, "AcDbRasterVariables"), I(90, 0), I(70, 1), I(71, 1), I(72, 5)}),
      record("WIPEOUTVARIABLES", 0x7D, 0xE, {T(100, "AcDbWipeoutVariables"), I(70, 1)}),
      record("PDFDEFINITION", 0x7F, 0xE,
             {T(100, "AcDbUnderlayDefinition"), T(1, "..\\plans\\site \xC3\xA9.pdf"), T(2, "3")}),
  };
  for (const DwgObject& in : cases)
    EXPECT_EQ(t.round_trip(in).pairs, in.pairs) << in.type << " " << handle_text(in.handle);
}

TEST(DwgObjects, StylesRoundTripThroughBits) {
  TestDrawing t;
  // The table style's cells name both text styles through code 7, and the multileader style refers
  // to the second by its handle 0x12.
  t.add_named("STYLE", "Standard", 0x11);
  t.add_named("STYLE", "Notes", 0x12);
  std::vector<DxfPair> table = {T(100, "AcDbTableStyle"), T(3, "Standard"), I(70, 0), I(71, 0), R(40, 0.06),
                                R(41, 0.06), I(280, 0), I(281, 1)};
  // Each cell gets its own values, such as text heights 0.18, 1.18 and 2.18, so cells that were
  // swapped or read twice would show up.
  for (int cell = 0; cell < 3; ++cell) {
    table.insert(table.end(), {T(7, cell == 1 ? "Notes" : "Standard"), R(140, 0.18 + cell), I(170, 2 + cell),
                               I(62, cell), I(63, 7), I(283, cell == 2 ? 1 : 0)});
    // Six borders per cell, with one code range each for weight, visibility and colour: k = 3
    // gives weight 25 under code 277, and k = 4 gives a hidden border under 288. Both 25 and -2
    // have a lineweight index of their own; a value between two entries, such as 26, would come
    // back as 30.
    for (int k = 0; k < 6; ++k) table.insert(table.end(), {I(274 + k, k == 3 ? 25 : -2), I(284 + k, k != 4), I(64 + k, k)});
  }
  const std::vector<DwgObject> cases = {
      record("MLEADERSTYLE", 0xE5, 0xD7,
             {T(100, "AcDbMLeaderStyle"), I(170, 2), I(171, 1), I(172, 0), I(90, 2), R(40, 0.0), R(41, 15.0),
              I(173, 1), I(91, -1056964608), Hd(340, 0x14), I(92, -2), I(290, 1), R(42, 0.09), I(291, 1),
              R(43, 0.36), T(3, "Standard"), Hd(341, 0x40), R(44, 0.18), T(300, "note"), Hd(342, 0x12),
              I(174, 1), I(178, 1), I(175, 1), I(176, 0), I(93, -1023410171), R(45, 0.18), I(292, 0),
              I(297, 0), R(46, 0.18), I(94, -1056964608), R(47, 1.0), R(49, 2.0), R(140, 1.0), I(293, 1),
              R(141, 0.0), I(294, 1), I(177, 0), R(142, 1.0), I(295, 0), I(296, 1), R(143, 0.125)}),
      record("TABLESTYLE", 0x87, 0x86, table),
      record("DBCOLOR", 0x996, 0x73, {T(100, "AcDbColor"), I(62, 42)}),
  };
  for (const DwgObject& in : cases) EXPECT_EQ(t.round_trip(in).pairs, in.pairs) << in.type;
}

TEST(DwgObjects, ATrueColourReadsWithTheNearestIndex) {
  // Files of 2004 on store a true colour with no index; DXF gives the nearest entry
  // beside it (the first of equals: white is 7, not 255).
  TestDrawing t;
  // Must be set before the round trip, because the version decides how the colour is stored.
  t.doc.version = DwgFileVersion::R2004;
  for (auto [rgb, nearest] : {std::pair{0xE29000, 42}, std::pair{0xFF0000, 1}, std::pair{0xFFFFFF, 7}}) {
    const DwgObject in = record("DBCOLOR", 0x996, 0x73,
                                {T(100, "AcDbColor"), I(62, 7), I(420, rgb), T(430, "RAL CLASSIC$RAL 1006")});
    // Everything but code 62 must come back unchanged. The index 7 given on input is not stored
    // beside the true colour, so the decoder finds none and works out the nearest: 42 for
    // 0xE29000.
    std::vector<DxfPair> want = in.pairs;
    for (DxfPair& p : want)
      if (p.code == 62) p = I(62, nearest);
    EXPECT_EQ(t.round_trip(in).pairs, want) << std::hex << rgb;
  }
}

TEST(DwgObjects, ClipFilterKeepsBoundaryDistancesAndTransforms) {
  TestDrawing t;
  // Code 70 gives the number of boundary points, here the three 10/20 pairs after it. Code 72 set
  // to 1 announces a distance under code 40, while 73 set to 0 announces none.
  std::vector<DxfPair> body = {T(100, "AcDbFilter"), T(100, "AcDbSpatialFilter"), I(70, 3), R(10, 0.0),
                               R(20, 0.0), R(10, 4.0), R(20, 0.0), R(10, 4.0), R(20, 3.0), R(210, 0.0),
                               R(220, 0.0), R(230, 1.0), R(11, 1.0), R(21, 1.0), R(31, 0.0), I(71, 1),
                               I(72, 1), R(40, 2.5), I(73, 0)};
  // These 24 reals are two transforms of 12 each, under the same code 40 as the distance above, so
  // only their position tells them apart. The values run from 0 to 5.75 in quarters, all different
  // and exact in binary, so a shift by one place or a swap of the two would fail the comparison.
  for (int i = 0; i < 24; ++i) body.push_back(R(40, double(i) / 4));
  DwgObject in = record("SPATIAL_FILTER", 0x7E, 0x7F, body);
  EXPECT_EQ(t.round_trip(in).pairs, in.pairs);
}

TEST(DwgObjects, DamagedCountsFailInsteadOfAllocating) {
  // A dictionary claiming 2^31 - 1 entries and an extension record claiming more data
  // than its record holds are kept raw by the framing, never read on.
  TestDrawing t;
  for (const char* type : {"DICTIONARY", "XRECORD", "GROUP"}) {
    const ObjectCodec* c = nullptr;
    // The pointer outlives the loop because object_codecs() returns a view of a static list.
    for (const auto& k : object_codecs())
      if (k.dxf_type == type) c = &k;
    ASSERT_NE(c, nullptr) << type;
    BitWriter w;
    w.bl(0x7FFFFFFF);
    // Leaves 64 bits after the count, enough for a few reads but far too little for 2^31 - 1
    // items.
    for (int i = 0; i < 8; ++i) w.rc(0x41);
    BitReader data(w.bytes());
    BitReader handles(w.bytes());
    DecodeContext ctx;
    // One reader serves both data and strings, so text is taken from the same position as the
    // fields around it.
    ctx.data = ctx.strings = &data;
    ctx.handles = &handles;
    ctx.document = &t.doc;
    std::vector<DxfPair> out;
    // A group's count comes after its description and two short values, so a large number at the
    // front would not be read as the count. Assigning to data is enough, since ctx.data already
    // points at it, and decode must run inside this block while g still exists.
    if (std::string_view(type) == "GROUP") {
      BitWriter g;
      g.bs(0);  // empty description
      g.bs(0);
      g.bs(1);
      g.bl(0x7FFFFFFF);
      data = BitReader(g.bytes());
      EXPECT_FALSE(c->decode(ctx, out)) << type;
      continue;
    }
    EXPECT_FALSE(c->decode(ctx, out)) << type;
  }
}

TEST(DwgObjects, ArbitraryBitsNeverReadOutsideTheRecord) {
  // Every object codec over pseudo-random data: each read ends (true or false) without
  // touching bytes past its streams, whatever counts the bits claim.
  TestDrawing t;
  // A fixed start value makes each run use the same bytes, so a failure can be repeated. It must
  // not be 0, from which the shifts and exclusive-ors below would give only 0.
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  auto next = [&] {
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    return state;
  };
  for (const ObjectCodec& c : object_codecs()) {
    for (int round = 0; round < 200; ++round) {
      // Gives 0 to 95 bytes, so empty records occur too. A first byte of 0x40 has the leading bits
      // 01, which in a BS or BL mean that one byte follows; that byte is six zero bits and the top
      // two bits of the next byte, so a count at the front comes out as 0 to 3.
      std::vector<std::uint8_t> bytes(std::size_t(next() % 96));
      for (auto& b : bytes) b = std::uint8_t(next());
      // Small counts are the interesting ones: let some records start with a zero byte.
      if (!bytes.empty() && round % 3 == 0) bytes[0] = 0x40;
      // Two readers over the same bytes, each with a position of its own, so reading handles does
      // not move the data.
      BitReader data(bytes), handles(bytes);
      DecodeContext ctx;
      ctx.data = ctx.strings = &data;
      ctx.handles = &handles;
      ctx.document = &t.doc;
      std::vector<DxfPair> out;
      // The result is ignored, because random bits may happen to form a valid record.
      c.decode(ctx, out);
      // The position counts bits, hence the factor 8; standing exactly at the end is allowed.
      EXPECT_LE(data.position(), bytes.size() * 8) << c.dxf_type;
      // At most 95 bytes, or 760 bits, stand behind these pairs, so a list of thousands points to
      // a count followed beyond the data.
      EXPECT_LT(out.size(), 4096u) << c.dxf_type;
    }
  }
}

}  // namespace
}  // namespace quodra::dwg::test
