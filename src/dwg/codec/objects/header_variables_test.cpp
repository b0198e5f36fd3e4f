// Header variables: pairs to bits and back, names through the document, defaults for
// what a DXF header leaves out, and the top-object handles.
#include "dwg/codec/objects/header_variables.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "base/ascii.h"

namespace quodra::dwg {
namespace {

using dxf::DxfPair;

// Named records of a small drawing, for name look-ups while encoding.
class NamedRecords : public DocumentLookup {
 public:
  // Files the record twice under one handle: in the map that handle_of searches while encoding,
  // and in the document where decoded handles are turned back into names. "LAYER" with "Walls"
  // gives the key "LAYER/WALLS", while the document keeps the name as spelled. A second record
  // with the same type and name takes over the map entry, but both objects stay in the document.
  void add(std::string type, std::string name, std::uint64_t h) {
    by_name_[type + "/" + base::ascii_to_upper(name)] = h;
    DwgObject o;
    o.type = type;
    o.handle = h;
    o.pairs = {DxfPair::text(2, name)};
    doc.objects.push_back(o);
    // The index is rebuilt after the push, so object() can find the new handle straight away.
    doc.reindex();
  }
  // Only the name is folded to upper case; the type must match exactly. An unknown name gives 0,
  // the value that stands for no handle.
  std::uint64_t handle_of(std::string_view type, std::string_view name) const override {
    auto it = by_name_.find(std::string(type) + "/" + base::ascii_to_upper(name));
    return it == by_name_.end() ? 0 : it->second;
  }
  // This and the look-ups below that answer empty or 0 have no data behind them, so a test that
  // depends on owned entities or block ends would have to supply some.
  std::span<const std::uint64_t> owned_entities(std::uint64_t) const override { return {}; }
  std::uint64_t seqend_of(std::uint64_t) const override { return 0; }
  std::uint64_t block_entity_of(std::uint64_t) const override { return 0; }
  std::uint64_t endblk_of(std::uint64_t) const override { return 0; }
  std::span<const std::uint64_t> table_entries(std::uint64_t) const override { return {}; }
  const DwgObject* object(std::uint64_t h) const override { return doc.object(h); }

  DwgDocument doc;

