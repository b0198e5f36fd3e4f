// The entity codecs through the record framing: each kind's pairs written as a DWG
// record and read back, the worked LINE record bit for bit, and damaged counts refused.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "dwg/codec/entities/entity_fields.h"
#include "dwg/codec/entities/map_lookup_for_tests.h"
#include "dwg/codec/records/record_framing.h"

namespace quodra::dwg {
namespace {

using dxf::DxfPair;

// Checks the entity codecs by sending pair lists through encode_record and decode_record and
// comparing what comes back. Most tests build a body with P, wrap it with entity, which adds the
// fixed head, and use a Lookup for the handles behind names. round_trip joins these steps and puts
// names back in place of handles; tests that need the bytes, or a second encode, call the two
// record functions themselves. The handles below are arbitrary but distinct, since Lookup::name_of
// finds a name by its handle.
constexpr std::uint64_t kModel = 0x1F, kSelf = 0x2A, kLayer0 = 0x10, kStandard = 0x11, kDimStandard = 0x12,
                        kDoorRecord = 0x30, kStyle = 0x13, kDef = 0x50, kReactor = 0x51;

// A document seen through its names, owned entities and objects.
struct Lookup : MapLookup {
  // Keyed by record type and name together, because "Standard" is a text style, a dimension style
  // and a multiline style here, each with its own handle.
  std::map<std::pair<std::string, std::string>, std::uint64_t> names;

