// Writing DWG and reading it back: the empty drawing, a small drawing, the corpus
// sample through DXF and back, and damaged files failing as values.
#include <fmt/core.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <set>

#include "base/testing/corpus.h"
#include "dwg/codec/dwg_codec.h"
#include "dwg/codec/object_codec.h"
#include "dwg/codec/r2000/r2000_file.h"
#include "dwg/codec/r2004/data_storage_for_tests.h"
#include "dwg/codec/records/record_framing.h"
#include "dwg/codec/sample_files_for_tests.h"
#include "dwg/codec/small_documents_for_tests.h"

namespace quodra::dwg {
namespace {

using dxf::DxfPair;

std::string dxf_text(const DwgDocument& doc) {
  std::string out;
  auto ok = write_document_dxf(doc, [&](std::string_view s) {
    out += s;
    return true;
  });
  EXPECT_TRUE(ok) << ok.error();
  return out;
}

// A 2000 file whose object map is `entries`, appended and pointed at from the header.
void replace_object_map(std::vector<std::uint8_t>& file, std::span<const r2000::MapEntry> entries) {
  const std::uint64_t map_at = file.size();
  const auto map = r2000::encode_object_map(entries);
  file.insert(file.end(), map.begin(), map.end());
  for (std::size_t i = 0; i < 6; ++i)
    if (file[0x19 + 9 * i] == r2000::kObjectMap)
      for (int k = 0; k < 4; ++k) file[0x1A + 9 * i + k] = std::uint8_t(map_at >> (8 * k));
  const std::uint16_t crc = crc16(0, std::span(file).first(0x19 + 54)) ^ r2000::file_header_crc_mask(6);
  file[0x19 + 54] = std::uint8_t(crc & 0xFF);
  file[0x19 + 55] = std::uint8_t(crc >> 8);
}

// The decoded records by handle, for comparing two documents pair by pair.
std::map<std::uint64_t, const DwgObject*> by_handle(const DwgDocument& doc) {
  std::map<std::uint64_t, const DwgObject*> m;
  for (const auto& o : doc.objects) m[o.handle] = &o;
  return m;
}

// The viewport entity headers have no DXF form: a trip through DXF loses them and the
// writer makes them anew.
bool dxf_less(const DwgObject& o) {
  return o.type == "VX_TABLE_RECORD" || (o.type == "TABLE" && record_name(o) == "VX_TABLE_RECORD");
}

void expect_same_records(const DwgDocument& a, const DwgDocument& b, bool through_dxf = false) {
  auto ma = by_handle(a), mb = by_handle(b);
  if (through_dxf) {
    std::erase_if(ma, [](const auto& kv) { return dxf_less(*kv.second); });
    std::erase_if(mb, [](const auto& kv) { return dxf_less(*kv.second); });
  }
  for (const auto& [h, o] : mb)
    if (!ma.count(h)) ADD_FAILURE() << o->type << " " << std::hex << h << " added";
  for (const auto& [h, o] : ma) {
    auto it = mb.find(h);
    if (it == mb.end()) {
      ADD_FAILURE() << o->type << " " << std::hex << h << " lost";
      continue;
    }
    EXPECT_EQ(o->type, it->second->type) << std::hex << h;
    if (o->undecoded() || it->second->undecoded()) continue;
    EXPECT_EQ(o->pairs, it->second->pairs) << o->type << " " << std::hex << h;
  }
}

TEST(DwgWrite, EmptyDrawingGetsTheMinimumObjectsAndReadsBack) {
  auto bytes = write_dwg(DwgDocument{});
  ASSERT_TRUE(bytes) << bytes.error();
  auto read = read_dwg(*bytes);
  ASSERT_TRUE(read) << read.error();
  EXPECT_TRUE(read->report.objects_read);
  for (const auto& n : read->report.notices) ADD_FAILURE() << n.message;
  const auto& doc = read->document;
  std::map<std::string, int> types;
  for (const auto& o : doc.objects) ++types[o.type];
  EXPECT_EQ(types["TABLE"], 10);
  EXPECT_EQ(types["BLOCK_RECORD"], 2);
  EXPECT_EQ(types["BLOCK"], 2);
  EXPECT_EQ(types["ENDBLK"], 2);
  EXPECT_EQ(types["LAYOUT"], 2);
  EXPECT_EQ(types["LTYPE"], 3);
  EXPECT_EQ(types["ACDBPLACEHOLDER"], 1);
  // Written again, the file reads back the same.
  auto again = write_dwg(doc);
  ASSERT_TRUE(again) << again.error();
  auto reread = read_dwg(*again);
  ASSERT_TRUE(reread);
  expect_same_records(doc, reread->document);
  ASSERT_EQ(doc.header.size(), reread->document.header.size());
  for (std::size_t i = 0; i < doc.header.size(); ++i)
    EXPECT_EQ(doc.header[i], reread->document.header[i]) << i << ": " << doc.header[i].code << " "
                                                         << dxf::pair_value_to_string(doc.header[i]) << " / "
                                                         << dxf::pair_value_to_string(reread->document.header[i]);
}

TEST(DwgWrite, SmallDrawingFromDxfReadsBackPairForPair) {
  // A document with entities in model space and a block, read from DXF as the bridge
  // gives it, then written.
  const DwgDocument doc = line_and_circle_document();
  const std::uint64_t model = model_space_record(doc);
  ASSERT_NE(model, 0u);
  auto bytes = write_dwg(doc);
  ASSERT_TRUE(bytes) << bytes.error();
  auto read = read_dwg(*bytes);
  ASSERT_TRUE(read) << read.error();
  std::vector<const DwgObject*> entities;
  for (const auto& o : read->document.objects)
    if (o.is_entity && o.owner == model && o.type != "BLOCK" && o.type != "ENDBLK") entities.push_back(&o);
  ASSERT_EQ(entities.size(), 2u);
  EXPECT_EQ(entities[0]->type, "LINE");  // the prev/next chain keeps the order
  EXPECT_EQ(entities[1]->type, "CIRCLE");
  for (const auto* e : entities) EXPECT_FALSE(e->undecoded()) << e->type;
  // Through DXF text and back, the document writes the same records again.
  const std::string text = dxf_text(read->document);
  auto from_dxf = read_dxf_into_document(text);
  ASSERT_TRUE(from_dxf) << from_dxf.error();
  auto second = write_dwg(*from_dxf);
  ASSERT_TRUE(second) << second.error();
  auto reread = read_dwg(*second);
  ASSERT_TRUE(reread);
  expect_same_records(read->document, reread->document, true);
}

// A DWG string holds line breaks; the DXF text between the codec and the drawing carries
// them as escapes, and they come back.
TEST(DwgWrite, LineBreaksOfStringsComeBackThroughTheDxfText) {
  DwgDocument doc = written_minimum_document();
  add_entity_record(doc, model_space_record(doc), "LINE",
                    {DxfPair::text(100, "AcDbLine"), DxfPair::real(10, 1), DxfPair::real(20, 2), DxfPair::real(11, 4),
                     DxfPair::real(21, 6), DxfPair::text(1001, "APP"), DxfPair::text(1000, "two\r\nlines\n")},
                    0x900);
  doc.reindex();
  const std::string text = dxf_text(doc);
  EXPECT_NE(text.find("1000\r\ntwo\\U+000D\\U+000Alines\\U+000A\r\n"), std::string::npos);
  auto back = read_dxf_into_document(text);
  ASSERT_TRUE(back) << back.error();
  bool found = false;
  for (const auto& o : back->objects)
    for (const DxfPair& p : o.pairs)
      if (p.code == 1000) found = found || dxf::pair_value_to_string(p) == "two\r\nlines\n";
  EXPECT_TRUE(found);
}

TEST(DwgWrite, RecordsWithoutOrWithSharedHandlesGetTheirOwn) {
  DwgDocument doc = written_minimum_document();
  const std::uint64_t model = model_space_record(doc);
  for (std::uint64_t h : {0x700, 0x700, 0})
    add_entity_record(doc, model, "LINE",
                      {DxfPair::text(100, "AcDbLine"), DxfPair::real(10, double(h)), DxfPair::real(11, 1)}, h);
  auto bytes = write_dwg(doc);
  ASSERT_TRUE(bytes) << bytes.error();
  auto read = read_dwg(*bytes);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->report.left_out, 0u);
  std::set<std::uint64_t> handles;
  int lines = 0;
  for (const auto& o : read->document.objects) {
    EXPECT_TRUE(handles.insert(o.handle).second) << std::hex << o.handle;
    lines += o.type == "LINE";
  }
  EXPECT_EQ(lines, 3);
  EXPECT_TRUE(handles.count(0x700));
}

TEST(DwgWrite, EntitiesOfDxfWithoutHandlesLandInTheirSpace) {
  const std::string text =
      "  0\r\nSECTION\r\n  2\r\nHEADER\r\n  9\r\n$ACADVER\r\n  1\r\nAC1015\r\n  0\r\nENDSEC\r\n"
      "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n"
      "  0\r\nLINE\r\n100\r\nAcDbEntity\r\n  8\r\n0\r\n100\r\nAcDbLine\r\n 10\r\n1.0\r\n 11\r\n2.0\r\n"
      "  0\r\nCIRCLE\r\n100\r\nAcDbEntity\r\n 67\r\n1\r\n  8\r\n0\r\n100\r\nAcDbCircle\r\n 40\r\n3.0\r\n"
      "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
  auto doc = read_dxf_into_document(text);
  ASSERT_TRUE(doc) << doc.error();
  auto bytes = write_dwg(*doc);
  ASSERT_TRUE(bytes) << bytes.error();
  auto read = read_dwg(*bytes);
  ASSERT_TRUE(read) << read.error();
  std::map<std::string, std::string> space;  // entity type -> its block record's name
  for (const auto& o : read->document.objects)
    if (o.type == "LINE" || o.type == "CIRCLE")
      if (const auto* r = read->document.object(o.owner)) space[o.type] = std::string(record_name(*r));
  EXPECT_EQ(space["LINE"], "*Model_Space");
  EXPECT_EQ(space["CIRCLE"], "*Paper_Space");
}

TEST(DwgWrite, LaterVersionsAndRefusingSinksFailAsValues) {
  DwgDocument doc;
  doc.version = DwgFileVersion::R14;
  auto bytes = write_dwg(doc);
  ASSERT_FALSE(bytes);
  EXPECT_NE(bytes.error().find("AC1014"), std::string::npos);

  auto empty = read_dwg(*write_dwg(DwgDocument{}));
  ASSERT_TRUE(empty);
  std::size_t calls = 0;
  auto r = write_document_dxf(empty->document, [&](std::string_view) { return ++calls < 1; });
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "DXF output refused");
}

