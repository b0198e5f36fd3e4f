// A record no codec reads, kept as a proxy object on the way in and written back as the
// record it was: the same bytes at the version it came from, left out (and named) at
// any other.
#include <gtest/gtest.h>

#include "dwg/bridge/application_objects.h"
#include "dwg/codec/document_lookup.h"
#include "dwg/codec/records/kept_records.h"
#include "dwg/codec/records/record_framing.h"

namespace quodra::dwg {
namespace {

using dxf::DxfPair;

constexpr std::uint64_t kThing = 0x2A;

// Fields of every sort a class may have: numbers, a text (in the string stream from 2007
// on) and references of each kind, a null one among them.
bool thing_encode(EncodeContext& ctx, PairCursor&) {
  ctx.data->bl(1234);
  ctx.text("a text of the thing");
  ctx.data->bd(2.5);
  ctx.data->b(true);
  ctx.ref(RefKind::HardPointer, 0x20);
  ctx.ref(RefKind::SoftOwner, 0x21);
  ctx.ref(RefKind::HardOwner, 0);
  ctx.ref(RefKind::SoftPointer, 0x10);
  return true;
}

const ObjectCodec kThingCodec{"MYAPP_THING", -1, false, nullptr, thing_encode, nullptr};

std::int32_t class_number(const DwgDocument& doc, std::string_view name) {
  for (const auto& c : doc.classes)
    if (c.dxf_name == name) return c.number;
  return -1;
}

DwgDocument drawing(DwgFileVersion version) {
  DwgDocument doc;
  doc.version = version;
  DwgClass c;
  c.number = 500;
  c.dxf_name = "MYAPP_THING";
  c.cpp_name = "AcDbThing";
  doc.classes.push_back(c);
  DwgObject app;
  app.type = "APPID";
  app.handle = 0x12;
  app.pairs = {handle_pair(5, 0x12), handle_pair(330, 3), DxfPair::text(100, "AcDbSymbolTableRecord"),
               DxfPair::text(100, "AcDbRegAppTableRecord"), DxfPair::text(2, "MYAPP"), DxfPair::integer(70, 0)};
  doc.objects.push_back(app);
  DwgObject thing;
  thing.type = "MYAPP_THING";
  thing.handle = kThing;
  thing.owner = 0x10;
  thing.pairs = {handle_pair(5, kThing),
                 DxfPair::text(102, "{ACAD_REACTORS"),
                 handle_pair(330, 0x10),
                 handle_pair(330, 0x11),
                 DxfPair::text(102, "}"),
                 DxfPair::text(102, "{ACAD_XDICTIONARY"),
                 handle_pair(360, 0x30),
                 DxfPair::text(102, "}"),
                 handle_pair(330, 0x10),
                 DxfPair::text(1001, "MYAPP"),
                 DxfPair::text(1000, "kept"),
                 DxfPair::integer(1070, 7)};
  doc.objects.push_back(thing);
  doc.reindex();
  return doc;
}

std::expected<std::vector<std::uint8_t>, std::string> encode(const DwgDocument& doc, const DwgObject& obj,
                                                             const ObjectCodec* codec) {
  const IndexedLookup lookup(doc);
  RecordEncodeEnv env{&doc, &lookup, 0, 0, &class_number, codec, &lookup, nullptr};
  return encode_record(obj, env);
}

TEST(DwgKeptRecords, ARecordNoCodecReadsGoesBackAsItWasReadAtItsVersionOnly) {
  for (const DwgFileVersion v : {DwgFileVersion::R2000, DwgFileVersion::R2004, DwgFileVersion::R2007,
                                 DwgFileVersion::R2010, DwgFileVersion::R2013, DwgFileVersion::R2018}) {
    SCOPED_TRACE(std::string(version_magic(v)));
    DwgDocument doc = drawing(v);
    const auto written = encode(doc, doc.objects[1], &kThingCodec);
    ASSERT_TRUE(written) << written.error();

    // Read back, no codec knows the class: kept undecoded, then turned into a proxy.
    RecordDecodeEnv read_env{&doc, 0, 0, nullptr, nullptr};
    auto read = decode_record(*written, 0, read_env);
    ASSERT_TRUE(read);
    ASSERT_FALSE(read->failure.empty());
    doc.objects[1] = read->object;
    doc.reindex();
    EXPECT_EQ(convert_application_objects(doc), (std::map<std::string, std::uint64_t>{{"MYAPP_THING", 1}}));
    const DwgObject& proxy = doc.objects[1];
    ASSERT_EQ(proxy.type, "ACAD_PROXY_OBJECT");
    const std::vector<DxfPair> head(proxy.pairs.begin(), proxy.pairs.begin() + 9);
    const std::vector<DxfPair> expected_head{handle_pair(5, kThing),     DxfPair::text(102, "{ACAD_REACTORS"),
                                             handle_pair(330, 0x10),     handle_pair(330, 0x11),
                                             DxfPair::text(102, "}"),    DxfPair::text(102, "{ACAD_XDICTIONARY"),
                                             handle_pair(360, 0x30),     DxfPair::text(102, "}"),
                                             handle_pair(330, 0x10)};
    EXPECT_EQ(head, expected_head);
    const std::vector<DxfPair> xdata(proxy.pairs.end() - 3, proxy.pairs.end());
    EXPECT_EQ(xdata, (std::vector<DxfPair>{DxfPair::text(1001, "MYAPP"), DxfPair::text(1000, "kept"),
                                           DxfPair::integer(1070, 7)}));

    // The proxy is written back as the record it was, bit for bit.
    const auto again = encode(doc, proxy, nullptr);
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(*again, *written);

    // A file of another version has no place for it; the save names what it left out.
    DwgDocument other = doc;
    other.version = v == DwgFileVersion::R2018 ? DwgFileVersion::R2013 : DwgFileVersion::R2018;
    EXPECT_FALSE(encode(other, proxy, nullptr));
    const std::string year = v == DwgFileVersion::R2000   ? "2000"
                             : v == DwgFileVersion::R2004 ? "2004"
                             : v == DwgFileVersion::R2007 ? "2007"
                             : v == DwgFileVersion::R2010 ? "2010"
                             : v == DwgFileVersion::R2013 ? "2013"
                                                          : "2018";
    EXPECT_EQ(kept_record_left_out_name(other, proxy),
              "MYAPP_THING (kept as read from a DWG " + year + " file, which only a save as DWG " + year +
                  " writes back)");
  }
}

TEST(DwgKeptRecords, AProxyWithoutARecordOfAVersionWrittenIsNotWritten) {
  DwgDocument doc = drawing(DwgFileVersion::R2018);
  DwgObject proxy;
  proxy.type = "ACAD_PROXY_OBJECT";
  proxy.handle = kThing;
  const std::vector<DxfPair> head{handle_pair(5, kThing), handle_pair(330, 0x10),
                                  DxfPair::text(100, "AcDbProxyObject"), DxfPair::integer(90, 499),
                                  DxfPair::integer(91, 500)};
  struct Case {
    const char* what;
    std::vector<DxfPair> groups;
  } cases[] = {
      {"data of DXF form", {DxfPair::integer(95, 0x21), DxfPair::integer(70, 1), DxfPair::integer(93, 0)}},
      {"no drawing format", {DxfPair::integer(70, 0), DxfPair::integer(93, 0)}},
      {"a version not written", {DxfPair::integer(95, 0x15), DxfPair::integer(70, 0), DxfPair::integer(93, 0)}},
      {"more bits than its chunks hold",
       {DxfPair::integer(95, 0x21), DxfPair::integer(70, 0), DxfPair::integer(93, 9), DxfPair::raw(310, "FF")}},
      {"a chunk that is no hexadecimal text",
       {DxfPair::integer(95, 0x21), DxfPair::integer(70, 0), DxfPair::integer(93, 8), DxfPair::raw(310, "F")}},
  };
  for (const Case& c : cases) {
    proxy.pairs = head;
    proxy.pairs.insert(proxy.pairs.end(), c.groups.begin(), c.groups.end());
    EXPECT_FALSE(encode(doc, proxy, nullptr)) << c.what;
  }
  proxy.pairs = head;
  proxy.pairs.insert(proxy.pairs.end(), {DxfPair::integer(95, 0x21), DxfPair::integer(70, 0), DxfPair::integer(93, 8),
                                         DxfPair::raw(310, "A5"), DxfPair::integer(94, 0)});
  EXPECT_TRUE(encode(doc, proxy, nullptr));
  proxy.pairs[4] = DxfPair::integer(91, 501);  // no such class
  EXPECT_FALSE(encode(doc, proxy, nullptr));
}


// A solid's data in a form its codec does not read (the binary modeller form), with a
// text and references of each kind besides.
bool binary_solid_encode(EncodeContext& ctx, PairCursor&) {
  ctx.data->b(false);
  ctx.data->bs(2);
  ctx.data->bl(77);
  ctx.text("a text of the solid");
  ctx.data->bd(-1.25);
  ctx.ref(RefKind::HardOwner, 0x30);
  ctx.ref(RefKind::HardPointer, 0);
  ctx.ref(RefKind::SoftPointer, 0x10);
  return true;
}

// An attribute that lives inside its insert: its codec finds too few bits.
bool short_attribute_encode(EncodeContext& ctx, PairCursor&) {
  ctx.data->b(true);
  return true;
}

TEST(DwgKeptRecords, AnEntityItsCodecCannotReadGoesBackAsItWasReadAtItsVersionOnly) {
  constexpr std::uint64_t kModel = 0x1F, kLayer = 0x11, kSolid = 0x2B;
  const ObjectCodec solid_codec{"3DSOLID", 38, true, nullptr, binary_solid_encode, nullptr};
  const ObjectCodec attribute_codec{"ATTRIB", 2, true, nullptr, short_attribute_encode, nullptr};
  for (const DwgFileVersion v : {DwgFileVersion::R2000, DwgFileVersion::R2004, DwgFileVersion::R2007,
                                 DwgFileVersion::R2010, DwgFileVersion::R2013, DwgFileVersion::R2018}) {
    SCOPED_TRACE(std::string(version_magic(v)));
    DwgDocument doc = drawing(v);
    DwgObject layer;
    layer.type = "LAYER";
    layer.handle = kLayer;
    layer.pairs = {handle_pair(5, kLayer), handle_pair(330, 2), DxfPair::text(100, "AcDbSymbolTableRecord"),
                   DxfPair::text(100, "AcDbLayerTableRecord"), DxfPair::text(2, "SOLIDS"), DxfPair::integer(70, 0)};
    doc.objects.push_back(layer);
    DwgObject solid;
    solid.type = "3DSOLID";
    solid.is_entity = true;
    solid.handle = kSolid;
    solid.owner = kModel;
    solid.pairs = {handle_pair(5, kSolid),        DxfPair::text(102, "{ACAD_XDICTIONARY"),
                   handle_pair(360, 0x31),        DxfPair::text(102, "}"),
                   handle_pair(330, kModel),      DxfPair::text(100, "AcDbEntity"),
                   DxfPair::text(8, "SOLIDS"),    DxfPair::integer(62, 3),
                   DxfPair::text(1001, "MYAPP"),  DxfPair::integer(1070, 9)};
    doc.objects.push_back(solid);
    doc.reindex();
    const IndexedLookup lookup(doc);
    auto encode_entity = [&](const DwgDocument& d, const DwgObject& o, const ObjectCodec* codec) {
      RecordEncodeEnv env{&d, &lookup, kModel, 0, &class_number, codec, &lookup, nullptr};
      return encode_record(o, env);
    };
    const auto written = encode_entity(doc, solid, &solid_codec);
    ASSERT_TRUE(written) << written.error();

    // Read back: the solid's codec refuses the binary form, so the rest of the record
    // after its common part is kept as read.
    RecordDecodeEnv read_env{&doc, kModel, 0, nullptr, nullptr, false, true};
    auto read = decode_record(*written, 0, read_env);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->failure, "");
    DwgObject proxy = read->object;
    ASSERT_EQ(proxy.type, "ACAD_PROXY_ENTITY");
    ASSERT_TRUE(proxy.is_entity);
    for (const std::size_t i : read->name_refs) {  // named as the read names them
      const DwgObject* named = doc.object(std::uint64_t(std::get<std::int64_t>(proxy.pairs[i].value)));
      proxy.pairs[i] = DxfPair::text(proxy.pairs[i].code, named ? std::string(record_name(*named)) : std::string());
    }
    const std::vector<DxfPair> head(proxy.pairs.begin(), proxy.pairs.begin() + 13);
    const std::vector<DxfPair> expected_head{
        handle_pair(5, kSolid),        DxfPair::text(102, "{ACAD_XDICTIONARY"), handle_pair(360, 0x31),
        DxfPair::text(102, "}"),       handle_pair(330, kModel),                DxfPair::text(100, "AcDbEntity"),
        DxfPair::text(8, "SOLIDS"),    DxfPair::integer(62, 3),                 DxfPair::text(100, "AcDbProxyEntity"),
        DxfPair::integer(90, 498),     DxfPair::integer(91, 38),                DxfPair::integer(95, version_code(v)),
        DxfPair::integer(70, 0)};
    EXPECT_EQ(head, expected_head);
    EXPECT_EQ(std::vector<DxfPair>(proxy.pairs.end() - 2, proxy.pairs.end()),
              (std::vector<DxfPair>{DxfPair::text(1001, "MYAPP"), DxfPair::integer(1070, 9)}));
    EXPECT_EQ(kept_record_name(doc, proxy), "3DSOLID");

    // Written back as the record it was, bit for bit.
    const auto again = encode_entity(doc, proxy, nullptr);
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(*again, *written);

    // A file of another version has no place for it.
    DwgDocument other = doc;
    other.version = v == DwgFileVersion::R2018 ? DwgFileVersion::R2013 : DwgFileVersion::R2018;
    EXPECT_FALSE(encode_entity(other, proxy, nullptr));
    EXPECT_TRUE(kept_record_left_out_name(other, proxy).starts_with("3DSOLID (kept as read from a DWG "));

    // An attribute goes with its insert, which the drawing holds only whole: it is not
    // kept this way, and neither is an entity whose common part is not read.
    DwgObject attribute = solid;
    attribute.type = "ATTRIB";
    const auto attribute_bytes = encode_entity(doc, attribute, &attribute_codec);
    ASSERT_TRUE(attribute_bytes);
    auto attribute_read = decode_record(*attribute_bytes, 0, read_env);
    ASSERT_TRUE(attribute_read);
    EXPECT_EQ(attribute_read->object.type, "ATTRIB");
    EXPECT_TRUE(attribute_read->object.undecoded());
    // Without the keep (the records read for checks) the solid stays raw too.
    RecordDecodeEnv check_env{&doc, kModel, 0, nullptr, nullptr, false, false};
    auto raw = decode_record(*written, 0, check_env);
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->object.type, "3DSOLID");
    EXPECT_FALSE(raw->failure.empty());
  }
}

}  // namespace
}  // namespace quodra::dwg
