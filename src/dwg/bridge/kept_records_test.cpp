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

}  // namespace
}  // namespace quodra::dwg