  // Gives 0 for an unknown name. encode_insert takes that as a missing block and refuses the
  // entity, which the refusal test relies on.
  std::uint64_t handle_of(std::string_view type, std::string_view name) const override {
    auto it = names.find({std::string(type), std::string(name)});
    return it == names.end() ? 0 : it->second;
  }
  // The name a reference resolves to after a read.
  std::string name_of(std::uint64_t h) const {
    for (const auto& [key, handle] : names)
      if (handle == h) return key.second;
    // No body in these tests has this text as a name, so an unresolved reference shows up as a
    // failed comparison.
    return "?";
  }
};

// Sets up the names that the bodies mention. The three empty objects give kStyle, kDef and
// kReactor an entry in the lookup, since bodies refer to them by handle and not by name.
Lookup make_lookup() {
  Lookup l;
  l.names[{"LAYER", "0"}] = kLayer0;
  l.names[{"STYLE", "Standard"}] = kStandard;
  l.names[{"DIMSTYLE", "Standard"}] = kDimStandard;
  l.names[{"BLOCK_RECORD", "door"}] = kDoorRecord;
  l.names[{"MLINESTYLE", "Standard"}] = kStyle;
  l.objects[kStyle] = DwgObject{};
  l.objects[kDef] = DwgObject{};
  l.objects[kReactor] = DwgObject{};
  return l;
}

// Builders for pair lists.
struct P {
  // Each method appends to this list and returns the builder, so a body is written as one chain
  // and taken out with .v. m adds a subclass marker, which is a text pair of code 100.
  std::vector<DxfPair> v;
  P& m(std::string_view s) { return t(100, s); }
  P& t(int c, std::string_view s) {
    v.push_back(DxfPair::text(c, s));
    return *this;
  }
  P& r(int c, double x) {
    v.push_back(DxfPair::real(c, x));
    return *this;
  }
  P& i(int c, std::int64_t x) {
    v.push_back(DxfPair::integer(c, x));
    return *this;
  }
  // Coordinates of a point are 10 codes apart: pt(11, 4, 5, 6) adds 11=4, 21=5, 31=6. p2 leaves
  // out the third for groups that are flat.
  P& pt(int c, double x, double y, double z) { return r(c, x).r(c + 10, y).r(c + 20, z); }
  P& p2(int c, double x, double y) { return r(c, x).r(c + 10, y); }
  P& h(int c, std::uint64_t x) {
    v.push_back(handle_pair(c, x));
    return *this;
  }
};

struct Case {
  const char* type;
  std::vector<DxfPair> body;
  // Matters for BLOCK, ENDBLK and ATTRIB, which sit in the door block. decode_block takes the
  // block's name from its owner's record, so with the model space as owner groups 2 and 3 would
  // not come back as "door".
  std::uint64_t owner = kModel;
};

// Puts the same four pairs before each body: handle, owner, the AcDbEntity marker and the layer.
// round_trip and its callers count on the marker being followed by exactly one pair, the layer.
DwgObject entity(const Case& c) {
  DwgObject o;
  o.type = c.type;
  o.handle = kSelf;
  o.owner = c.owner;
  o.is_entity = true;
  o.pairs = {handle_pair(5, kSelf), handle_pair(330, c.owner), DxfPair::text(100, "AcDbEntity"), DxfPair::text(8, "0")};
  o.pairs.insert(o.pairs.end(), c.body.begin(), c.body.end());
  return o;
}

// Declares classes for the kinds that have no fixed DWG type number and are written under a class
// number instead. A test for a kind not listed here has to add its own class, as the multileader
// test does.
DwgDocument document() {
  DwgDocument doc;
  doc.classes.push_back({500, 0, "ISM", "AcDbRasterImage", "IMAGE", false, true, 0});
  doc.classes.push_back({501, 0, "ISM", "AcDbWipeout", "WIPEOUT", false, true, 0});
  doc.classes.push_back({510, 0, "ObjectDBX Classes", "AcDbSubDMesh", "MESH", false, true, 0});
  doc.classes.push_back({511, 0, "ObjectDBX Classes", "AcDbPdfReference", "PDFUNDERLAY", false, true, 0});
  doc.classes.push_back({512, 0, "ObjectDBX Classes", "AcDbTable", "ACAD_TABLE", false, true, 0});
  doc.classes.push_back({513, 0, "ObjectDBX Classes", "AcDbHelix", "HELIX", false, true, 0});
  return doc;
}

// Handed to the encoder to turn a kind's DXF name into the number in this document; -1 says that
// the class is not declared.
std::int32_t class_number(const DwgDocument& doc, std::string_view name) {
  for (const auto& c : doc.classes)
    if (c.dxf_name == name) return c.number;
  return -1;
}

// If either value is a real, both are compared as reals, so an integer 0 equals a real 0.0. The
// rest is compared as text.
bool same_value(const DxfPair& a, const DxfPair& b) {
  if (std::holds_alternative<double>(b.value) || std::holds_alternative<double>(a.value)) {
    double x = dxf::pair_value_as_real(a), y = dxf::pair_value_as_real(b);
    // The allowed difference grows with the expected value but not below 1e-9: for 1e6 it is 1e-3,
    // for 0 it is 1e-9. It leaves room for angles that go from degrees to radians and back. The
    // expected pair must be the second argument, as it sets the scale.
    return std::fabs(x - y) <= 1e-9 * std::max(1.0, std::fabs(y));
  }
  return dxf::pair_value_to_string(a) == dxf::pair_value_to_string(b);
}

// Gives one line for failure messages, such as "70=1 71=2 ". Each pair is followed by a space,
// also the last, and some tests search for text that includes it.
std::string show(const std::vector<DxfPair>& v) {
  std::string s;
  for (const auto& p : v) s += std::to_string(p.code) + "=" + dxf::pair_value_to_string(p) + " ";
  return s;
}

// Writes the record, reads it back, resolves its name references and returns the pairs
// after the entity head.
std::vector<DxfPair> round_trip(const Case& c, const Lookup& lookup, std::string& error,
                                DwgFileVersion version = DwgFileVersion::R2000) {
  DwgDocument doc = document();
  doc.version = version;
  RecordEncodeEnv env{&doc, &lookup, kModel, 0x1E, class_number, nullptr};
  auto bytes = encode_record(entity(c), env);
  // An encode that is refused comes back as an empty list with the reason in error, so callers
  // look at error before they compare pairs.
  if (!bytes) {
    error = bytes.error();
    return {};
  }
  RecordDecodeEnv denv{&doc, kModel, 0x1E, nullptr};
  auto rec = decode_record(*bytes, 0, denv);
  if (!rec) {
    error = rec.error();
    return {};
  }
  // A record can be framed correctly and still have a codec that failed on it; that is told by
  // failure and not by a missing result. The pairs read so far are then still returned.
  if (!rec->failure.empty()) error = rec->failure;
  // Catches a codec that reads fewer or more bits than were written even when its pairs happen to
  // look right.
  if (rec->main_stream_excess != 0) error = "main stream excess " + std::to_string(rec->main_stream_excess);
  auto pairs = rec->object.pairs;
  // name_refs holds the positions of pairs that have a handle where DXF has a name. The handle
  // 0x30 in an insert's group 2 becomes "door" here, so that it can be compared with the body.
  for (auto at : rec->name_refs) pairs[at] = DxfPair::text(pairs[at].code, lookup.name_of(pair_handle(pairs[at])));
  std::size_t i = 0;
  while (i < pairs.size() && !(pairs[i].code == 100 && dxf::pair_value_to_string(pairs[i]) == "AcDbEntity")) ++i;
  i += 2;  // the marker and the layer
  // When the marker is not found, i ends two past the size; the clamp makes that an empty list
  // instead of an iterator beyond the end.
  return {pairs.begin() + std::ptrdiff_t(std::min(i, pairs.size())), pairs.end()};
}

TEST(EntityCodecs, EveryKindRoundTripsThroughARecord) {
  Lookup lookup = make_lookup();
  // Owned by kSelf, the handle of each entity under test, so inserts and polylines have something
  // to own. Without these two an insert would be written with no attributes and would come back
  // without its 66 pair.
  lookup.owned[kSelf] = {0x60, 0x61};
  lookup.seqends[kSelf] = 0x62;
  // The bodies hold the pairs in exactly the order the decoders give them, and pairs that a
  // decoder drops at their default are left out. Several kinds appear twice to reach different
  // branches. The first LINE stores its z values and the second sets the flat bit. The insert
  // scaled 2,2,2 takes the one-value form, and the one scaled 1,-1,1 the form with x left out. The
  // latter's 3 columns also move it to the array codec.
  const Case cases[] = {
      {"LINE", P().m("AcDbLine").r(39, 2.5).pt(10, 1, 2, 3).pt(11, 4, 5, 6).pt(210, 0, 0, -1).v},
      {"LINE", P().m("AcDbLine").pt(10, 1, 2, 0).pt(11, 1, 7, 0).v},
      {"POINT", P().m("AcDbPoint").pt(10, 1, 2, 0).r(50, 30).v},
      {"CIRCLE", P().m("AcDbCircle").pt(10, 1, 2, 0).r(40, 5).v},
      {"ARC", P().m("AcDbCircle").pt(10, 1, 2, 0).r(40, 5).m("AcDbArc").r(50, 10).r(51, 200).v},
      {"ELLIPSE", P().m("AcDbEllipse").pt(10, 1, 2, 0).pt(11, 3, 0, 0).pt(210, 0, 0, 1).r(40, 0.5).r(41, 0).r(42, 3).v},
      {"RAY", P().m("AcDbRay").pt(10, 1, 2, 0).pt(11, 0, 1, 0).v},
      {"XLINE", P().m("AcDbXline").pt(10, 1, 2, 0).pt(11, 0.6, 0.8, 0).v},
      {"SOLID", P().m("AcDbTrace").pt(10, 0, 0, 1).pt(11, 1, 0, 1).pt(12, 0, 1, 1).pt(13, 1, 1, 1).v},
      {"TRACE", P().m("AcDbTrace").pt(10, 0, 0, 0).pt(11, 1, 0, 0).pt(12, 0, 1, 0).pt(13, 1, 1, 0).r(39, 2).v},
      {"3DFACE", P().m("AcDbFace").pt(10, 0, 0, 0).pt(11, 1, 0, 0).pt(12, 1, 1, 2).pt(13, 0, 1, 2).i(70, 5).v},
      {"SHAPE", P().m("AcDbShape").pt(10, 1, 2, 0).r(40, 2).t(2, "7").r(50, 45).v},
      {"TEXT", P().m("AcDbText").pt(10, 1, 2, 0.5).r(40, 2.5).t(1, "Schnitt A–A").r(50, 90).r(41, 0.8).t(7, "Standard")
                   .i(72, 1).pt(11, 3, 2, 0.5).m("AcDbText").i(73, 2).v},
      {"ATTDEF", P().m("AcDbText").pt(10, 0, 0, 0).r(40, 1).t(1, "12").t(7, "Standard").m("AcDbAttributeDefinition")
                     .t(3, "Number?").t(2, "NO").i(70, 8).v},
      {"ATTRIB", P().m("AcDbText").pt(10, 0, 0, 0).r(40, 1).t(1, "12").t(7, "Standard").m("AcDbAttribute")
                     .t(2, "NO").i(70, 1).i(74, 3).v, kDoorRecord},
      {"MTEXT", P().m("AcDbMText").pt(10, 1, 2, 0).r(40, 2.5).r(41, 40).i(71, 5).i(72, 1)
                    .t(3, std::string(250, 'x')).t(1, "tail").t(7, "Standard").pt(11, 0, 1, 0).r(42, 30).r(43, 6)
                    .i(73, 2).r(44, 1.5).v},
      {"INSERT", P().m("AcDbBlockReference").i(66, 1).t(2, "door").pt(10, 1, 2, 0).r(41, 2).r(42, 2).r(43, 2).r(50, 90)
                     .v},
      {"INSERT", P().m("AcDbBlockReference").i(66, 1).t(2, "door").pt(10, 1, 2, 0).r(41, 1).r(42, -1).r(43, 1).r(50, 0)
                     .i(70, 3).i(71, 2).r(44, 10).r(45, 5).v},
      {"LWPOLYLINE", P().m("AcDbPolyline").i(90, 3).i(70, 1).r(38, 2).p2(10, 0, 0).r(40, 0.5).r(41, 1).r(42, 1)
                         .p2(10, 5, 0).r(40, 0).r(41, 0).p2(10, 5, 5).r(40, 1).r(41, 1).pt(210, 0, 0, -1).v},
      {"LWPOLYLINE", P().m("AcDbPolyline").i(90, 2).i(70, 128).r(43, 0.25).p2(10, 0, 0).p2(10, 1e6, -3).v},
      {"POLYLINE", P().m("AcDb2dPolyline").i(66, 1).pt(10, 0, 0, 3).i(70, 1).r(40, 0.5).r(41, 0.5).i(75, 6).v},
      {"POLYLINE", P().m("AcDb3dPolyline").i(66, 1).pt(10, 0, 0, 0).i(70, 9).v},
      {"POLYLINE", P().m("AcDbPolyFaceMesh").i(66, 1).pt(10, 0, 0, 0).i(70, 64).i(71, 4).i(72, 2).v},
      {"POLYLINE", P().m("AcDbPolygonMesh").i(66, 1).pt(10, 0, 0, 0).i(70, 17).i(71, 3).i(72, 4).i(73, 6).i(74, 6)
                       .i(75, 0).v},
      {"VERTEX", P().m("AcDbVertex").m("AcDb2dVertex").pt(10, 1, 2, 3).r(40, 0.5).r(41, 0.25).r(42, -1).i(70, 0).v},
      {"VERTEX", P().m("AcDbVertex").m("AcDb3dPolylineVertex").pt(10, 1, 2, 3).i(70, 32).v},
      {"VERTEX", P().m("AcDbVertex").m("AcDbPolygonMeshVertex").pt(10, 1, 2, 3).i(70, 64).v},
      {"VERTEX", P().m("AcDbVertex").m("AcDbPolyFaceMeshVertex").pt(10, 1, 2, 3).i(70, 192).v},
      {"VERTEX", P().m("AcDbFaceRecord").pt(10, 0, 0, 0).i(70, 128).i(71, 1).i(72, 2).i(73, -3).i(74, 4).v},
      {"SEQEND", {}},
      {"ENDBLK", P().m("AcDbBlockEnd").v, kDoorRecord},
      {"BLOCK", P().m("AcDbBlockBegin").t(2, "door").i(70, 0).pt(10, 0, 0, 0).t(3, "door").t(1, "").v, kDoorRecord},
      {"DIMENSION", P().m("AcDbDimension").t(2, "door").pt(10, 10, 5, 0).pt(11, 5, 5, 0).i(70, 32).i(71, 5)
                        .r(42, 10).t(1, "<> mm").t(3, "Standard").m("AcDbAlignedDimension").pt(13, 0, 0, 0)
                        .pt(14, 10, 0, 0).r(50, 0).r(52, 30).m("AcDbRotatedDimension").v},
      {"DIMENSION", P().m("AcDbDimension").t(2, "door").pt(10, 10, 5, 0).pt(11, 5, 5, 0).i(70, 33 + 128).i(71, 5)
                        .r(42, 10).t(3, "Standard").m("AcDbAlignedDimension").pt(13, 0, 0, 0).pt(14, 10, 0, 0).v},
      {"DIMENSION", P().m("AcDbDimension").t(2, "door").pt(10, 10, 5, 0).pt(11, 5, 5, 0).i(70, 34).i(71, 5).r(42, 1.2)
                        .t(3, "Standard").m("AcDb2LineAngularDimension").pt(13, 0, 0, 0).pt(14, 10, 0, 0)
                        .pt(15, 0, 1, 0).pt(16, 9, 9, 0).v},
      {"DIMENSION", P().m("AcDbDimension").t(2, "door").pt(10, 10, 5, 0).pt(11, 5, 5, 0).i(70, 35).i(71, 5).r(42, 8)
                        .t(3, "Standard").m("AcDbDiametricDimension").pt(15, 2, 5, 0).r(40, 0).v},
      {"DIMENSION", P().m("AcDbDimension").t(2, "door").pt(10, 10, 5, 0).pt(11, 5, 5, 0).i(70, 36).i(71, 5).r(42, 4)
                        .t(3, "Standard").m("AcDbRadialDimension").pt(15, 6, 5, 0).r(40, 1).v},
      {"DIMENSION", P().m("AcDbDimension").t(2, "door").pt(10, 10, 5, 0).pt(11, 5, 5, 0).i(70, 37).i(71, 5).r(42, 1)
                        .t(3, "Standard").m("AcDb3PointAngularDimension").pt(13, 0, 0, 0).pt(14, 10, 0, 0)
                        .pt(15, 0, 1, 0).v},
      {"DIMENSION", P().m("AcDbDimension").t(2, "door").pt(10, 0, 0, 0).pt(11, 5, 5, 0).i(70, 38 + 64).i(71, 5)
                        .r(42, 5).t(3, "Standard").m("AcDbOrdinateDimension").pt(13, 5, 0, 0).pt(14, 5, 3, 0).v},
      {"HATCH", P().m("AcDbHatch").pt(10, 0, 0, 0).pt(210, 0, 0, 1).t(2, "SOLID").i(70, 1).i(71, 1).i(91, 1).i(92, 3)
                    .i(72, 1).i(73, 1).i(93, 2).r(10, 0).r(20, 0).r(42, 0.5).r(10, 4).r(20, 0).r(42, 0).i(97, 1)
                    .h(330, kDef).i(75, 0).i(76, 1).i(98, 1).p2(10, 1, 1).v},
      {"HATCH", P().m("AcDbHatch").pt(10, 0, 0, 2).pt(210, 0, 0, 1).t(2, "ANSI31").i(70, 0).i(71, 0).i(91, 1).i(92, 1)
                    .i(93, 2).i(72, 1).p2(10, 0, 0).p2(11, 4, 0).i(72, 2).p2(10, 2, 0).r(40, 2).r(50, 0).r(51, 180)
                    .i(73, 1).i(97, 0).i(75, 1).i(76, 1).r(52, 45).r(41, 2).i(77, 0).i(78, 1).r(53, 45).r(43, 0)
                    .r(44, 0).r(45, -2).r(46, 2).i(79, 2).r(49, 1).r(49, -0.5).i(98, 0).v},
      {"SPLINE", P().m("AcDbSpline").pt(210, 0, 0, 1).i(70, 8 + 4).i(71, 2).i(72, 6).i(73, 3).i(74, 0).r(42, 1e-10)
                     .r(43, 1e-10).r(40, 0).r(40, 0).r(40, 0).r(40, 1).r(40, 1).r(40, 1).r(41, 1).r(41, 0.5).r(41, 1)
                     .pt(10, 0, 0, 0).pt(10, 1, 1, 0).pt(10, 2, 0, 0).v},
      {"SPLINE", P().m("AcDbSpline").pt(210, 0, 0, 1).i(70, 8).i(71, 3).i(72, 0).i(73, 0).i(74, 2).r(42, 0).r(43, 0)
                     .r(44, 1e-10).pt(11, 0, 0, 0).pt(11, 3, 1, 0).v},
      {"LEADER", P().m("AcDbLeader").t(3, "Standard").i(71, 1).i(72, 0).i(73, 3).i(74, 0).i(75, 0).r(40, 0).r(41, 0)
                     .i(76, 2).pt(10, 0, 0, 0).pt(10, 5, 5, 0).pt(210, 0, 0, 1).pt(211, 1, 0, 0).pt(212, 0, 0, 0)
                     .pt(213, 0, 0, 0).v},
      {"TOLERANCE", P().m("AcDbFcf").t(3, "Standard").pt(10, 1, 2, 0).t(1, "{\\Fgdt;j}%%v0.1").pt(11, 0, 1, 0).v},
      {"MLINE", P().m("AcDbMline").t(2, "Standard").h(340, kStyle).r(40, 1.5).i(70, 1).i(71, 1).i(72, 2).i(73, 2)
                    .pt(10, 0, 0, 0).pt(210, 0, 0, 1).pt(11, 0, 0, 0).pt(12, 1, 0, 0).pt(13, 0, 1, 0).i(74, 2)
                    .r(41, 0.5).r(41, 0).i(75, 0).i(74, 1).r(41, -0.5).i(75, 0).pt(11, 5, 0, 0).pt(12, 1, 0, 0)
                    .pt(13, 0, 1, 0).i(74, 1).r(41, 0.5).i(75, 0).i(74, 1).r(41, -0.5).i(75, 1).r(42, 2).v},
      {"VIEWPORT", P().m("AcDbViewport").pt(10, 5, 4, 0).r(40, 10).r(41, 8).i(68, 1).i(69, 0).p2(12, 50, 40)
                       .p2(13, 0, 0).p2(14, 0.5, 0.5).p2(15, 0.5, 0.5).pt(16, 0, 0, 1).pt(17, 0, 0, 0).r(42, 50)
                       .r(43, 0).r(44, 0).r(45, 80).r(50, 0).r(51, 0).i(72, 1000).i(90, 0x8000).t(1, "")
                       .i(281, 0).i(71, 1).i(74, 0).pt(110, 0, 0, 0).pt(111, 1, 0, 0).pt(112, 0, 1, 0).i(79, 0)
                       .r(146, 0).v},
      {"IMAGE", P().m("AcDbRasterImage").i(90, 0).pt(10, 0, 15, 0).pt(11, 0.01, 0, 0).pt(12, 0, 0.01, 0)
                    .p2(13, 994, 965).h(340, kDef).i(70, 7).i(280, 0).i(281, 50).i(282, 50).i(283, 0).h(360, kReactor)
                    .i(71, 1).i(91, 2).p2(14, -0.5, -0.5).p2(14, 993.5, 964.5).v},
      {"WIPEOUT", P().m("AcDbWipeout").i(90, 0).pt(10, 0, 0, 0).pt(11, 4, 0, 0).pt(12, 0, 3, 0).p2(13, 1, 1)
                      .h(340, 0).i(70, 7).i(280, 1).i(281, 50).i(282, 50).i(283, 0).h(360, 0).i(71, 2).i(91, 4)
                      .p2(14, -0.5, 0.5).p2(14, 0.5, 0.5).p2(14, 0, -0.5).p2(14, -0.5, 0.5).v},
      {"OLE2FRAME", [] {
         // Built in steps because P has no method for a raw pair, which group 310 needs.
         std::vector<DxfPair> v = P().m("AcDbOle2Frame").i(70, 2).i(72, 1).i(90, 3).v;
         v.push_back(DxfPair::raw(310, "00FF10"));
         v.push_back(DxfPair::text(1, "OLE"));
         return v;
       }()},
      {"MESH", P().m("AcDbSubDMesh").i(71, 2).i(72, 1).i(91, 1).i(92, 3).pt(10, 0, 0, 0).pt(10, 1, 0, 0)
                   .pt(10, 0, 1, 0.5).i(93, 4).i(90, 3).i(90, 0).i(90, 1).i(90, 2).i(94, 2).i(90, 0).i(90, 1)
                   .i(90, 1).i(90, 2).i(95, 2).r(140, 0.5).r(140, -1).i(90, 0).v},
      {"PDFUNDERLAY", P().m("AcDbUnderlayReference").h(340, kDef).pt(10, 16.25, 15, 0).i(280, 3).i(281, 100).i(282, 0).v},
      {"PDFUNDERLAY", P().m("AcDbUnderlayReference").h(340, kDef).pt(10, 1, 2, 3).r(41, 2).r(42, 2).r(43, 1).r(50, 30)
                          .pt(210, 0, 0, -1).i(280, 10).i(281, 40).i(282, 20).i(91, 3).p2(11, 0, 0).p2(11, 4, 0)
                          .p2(11, 4, 3).v},
      // A text cell with fill, colour, height and edge overrides (the bottom edge's
      // visibility bit lies above the 16-bit group), and a block cell.
      {"ACAD_TABLE", P().m("AcDbBlockReference").t(2, "door").pt(10, 1, 2, 0).m("AcDbTable").h(342, kStyle)
                         .h(343, kDoorRecord).pt(11, 1, 0, 0).i(90, 22).i(91, 1).i(92, 2).i(93, 0x100018).i(94, 0)
                         .i(95, 0).i(96, 0).r(40, 0.05).r(41, 0.06).r(140, 0.25).r(141, 3).r(142, 10).r(142, 12)
                         .i(171, 1).i(172, 9).i(173, 0).i(174, 0).i(175, 1).i(176, 1).i(177, 0x486F).i(178, 0)
                         .r(145, 0).t(1, "Cell A").i(170, 5).i(63, 165).i(64, 7).i(283, 0).r(140, 2.5).i(275, 40)
                         .i(286, 1).i(69, 63).i(289, 0)
                         .i(171, 2).i(172, 0).i(173, 0).i(174, 1).i(175, 1).i(176, 1).i(177, 1).i(178, 0).r(145, 0)
                         .h(340, kDef).r(144, 0.5).i(179, 0).i(170, 1).v},
      {"REGION", P().m("AcDbModelerGeometry").i(70, 1).t(1, "koo km n o").t(1, std::string(255, 'a')).t(3, "bc").v},
  };
  for (const Case& c : cases) {
    std::string error;
    auto got = round_trip(c, lookup, error);
    // Added after the round trip but before the checks, so a failing check names the kind and
    // shows its body.
    SCOPED_TRACE(std::string(c.type) + " " + show(c.body));
    EXPECT_EQ(error, "");
    // Has to stop the test on a difference, since the loop below indexes both lists by the same i.
    ASSERT_EQ(got.size(), c.body.size()) << show(got);
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].code, c.body[i].code) << i << ": " << show(got);
      EXPECT_TRUE(same_value(got[i], c.body[i])) << "code " << got[i].code << ": " << show(got);
    }
  }
}

