// The cell style maps of the corpus's samples (files of 2000, 2004 and 2007 carry one):
// read into the groups of their DXF twins, and written back as the records they were.
#include <gtest/gtest.h>

#include <algorithm>

#include "base/testing/corpus.h"
#include "dwg/codec/objects/codec_test_drawing.h"
#include "dwg/codec/document_lookup.h"
#include "dwg/codec/record_bytes_for_tests.h"
#include "dwg/codec/sample_files_for_tests.h"
#include "dxf/pair_reader.h"

namespace quodra::dwg {
namespace {

// The groups of a record from its first subclass marker on, handle values aside (the
// twin was saved on its own), as text.
std::vector<std::pair<int, std::string>> groups_of(std::span<const dxf::DxfPair> pairs) {
  std::vector<std::pair<int, std::string>> out;
  bool body = false;
  for (const auto& p : pairs) {
    if (p.code == 100) body = true;
    if (!body || p.code >= 1000) continue;
    out.emplace_back(p.code, p.code == 340 ? std::string("handle") : dxf::pair_value_to_string(p));
  }
  return out;
}

using test::Hd;
using test::I;
using test::R;
using test::T;

// A map with a cell style of every part (fill, content, margins, a border with its
// format and one without) and a cell style without properties of its own.
std::vector<dxf::DxfPair> map_pairs() {
  return {T(100, "AcDbCellStyleMap"), I(90, 2), T(300, "CELLSTYLE"), T(1, "TABLEFORMAT_BEGIN"), I(90, 5), I(170, 1),
          I(91, 3), I(92, 32768), I(62, 257), I(93, 1), T(300, "CONTENTFORMAT"), T(1, "CONTENTFORMAT_BEGIN"), I(90, 0),
          I(91, 4), I(92, 512), I(93, 0), T(300, "%lu2%pr3"), R(40, 0.5), R(140, 1), I(94, 5), I(62, 42), Hd(340, 0x11),
          R(144, 0.25), T(309, "CONTENTFORMAT_END"), I(171, 1), T(301, "MARGIN"), T(1, "CELLMARGIN_BEGIN"), R(40, 0.06),
          R(40, 0.07), R(40, 0.08), R(40, 0.09), R(40, 0.18), R(40, 0.19), T(309, "CELLMARGIN_END"), I(94, 2), I(95, 1),
          T(302, "GRIDFORMAT"), T(1, "GRIDFORMAT_BEGIN"), I(90, 0), I(91, 1), I(62, 0), I(420, 0x123456), I(92, -2),
          Hd(340, 0), I(93, 1), R(40, 0.045), T(309, "GRIDFORMAT_END"), T(309, "GRIDFORMAT_END"),
          T(309, "TABLEFORMAT_END"), T(1, "CELLSTYLE_BEGIN"), I(90, 1), I(91, 1), T(300, "_TITLE"),
          T(309, "CELLSTYLE_END"), T(300, "CELLSTYLE"), T(1, "TABLEFORMAT_BEGIN"), I(90, 5), I(170, 0),
          T(309, "TABLEFORMAT_END"), T(1, "CELLSTYLE_BEGIN"), I(90, 7), I(91, 2), T(300, "Totals"),
          T(309, "CELLSTYLE_END")};
}

TEST(CellStyleMap, AMapThroughItsBitsKeepsItsGroupsAtEveryVersion) {
  for (const DwgFileVersion v : {DwgFileVersion::R2000, DwgFileVersion::R2004, DwgFileVersion::R2007,
                                 DwgFileVersion::R2010, DwgFileVersion::R2013, DwgFileVersion::R2018}) {
    SCOPED_TRACE(std::string(version_magic(v)));
    test::TestDrawing t;
    t.doc.version = v;
    DwgClass c;
    c.number = 600;
    c.dxf_name = "CELLSTYLEMAP";
    t.doc.classes.push_back(c);
    const DwgObject in = test::record("CELLSTYLEMAP", 0x13D9, 0x104, map_pairs());
    EXPECT_EQ(t.round_trip(in).pairs, in.pairs);
  }
  // Groups out of their order are no map.
  test::TestDrawing t;
  DwgClass c;
  c.number = 600;
  c.dxf_name = "CELLSTYLEMAP";
  t.doc.classes.push_back(c);
  auto pairs = map_pairs();
  std::swap(pairs[6], pairs[7]);
  DwgObject bad = test::record("CELLSTYLEMAP", 0x13D9, 0x104, pairs);
  RecordEncodeEnv e;
  e.document = &t.doc;
  e.lookup = &t;
  e.class_number = [](const DwgDocument&, std::string_view) { return 600; };
  EXPECT_FALSE(encode_record(bad, e));
}

TEST(CellStyleMapCorpus, ReadAsTheTwinsAndWrittenBackAsRead) {
  QUODRA_CORPUS_OR_SKIP();
  for (const char* name : {"sample_AC1015", "sample_AC1018", "sample_AC1021"}) {
    SCOPED_TRACE(name);
    const auto bytes = slurp(quodra::testing::corpus_file(std::string("acadsharp/") + name + ".dwg"));
    auto read = read_dwg(bytes);
    ASSERT_TRUE(read) << read.error();
    const DwgObject* map = nullptr;
    for (const DwgObject& o : read->document.objects)
      if (o.type == "CELLSTYLEMAP") map = &o;
    ASSERT_TRUE(map && !map->pairs.empty()) << "the map decodes";

    const std::string twin = slurp_string(quodra::testing::corpus_file(std::string("acadsharp/") + name + "_ascii.dxf"));
    auto pairs = dxf::parse_dxf_text(twin, twin.size() + 1);
    ASSERT_TRUE(pairs);
    std::vector<dxf::DxfPair> twin_map;
    for (std::size_t i = 0; i + 1 < pairs->size(); ++i)
      if ((*pairs)[i].code == 0 && dxf::pair_value_to_string((*pairs)[i]) == "CELLSTYLEMAP") {
        for (std::size_t j = i + 1; j < pairs->size() && (*pairs)[j].code != 0; ++j) twin_map.push_back((*pairs)[j]);
        break;
      }
    EXPECT_EQ(groups_of(map->pairs), groups_of(twin_map));

    const IndexedLookup lookup(read->document);
    auto class_number = [](const DwgDocument& doc, std::string_view n) {
      for (const auto& c : doc.classes)
        if (c.dxf_name == n) return c.number;
      return -1;
    };
    RecordEncodeEnv env{&read->document, &lookup, 0, 0, class_number, nullptr, &lookup, nullptr};
    auto written = encode_record(*map, env);
    ASSERT_TRUE(written) << written.error();
    // Read back it is the map it was.
    RecordDecodeEnv back_env{&read->document, 0, 0, nullptr, nullptr};
    auto back = decode_record(*written, 0, back_env);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->failure, "");
    EXPECT_EQ(groups_of(back->object.pairs), groups_of(map->pairs));
    // Before 2007 the texts lie in the data: the record is the file's bit for bit, but for
    // the bits that pad its last byte (and so its CRC). From 2007 on the file's texts
    // lack the closing NUL ours carry.
    if (read->document.version >= DwgFileVersion::R2007) continue;
    const std::vector<std::uint8_t> original = file_records(bytes).at(map->handle);
    ASSERT_EQ(written->size(), original.size());
    EXPECT_TRUE(std::equal(written->begin(), written->end() - 3, original.begin()));
  }
}

}  // namespace
}  // namespace quodra::dwg