std::map<std::string, int> entity_types(const DwgDocument& doc) {
  std::map<std::string, int> m;
  for (const auto& o : doc.objects)
    if (o.is_entity) ++m[o.type];
  return m;
}

TEST(DwgWrite, SampleThroughDxfAndBackKeepsEveryEntity) {
  QUODRA_CORPUS_OR_SKIP();
  auto read = read_dwg(slurp(kSample2000));
  ASSERT_TRUE(read) << read.error();
  auto first = read_dxf_into_document(dxf_text(read->document));
  ASSERT_TRUE(first) << first.error();
  auto bytes = write_dwg(*first);
  ASSERT_TRUE(bytes) << bytes.error();
  auto back = read_dwg(*bytes);
  ASSERT_TRUE(back) << back.error();
  auto second = read_dxf_into_document(dxf_text(back->document));
  ASSERT_TRUE(second) << second.error();
  EXPECT_EQ(entity_types(*first), entity_types(*second));
}

// Truncated and bit-flipped copies of a file: every read ends, with a value.
// A 2013 file with a maintenance version of 3 or less would carry its section sizes in a
// form other readers take otherwise: it gets the maintenance version such files carry,
// and still reads back. Other versions keep the drawing's.
TEST(DwgWrite, A2013FileGetsAMaintenanceVersionAbove3) {
  struct Case {
    DwgFileVersion version;
    std::uint8_t given, written;
  };
  for (const Case& c : {Case{DwgFileVersion::R2010, 0, 0}, Case{DwgFileVersion::R2013, 0, 125},
                        Case{DwgFileVersion::R2013, 3, 125}, Case{DwgFileVersion::R2013, 105, 105},
                        Case{DwgFileVersion::R2018, 0, 0}}) {
    SCOPED_TRACE(std::string(version_magic(c.version)) + " " + std::to_string(c.given));
    DwgDocument doc = line_and_circle_document();
    doc.version = c.version;
    doc.maintenance = c.given;
    auto bytes = write_dwg(doc);
    ASSERT_TRUE(bytes) << bytes.error();
    ASSERT_GT(bytes->size(), 0x0Bu);
    EXPECT_EQ((*bytes)[0x0B], c.written);
    auto back = read_dwg(*bytes);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back->document.maintenance, c.written);
    EXPECT_EQ(std::count_if(back->document.objects.begin(), back->document.objects.end(),
                            [](const DwgObject& o) { return o.type == "LINE" || o.type == "CIRCLE"; }),
              2);
  }
}