// Solids, regions and bodies at every version: their modeller text, from 2007 on a
// solid's history, from 2013 on the revision naming the data a file keeps apart; the
// record read back gives the same pairs, and written again the same bytes.
TEST(EntityCodecs, ModellerRecordsKeepTheirTextRevisionAndHistory) {
  Lookup lookup = make_lookup();
  const std::string guid = "{1a113328-eb6d-d44d-824d-78b33668f9e7}";
  for (DwgFileVersion v : {DwgFileVersion::R2000, DwgFileVersion::R2004, DwgFileVersion::R2007,
                           DwgFileVersion::R2010, DwgFileVersion::R2013, DwgFileVersion::R2018}) {
    SCOPED_TRACE(int(v));
    // From 2007 on a solid's record also holds a reference to its history; before that the two
    // pairs could not come back, so they are not put in the body either.
    const bool history = v >= DwgFileVersion::R2007;
    // Takes the builder by value, so the pairs for the history go onto a copy. The marker and
    // group 350 are added for solids only; regions and bodies are used as they stand.
    const auto solid = [&](P body) {
      if (history) body.m("AcDb3dSolid").h(350, 0xD66);
      return body.v;
    };
    std::vector<Case> cases = {
        {"3DSOLID", solid(P().m("AcDbModelerGeometry").i(70, 1).t(1, "koo km n o").t(1, std::string(300, 'a')))},
        {"REGION", P().m("AcDbModelerGeometry").i(70, 1).t(1, "koo km n o").v},
        {"BODY", P().m("AcDbModelerGeometry").i(70, 1).t(1, "koo km n o").v},
    };
    // These two bodies have a revision in place of text, which only files from 2013 on can hold:
    // the solid has a GUID with group 290 set, the region has the group at 0 and no GUID.
    if (v >= DwgFileVersion::R2013) {
      cases.push_back({"3DSOLID", solid(P().m("AcDbModelerGeometry").i(290, 1).t(2, guid))});
      cases.push_back({"REGION", P().m("AcDbModelerGeometry").i(290, 0).v});
    }
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.type) + " " + show(c.body));
      DwgDocument doc = document();
      doc.version = v;
      // Used for both encodes below, so that the second run sees the same document and lookup, and
      // a difference in the bytes can only come from the pairs.
      RecordEncodeEnv env{&doc, &lookup, kModel, 0x1E, class_number, nullptr};
      auto bytes = encode_record(entity(c), env);
      ASSERT_TRUE(bytes) << bytes.error();
      RecordDecodeEnv denv{&doc, kModel, 0x1E, nullptr};
      auto rec = decode_record(*bytes, 0, denv);
      ASSERT_TRUE(rec);
      EXPECT_EQ(rec->failure, "");
      std::vector<DxfPair> body = c.body;
      if (c.body[2].code == 1 && c.body[3].code == 1 && dxf::pair_value_to_string(c.body[3]).size() > 255) {
        // A line longer than a pair holds comes back as a 1 pair and 3 pairs.
        const std::string line = dxf::pair_value_to_string(c.body[3]);
        // The line of 300 characters becomes 255 in the 1 pair and 45 in a 3 pair right after it,
        // so the expected body is one pair longer than the one that was written.
        body[3] = DxfPair::text(1, line.substr(0, 255));
        body.insert(body.begin() + 4, DxfPair::text(3, line.substr(255)));
      }
      const auto& got = rec->object.pairs;
      // The comparison starts at the kind's own marker. The head before it has the layer as an
      // unresolved handle, which would not equal the "0" that was given.
      auto at = std::find(got.begin(), got.end(), DxfPair::text(100, "AcDbModelerGeometry"));
      EXPECT_EQ(std::vector<DxfPair>(at, got.end()), body);
      auto again = encode_record(rec->object, env);
      ASSERT_TRUE(again);
      // Equal pairs alone would not show a field that the decoder skips and the encoder fills with
      // something else; equal bytes after a second write do.
      EXPECT_EQ(*again, *bytes);
    }
  }
  // A caret of the stored text (every 'A' of it) is held bare in the file and comes back
  // as a text DXF file writes it, "^ ".
  {
    DwgDocument doc = document();
    RecordEncodeEnv env{&doc, &lookup, kModel, 0x1E, class_number, nullptr};
    const Case c{"REGION", P().m("AcDbModelerGeometry").i(70, 1).t(1, "^ ^  x").t(1, "y^ ").v};
    auto bytes = encode_record(entity(c), env);
    ASSERT_TRUE(bytes) << bytes.error();
    // The record's bytes hold the text at some bit offset.
    auto holds = [&](std::string_view text) {
      // Text need not start on a byte boundary, so the search rebuilds the bytes for each of the
      // eight bit offsets. With shift 3, a rebuilt byte is the low 5 bits of one byte followed by
      // the high 3 of the next; with shift 0 the second part is zero and the byte stays as it is.
      for (int shift = 0; shift < 8; ++shift) {
        std::string moved;
        for (std::size_t i = 0; i + 1 < bytes->size(); ++i)
          moved += char(((*bytes)[i] << shift | (*bytes)[i + 1] >> (8 - shift)) & 0xFF);
        if (moved.find(text) != std::string::npos) return true;
      }
      return false;
    };
    // Each "^ " of the pairs is one bare caret in the file: "^ ^  x" gives "^^ x", as only the
    // blank that belongs to a caret goes and the second blank before the x stays. Each line ends
    // with a carriage return and a line feed.
    EXPECT_TRUE(holds("^^ x\r\ny^\r\n"));
    // The other half of the check: the form with the blank after the caret must not be in the
    // record at any offset.
    EXPECT_FALSE(holds("^ ^"));
    RecordDecodeEnv denv{&doc, kModel, 0x1E, nullptr};
    auto rec = decode_record(*bytes, 0, denv);
    ASSERT_TRUE(rec);
    const auto& got = rec->object.pairs;
    auto at = std::find(got.begin(), got.end(), DxfPair::text(100, "AcDbModelerGeometry"));
    EXPECT_EQ(std::vector<DxfPair>(at, got.end()), c.body);
  }
  // A revision that is no GUID has no form in the file.
  DwgDocument doc = document();
  doc.version = DwgFileVersion::R2018;
  RecordEncodeEnv env{&doc, &lookup, kModel, 0x1E, class_number, nullptr};
  // The three fail in different ways: the first lacks its last group, the second has no braces but
  // is as long as the braced form, 38 characters, and the third has a g among its hex digits. A
  // check of the length alone would let the last two through.
  for (const char* bad : {"{1a113328-eb6d-d44d-824d}", "1a113328-eb6d-d44d-824d-78b33668f9e7xx",
                          "{1a113328-eb6d-d44d-824d-78b33668f9eg}"})
    EXPECT_FALSE(encode_record(entity({"REGION", P().m("AcDbModelerGeometry").i(290, 1).t(2, bad).v}), env)) << bad;
}

