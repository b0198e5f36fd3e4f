// Application objects of a read DWG turned into proxy objects.
#include "dwg/bridge/application_objects.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "dwg/bridge/application_records_for_tests.h"
#include "dwg/bridge/read_report_messages.h"

namespace quodra::dwg {
namespace {

// Used for the object's handle in doc_with and for the handle inside most records. The two have to
// agree for a conversion, as the "another handle" case below shows.
constexpr std::uint64_t kHandle = 0x2A;

/// An R2000 record of class 500 owned by 0x10.
std::string r2000_record(std::uint64_t own_handle, int data_bits, const std::vector<ProxyReference>& refs) {
  return r2000_object_record(500, own_handle, 0x10, data_bits, refs);
}

// Gives a document whose single object holds only raw bytes. The Raw fields say R2000 and type 500
// whatever the record's own bytes say, so a test can make the record and the class list disagree.
// The type name comes from the caller and is not looked up in the classes.
DwgDocument doc_with(std::vector<DwgClass> classes, std::string record, std::string type = "MYAPP_THING") {
  DwgDocument doc;
  doc.classes = std::move(classes);
  DwgObject o;
  o.type = std::move(type);
  o.handle = kHandle;
  o.owner = 0x10;
  o.raw = DwgObject::Raw{std::move(record), DwgFileVersion::R2000, 500, 0};
  doc.objects.push_back(std::move(o));
  doc.reindex();
  return doc;
}

// The default number 500 equals the type code doc_with and r2000_record use. A test passes another
// number to leave the object without a class.
DwgClass object_class(std::string dxf_name, std::string cpp_name, std::int32_t number = 500) {
  DwgClass c;
  c.number = number;
  c.dxf_name = std::move(dxf_name);
  c.cpp_name = std::move(cpp_name);
  c.app_name = "MyApp";
  return c;
}

TEST(DwgApplicationObjects, CopiesBitsMostSignificantFirst) {
  const std::uint8_t bytes[] = {0b1011'0010, 0b1100'0000};
  BitReader r(bytes);
  auto bits = copy_stream_bits(16, 10, r, [](BitReader& x) { return x.b(); });
  ASSERT_TRUE(bits);
  EXPECT_EQ(bits->bits, 10u);
  // Bits nine and ten are both 1 and land at the top of the second byte, and the six unused low
  // bits stay 0.
  EXPECT_EQ(bits->bytes, (std::vector<std::uint8_t>{0b1011'0010, 0b1100'0000}));
  BitReader again(bytes);
  // One bit more than the 16 available is refused.
  EXPECT_FALSE(copy_stream_bits(16, 17, again, [](BitReader& x) { return x.b(); }));
  // With the available count at its maximum, only the cap on the count can refuse this one, which
  // is one above 4,294,967,295.
  EXPECT_FALSE(copy_stream_bits(UINT64_MAX, 4'294'967'296ull, again, [](BitReader& x) { return x.b(); }));
}

TEST(DwgApplicationObjects, ConvertsByTheFirstApplicationClassOfTheName) {
  const std::vector<ProxyReference> refs{{RefKind::HardPointer, 0x20}, {RefKind::SoftOwner, 0x21}};
  DwgDocument doc = doc_with({object_class("MYAPP_THING", "AcDbThing", 500), object_class("myapp_thing", "MyThing", 500)},
                             r2000_record(kHandle, 13, refs));
  convert_application_objects(doc);
  const DwgObject& o = doc.objects[0];
  ASSERT_EQ(o.type, "ACAD_PROXY_OBJECT");
  EXPECT_FALSE(o.raw);
  // The 13 alternating bits 10101010 10101 are padded with three zeros to AAA8, while 93 still
  // gives the true length of 13. The hard pointer comes out as 340 and the soft owner as 350, in
  // record order, and 94 closes the list. The record has no reactors and no extension dictionary,
  // so only the owner appears between the handle and the marker.
  const std::vector<dxf::DxfPair> expected{
      dxf::DxfPair::text(5, "2A"),         dxf::DxfPair::text(330, "10"),  dxf::DxfPair::text(100, "AcDbProxyObject"),
      dxf::DxfPair::integer(90, 499),      dxf::DxfPair::integer(91, 500), dxf::DxfPair::integer(95, 23),
      dxf::DxfPair::integer(70, 0),        dxf::DxfPair::integer(93, 13),  dxf::DxfPair::raw(310, "AAA8"),
      dxf::DxfPair::text(340, "20"),       dxf::DxfPair::text(350, "21"),  dxf::DxfPair::integer(94, 0)};
  EXPECT_EQ(o.pairs, expected);
  EXPECT_FALSE(unkept_types_message(doc));
}

// The drawing format names the record's version and, above it, the maintenance release
// of the file it came from.
TEST(DwgApplicationObjects, DrawingFormatCarriesTheMaintenanceRelease) {
  // The format is 23 plus the maintenance release times 65536: for 6 that is 393216 + 23 = 393239,
  // and for 255 it is 16711680 + 23 = 16711703.
  for (const auto& [maintenance, format] : {std::pair{0, 23}, std::pair{6, 393239}, std::pair{255, 16711703}}) {
    DwgDocument doc = doc_with({object_class("MYAPP_THING", "MyThing")}, r2000_record(kHandle, 8, {}));
    doc.maintenance = std::uint8_t(maintenance);
    convert_application_objects(doc);
    ASSERT_EQ(doc.objects[0].type, "ACAD_PROXY_OBJECT") << maintenance;
    const auto& pairs = doc.objects[0].pairs;
    const auto it = std::ranges::find_if(pairs, [](const dxf::DxfPair& p) { return p.code == 95; });
    ASSERT_NE(it, pairs.end()) << maintenance;
    EXPECT_EQ(*it, dxf::DxfPair::integer(95, format)) << maintenance;
  }
}

TEST(DwgApplicationObjects, ObjectsOfTheFormatsOwnClassesAreConvertedToo) {
  // A kind no codec reads is kept the same way, whoever defined its class.
  for (const DwgClass& c : {object_class("MYAPP_THING", "AcDbThing"), object_class("AcAd_Thing", "MyThing"),
                            object_class("acdbthing", "MyThing")}) {
    DwgDocument doc = doc_with({c}, r2000_record(kHandle, 8, {}), c.dxf_name);
    // The count is keyed by the type name the object had before it became a proxy.
    EXPECT_EQ(convert_application_objects(doc), (std::map<std::string, std::uint64_t>{{c.dxf_name, 1}}));
    EXPECT_EQ(doc.objects[0].type, "ACAD_PROXY_OBJECT") << c.dxf_name;
    EXPECT_FALSE(unkept_types_message(doc)) << c.dxf_name;
  }
}

TEST(DwgApplicationObjects, ObjectsThatStayUndecoded) {
  struct Case {
    const char* what;
    std::vector<DwgClass> classes;
    std::string record;
  } cases[] = {
      {"another handle", {object_class("MYAPP_THING", "MyThing")}, r2000_record(kHandle + 1, 8, {})},
      {"no class of its number", {object_class("MYAPP_THING", "MyThing", 501)}, r2000_record(kHandle, 8, {})},
      {"truncated", {object_class("MYAPP_THING", "MyThing")}, r2000_record(kHandle, 8, {}).substr(0, 3)},
      {"reference cut off",
       {object_class("MYAPP_THING", "MyThing")},
       [] {
         std::string r = r2000_record(kHandle, 8, {{RefKind::SoftPointer, 0x123456}});
         // The reference is the last thing written, so dropping the final byte always loses part
         // of its handle while everything before it stays readable.
         r.pop_back();
         return r;
       }()},
  };
  for (auto& c : cases) {
    // Every case names its first class MYAPP_THING, so the cases differ only in the record's bytes
    // or the class number. The three-byte record ends inside the 32-bit length that follows the
    // type code.
    const std::string type = c.classes[0].dxf_name;
    DwgDocument doc = doc_with(c.classes, c.record, type);
    convert_application_objects(doc);
    EXPECT_TRUE(doc.objects[0].undecoded()) << c.what;
    EXPECT_TRUE(unkept_types_message(doc)) << c.what;
  }
}

TEST(DwgApplicationObjects, TooManyReferencesLeaveTheObjectUndecoded) {
  // Together with the second half of the test this pins the limit: 100,001 references leave the
  // object undecoded, 100,000 still convert.
  std::vector<ProxyReference> refs(100'001, ProxyReference{RefKind::SoftPointer, 0x30});
  DwgDocument doc = doc_with({object_class("MYAPP_THING", "MyThing")}, r2000_record(kHandle, 8, refs));
  convert_application_objects(doc);
  EXPECT_TRUE(doc.objects[0].undecoded());
  refs.pop_back();
  DwgDocument fits = doc_with({object_class("MYAPP_THING", "MyThing")}, r2000_record(kHandle, 8, refs));
  convert_application_objects(fits);
  EXPECT_EQ(fits.objects[0].type, "ACAD_PROXY_OBJECT");
}

}  // namespace
}  // namespace quodra::dwg