TEST(DwgWrite, DamagedCopiesFailAsValues) {
  std::vector<std::uint8_t> bytes =
      std::filesystem::exists(kSample2000) ? slurp(kSample2000) : *write_dwg(DwgDocument{});
  std::mt19937 rng(7);
  for (std::size_t cut : {std::size_t(0), std::size_t(5), std::size_t(0x30), std::size_t(0x61), bytes.size() / 3,
                          bytes.size() / 2, bytes.size() - 1}) {
    std::vector<std::uint8_t> part(bytes.begin(), bytes.begin() + std::ptrdiff_t(cut));
    (void)read_dwg_section_map(part);
    (void)read_dwg(part);
  }
  for (int round = 0; round < 40; ++round) {
    auto copy = bytes;
    for (int k = 0; k < 16; ++k) copy[rng() % copy.size()] ^= std::uint8_t(1u << (rng() % 8));
    auto r = read_dwg(copy);
    if (r) (void)write_document_dxf(r->document, [](std::string_view) { return true; });
  }
  // A map that points thousands of handles at one large record: the read stops copying
  // it once the records hold more than the file could.
  {
    auto file = *write_dwg(DwgDocument{});
    const std::uint64_t record_at = file.size();
    const auto record = frame_record(std::vector<std::uint8_t>(60000, 0));
    file.insert(file.end(), record.begin(), record.end());
    std::vector<r2000::MapEntry> entries;
    for (std::uint64_t h = 0x1000; h < 0x1000 + 3000; ++h) entries.push_back({h, std::int64_t(record_at)});
    replace_object_map(file, entries);
    auto read = read_dwg(file);
    ASSERT_TRUE(read) << read.error();
    EXPECT_GT(read->report.left_out, 2900u);
    EXPECT_LT(read->document.objects.size(), 100u);
  }
  // An object map out of reach leaves the objects unread, and says so first.
  {
    auto file = *write_dwg(DwgDocument{});
    for (std::size_t i = 0; i < 6; ++i)
      if (file[0x19 + 9 * i] == r2000::kObjectMap)
        for (int k = 0; k < 4; ++k) file[0x1A + 9 * i + k] = 0x7F;
    file[0x30] ^= 1;  // and a file-header CRC that no longer matches either
    auto read = read_dwg(file);
    ASSERT_TRUE(read) << read.error();
    EXPECT_FALSE(read->report.objects_read);
    ASSERT_FALSE(read->report.notices.empty());
    EXPECT_EQ(read->report.notices.front().message, "Failsafe: the object map runs past the end of the file");
  }
  // A header whose locators point past the end fails with a message.
  auto broken = bytes;
  for (int i = 0; i < 4; ++i) broken[0x19 + 1 + i] = 0xFF;
  auto r = read_dwg(broken);
  ASSERT_FALSE(r);
  EXPECT_NE(r.error(), "");
}