// A multileader in the form our DXF writer gives it (fields it leaves out take their
// defaults): every pair it wrote comes back, in order, among the decoded ones. Colours
// are ones a 2000 file holds (it keeps colour numbers only).
TEST(EntityCodecs, AWrittenMultileaderKeepsItsPairs) {
  Lookup lookup = make_lookup();
  Case c{"MULTILEADER",
         P().m("AcDbMLeader").t(300, "CONTEXT_DATA{").r(40, 1).pt(10, 5, 5, 0).r(41, 0.18).r(140, 0.18).r(145, 0.09)
             .i(174, 1).i(175, 1).i(176, 0).i(177, 0).i(290, 1).t(304, "Note").pt(11, 0, 0, 1).h(340, kDef)
             .pt(12, 5, 5, 0).pt(13, 1, 0, 0).r(42, 0).r(43, 10).r(44, 0).r(45, 1).i(170, 1).i(90, -1056964608)
             .i(171, 1).i(172, 5).i(91, -1056964608).r(141, 1.5).i(92, 0).i(291, 0).i(292, 0).i(173, 0).i(293, 0)
             .r(142, 0).r(143, 0).i(294, 0).i(296, 0).pt(110, 0, 0, 0).pt(111, 1, 0, 0).pt(112, 0, 1, 0).i(297, 0)
             .t(302, "LEADER{").i(290, 1).i(291, 1).pt(10, 4, 5, 0).pt(11, 1, 0, 0).i(90, 0).r(40, 0.36)
             .t(304, "LEADER_LINE{").pt(10, 0, 0, 0).pt(10, 2, 3, 0).i(91, 0).t(305, "}").t(303, "}").t(301, "}")
             .h(340, kStyle).i(90, 0).i(170, 1).i(91, -1056964608).i(171, -2).i(290, 1).i(291, 1).r(41, 0.36)
             .r(42, 0.18).i(172, 2).h(343, kDef).i(173, 1).i(95, 1).i(174, 1).i(175, 0).i(92, -1056964608)
             .i(292, 0).i(293, 0).i(294, 0).i(178, 0).i(179, 1).r(45, 1).v};
  DwgDocument doc = document();
  // Not among the classes of document(), and without it the encoder would have no number for the
  // kind.
  doc.classes.push_back({502, 0, "AcDb", "AcDbMLeader", "MULTILEADER", false, true, 0});
  RecordEncodeEnv env{&doc, &lookup, kModel, 0x1E, class_number, nullptr};
  auto bytes = encode_record(entity(c), env);
  ASSERT_TRUE(bytes) << bytes.error();
  RecordDecodeEnv denv{&doc, kModel, 0x1E, nullptr};
  auto rec = decode_record(*bytes, 0, denv);
  ASSERT_TRUE(rec);
  EXPECT_EQ(rec->failure, "");
  EXPECT_EQ(rec->main_stream_excess, 0);
  const auto& got = rec->object.pairs;
  // Moves forward only, so the wanted pairs must appear in their order, while extra decoded pairs
  // between them are passed over. An equal count is not asked for, since the decoder also gives
  // the fields that the written form leaves out.
  std::size_t at = 0;
  for (const DxfPair& want : c.body) {
    while (at < got.size() && !(got[at].code == want.code && same_value(got[at], want))) ++at;
    ASSERT_LT(at, got.size()) << "missing " << want.code << "=" << dxf::pair_value_to_string(want) << " in "
                              << show(got);
    // Steps past the match, so that one decoded pair cannot stand for two wanted ones. The body
    // has such repeats, for example the two 10 points of the leader line.
    ++at;
  }
}

