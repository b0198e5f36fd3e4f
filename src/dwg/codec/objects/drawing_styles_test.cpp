// Visual styles, materials and detail and section view styles: every one of the corpus's
// files of 2000 to 2018 reads them all, as the same drawings saved as DXF give them, and
// writes each back with the fields, texts and references it was read with; a style read
// from one version's file writes into every other version; damaged and out-of-form
// records are refused, never a crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <set>

#include <fmt/format.h>

#include "base/ascii.h"
#include "base/testing/corpus.h"
#include "dwg/codec/dwg_codec.h"
#include "dwg/codec/dwg_records.h"
#include "dwg/codec/entities/map_lookup_for_tests.h"
#include "dwg/codec/objects/codec_test_drawing.h"
#include "dwg/codec/r2004/string_stream.h"
#include "dwg/codec/sample_files_for_tests.h"
#include "dxf/pair_reader.h"

namespace quodra::dwg {
namespace {

using dxf::DxfPair;
using test::I;
using test::R;
using test::T;

constexpr std::string_view kKinds[] = {"VISUALSTYLE", "MATERIAL", "ACDBDETAILVIEWSTYLE", "ACDBSECTIONVIEWSTYLE"};

bool one_of_the_kinds(std::string_view type) {
  return std::find(std::begin(kKinds), std::end(kKinds), type) != std::end(kKinds);
}

std::span<const std::uint8_t> style_record_bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// The records as read, their name references left as the decimal text of their handles,
// which handle_of reads back (the extended data's applications).
struct HandleNames : MapLookup {
  std::uint64_t handle_of(std::string_view, std::string_view name) const override {
    std::uint64_t h = 0;
    std::from_chars(name.data(), name.data() + name.size(), h);
    return h;
  }
};

std::int32_t class_number(const DwgDocument& d, std::string_view name) {
  for (const auto& c : d.classes)
    if (base::ascii_iequal(c.dxf_name, name)) return c.number;
  return -1;
}

// The file's document as the record reader saw it: its version, code page and classes.
struct FileRecords {
  DwgDocument doc;
  std::vector<DecodedRecord> records;
};

FileRecords read_records(const std::string& bytes) {
  FileRecords f;
  auto read = read_dwg(style_record_bytes(bytes));
  EXPECT_TRUE(read.has_value());
  if (!read) return f;
  f.doc.version = read->document.version;
  f.doc.code_page = read->document.code_page;
  f.doc.classes = read->document.classes;
  auto records = read_dwg_records_with_bytes(style_record_bytes(bytes));
  EXPECT_TRUE(records.has_value());
  if (records) f.records = std::move(*records);
  return f;
}

// A record's data bytes taken apart: the main stream's bits after its size field, the
// texts of its string stream (2007 and later) and the handles its handle stream refers
// to, made absolute. Other programs write some references relative to the record's own
// handle and their texts without the terminating NUL, which this writer does not; the
// fields' bits are the same.
struct RecordStreams {
  std::vector<std::uint8_t> main;  // the bits, the last byte padded with zeros
  std::vector<std::string> texts;
  std::vector<std::uint64_t> handles;
};

RecordStreams split_streams(std::span<const std::uint8_t> data, DwgFileVersion version, std::uint64_t handle_bits) {
  RecordStreams s;
  BitReader r(data);
  std::uint64_t end = data.size() * 8 - handle_bits;
  if (version >= DwgFileVersion::R2010) {
    r.ot();
  } else {
    r.bs();
    end = r.rl();
  }
  const std::uint64_t begin = r.position();
  const std::uint64_t self = r.h().value;
  std::uint64_t main_end = end;
  if (version >= DwgFileVersion::R2007) {
    const auto at = r2004::locate_string_stream(data, begin, end);
    EXPECT_TRUE(at.has_value());
    if (!at) return s;
    main_end = at->main_end;
    BitReader texts(data, at->strings_begin, at->strings_end);
    while (texts.remaining() >= 16 && !texts.failed()) s.texts.push_back(texts.tu());
  }
  BitReader copy(data, begin, main_end);
  BitWriter main;
  while (copy.remaining() > 0) main.b(copy.b());
  s.main = main.take();
  BitReader h(data, end);
  while (h.remaining() >= 8 && !h.failed()) s.handles.push_back(h.handle_ref(self));
  while (!s.handles.empty() && s.handles.back() == 0) s.handles.pop_back();  // the padding
  return s;
}

// The data bytes inside a framed record (after its size and, from 2010 on, its handle
// stream's size; before the CRC), and that size.
std::pair<std::span<const std::uint8_t>, std::uint64_t> unframe_record(std::span<const std::uint8_t> record,
                                                                DwgFileVersion version) {
  BitReader ms(record);
  const std::uint64_t size = ms.ms();
  const std::uint64_t handle_bits = version >= DwgFileVersion::R2010 ? ms.umc() : 0;
  return {record.subspan(std::size_t(ms.position() / 8), std::size_t(size)), handle_bits};
}

TEST(DrawingStylesCorpus, EveryRecordDecodesAndWritesBackItsFields) {
  QUODRA_CORPUS_OR_SKIP();
  const auto files = quodra::testing::corpus_files_with_extension(".dwg");
  ASSERT_GE(files.size(), 16u);
  std::map<std::string, int> written;
  std::set<DwgFileVersion> versions;
  for (const auto& path : files) {
    SCOPED_TRACE(path.filename().string());
    const std::string bytes = slurp_string(path);
    FileRecords f = read_records(bytes);
    HandleNames names;
    RecordEncodeEnv env{&f.doc, &names, 0, 0, &class_number, nullptr};
    for (DecodedRecord& r : f.records) {
      if (!one_of_the_kinds(r.object.type)) continue;
      SCOPED_TRACE(r.object.type + " " + handle_text(r.object.handle));
      ASSERT_EQ(r.failure, "");
      EXPECT_EQ(r.main_stream_excess, 0);
      ASSERT_TRUE(r.object.raw.has_value());
      const DwgObject::Raw as_read = *r.object.raw;
      DwgObject obj = r.object;
      obj.raw.reset();
      for (auto at : r.name_refs)
        obj.pairs[at] = DxfPair::text(obj.pairs[at].code, std::to_string(pair_handle(obj.pairs[at])));
      auto again = encode_record(obj, env);
      ASSERT_TRUE(again.has_value()) << again.error();
      const auto* b = reinterpret_cast<const std::uint8_t*>(as_read.bytes.data());
      const auto [data, handle_bits] = unframe_record(*again, f.doc.version);
      const RecordStreams ours = split_streams(data, f.doc.version, handle_bits);
      const RecordStreams theirs =
          split_streams(std::span(b, as_read.bytes.size()), f.doc.version, as_read.handle_stream_bits);
      const auto differ = std::mismatch(ours.main.begin(), ours.main.end(), theirs.main.begin(), theirs.main.end());
      EXPECT_TRUE(differ.first == ours.main.end() && differ.second == theirs.main.end())
          << "main streams of " << ours.main.size() << " and " << theirs.main.size() << " bytes differ from byte "
          << (differ.first - ours.main.begin());
      EXPECT_EQ(ours.texts, theirs.texts);
      EXPECT_EQ(ours.handles, theirs.handles);
      ++written[r.object.type];
      versions.insert(f.doc.version);
    }
  }
  // Each sample drawing has 24 visual styles, its materials and a view style of each kind.
  EXPECT_EQ(written["VISUALSTYLE"], 24 * 16);
  EXPECT_EQ(written["MATERIAL"], 96);
  EXPECT_EQ(written["ACDBDETAILVIEWSTYLE"], 22);
  EXPECT_EQ(written["ACDBSECTIONVIEWSTYLE"], 22);
  EXPECT_EQ(versions.size(), 6u);
}

// The records of the kinds in a DXF file, each from its first subclass marker on.
std::map<std::uint64_t, std::vector<DxfPair>> twin_records(std::span<const DxfPair> pairs) {
  std::map<std::uint64_t, std::vector<DxfPair>> out;
  std::vector<DxfPair>* current = nullptr;
  bool open = false, body = false;
  for (const auto& p : pairs) {
    if (p.code == 0) {
      open = one_of_the_kinds(dxf::pair_value_to_string(p));
      current = nullptr;
      body = false;
      continue;
    }
    if (!open) continue;
    if (p.code == 5 && !current) current = &out[pair_handle(p)];
    body = body || p.code == 100;
    if (current && body) current->push_back(p);
  }
  return out;
}

// Where the two may differ: the colour number before a true colour's value (DXF gives
// the nearest indexed colour; the value is the colour); a black true colour whose value
// some writers leave out; and a visual style's lighting quality 3, which files before
// 2010 cannot hold (they store 2 where DXF says 3).
bool same_group(const std::vector<DxfPair>& ours, std::size_t i, const DxfPair& twin, DwgFileVersion version) {
  const DxfPair& a = ours[i];
  if (a.code != twin.code) return false;
  if (a.code >= 62 && a.code <= 67 && i + 1 < ours.size() && ours[i + 1].code == a.code + 358) return true;
  if (std::holds_alternative<double>(twin.value))
    return std::fabs(dxf::pair_value_as_real(a) - dxf::pair_value_as_real(twin)) <= 1e-12;
  const std::string x(base::trim_ascii(dxf::pair_value_to_string(a)));
  const std::string y(base::trim_ascii(dxf::pair_value_to_string(twin)));
  if (a.code == 72 && version < DwgFileVersion::R2010 && x == "2" && y == "3") return true;
  return x == y;
}

TEST(DrawingStylesCorpus, RecordsEqualTheDxfTwins) {
  QUODRA_CORPUS_OR_SKIP();
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const char* v : {"AC1015", "AC1018", "AC1021", "AC1024", "AC1027", "AC1032"})
    pairs.emplace_back(fmt::format("acadsharp/sample_{}.dwg", v), fmt::format("acadsharp/sample_{}_ascii.dxf", v));
  for (const char* k : {"ALIGNMENT", "BASEPOINT", "FLIP", "LINEAR", "LOOKUP", "POINT", "POLAR", "ROTATION", "VISIBILITY",
                        "XY"})
    pairs.emplace_back(fmt::format("acadsharp/dynamic-blocks/BLOCK{}PARAMETER.dwg", k),
                       fmt::format("acadsharp/dynamic-blocks/BLOCK{}PARAMETER.dxf", k));
  for (const auto& [dwg, dxf_file] : pairs) {
    SCOPED_TRACE(dwg);
    const std::string bytes = slurp_string(quodra::testing::corpus_file(dwg));
    auto read = read_dwg(style_record_bytes(bytes));
    ASSERT_TRUE(read.has_value()) << read.error();
    const std::string text = slurp_string(quodra::testing::corpus_file(dxf_file));
    auto twin_pairs = dxf::parse_dxf_text(text, 100'000'000);
    ASSERT_TRUE(twin_pairs.has_value());
    const auto twin = twin_records(*twin_pairs);
    std::size_t compared = 0;
    for (const DwgObject& o : read->document.objects) {
      if (!one_of_the_kinds(o.type)) continue;
      SCOPED_TRACE(o.type + " " + handle_text(o.handle));
      ASSERT_FALSE(o.undecoded());
      auto it = twin.find(o.handle);
      ASSERT_NE(it, twin.end());
      auto body = std::find_if(o.pairs.begin(), o.pairs.end(), [](const DxfPair& p) { return p.code == 100; });
      const std::vector<DxfPair> ours(body, o.pairs.end());
      std::vector<DxfPair> theirs = it->second;
      // Some writers leave a black true colour's value out.
      for (std::size_t i = 0; i + 1 < ours.size(); ++i)
        if (ours[i + 1].code == 420 && dxf::pair_value_as_int(ours[i + 1]) == 0 && i + 1 <= theirs.size() &&
            (i + 1 == theirs.size() || theirs[i + 1].code != 420))
          theirs.insert(theirs.begin() + std::ptrdiff_t(i + 1), ours[i + 1]);
      ASSERT_EQ(ours.size(), theirs.size());
      for (std::size_t i = 0; i < ours.size(); ++i)
        EXPECT_TRUE(same_group(ours, i, theirs[i], read->document.version))
            << i << ": " << ours[i].code << "=" << dxf::pair_value_to_string(ours[i]) << " against "
            << theirs[i].code << "=" << dxf::pair_value_to_string(theirs[i]);
      ++compared;
    }
    EXPECT_EQ(compared, twin.size());
  }
}

// Cut and bit-flipped copies of the records read as values: decoded or kept raw.
TEST(DrawingStylesCorpus, DamagedRecordsAreReadAsValues) {
  QUODRA_CORPUS_OR_SKIP();
  for (const auto& path : {kSample2000, kSample2007, quodra::testing::corpus_file("acadsharp/sample_AC1032.dwg")}) {
    FileRecords f = read_records(slurp_string(path));
    RecordDecodeEnv env;
    env.document = &f.doc;
    std::set<std::string> seen;
    for (const DecodedRecord& r : f.records) {
      if (!one_of_the_kinds(r.object.type) || !seen.insert(r.object.type).second) continue;
      const std::string& raw = r.object.raw->bytes;
      const std::vector<std::uint8_t> data(raw.begin(), raw.end());
      const std::uint64_t hs = r.object.raw->handle_stream_bits;
      for (std::size_t cut : {data.size() / 3, data.size() / 2, data.size() - 1})
        EXPECT_EQ(decode_record_data(std::span(data).first(cut), env, hs).object.type, r.object.type);
      for (std::size_t bit = 40; bit < data.size() * 8; bit += 13) {
        auto flipped = data;
        flipped[bit / 8] ^= std::uint8_t(0x80 >> (bit % 8));
        EXPECT_FALSE(decode_record_data(flipped, env, hs).object.type.empty());
      }
    }
    EXPECT_EQ(seen.size(), 4u) << path;
  }
}

// ---- without the corpus ----

constexpr DwgFileVersion kVersions[] = {DwgFileVersion::R2000, DwgFileVersion::R2004, DwgFileVersion::R2007,
                                        DwgFileVersion::R2010, DwgFileVersion::R2013, DwgFileVersion::R2018};

struct StyleDrawing : test::TestDrawing {
  explicit StyleDrawing(DwgFileVersion v) {
    doc.version = v;
    for (const char* c : {"ACDBDETAILVIEWSTYLE", "ACDBSECTIONVIEWSTYLE"}) {
      DwgClass k;
      k.number = 600 + std::int32_t(doc.classes.size());
      k.dxf_name = c;
      doc.classes.push_back(k);
    }
  }
  /// The record written at the drawing's version and read back.
  DwgObject again(const std::string& type, std::vector<DxfPair> body) const {
    return round_trip(test::record(type, 0x9F, 0x99, std::move(body)));
  }
  /// Whether the record's pairs write at the drawing's version.
  bool writes(const std::string& type, std::vector<DxfPair> body) const {
    RecordEncodeEnv e;
    e.document = &doc;
    e.lookup = this;
    e.class_number = &class_number;
    return encode_record(test::record(type, 0x9F, 0x99, std::move(body)), e).has_value();
  }
};

std::vector<DxfPair> body_of(const DwgObject& o) { return {o.pairs.begin() + 2, o.pairs.end()}; }

// A visual style as files before 2010 give it: opacity off (negative), specular
// highlights on (the modifier's bit 2), an edge colour of its own.
std::vector<DxfPair> old_visual_style() {
  return {T(100, "AcDbVisualStyle"), T(2, "Shaded"), I(70, 7), I(71, 1), I(72, 2), I(73, 1), I(90, 2), R(40, -0.6),
          R(41, 30.0), I(62, 5), I(63, 7), I(74, 1), I(91, 4), I(64, 7), I(65, 257), I(75, 1), I(175, 1), R(42, 1.0),
          I(92, 8), I(66, 3), R(43, 1.0), I(76, 1), I(77, 6), I(78, 2), I(67, 7), I(79, 5), I(170, 0), I(171, 4),
          I(290, 1), I(174, 0), I(93, 1), R(44, -50.0), I(173, 0), I(291, 1), R(45, 0.0)};
}

TEST(VisualStyle, AStyleWritesIntoEveryVersionAndBack) {
  for (DwgFileVersion v : kVersions) {
    SCOPED_TRACE(int(v));
    StyleDrawing at(v);
    const DwgObject read = at.again("VISUALSTYLE", old_visual_style());
    ASSERT_FALSE(read.pairs.empty());
    const auto body = body_of(read);
    // Each version's own form: the properties with their flags from 2010 on, listed by
    // value type after their count from 2013 on; the opacity positive with its bit off.
    auto first = [&](std::int32_t code) {
      return std::find_if(body.begin(), body.end(), [&](const DxfPair& p) { return p.code == code; });
    };
    EXPECT_EQ(first(177) != body.end(), v >= DwgFileVersion::R2010);
    if (v >= DwgFileVersion::R2013) {
      EXPECT_EQ(std::count_if(body.begin(), body.end(), [](const DxfPair& p) { return p.code == 176; }), 58);
    }
    if (v >= DwgFileVersion::R2010) {
      EXPECT_EQ(dxf::pair_value_as_real(*first(40)), 0.6);
    }
    // Written from this version's form into every version, the style reads back in the
    // old form as the one it started as.
    for (DwgFileVersion to : kVersions) {
      StyleDrawing there(to), back(DwgFileVersion::R2004);
      EXPECT_EQ(body_of(back.again("VISUALSTYLE", body_of(there.again("VISUALSTYLE", body)))), old_visual_style())
          << int(to);
    }
  }
}

TEST(VisualStyle, PairsInNoVersionsFormAreNotWritten) {
  StyleDrawing at(DwgFileVersion::R2018);
  auto cut = old_visual_style();
  cut.erase(cut.begin() + 11);  // the edge model
  auto listed = body_of(at.again("VISUALSTYLE", old_visual_style()));
  listed[5] = I(70, 57);  // a count of properties no version has
  for (const auto& pairs : {cut, listed}) EXPECT_FALSE(at.writes("VISUALSTYLE", pairs));
}

// A detail view style in the form DXF of 2004 and later gives it, its colours ByLayer.
std::vector<DxfPair> detail_style(std::int64_t boundary_color) {
  return {T(100, "AcDbModelDocViewStyle"), I(70, 0), T(3, "Metric50"), I(290, 0), T(100, "AcDbDetailViewStyle"),
          I(70, 0), I(71, 0), I(90, 3), I(71, 1), test::Hd(340, 0x11), I(62, 256), R(40, 5.0), test::Hd(340, 0),
          I(62, 256), R(40, 5.0), T(300, "I, O"), R(40, 10.0), I(280, 3), I(71, 2), test::Hd(340, 0x16), I(90, 25),
          I(62, boundary_color), I(71, 3), test::Hd(340, 0x11), I(62, 256), R(40, 5.0), I(90, 1), R(40, 20.0), I(90, 1),
          T(300, "%<\\AcVar ViewDetailId>%"), I(71, 4), test::Hd(340, 0x16), I(90, 25), I(62, 256), test::Hd(340, 0x16),
          I(90, 25), I(62, 256), I(280, 0)};
}

TEST(ViewStyle, AStyleReadsBackAtEveryVersion) {
  for (DwgFileVersion v : kVersions) {
    SCOPED_TRACE(int(v));
    StyleDrawing at(v);
    for (std::int64_t boundary : {256, 1}) {
      auto expected = detail_style(boundary);
      // Before 2004 the colours are listed only when one is not ByLayer: all of them, so
      // that each reads back in its place.
      if (v < DwgFileVersion::R2004 && boundary == 256)
        std::erase_if(expected, [](const DxfPair& p) { return p.code == 62; });
      // From 2018 on the model documentation part has a display name and flags.
      if (v >= DwgFileVersion::R2018) expected.insert(expected.begin() + 4, {T(300, "Metric50"), I(90, 0)});
      EXPECT_EQ(body_of(at.again("ACDBDETAILVIEWSTYLE", detail_style(boundary))), expected) << boundary;
    }
  }
}

TEST(ViewStyle, PairsOutOfPlaceAreNotWritten) {
  StyleDrawing at(DwgFileVersion::R2013);
  auto missing = detail_style(256);
  missing.erase(missing.begin() + 7);
  auto extra = detail_style(256);
  extra.push_back(R(40, 1.0));
  for (const auto& pairs : {missing, extra}) EXPECT_FALSE(at.writes("ACDBDETAILVIEWSTYLE", pairs));
}

// A material listing only what differs from the usual values: a diffuse colour of its
// own, a bump map with its file and a transform, a refraction map from a file.
std::vector<DxfPair> material() {
  std::vector<DxfPair> v = {T(100, "AcDbMaterial"), T(1, "Tiles"), T(2, "Blue tiles"), I(71, 1), I(91, -1023410177),
                            R(44, 0.85), I(77, 0), T(8, "tiles.bump.png")};
  for (int i = 0; i < 16; ++i) v.push_back(R(144, i % 5 == 0 ? (i == 15 ? 1.0 : 0.25) : 0.0));
  v.insert(v.end(), {R(145, 1.4), I(273, 1), T(9, "tiles.refr.png")});
  return v;
}

// The groups of the maps after the diffuse one, by their blend factor's group.
struct MapCodesForTest {
  std::int32_t blend, source, file, projection, tiling, auto_transform;
};
MapCodesForTest map_codes(std::int32_t blend) {
  switch (blend) {
    case 46: return {46, 77, 4, 78, 79, 170};
    case 48: return {48, 171, 6, 172, 173, 174};
    case 141: return {141, 175, 7, 176, 177, 178};
    case 143: return {143, 179, 8, 270, 271, 272};
    default: return {146, 273, 9, 274, 275, 276};
  }
}

TEST(Material, AMaterialReadsBackAtEveryVersion) {
  for (DwgFileVersion v : kVersions) {
    SCOPED_TRACE(int(v));
    StyleDrawing at(v);
    auto expected = material();
    // From 2007 on the channels follow, listed always.
    if (v >= DwgFileVersion::R2007) expected.push_back(I(94, 0));
    EXPECT_EQ(body_of(at.again("MATERIAL", material())), expected);
  }
}

// Every group listed, as some writers give a new drawing's materials: the specular
// colour's method as 73, no transforms, and a normal map after the others at the values
// of a map without an image.
TEST(Material, AMaterialListingEveryGroupWrites) {
  std::vector<DxfPair> every = {T(100, "AcDbMaterial"), T(1, "ByBlock"), T(2, ""), I(70, 0), R(40, 1.0), I(71, 1),
                                R(41, 1.0), I(91, -1023410177), R(42, 1.0), I(72, 1), T(3, ""), I(73, 1), I(74, 1),
                                I(75, 1), R(44, 0.5), I(73, 0), R(45, 1.0)};
  for (std::int32_t first : {46, 48, 141, 143, 146}) {
    if (first == 141) every.push_back(R(140, 1.0));
    if (first == 146) every.push_back(R(145, 1.0));
    const MapCodesForTest k = map_codes(first);
    every.insert(every.end(), {R(k.blend, 1.0), I(k.source, 1), T(k.file, ""), I(k.projection, 1), I(k.tiling, 1),
                               I(k.auto_transform, 1)});
  }
  every.insert(every.end(), {R(42, 1.0), I(72, 1), T(3, ""), I(73, 1), I(74, 1), I(75, 1), I(94, 63)});
  StyleDrawing at(DwgFileVersion::R2018);
  // What differs from the usual values: the diffuse colour, the maps' planar projection
  // and the refraction map's image source.
  EXPECT_EQ(body_of(at.again("MATERIAL", every)),
            (std::vector<DxfPair>{T(100, "AcDbMaterial"), T(1, "ByBlock"), I(71, 1), I(91, -1023410177), I(73, 1),
                                  I(78, 1), I(172, 1), I(176, 1), I(270, 1), I(273, 1), I(274, 1), I(94, 63)}));
}

TEST(Material, AProceduralMapOrAGroupOutOfPlaceIsNotWritten) {
  StyleDrawing at(DwgFileVersion::R2010);
  auto procedural = material();
  procedural.insert(procedural.begin() + 5, I(72, 2));  // the diffuse map's source
  auto out_of_place = material();
  std::swap(out_of_place[3], out_of_place[5]);
  for (const auto& pairs : {procedural, out_of_place}) EXPECT_FALSE(at.writes("MATERIAL", pairs));
}

}  // namespace
}  // namespace quodra::dwg