// A map entry that repeats a handle is left out alone: every other record, before the
// repeat or after it, reads as in the sound file.
TEST(DwgWrite, ARepeatedMapEntryLeavesOutOnlyItself) {
  auto file = *write_dwg(line_and_circle_document());
  const auto sound = read_dwg(file);
  ASSERT_TRUE(sound) << sound.error();
  std::uint64_t at = 0;
  for (std::size_t i = 0; i < 6; ++i)
    if (file[0x19 + 9 * i] == r2000::kObjectMap)
      for (int k = 0; k < 4; ++k) at |= std::uint64_t(file[0x1A + 9 * i + k]) << (8 * k);
  auto entries = r2000::read_object_map(file, at, nullptr);
  ASSERT_TRUE(entries) << entries.error();
  ASSERT_GT(entries->size(), 4u);
  const r2000::MapEntry repeated = (*entries)[entries->size() / 2];
  entries->insert(entries->begin() + std::ptrdiff_t(entries->size() / 2), repeated);
  replace_object_map(file, *entries);

  auto read = read_dwg(file);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->report.left_out, 1u);
  ASSERT_EQ(read->report.notices.size(), 1u);
  EXPECT_EQ(read->report.notices[0].message,
            fmt::format("the object map lists handle {:X} twice or at a bad offset", repeated.handle));
  const auto got = by_handle(read->document), want = by_handle(sound->document);
  ASSERT_EQ(got.size(), want.size());
  for (const auto& [handle, o] : want) {
    ASSERT_TRUE(got.contains(handle)) << std::hex << handle;
    EXPECT_EQ(got.at(handle)->type, o->type) << std::hex << handle;
    EXPECT_EQ(got.at(handle)->pairs, o->pairs) << std::hex << handle;
  }
}