// Pairs a record cannot hold are refused, not written cut short or pointing nowhere.
TEST(EntityCodecs, PairsARecordCannotHoldAreRefused) {
  Lookup lookup = make_lookup();
  // Group 78 announces 40000 pattern lines and the loop below really adds that many, so the list
  // agrees with itself. What is wrong is the size: a signed 16-bit count ends at 32767.
  P many_lines = P().m("AcDbHatch").pt(10, 0, 0, 0).t(2, "USER").i(70, 0).i(71, 0).i(91, 0).i(75, 0).i(76, 1)
                     .r(52, 0).r(41, 1).i(77, 0).i(78, 40000);
  for (int i = 0; i < 40000; ++i) many_lines.r(53, 0).r(43, 0).r(44, 0).r(45, 0).r(46, 1).i(79, 0);
  // Group 73 asks for 300 elements in each vertex, more than the 255 that a one-byte count can
  // hold.
  P many_elements = P().m("AcDbMline").t(2, "Standard").r(40, 1).i(70, 0).i(71, 1).i(72, 1).i(73, 300)
                        .pt(10, 0, 0, 0).pt(11, 0, 0, 0).pt(12, 1, 0, 0).pt(13, 0, 1, 0);
  // The insert names a block that the lookup does not know, so its handle is 0 and encode_insert
  // returns false. In the last table 1 row and 2 columns call for two cells, but the pairs have
  // only one.
  const Case cases[] = {
      {"INSERT", P().m("AcDbBlockReference").t(2, "no such block").pt(10, 0, 0, 0).v},
      {"HATCH", many_lines.v},
      {"MLINE", many_elements.v},
      // Per-face overrides are not written, so a mesh that has them is not written cut short.
      {"MESH", P().m("AcDbSubDMesh").i(71, 2).i(72, 0).i(91, 0).i(92, 0).i(93, 0).i(94, 0).i(95, 0).i(90, 1).v},
      // Border overrides and grids whose cells do not fill rows by columns.
      {"ACAD_TABLE", P().m("AcDbBlockReference").t(2, "door").pt(10, 0, 0, 0).m("AcDbTable").i(91, 0).i(92, 0)
                         .i(93, 0).i(94, 1).v},
      {"ACAD_TABLE", P().m("AcDbBlockReference").t(2, "door").pt(10, 0, 0, 0).m("AcDbTable").i(91, 1).i(92, 2)
                         .r(141, 1).r(142, 1).r(142, 1).i(171, 1).t(1, "only one").v},
  };
  DwgDocument doc = document();
  RecordEncodeEnv env{&doc, &lookup, kModel, 0x1E, class_number, nullptr};
  // Only the refusal is checked and not its wording, so messages can change freely; the type tells
  // which body got through.
  for (const Case& c : cases) EXPECT_FALSE(encode_record(entity(c), env).has_value()) << c.type;
}