 private:
  std::map<std::string, std::uint64_t> by_name_;
};

// The fields seldom fill the last byte, so the exact length in bits travels with the bytes and
// becomes the reader's limit.
struct Coded {
  std::vector<std::uint8_t> bytes;
  std::uint64_t bits = 0;
};

Coded encode(const std::vector<DxfPair>& header, const HeaderHandles& handles, const NamedRecords& names,
             DwgFileVersion version = DwgFileVersion::R2000) {
  BitWriter w;
  EncodeContext ctx;
  ctx.version = version;
  // One writer serves as all three streams, in the 2007 and later runs too. That works because
  // decode() shares one reader in the same way; both must change together.
  ctx.data = ctx.strings = ctx.handles = &w;
  ctx.document = &names.doc;
  ctx.lookup = &names;
  EXPECT_TRUE(encode_header_variables(ctx, header, handles));
  return {w.bytes(), w.position()};
}

// Reads with the bit count as the limit and then resolves names. When `end` is given it receives
// the bit position where reading stopped.
DecodedHeader decode(const Coded& c, const NamedRecords& names, std::uint64_t* end = nullptr,
                     DwgFileVersion version = DwgFileVersion::R2000) {
  BitReader r(c.bytes, 0, c.bits);
  // No document is set on this context, so $ACADVER, $ACADMAINTVER and $DWGCODEPAGE are not
  // supplied.
  DecodeContext ctx;
  ctx.version = version;
  ctx.data = ctx.strings = ctx.handles = &r;
  DecodedHeader h;
  EXPECT_TRUE(decode_header_variables(ctx, h));
  if (end) *end = r.position();
  // Until this call the name variables hold handles, so comparing them with texts such as "Walls"
  // needs it.
  resolve_header_names(h, names.doc);
  return h;
}

// The value pairs of one variable.
std::vector<DxfPair> values_of(const std::vector<DxfPair>& pairs, std::string_view var) {
  // Stays empty when the variable is absent. If a variable occurred twice, the values of both
  // would be joined, so whole-list comparisons also catch duplicates.
  std::vector<DxfPair> out;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (pairs[i].code != 9 || dxf::pair_value_to_string(pairs[i]) != var) continue;
    // Values run up to the next 9 pair or the end of the list: $INSBASE gives its 10, 20 and 30
    // pairs, then the scan stops at the following name.
    for (std::size_t k = i + 1; k < pairs.size() && pairs[k].code != 9; ++k) out.push_back(pairs[k]);
  }
  return out;
}

// "Standard" exists as a STYLE, a DIMSTYLE and an MLINESTYLE with different handles, so a look-up
// under the wrong type shows up as a wrong or empty name.
NamedRecords sample_records() {
  NamedRecords n;
  n.add("LAYER", "0", 0x10);
  n.add("LAYER", "Walls", 0x11);
  n.add("STYLE", "Standard", 0x12);
  n.add("STYLE", "Notes", 0x13);
  n.add("LTYPE", "ByLayer", 0x14);
  n.add("LTYPE", "Dashed", 0x15);
  n.add("DIMSTYLE", "Standard", 0x16);
  n.add("DIMSTYLE", "Metric", 0x17);
  n.add("MLINESTYLE", "Standard", 0x18);
  n.add("UCS", "Front", 0x19);
  // Stored with the underscore, while the header says "BoxBlank". handle_of adds nothing itself,
  // so the encoder has to try the prefixed name, yet still find "Arrow7", which has none.
  n.add("BLOCK_RECORD", "_BoxBlank", 0x1A);
  n.add("BLOCK_RECORD", "Arrow7", 0x1B);
  return n;
}

TEST(DwgHeaderVariables, PairsRoundTripThroughBits) {
  NamedRecords names = sample_records();
  // A header as a DXF file gives it: every kind of field, names, colours and flags.
  std::vector<std::pair<std::string, std::vector<DxfPair>>> vars = {
      {"$INSBASE", {DxfPair::real(10, 1.5), DxfPair::real(20, -2.0), DxfPair::real(30, 0.25)}},
      {"$EXTMIN", {DxfPair::real(10, 0.0), DxfPair::real(20, -566.1685822008871), DxfPair::real(30, -5.0)}},
      {"$LIMMAX", {DxfPair::real(10, 420.0), DxfPair::real(20, 297.0)}},
      {"$ORTHOMODE", {DxfPair::integer(70, 1)}},
      {"$REGENMODE", {DxfPair::integer(70, 0)}},
      {"$LTSCALE", {DxfPair::real(40, 2.5)}},
      {"$TEXTSTYLE", {DxfPair::text(7, "Notes")}},
      {"$CLAYER", {DxfPair::text(8, "Walls")}},
      {"$CELTYPE", {DxfPair::text(6, "Dashed")}},
      {"$CECOLOR", {DxfPair::integer(62, 193)}},
      {"$DIMASZ", {DxfPair::real(40, 0.18)}},
      {"$DIMTAD", {DxfPair::integer(70, 1)}},
      {"$DIMBLK", {DxfPair::text(1, "BoxBlank")}},
      {"$DIMBLK1", {DxfPair::text(1, "Arrow7")}},
      {"$DIMBLK2", {DxfPair::text(1, "")}},
      {"$DIMPOST", {DxfPair::text(1, "<> mm")}},
      {"$DIMSTYLE", {DxfPair::text(2, "Metric")}},
      {"$DIMCLRD", {DxfPair::integer(70, 4)}},
      {"$DIMTXSTY", {DxfPair::text(7, "Notes")}},
      {"$DIMDSEP", {DxfPair::integer(70, 44)}},
      {"$DIMLWE", {DxfPair::integer(70, -2)}},
      {"$LUNITS", {DxfPair::integer(70, 4)}},
      {"$MENU", {DxfPair::text(1, ".")}},
      {"$ANGBASE", {DxfPair::real(50, 90.0)}},
      {"$PDMODE", {DxfPair::integer(70, 34)}},
      {"$HANDSEED", {DxfPair::text(5, "154D")}},
      {"$UCSNAME", {DxfPair::text(2, "Front")}},
      {"$UCSBASE", {DxfPair::text(2, "")}},
      {"$UCSXDIR", {DxfPair::real(10, 0.0), DxfPair::real(20, 1.0), DxfPair::real(30, 0.0)}},
      {"$PLIMMIN", {DxfPair::real(10, -0.1666668268639272), DxfPair::real(20, -0.166666657905879)}},
      {"$CMLSTYLE", {DxfPair::text(2, "Standard")}},
      {"$CELWEIGHT", {DxfPair::integer(370, 35)}},
      {"$ENDCAPS", {DxfPair::integer(280, 2)}},
      {"$JOINSTYLE", {DxfPair::integer(280, 1)}},
      {"$LWDISPLAY", {DxfPair::integer(290, 1)}},
      {"$XEDIT", {DxfPair::integer(290, 0)}},
      {"$EXTNAMES", {DxfPair::integer(290, 1)}},
      {"$PSTYLEMODE", {DxfPair::integer(290, 0)}},
      {"$OLESTARTUP", {DxfPair::integer(290, 1)}},
      {"$INSUNITS", {DxfPair::integer(70, 4)}},
      {"$CEPSNTYPE", {DxfPair::integer(380, 3)}},
      {"$CEPSNID", {DxfPair::text(390, "2F")}},
      {"$HYPERLINKBASE", {DxfPair::text(1, "http://example.org/\xC3\xA9")}},
      {"$FINGERPRINTGUID", {DxfPair::text(2, "{A0188082-9603-0640-B77D-EBCA0988F498}")}},
      {"$PSVPSCALE", {DxfPair::real(40, 0.5)}},
  };
  // Dates are kept to the millisecond.
  const std::vector<std::pair<std::string, double>> dates = {{"$TDCREATE", 2459632.474340278}, {"$TDINDWG", 0.4024074074}};
  std::vector<DxfPair> header;
  // Each date becomes a 9 pair and one 40 pair, the same flat layout the loop below builds for the
  // other variables.
  for (const auto& [n, v] : dates) header.insert(header.end(), {DxfPair::text(9, n), DxfPair::real(40, v)});
  for (const auto& [n, v] : vars) {
    header.push_back(DxfPair::text(9, n));
    header.insert(header.end(), v.begin(), v.end());
  }
  // handseed stays 0 here, so the encoder must take the seed from the $HANDSEED pair: the hex text
  // "154D" comes back as 0x154D.
  HeaderHandles handles;
  handles.block_control = 1, handles.layer_control = 2, handles.named_objects = 0xC, handles.vx_control = 0xB;
  // 0x16 is also the handle of a DIMSTYLE in the sample records. That does no harm, as these
  // handles are compared as plain numbers and not resolved to names.
  handles.layout_dictionary = 0x1A0, handles.model_space = 0x1F, handles.ltype_continuous = 0x16;

  std::uint64_t end = 0;
  Coded c = encode(header, handles, names);
  DecodedHeader d = decode(c, names, &end);
  EXPECT_EQ(end, c.bits) << "the read must end exactly where the written fields end";
  // Compares codes, values and their order. Empty names count too: $DIMBLK2 and $UCSBASE must
  // return one pair with empty text, not vanish.
  for (const auto& [n, v] : vars) EXPECT_EQ(values_of(d.pairs, n), v) << n;
  for (const auto& [n, v] : dates) {
    auto got = values_of(d.pairs, n);
    ASSERT_EQ(got.size(), 1u) << n;
    // A millisecond is about 1.16e-8 of a day, so rounding to the nearest one is off by at most
    // about 5.8e-9 and passes, while an error of a full millisecond fails.
    EXPECT_NEAR(dxf::pair_value_as_real(got[0]), v, 1e-8) << n;
  }

  EXPECT_EQ(d.handles.block_control, 1u);
  EXPECT_EQ(d.handles.layer_control, 2u);
  EXPECT_EQ(d.handles.named_objects, 0xCu);
  EXPECT_EQ(d.handles.vx_control, 0xBu);
  EXPECT_EQ(d.handles.layout_dictionary, 0x1A0u);
  EXPECT_EQ(d.handles.model_space, 0x1Fu);
  EXPECT_EQ(d.handles.ltype_continuous, 0x16u);
  EXPECT_EQ(d.handles.handseed, 0x154Du);
  // DXF order: the version first, the seed after the spline variables.
  ASSERT_FALSE(d.pairs.empty());
  EXPECT_EQ(dxf::pair_value_to_string(d.pairs[0]), "$INSBASE");
}

// Variables of the later versions keep their values: a three-state clip frame is no
// yes-or-no flag, and the real-world scale and the shadow plane have fields of their own.
TEST(DwgHeaderVariables, LaterVersionVariablesRoundTrip) {
  NamedRecords names = sample_records();
  const std::vector<std::pair<std::string, DxfPair>> vars = {
      {"$XCLIPFRAME", DxfPair::integer(280, 2)},
      {"$REALWORLDSCALE", DxfPair::integer(290, 0)},
      {"$SHADOWPLANELOCATION", DxfPair::real(40, -3.5)},
      {"$PLIMMAX", DxfPair::real(10, 420.0)},
  };
  std::vector<DxfPair> header;
  // $PLIMMAX goes in with its x value alone, which is why only the first value pair is compared
  // below.
  for (const auto& [n, v] : vars) header.insert(header.end(), {DxfPair::text(9, n), v});
  for (DwgFileVersion version : {DwgFileVersion::R2007, DwgFileVersion::R2018}) {
    // Adds the version to failure messages, which otherwise name just the variable.
    SCOPED_TRACE(int(version));
    const DecodedHeader d = decode(encode(header, {}, names, version), names, nullptr, version);
    for (const auto& [n, v] : vars) {
      auto got = values_of(d.pairs, n);
      ASSERT_FALSE(got.empty()) << n;
      EXPECT_EQ(got.front(), v) << n;
    }
  }
}

TEST(DwgHeaderVariables, MissingVariablesTakeNewDrawingValues) {
  NamedRecords names = sample_records();
  HeaderHandles handles;
  handles.handseed = 0x20;
  // The names expected below, "0", "ByLayer" and "Standard", are found only because
  // sample_records() holds them; without the record the handle would resolve to an empty name.
  DecodedHeader d = decode(encode({}, handles, names), names);
  const std::vector<std::pair<std::string, DxfPair>> expected = {
      {"$CLAYER", DxfPair::text(8, "0")},           {"$TEXTSTYLE", DxfPair::text(7, "Standard")},
      {"$CELTYPE", DxfPair::text(6, "ByLayer")},    {"$DIMSTYLE", DxfPair::text(2, "Standard")},
      {"$LTSCALE", DxfPair::real(40, 1.0)},         {"$CECOLOR", DxfPair::integer(62, 256)},
      {"$DIMASZ", DxfPair::real(40, 0.18)},         {"$DIMDSEP", DxfPair::integer(70, 46)},
      {"$DIMLWD", DxfPair::integer(70, -2)},        {"$CELWEIGHT", DxfPair::integer(370, -1)},
      {"$LWDISPLAY", DxfPair::integer(290, 0)},     {"$XEDIT", DxfPair::integer(290, 1)},
      {"$PSTYLEMODE", DxfPair::integer(290, 1)},    {"$CEPSNTYPE", DxfPair::integer(380, 0)},
      {"$HANDSEED", DxfPair::text(5, "20")},        {"$TILEMODE", DxfPair::integer(70, 1)},
      {"$DIMBLK", DxfPair::text(1, "")},            {"$LIMMAX", DxfPair::real(10, 12.0)},
      {"$TDUCREATE", DxfPair::real(40, 2451545.0)}, {"$TDUPDATE", DxfPair::real(40, 2451545.0)},
      {"$TDINDWG", DxfPair::real(40, 0.0)},
  };
  for (const auto& [n, v] : expected) {
    auto got = values_of(d.pairs, n);
    ASSERT_FALSE(got.empty()) << n;
    // Exact equality holds even for the dates, since 2451545.0 and 0.0 are whole days with no
    // milliseconds to round.
    EXPECT_EQ(got.front(), v) << n;
  }
  // With $CEPSNTYPE at 0 there is no plot style handle to give, so the variable is left out
  // altogether; the round trip above uses type 3 and does get one.
  EXPECT_TRUE(values_of(d.pairs, "$CEPSNID").empty());
}

TEST(DwgHeaderVariables, TruncatedSectionFailsWithoutReadingPastItsEnd) {
  NamedRecords names = sample_records();
  Coded c = encode({}, {}, names);
  // The cuts cover an empty stream, an end inside the first byte, one midway and one a single bit
  // short, which shows that the very last field is checked as well.
  for (std::uint64_t cut : {std::uint64_t(0), std::uint64_t(7), c.bits / 2, c.bits - 1}) {
    BitReader r(c.bytes, 0, cut);
    DecodeContext ctx;
    ctx.data = ctx.strings = ctx.handles = &r;
    DecodedHeader h;
    EXPECT_FALSE(decode_header_variables(ctx, h)) << cut;
    EXPECT_LE(r.position(), cut);
  }
}

}  // namespace
}  // namespace quodra::dwg