// What the writer cannot write whole is named: a solid without modeller text is left out
// (an empty shell would open as nothing) and a text longer than a DWG text holds is cut.
// The object map reads back chunk by chunk: a chunk failing its CRC is counted, and of
// several faults the first in the map's order is the one told.
TEST(DwgWrite, ObjectMapChunksAndTheirFaults) {
  std::vector<r2000::MapEntry> entries;
  for (std::uint64_t h = 1; h <= 3000; ++h) entries.push_back({h * 3, std::int64_t(h * 1000)});
  const auto map = r2000::encode_object_map(entries);
  const auto size_at = [&](std::size_t at) { return (std::size_t(map[at]) << 8) | map[at + 1]; };
  std::vector<std::size_t> starts;  // of each chunk, the closing one last
  for (std::size_t at = 0; at < map.size(); at += size_at(at) + 2) starts.push_back(at);
  ASSERT_GT(starts.size(), 4u);
  const auto body_end = [&](std::size_t k) { return starts[k] + size_at(starts[k]); };
  const struct Case {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> spoil;
    std::size_t bad_chunks;
    std::string failure;  // none when the entries read back
  } cases[] = {
      {"sound", [](auto&) {}, 0, ""},
      {"a CRC", [&](auto& m) { m[body_end(1)] ^= 1; }, 1, ""},
      {"an entry cut", [&](auto& m) { m[body_end(2) - 1] |= 0x80; }, 0, "the object map is damaged"},
      {"the end cut", [&](auto& m) { m.resize(starts.back()); }, 0, "the object map runs past the end of the file"},
      {"an entry, then the end", [&](auto& m) { m[body_end(1) - 1] |= 0x80, m.resize(starts[3] + 1); }, 0,
       "the object map is damaged"},
      {"a chunk size", [&](auto& m) { m[starts[2]] = 0, m[starts[2] + 1] = 1; }, 0, "the object map is damaged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto m = map;
    c.spoil(m);
    std::size_t bad = 0;
    auto read = r2000::read_object_map(m, 0, &bad);
    if (!c.failure.empty()) {
      ASSERT_FALSE(read);
      EXPECT_EQ(read.error(), c.failure);
      continue;
    }
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(bad, c.bad_chunks);
    ASSERT_EQ(read->size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
      EXPECT_EQ((*read)[i].handle, entries[i].handle);
      EXPECT_EQ((*read)[i].offset, entries[i].offset);
    }
  }
}

TEST(DwgWrite, SolidsWithoutModellerTextAreLeftOutAndCutTextsNamed) {
  using dxf::DxfPair;
  for (DwgFileVersion v : {DwgFileVersion::R2000, DwgFileVersion::R2018}) {
    DwgDocument doc = written_minimum_document();
    doc.version = v;
    const std::uint64_t model = model_space_record(doc);
    add_entity_record(doc, model, "REGION", {DxfPair::text(100, "AcDbModelerGeometry"), DxfPair::integer(70, 1)});
    add_entity_record(doc, model, "3DSOLID", {DxfPair::text(100, "AcDbModelerGeometry"), DxfPair::integer(70, 1),
                                              DxfPair::text(1, "21800 0 1 0")});
    add_entity_record(doc, model, "MTEXT",
                      {DxfPair::text(100, "AcDbMText"), DxfPair::real(10, 0), DxfPair::real(20, 0), DxfPair::real(30, 0),
                       DxfPair::real(40, 1), DxfPair::text(1, std::string(70'000, 'y'))});
    add_entity_record(doc, model, "TEXT",
                      {DxfPair::text(100, "AcDbText"), DxfPair::real(10, 0), DxfPair::real(20, 0), DxfPair::real(30, 0),
                       DxfPair::real(40, 1), DxfPair::text(1, std::string(40'000, 'x')), DxfPair::text(100, "AcDbText")});
    std::vector<std::string> left_out;
    auto bytes = write_dwg_listing_left_out(doc, left_out);
    ASSERT_TRUE(bytes) << bytes.error();
    EXPECT_EQ(left_out, (std::vector<std::string>{"REGION", "MTEXT (a text cut to the 65534 characters a DWG text holds)"}));
    auto read = read_dwg(*bytes);
    ASSERT_TRUE(read) << read.error();
    std::map<std::string, std::size_t> texts;
    std::size_t regions = 0, solids = 0;
    for (const auto& o : read->document.objects) {
      regions += o.type == "REGION";
      solids += o.type == "3DSOLID";
      if (o.type == "TEXT" || o.type == "MTEXT")
        for (const auto& p : o.pairs)
          if (p.code == 1 || p.code == 3) texts[o.type] += dxf::pair_value_to_string(p).size();
    }
    EXPECT_EQ(regions, 0u);
    EXPECT_EQ(solids, 1u);
    EXPECT_EQ(texts["TEXT"], 40'000u) << "a text of 40,000 characters comes back whole";
    EXPECT_EQ(texts["MTEXT"], kMaxTextUnits);
  }
}

TEST(DwgWrite, TheDataStorageGoesBackWholeIntoAFileOfItsVersionWithTheSolidsItHoldsDataOf) {
  // Two regions in the form that names stored data: the storage holds the first's, the
  // second (made since the read) has none.
  for (DwgFileVersion v : {DwgFileVersion::R2013, DwgFileVersion::R2018}) {
    SCOPED_TRACE(std::string(version_magic(v)));
    DwgDocument doc = written_minimum_document();
    doc.version = v;
    const std::uint64_t model = model_space_record(doc);
    const std::uint64_t stored = doc.next_handle + 16, made = stored + 1;
    for (std::uint64_t h : {stored, made})
      add_entity_record(doc, model, "REGION", {DxfPair::text(100, "AcDbModelerGeometry"), DxfPair::integer(290, 0)}, h);
    doc.next_handle = made + 1;
    doc.data_storage_section = r2004::small_storage(stored);
    doc.data_storage_version = DwgFileVersion::R2013;
    doc.reindex();
    std::vector<std::string> left_out;
    auto bytes = write_dwg_listing_left_out(doc, left_out);
    ASSERT_TRUE(bytes) << bytes.error();
    auto read = read_dwg(*bytes);
    ASSERT_TRUE(read) << read.error();
    std::vector<std::uint64_t> regions;
    for (const auto& o : read->document.objects)
      if (o.type == "REGION") regions.push_back(o.handle);
    if (v == DwgFileVersion::R2013) {
      EXPECT_EQ(left_out, std::vector<std::string>{"REGION"});
      EXPECT_EQ(regions, std::vector<std::uint64_t>{stored});
      EXPECT_EQ(read->document.data_storage_section, r2004::small_storage(stored));
      // The DXF form carries the section as read, and a save from that form gets it.
      auto again = read_dxf_into_document(dxf_text(read->document));
      ASSERT_TRUE(again) << again.error();
      EXPECT_EQ(again->data_storage_version, DwgFileVersion::R2013);
      EXPECT_EQ(again->data_storage_section, r2004::small_storage(stored));
    } else {
      // Another version's file does not take the section: its data might not fit it.
      EXPECT_EQ(left_out, (std::vector<std::string>{"REGION", "REGION"}));
      EXPECT_TRUE(regions.empty());
      EXPECT_TRUE(read->document.data_storage_section.empty());
    }
  }
}

}  // namespace
}  // namespace quodra::dwg