// A table as our DXF writer gives it (no override bits, a cell's text height alone)
// keeps the height: the group sets its bit.
TEST(EntityCodecs, ACellsTextHeightWithoutItsBitIsKept) {
  Lookup lookup = make_lookup();
  Case c{"ACAD_TABLE", P().m("AcDbBlockReference").t(2, "door").pt(10, 0, 0, 0).m("AcDbTable").i(280, 0)
                           .h(342, kStyle).h(343, kDoorRecord).pt(11, 1, 0, 0).i(90, 22).i(91, 1).i(92, 1).i(93, 0)
                           .i(94, 0).i(95, 0).i(96, 0).r(141, 2).r(142, 8).i(171, 1).i(172, 0).i(173, 0).i(174, 0)
                           .i(175, 1).i(176, 1).i(91, 0).i(178, 0).r(145, 0).t(1, "Title").r(140, 0.35).v};
  std::string error;
  auto got = round_trip(c, lookup, error);
  EXPECT_EQ(error, "");
  const std::string s = show(got);
  // The body has no override bits at all, yet a cell with its own text height must come back with
  // 32, the single bit 0x20, set in group 177. The blank at the end keeps a longer number such as
  // 320 from matching.
  EXPECT_NE(s.find("177=32 "), std::string::npos) << s;
  // Looks for the height directly after the text, which also fixes its place in the order of the
  // pairs.
  EXPECT_NE(s.find("1=Title 140=0.35"), std::string::npos) << s;
}

