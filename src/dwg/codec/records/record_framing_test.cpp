// The record framing against the worked LINE record, extended data items both ways, and
// damaged records kept raw instead of misread.
#include <gtest/gtest.h>

#include <map>

#include "dwg/codec/records/extended_data.h"
#include "dwg/codec/records/record_framing.h"

namespace quodra::dwg {
namespace {

using dxf::DxfPair;

// A LINE codec of the fields the worked example uses, standing in for the real one.
bool line_decode(DecodeContext& ctx, std::vector<DxfPair>& out) {
  BitReader& d = *ctx.data;
  const bool flat = d.b();
  Vec3 s, e;
  s.x = d.rd();
  // Each end coordinate is coded relative to the start coordinate of the same axis, so the start
  // value has to be read first and the axes are interleaved.
  e.x = d.dd(s.x);
  s.y = d.rd();
  e.y = d.dd(s.y);
  // A flat line has no z values in the stream; reading them anyway would shift every later field.
  if (!flat) {
    s.z = d.rd();
    e.z = d.dd(s.z);
  }
  const double thickness = d.bt();
  const Vec3 ext = d.be();
  out.push_back(DxfPair::text(100, "AcDbLine"));
  // Thickness 0 and the extrusion 0, 0, 1 below give no pairs, so a line that never had them comes
  // back with equal pairs.
  if (thickness != 0) out.push_back(DxfPair::real(39, thickness));
  for (auto [c, v] : {std::pair{10, s}, std::pair{11, e}}) {
    out.push_back(DxfPair::real(c, v.x));
    // The y and z codes lie 10 and 20 above the x code: 10, 20, 30 for the start and 11, 21, 31
    // for the end.
    out.push_back(DxfPair::real(c + 10, v.y));
    out.push_back(DxfPair::real(c + 20, v.z));
  }
  if (!(ext == Vec3{0, 0, 1})) {
    out.push_back(DxfPair::real(210, ext.x));
    out.push_back(DxfPair::real(220, ext.y));
    out.push_back(DxfPair::real(230, ext.z));
  }
  return true;
}

bool line_encode(EncodeContext& ctx, PairCursor& in) {
  // Pairs without the AcDbLine subclass fail here, which encode_record reports as an error.
  if (!in.enter("AcDbLine")) return false;
  BitWriter& d = *ctx.data;
  const Vec3 s = in.point(10), e = in.point(11);
  // Both z values must be exactly 0. The worked line is flat, while the second test's z values of
  // 3 and 6 take the longer form.
  const bool flat = s.z == 0 && e.z == 0;
  d.b(flat);
  d.rd(s.x);
  d.dd(e.x, s.x);
  d.rd(s.y);
  d.dd(e.y, s.y);
  if (!flat) {
    d.rd(s.z);
    d.dd(e.z, s.z);
  }
  d.bt(in.real(39));
  // The default given here is the value line_decode leaves out, which keeps both directions in
  // step.
  d.be(in.point(210, {0, 0, 1}));
  return true;
}

// The fixed code 19 is not negative, so encode_record never needs the class_number callback the
// tests leave null.
const ObjectCodec kLine{"LINE", 19, true, line_decode, line_encode, nullptr};

// Resolves names to handles and nothing else. With owned_entities empty and no link index, the
// records written in these tests get null previous and next links.
struct NamesOnlyLookup : DocumentLookup {
  std::map<std::pair<std::string, std::string>, std::uint64_t> names;
  std::uint64_t handle_of(std::string_view type, std::string_view name) const override {
    auto it = names.find({std::string(type), std::string(name)});
    // 0 is what encode_record takes as not found. The match is exact, so the letter case of type
    // and name counts.
    return it == names.end() ? 0 : it->second;
  }
  std::span<const std::uint64_t> owned_entities(std::uint64_t) const override { return {}; }
  std::uint64_t seqend_of(std::uint64_t) const override { return 0; }
  std::uint64_t block_entity_of(std::uint64_t) const override { return 0; }
  std::uint64_t endblk_of(std::uint64_t) const override { return 0; }
  std::span<const std::uint64_t> table_entries(std::uint64_t) const override { return {}; }
  const DwgObject* object(std::uint64_t) const override { return nullptr; }
};

// The 330 pair and the owner field name the same handle; cut() takes the pair when it is there.
DwgObject worked_line() {
  DwgObject line;
  line.type = "LINE";
  line.handle = 0x2A;
  line.owner = 0x1F;
  line.is_entity = true;
  line.pairs = {handle_pair(5, 0x2A),          handle_pair(330, 0x1F),    DxfPair::text(100, "AcDbEntity"),
                DxfPair::text(8, "0"),         DxfPair::text(100, "AcDbLine"), DxfPair::real(10, 0),
                DxfPair::real(20, 0),          DxfPair::real(30, 0),      DxfPair::real(11, 10),
                DxfPair::real(21, 5),          DxfPair::real(31, 0)};
  return line;
}

TEST(RecordFraming, WorkedLineRecordBitForBit) {
  DwgDocument doc;
  NamesOnlyLookup lookup;
  lookup.names[{"LAYER", "0"}] = 0x10;
  // The line's owner 0x1F is passed as the model space, so the record is written with mode 2 and
  // holds no owner handle.
  RecordEncodeEnv env{&doc, &lookup, 0x1F, 0x1E, nullptr, &kLine};
  auto bytes = encode_record(worked_line(), env);
  ASSERT_TRUE(bytes) << bytes.error();
  const std::vector<std::uint8_t> expected{
      0x31, 0x00, 0x44, 0xD6, 0xC0, 0x40, 0x00, 0x00, 0x4A, 0xA5, 0x34, 0x21, 0xD8, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x48, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x01, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0A, 0x20, 0x66, 0x08, 0x08, 0x0A, 0x22, 0x00, 0x0F, 0x14};
  EXPECT_EQ(*bytes, expected);

  // And back: the same pairs, the layer as a name reference to 0x10.
  DwgObject layer;
  // The space handles must be those used for encoding: the record does not store its owner, so the
  // 330 pair can only come back from the model space given here.
  RecordDecodeEnv denv{&doc, 0x1F, 0x1E, &kLine};
  auto rec = decode_record(expected, 0, denv);
  ASSERT_TRUE(rec);
  EXPECT_EQ(rec->failure, "");
  // 0 shows that the codec read exactly the bits its fields take, none left over and none too
  // many.
  EXPECT_EQ(rec->main_stream_excess, 0);
  EXPECT_EQ(rec->entity_mode, 2);
  EXPECT_TRUE(rec->links);
  ASSERT_EQ(rec->name_refs.size(), 1u);
  auto pairs = rec->object.pairs;
  // The decoder cannot know layer names yet, so the pair carries the handle as an integer; the
  // name is put in before the whole list is compared.
  EXPECT_EQ(pairs[rec->name_refs[0]], DxfPair::integer(8, 0x10));
  pairs[rec->name_refs[0]] = DxfPair::text(8, "0");
  EXPECT_EQ(pairs, worked_line().pairs);
}

TEST(RecordFraming, HeadPairsAndExtendedDataRoundTrip) {
  DwgDocument doc;
  NamesOnlyLookup lookup;
  lookup.names[{"LAYER", "Walls"}] = 0x11;
  lookup.names[{"LAYER", "0"}] = 0x10;
  lookup.names[{"LTYPE", "DASHED"}] = 0x14;
  lookup.names[{"APPID", "QUODRA"}] = 0x12;
  DwgObject line = worked_line();
  line.owner = 0x40;  // a block of its own: the owner is stored
  // The final check compares the lists in order, so these pairs stand as the decoder emits them.
  // The 330 inside the reactors group must not be taken for the owner, which is the later 330 with
  // 0x40.
  line.pairs = {handle_pair(5, 0x2A),
                DxfPair::text(102, "{ACAD_REACTORS"), handle_pair(330, 0x77), DxfPair::text(102, "}"),
                DxfPair::text(102, "{ACAD_XDICTIONARY"), handle_pair(360, 0x78), DxfPair::text(102, "}"),
                handle_pair(330, 0x40), DxfPair::text(100, "AcDbEntity"), DxfPair::text(8, "Walls"),
                DxfPair::text(6, "DASHED"), DxfPair::integer(62, 5), DxfPair::integer(370, 35),
                DxfPair::real(48, 2.5), DxfPair::integer(60, 1),
                DxfPair::text(100, "AcDbLine"), DxfPair::real(39, 2), DxfPair::real(10, 1), DxfPair::real(20, 2),
                DxfPair::real(30, 3), DxfPair::real(11, 4), DxfPair::real(21, 5), DxfPair::real(31, 6),
                DxfPair::text(1001, "QUODRA"), DxfPair::text(1000, "caf\xC3\xA9"), DxfPair::text(1002, "{"),
                DxfPair::integer(1070, -3), DxfPair::integer(1071, 70000), DxfPair::real(1040, 0.5),
                DxfPair::real(1010, 1), DxfPair::real(1020, 2), DxfPair::real(1030, 3),
                DxfPair::raw(1004, "00FF10"), handle_pair(1005, 0xABC), DxfPair::text(1003, "Walls"),
                DxfPair::text(1002, "}")};
  RecordEncodeEnv env{&doc, &lookup, 0x1F, 0x1E, nullptr, &kLine};
  auto bytes = encode_record(line, env);
  ASSERT_TRUE(bytes) << bytes.error();
  RecordDecodeEnv denv{&doc, 0x1F, 0x1E, &kLine};
  auto rec = decode_record(*bytes, 0, denv);
  ASSERT_TRUE(rec);
  ASSERT_EQ(rec->failure, "");
  // 0x40 is neither 0x1F nor 0x1E, so the owner is stored in the record and read back from it.
  EXPECT_EQ(rec->entity_mode, 0);
  EXPECT_EQ(rec->object.owner, 0x40u);
  // Resolve the name references as the reader does after the whole file.
  std::map<std::uint64_t, std::string> names{{0x11, "Walls"}, {0x14, "DASHED"}, {0x12, "QUODRA"}};
  auto pairs = rec->object.pairs;
  // Layer, linetype and application names all come back as handles. 0x11 is resolved twice, for
  // the 8 pair and for the 1003 pair in the extended data.
  for (auto i : rec->name_refs) pairs[i] = DxfPair::text(pairs[i].code, names[std::uint64_t(dxf::pair_value_as_int(pairs[i]))]);
  EXPECT_EQ(pairs, line.pairs);
}

// Handles in extended data (an entity, a layer) are stored with their most significant
// byte first, as the samples hold them: written so, and read back from bytes laid out so.
TEST(RecordFraming, ExtendedDataHandlesAreStoredMostSignificantByteFirst) {
  NamesOnlyLookup lookup;
  lookup.names[{"APPID", "QUODRA"}] = 0x12;
  lookup.names[{"LAYER", "Walls"}] = 0x8F5;
  const std::vector<DxfPair> xdata = {DxfPair::text(1001, "QUODRA"), handle_pair(1005, 0x6CC),
                                      DxfPair::text(1003, "Walls")};
  BitWriter w;
  encode_extended_data(w, DwgFileVersion::R2000, 30, xdata, &lookup);
  BitReader r(w.bytes(), 0, w.position());
  // Two items of nine bytes, one for the code (5 for 1005, 3 for 1003) and eight for the handle.
  // The application's handle follows the size and is not counted in it.
  ASSERT_EQ(r.bs(), 18);
  EXPECT_EQ(r.handle_ref(0), 0x12u);
  const std::string items = r.bytes(18);
  // The length is given because the text holds zero bytes; without it the string would end at the
  // first one.
  EXPECT_EQ(items, std::string("\x05\0\0\0\0\0\0\x06\xCC\x03\0\0\0\0\0\0\x08\xF5", 18));

  std::vector<DxfPair> out;
  std::vector<std::size_t> name_refs;
  // A fresh reader from bit 0, since the first has already moved past the data.
  BitReader again(w.bytes(), 0, w.position());
  ASSERT_TRUE(decode_extended_data(again, DwgFileVersion::R2000, 30, 0, out, name_refs));
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[1], handle_pair(1005, 0x6CC));
  EXPECT_EQ(dxf::pair_value_as_int(out[2]), 0x8F5);  // named once the whole file is read
}

TEST(RecordFraming, DamagedRecordsAreKeptRawOrRefused) {
  DwgDocument doc;
  NamesOnlyLookup lookup;
  lookup.names[{"LAYER", "0"}] = 0x10;
  RecordEncodeEnv env{&doc, &lookup, 0x1F, 0x1E, nullptr, &kLine};
  const auto good = *encode_record(worked_line(), env);
  RecordDecodeEnv denv{&doc, 0x1F, 0x1E, &kLine};

  auto flipped = good;
  // Changes one bit in the data and leaves the size alone, so the record still frames and only its
  // CRC disagrees.
  flipped[10] ^= 0x04;
  auto rec = decode_record(flipped, 0, denv);
  ASSERT_TRUE(rec);
  EXPECT_EQ(rec->failure, "its CRC does not match");
  EXPECT_TRUE(rec->object.undecoded());
  EXPECT_EQ(rec->object.type, "LINE");
  // A record read with a wrong CRC has no version, and encode_record refuses raw data without one.
  EXPECT_FALSE(encode_record(rec->object, env));  // damage is not written back under a valid CRC

  // A record whose size reaches past the file is refused; one past the end too.
  auto cut = std::vector<std::uint8_t>(good.begin(), good.end() - 3);
  // Three bytes short, the CRC and the last data byte lie outside the file, so there is no record
  // to return, not even a raw one.
  EXPECT_FALSE(decode_record(cut, 0, denv));
  EXPECT_FALSE(decode_record(good, good.size(), denv));

  // An endbit beyond the data (CRC made right again) keeps the record raw.
  auto bad_end = good;
  bad_end[4] = 0xFF;  // inside the RL endbit
  // Leaves out the two CRC bytes at the end but keeps the size at the front, the same range
  // frame_record covers.
  std::span<const std::uint8_t> body(bad_end.data(), bad_end.size() - 2);
  const auto crc = crc16(0xC0C1, body);
  // With a matching CRC the decoder gets past that check, so the failure comes from the endbit
  // itself.
  bad_end[bad_end.size() - 2] = std::uint8_t(crc & 0xFF);
  bad_end[bad_end.size() - 1] = std::uint8_t(crc >> 8);
  rec = decode_record(bad_end, 0, denv);
  ASSERT_TRUE(rec);
  EXPECT_TRUE(rec->object.undecoded());
  EXPECT_NE(rec->failure, "");

  // Raw records are written back byte for byte.
  auto again = encode_record(rec->object, env);
  ASSERT_TRUE(again);
  // frame_record builds the size and CRC anew around the kept data, so equality also shows that
  // both come out as they were read.
  EXPECT_EQ(*again, bad_end);
}

}  // namespace
}  // namespace quodra::dwg