// A helix, which a 2000 file cannot hold, is written as its spline.
TEST(EntityCodecs, AHelixIsWrittenAsItsSpline) {
  Lookup lookup = make_lookup();
  const std::vector<DxfPair> spline = P().m("AcDbSpline").pt(210, 0, 0, 1).i(70, 8).i(71, 3).i(72, 8).i(73, 4)
                                          .i(74, 0).r(42, 1e-10).r(43, 1e-10).r(40, 0).r(40, 0).r(40, 0).r(40, 0)
                                          .r(40, 1).r(40, 1).r(40, 1).r(40, 1).pt(10, 1, 0, 0).pt(10, 0, 1, 0)
                                          .pt(10, -1, 0, 0).pt(10, 0, -1, 0).v;
  std::vector<DxfPair> helix = spline;
  // The helix's own part, placed after a complete spline. It is what a 2000 file has no room for,
  // so none of these pairs may be in the record that is read back.
  const std::vector<DxfPair> own = P().m("AcDbHelix").i(90, 29).i(91, 63).pt(10, 0, 0, 0).pt(11, 1, 0, 0)
                                       .pt(12, 0, 0, 1).r(40, 1).r(41, 2).r(42, 0.5).i(290, 1).i(280, 1).v;
  helix.insert(helix.end(), own.begin(), own.end());
  DwgDocument doc = document();
  RecordEncodeEnv env{&doc, &lookup, kModel, 0x1E, class_number, nullptr};
  auto bytes = encode_record(entity({"HELIX", helix}), env);
  ASSERT_TRUE(bytes) << bytes.error();
  RecordDecodeEnv denv{&doc, kModel, 0x1E, nullptr};
  auto rec = decode_record(*bytes, 0, denv);
  ASSERT_TRUE(rec);
  // The type itself changes: the record is a plain spline, and nothing in it tells that it was a
  // helix.
  EXPECT_EQ(rec->object.type, "SPLINE");
  std::string error;
  // Shows first that the spline alone comes back unchanged, so a difference in the comparison of
  // the tail below can only be due to the helix.
  auto got = round_trip({"SPLINE", spline}, lookup, error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(show(got), show(spline));
  // Takes as many pairs from the end as the spline has. They match only if the record ends with
  // the spline's last pair; a helix field left behind it would shift the window.
  std::vector<DxfPair> tail(rec->object.pairs.end() - std::ptrdiff_t(spline.size()), rec->object.pairs.end());
  EXPECT_EQ(show(tail), show(spline));
}

// Fixes the exact bytes of one small record. The round trips cannot do this, since an encoder and
// a decoder that are wrong in the same way still agree with each other.
TEST(EntityCodecs, TheWorkedLineRecordIsWrittenBitForBit) {
  Lookup lookup = make_lookup();
  DwgDocument doc;
  // No class function is given, because LINE has a fixed type number and needs no class. The
  // document is an empty one for the same reason.
  RecordEncodeEnv env{&doc, &lookup, kModel, 0x1E, nullptr, nullptr};
  // Both z values are 0, so encode_line sets its flat bit and writes neither; thickness and
  // extrusion are left at their defaults.
  Case line{"LINE", P().m("AcDbLine").pt(10, 0, 0, 0).pt(11, 10, 5, 0).v};
  auto bytes = encode_record(entity(line), env);
  ASSERT_TRUE(bytes) << bytes.error();
  const std::vector<std::uint8_t> expected{
      0x31, 0x00, 0x44, 0xD6, 0xC0, 0x40, 0x00, 0x00, 0x4A, 0xA5, 0x34, 0x21, 0xD8, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x48, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x01, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0A, 0x20, 0x66, 0x08, 0x08, 0x0A, 0x22, 0x00, 0x0F, 0x14};
  EXPECT_EQ(*bytes, expected);
}

// Counts read from a damaged record are checked against the bits that remain before
// anything is allocated from them; the record is then refused, not misread.
TEST(EntityCodecs, CountsBeyondTheRecordAreRefused) {
  // A DWG type number and a function that writes the start of its fields, up to the count under
  // test and in some rows a little beyond. Lambdas without captures convert to the plain function
  // pointer.
  struct Row {
    std::int32_t type_code;
    void (*fields)(BitWriter&);
  };
  // 0x7FFFFFFF is the largest signed 32-bit count, and next to nothing follows it in the stream.
  // The MLINE row uses two counts that each fit their fields, 200 elements and 30000 vertices, but
  // together ask for far more than is there.
  const Row rows[] = {
      {77, [](BitWriter& w) { w.bs(0); w.bl(0x7FFFFFFF); }},                    // LWPOLYLINE points
      {36, [](BitWriter& w) { w.bl(1); w.bl(3); w.b(0); w.b(0); w.b(0); w.bd(0); w.bd(0); w.bl(0x7FFFFFFF); w.bl(4); w.b(0); }},  // SPLINE knots
      {78, [](BitWriter& w) { w.bd(0); w.point3bd({0, 0, 1}); w.tv(""); w.b(1); w.b(0); w.bl(0x7FFFFFFF); }},  // HATCH paths
      {47, [](BitWriter& w) { w.bd(1); w.rc(0); w.point3bd({}); w.point3bd({0, 0, 1}); w.bs(1); w.rc(200); w.bs(30000); }},  // MLINE
      {37, [](BitWriter& w) { w.b(0); w.b(0); w.bs(1); w.bl(0x7FFFFFFF); }},    // REGION data block
  };
  DwgDocument doc;
  for (const Row& row : rows) {
    // The codec is called directly, without encode_record, because no valid set of pairs would
    // make an encoder write such a count.
    const ObjectCodec* codec = codec_for_type_code(row.type_code);
    ASSERT_NE(codec, nullptr) << row.type_code;
    BitWriter w;
    row.fields(w);
    const auto bytes = w.bytes();
    // The handle reader is left empty: the counts lie in the data part, and the codec should give
    // up before references matter.
    BitReader data(bytes), handles;
    DecodeContext ctx;
    ctx.data = &data;
    // Strings come from the same reader as the other fields, so the empty hatch name written with
    // tv is read in its place between them.
    ctx.strings = &data;
    ctx.handles = &handles;
    ctx.document = &doc;
    std::vector<DxfPair> out;
    // A codec may return false itself or leave its context in a failed state; either counts as a
    // refusal.
    EXPECT_FALSE(codec->decode(ctx, out) && ctx.ok()) << row.type_code;
  }
}

// A helix keeps its own fields from 2007 on, after the spline that draws it; a file
// before 2007 has no helices, and holds that spline.
TEST(EntityCodecs, AHelixKeepsItsFieldsFrom2007On) {
  // A spline of degree 3 with 4 control points, so it needs 4 + 3 + 1 = 8 knots, as group 72 says
  // and the loop adds. A body whose counts and lists disagree would not test the helix.
  P spline;
  spline.m("AcDbSpline").i(70, 0).i(71, 3).i(72, 8).i(73, 4).i(74, 0).r(42, 1e-10).r(43, 1e-10);
  for (double k : {0, 0, 0, 0, 1, 1, 1, 1}) spline.r(40, k);
  spline.pt(10, 6, 2, 0).pt(10, 1, 7, 1).pt(10, -4, 2, 2).pt(10, 1, -3, 3);
  // Copied before the helix part is added, so spline stays what the versions before 2007 are
  // expected to give.
  P helix = spline;
  helix.m("AcDbHelix").i(90, 29).i(91, 63).pt(10, 1, 2, 0).pt(11, 6, 2, 0).pt(12, 0, 0, 1).r(40, 5).r(41, 3)
      .r(42, 2.5).i(290, 1).i(280, 1);
  const Case c{"HELIX", helix.v};
  for (DwgFileVersion v : {DwgFileVersion::R2000, DwgFileVersion::R2004, DwgFileVersion::R2007,
                           DwgFileVersion::R2010, DwgFileVersion::R2013, DwgFileVersion::R2018}) {
    SCOPED_TRACE(int(v));
    std::string error;
    const auto got = round_trip(c, make_lookup(), error, v);
    EXPECT_EQ(error, "");
    // One body is written at all six versions and only the expectation changes: 2000 and 2004 give
    // the spline's pairs, 2007 and later give those of the helix after them as well.
    const std::vector<DxfPair>& expected = v >= DwgFileVersion::R2007 ? helix.v : spline.v;
    ASSERT_EQ(got.size(), expected.size()) << show(got);
    for (std::size_t i = 0; i < got.size(); ++i)
      EXPECT_TRUE(got[i].code == expected[i].code && same_value(got[i], expected[i])) << i << ": " << show(got);
  }
}

// A multi-line attribute or definition (2018 on) keeps its embedded multiline text: read
// back in the form DXF gives it and written again the same bytes. A file before 2018
// holds single-line attributes only.
TEST(EntityCodecs, MultiLineAttributesKeepTheirEmbeddedText) {
  Lookup lookup = make_lookup();
  lookup.names[{"LTYPE", "ByLayer"}] = 0x15;
  // Runs the four combinations of attribute or definition, with the embedded text level or turned.
  for (const bool definition : {false, true})
    for (const bool turned : {false, true}) {
      SCOPED_TRACE(std::string(definition ? "definition" : "attribute") + (turned ? ", turned" : ""));
      P p;
      p.m("AcDbText").pt(10, 1, 2, 0).r(40, 2.5).t(1, "first line").t(7, "Standard").pt(11, 1, 4.5, 0)
          .m(definition ? "AcDbAttributeDefinition" : "AcDbAttribute");
      if (definition) p.t(3, "prompt");
      // Group 71 differs by kind, 4 for a definition and 2 for an attribute. The groups before the
      // 101 pair belong to the attribute, those after it to the embedded text, which uses some of
      // the same codes again, such as 10, 40, 71 and 72.
      p.t(2, "TAG").i(70, 0).i(74, 3).i(280, 1).i(71, definition ? 4 : 2).i(72, 0).pt(11, 1, 4.5, 0)
          .t(101, "Embedded Object").pt(10, 1, 4.5, 0).r(40, 2.5).r(41, 30).r(46, 0).i(71, 1).i(72, 5)
          .t(1, "first line\\Psecond").t(7, "Standard");
      // The text direction is in the body only when it is turned to point along y. For level text
      // the pair is left out, and the equal sizes checked below show that the decoder leaves it
      // out too.
      if (turned) p.pt(11, 0, 1, 0);
      p.i(73, 1).r(44, 1.0);
      const Case c{definition ? "ATTDEF" : "ATTRIB", p.v};
      DwgDocument doc = document();
      doc.version = DwgFileVersion::R2018;
      RecordEncodeEnv env{&doc, &lookup, kModel, 0x1E, class_number, nullptr};
      const auto bytes = encode_record(entity(c), env);
      ASSERT_TRUE(bytes) << bytes.error();
      RecordDecodeEnv denv{&doc, kModel, 0x1E, nullptr};
      auto rec = decode_record(*bytes, 0, denv);
      ASSERT_TRUE(rec);
      ASSERT_EQ(rec->failure, "");
      // The steps of round_trip are done by hand here, because the second encode needs the
      // complete object with its head and not just the pairs of the body.
      DwgObject back = rec->object;
      // Turns handles back into names in the object itself, so that the second encode starts from
      // the same kind of pairs as the first.
      for (auto at : rec->name_refs) back.pairs[at] = DxfPair::text(back.pairs[at].code, lookup.name_of(pair_handle(back.pairs[at])));
      const auto from = std::find(back.pairs.begin(), back.pairs.end(), DxfPair::text(100, "AcDbText"));
      const std::vector<DxfPair> body(from, back.pairs.end());
      ASSERT_EQ(body.size(), c.body.size()) << show(body);
      for (std::size_t i = 0; i < body.size(); ++i)
        EXPECT_TRUE(body[i].code == c.body[i].code && same_value(body[i], c.body[i])) << i << ": " << show(body);
      const auto again = encode_record(back, env);
      ASSERT_TRUE(again) << again.error();
      EXPECT_EQ(*again, *bytes);

      std::string error;
      // The same body at 2013 must encode without an error and lose the embedded part: no 101 pair
      // may come back.
      const auto older = round_trip(c, lookup, error, DwgFileVersion::R2013);
      EXPECT_EQ(error, "");
      EXPECT_TRUE(std::none_of(older.begin(), older.end(), [](const DxfPair& q) { return q.code == 101; }));
    }
}

// An embedded text whose own properties are not those the writer gives it (here its
// colour) would not come back as the file holds it: the attribute is not read.
bool attribute_with_a_coloured_embedded_text(EncodeContext& ctx, PairCursor& in) {
  BitWriter& w = *ctx.data;
  // The fields of the record are written by hand in the order the reader takes them, since the
  // regular encoder has no way to give an embedded text a colour of its own. The pairs passed in
  // are not used for any of it.
  w.rc(0xFF);  // every text field at its default
  w.point2rd({1, 2, 0});
  w.be({0, 0, 1});
  w.bt(0);
  w.rd(2.5);
  ctx.text("");
  ctx.ref(RefKind::HardPointer, kStandard);
  w.rc(0);
  w.rc(2);
  w.bb(0);
  w.bl(0);
  w.b(true);
  w.b(false);
  // The one value that is out of the ordinary. The reader has to notice it, because the pairs have
  // no place for it and writing the attribute again would lose it.
  DwgColor red;
  red.index = 1;
  w.enc(red);
  entities::consume(in);
  return true;
}

TEST(EntityCodecs, AnEmbeddedTextOfOtherPropertiesLeavesItsAttributeUnread) {
  // Has an encoder but no decoder: it is passed in the last field of the encode settings to
  // replace the regular one, while reading goes through the codecs of the list.
  const ObjectCodec odd{"ATTRIB", 2, true, nullptr, attribute_with_a_coloured_embedded_text, nullptr};
  Lookup lookup = make_lookup();
  DwgDocument doc = document();
  doc.version = DwgFileVersion::R2018;
  RecordEncodeEnv env{&doc, &lookup, kModel, 0x1E, class_number, &odd};
  // The body is only two markers, as the replacement encoder takes no values from it.
  const auto bytes = encode_record(entity({"ATTRIB", P().m("AcDbText").m("AcDbAttribute").v}), env);
  ASSERT_TRUE(bytes) << bytes.error();
  RecordDecodeEnv denv{&doc, kModel, 0x1E, nullptr};
  auto rec = decode_record(*bytes, 0, denv);
  // The record itself is found and framed, so there is a result; the refusal is in its failure
  // text and comes from the codec alone.
  ASSERT_TRUE(rec);
  EXPECT_EQ(rec->failure, "its codec could not read it");
}

// A multi-line attribute's embedded text has a 73 of its own (its line spacing style):
// written as the attribute's field length it would come back as one.
TEST(EntityCodecs, AnAttributesEmbeddedTextGivesItNoFieldLength) {
  // The only 73 comes after the 101 pair and so belongs to the embedded text. The attribute's own
  // part has none, and one in the result would mean that the search for the field length ran on
  // past the 101.
  const Case c{"ATTDEF", P{}.m("AcDbText").pt(10, 1, 2, 0).r(40, 2.5).t(1, "").m("AcDbAttributeDefinition")
                             .t(3, "prompt").t(2, "TAG").i(70, 0).i(74, 3).t(101, "Embedded Object").pt(10, 1, 2, 0)
                             .r(40, 2.5).i(71, 1).i(72, 5).t(1, "").i(73, 1).r(44, 1.0).v};
  std::string error;
  const auto back = round_trip(c, make_lookup(), error);
  ASSERT_TRUE(error.empty()) << error;
  // round_trip writes a 2000 file here, which does not hold the embedded text, so no 73 is
  // expected from that side either.
  EXPECT_TRUE(std::none_of(back.begin(), back.end(), [](const DxfPair& p) { return p.code == 73; })) << show(back);
}

}  // namespace
}  // namespace quodra::dwg

namespace quodra::dwg {
namespace {

// A multiline text's background colour comes back as it was written, at every version
// that has one, as does one read from a file of the writer of that version.
TEST(EntityCodecs, AMultilineTextKeepsItsBackgroundColour) {
  for (const DwgFileVersion v : {DwgFileVersion::R2004, DwgFileVersion::R2007, DwgFileVersion::R2018})
    for (const std::int64_t colour : {168, 0, 256}) {
      const Case c{"MTEXT", P().m("AcDbMText").pt(10, 1, 2, 0).r(40, 2.5).r(41, 40).r(46, 0).i(71, 5).i(72, 1)
                                .t(1, "text").t(7, "Standard").pt(11, 1, 0, 0).r(42, 30).r(43, 6).i(73, 1).r(44, 1)
                                .i(90, 1).i(63, colour).r(45, 1.5).i(441, 0).v};
      std::string error;
      const auto back = round_trip(c, make_lookup(), error, v);
      ASSERT_TRUE(error.empty()) << error;
      // Looks at the one pair in question and does not compare the whole body, so a version may
      // add or drop other groups without failing this test.
      const auto at = std::find_if(back.begin(), back.end(), [](const DxfPair& p) { return p.code == 63; });
      ASSERT_NE(at, back.end()) << show(back);
      EXPECT_EQ(dxf::pair_value_as_int(*at), colour) << show(back);
    }
}

// A spline edge's fit-point count (2010 on) is a 97, as the path's count of boundary
// objects is: a spline edge before others keeps the edges after it and the boundary.
TEST(EntityCodecs, AHatchPathGoesOnPastASplineEdge) {
  // The path has three edges, a spline and two lines. The 97 after the spline's control points is
  // its count of fit points, 0; the later 97 is the path's count of boundary objects, 1, followed
  // by the object. If the first were taken for the second, the path would end after the spline and
  // lose both lines and the reference.
  const Case c{"HATCH", P().m("AcDbHatch").pt(10, 0, 0, 0).pt(210, 0, 0, 1).t(2, "SOLID").i(70, 1).i(71, 1).i(91, 1)
                            .i(92, 1).i(93, 3).i(72, 4).i(94, 3).i(73, 0).i(74, 0).i(95, 8).i(96, 4).r(40, 0).r(40, 0)
                            .r(40, 0).r(40, 0).r(40, 1).r(40, 1).r(40, 1).r(40, 1).p2(10, 0, 0).p2(10, 1, 2).p2(10, 3, 2)
                            .p2(10, 4, 0).i(97, 0).i(72, 1).p2(10, 4, 0).p2(11, 4, -1).i(72, 1).p2(10, 4, -1)
                            .p2(11, 0, 0).i(97, 1).h(330, kDef).i(75, 0).i(76, 1).i(98, 0).v};
  std::string error;
  // Written as 2010, the first version in which a spline edge has the count at all.
  const auto back = round_trip(c, make_lookup(), error, DwgFileVersion::R2010);
  ASSERT_TRUE(error.empty()) << error;
  // The gradient groups of 2004 on follow.
  ASSERT_GE(back.size(), c.body.size()) << show(back);
  for (std::size_t i = 0; i < c.body.size(); ++i) {
    EXPECT_EQ(back[i].code, c.body[i].code) << i << ": " << show(back);
    EXPECT_TRUE(same_value(back[i], c.body[i])) << i << ": " << show(back);
  }
}

// An angle from a DXF file is written as the radians it keeps: read back as degrees and
// written again it gives the same bits, so the first DWG save is the one that stays.
TEST(EntityCodecs, AnAngleWrittenOnceStaysThroughEverySave) {
  // Chosen values first: long fractions, round and negative angles, one just below a full turn and
  // one close to zero. The random ones are added behind them.
  std::vector<double> degrees{341.0435453511963, 161.0435453511958, 30, 45.5, -90, 359.9999999999, 1e-9};
  // A fixed start makes each run test the same angles. It must not be 0, as the shifts and
  // exclusive-ors below would then give 0 for ever.
  std::uint64_t seed = 88172645463325252ull;
  for (int i = 0; i < 20000; ++i) {
    seed ^= seed << 13, seed ^= seed >> 7, seed ^= seed << 17;
    // The remainder, below 72,000,000,000, divided by 1e8 and lowered by 360 gives angles from
    // -360 up to but not including 360, in steps of 1e-8. A remainder of 36,000,000,000 gives 0.
    degrees.push_back(double(seed % 72'000'000'000ull) / 1e8 - 360.0);
  }
  for (const double d : degrees) {
    const double r = entities::to_radians(d);
    // Compared with == on purpose: a difference in the last bit would change the file each time it
    // is saved.
    EXPECT_EQ(entities::to_radians(entities::to_degrees(r)), r) << d;
    // Keeps the exactness honest: the radians may differ from the plain product by rounding only,
    // so a stable result cannot come from moving the angle to some coarser value.
    EXPECT_NEAR(r, d * entities::kPi / 180.0, 1e-15 * (1 + std::fabs(r))) << d;
  }
}

}  // namespace
}  // namespace quodra::dwg
