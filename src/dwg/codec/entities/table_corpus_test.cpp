// Tables and table styles of the samples against their DXF twins: read from the DWG
// file they equal the twin's, and the twin's saved as DWG (2007, 2010, 2013, 2018)
// come back equal.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>

#include "base/testing/corpus.h"
#include "dwg/codec/dwg_codec.h"
#include "dwg/codec/object_codec.h"
#include "dwg/codec/sample_files_for_tests.h"

namespace quodra::dwg {
namespace {

// A DWG file read whole by the codec.
std::expected<DwgRead, std::string> read_dwg_file(const std::filesystem::path& path) {
  const std::string bytes = slurp_string(path);
  return read_dwg({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

// A table's own pairs (from its AcDbTable marker on, before extended data), each as text;
// reals to 12 significant digits and, when asked, a cell's block by its name (the twin
// was written on its own; a save keeps handles, while a read numbers anonymous blocks
// anew).
std::vector<std::string> table_pairs(const DwgDocument& doc, const DwgObject& o, bool block_names,
                                     std::string_view marker = "AcDbTable") {
  std::vector<std::string> out;
  bool in = false;
  for (const auto& p : o.pairs) {
    if (p.code == 100) in = dxf::pair_value_to_string(p) == marker;
    if (!in || p.code >= 1000) continue;
    std::string v = dxf::pair_value_to_string(p);
    if (std::holds_alternative<double>(p.value)) {
      char b[40];
      std::snprintf(b, sizeof b, "%.12g", std::get<double>(p.value));
      v = b;
    }
    if (p.code == 340 && block_names)
      if (const DwgObject* block = doc.object(pair_handle(p))) v = std::string(record_name(*block));
    out.push_back(std::to_string(p.code) + "=" + v);
  }
  return out;
}

std::map<std::uint64_t, std::vector<std::string>> tables(const DwgDocument& doc, bool block_names) {
  std::map<std::uint64_t, std::vector<std::string>> out;
  for (const auto& o : doc.objects)
    if (o.type == "ACAD_TABLE" && !o.undecoded()) out[o.handle] = table_pairs(doc, o, block_names);
  return out;
}

// A cell list with its merges in the form the read gives a 2010 and later table, which
// marks every cell of a range merged and gives the cells the anchor covers spans of 0;
// other programs write the anchor unmarked and the covered cells with spans of 1.
std::vector<std::string> with_read_merges(std::vector<std::string> pairs) {
  std::size_t cols = 0;
  struct Cell {
    std::size_t merged = 0, span_cols = 0, span_rows = 0;  // positions in `pairs`
  };
  std::vector<Cell> cells;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const std::string code = pairs[i].substr(0, pairs[i].find('='));
    if (code == "171") cells.emplace_back();
    if (code == "92" && cells.empty() && cols == 0) cols = std::stoul(pairs[i].substr(3));
    if (cells.empty()) continue;
    Cell& c = cells.back();
    std::size_t* at = code == "173" ? &c.merged : code == "175" ? &c.span_cols : code == "176" ? &c.span_rows : nullptr;
    if (at && *at == 0) *at = i;  // the cell's own, not those of its value
  }
  auto value = [&](std::size_t at) { return at ? std::stoul(pairs[at].substr(4)) : 1ul; };
  for (std::size_t k = 0; cols && k < cells.size(); ++k) {
    const std::size_t span_cols = value(cells[k].span_cols), span_rows = value(cells[k].span_rows);
    if (span_cols < 2 && span_rows < 2) continue;
    for (std::size_t r = 0; r < span_rows; ++r)
      for (std::size_t c = 0; c < span_cols; ++c) {
        const std::size_t n = k + r * cols + c;
        if (n >= cells.size() || !cells[n].merged || !cells[n].span_cols || !cells[n].span_rows) continue;
        pairs[cells[n].merged] = "173=1";
        if (n == k) continue;
        pairs[cells[n].span_cols] = "175=0";
        pairs[cells[n].span_rows] = "176=0";
      }
  }
  return pairs;
}

void expect_same_tables(const DwgDocument& got, const DwgDocument& want, bool block_names, bool read_merges = false) {
  auto a = tables(got, block_names), b = tables(want, block_names);
  if (read_merges)
    for (auto& [h, pairs] : b) pairs = with_read_merges(std::move(pairs));
  ASSERT_EQ(b.size(), 2u);
  for (const auto& [h, pairs] : b) {
    SCOPED_TRACE(handle_text(h));
    ASSERT_TRUE(a.contains(h));
    const auto& ours = a.at(h);
    for (std::size_t i = 0; i < std::min(ours.size(), pairs.size()); ++i)
      if (ours[i] != pairs[i]) {
        ADD_FAILURE() << "pair " << i << ": " << ours[i] << " against " << pairs[i];
        break;
      }
    EXPECT_EQ(ours.size(), pairs.size());
  }
}

TEST(TableCorpus, TheSample2007TablesReadAsTheirTwin) {
  QUODRA_CORPUS_OR_SKIP();
  auto read = read_dwg_file(kSample2007);
  ASSERT_TRUE(read) << read.error();
  auto twin = read_dxf_into_document(slurp_string(kTwin2007));
  ASSERT_TRUE(twin) << twin.error();
  expect_same_tables(read->document, *twin, true);
}

// From 2010 on the record holds the table's content structure; read, it gives the cell
// list its twin has, with the merges marked as the read marks them.
TEST(TableCorpus, TheTablesOf2010AndLaterReadAsTheirTwin) {
  QUODRA_CORPUS_OR_SKIP();
  for (const char* version : {"AC1024", "AC1027", "AC1032"}) {
    SCOPED_TRACE(version);
    const std::string dwg = quodra::testing::corpus_file(std::string("acadsharp/sample_") + version + ".dwg").string();
    const std::string dxf = quodra::testing::corpus_file(std::string("acadsharp/sample_") + version + "_ascii.dxf").string();
    auto read = read_dwg_file(dwg.c_str());
    ASSERT_TRUE(read) << read.error();
    auto twin = read_dxf_into_document(slurp_string(dxf.c_str()));
    ASSERT_TRUE(twin) << twin.error();
    expect_same_tables(read->document, *twin, true, true);
  }
}

TEST(TableCorpus, TheTwinsTablesSavedAs2007ComeBackEqual) {
  QUODRA_CORPUS_OR_SKIP();
  auto twin = read_dxf_into_document(slurp_string(kTwin2007));
  ASSERT_TRUE(twin) << twin.error();
  ASSERT_EQ(twin->version, DwgFileVersion::R2007);
  std::vector<std::string> left_out;
  auto bytes = write_dwg_listing_left_out(*twin, left_out);
  ASSERT_TRUE(bytes) << bytes.error();
  EXPECT_EQ(std::count(left_out.begin(), left_out.end(), "ACAD_TABLE"), 0);
  auto back = read_dwg(*bytes);
  ASSERT_TRUE(back) << back.error();
  expect_same_tables(back->document, *twin, false);
}

TEST(TableCorpus, TheTableStyleReadAndSavedAs2007EqualsTheTwins) {
  QUODRA_CORPUS_OR_SKIP();
  auto read = read_dwg_file(kSample2007);
  ASSERT_TRUE(read) << read.error();
  auto twin = read_dxf_into_document(slurp_string(kTwin2007));
  ASSERT_TRUE(twin) << twin.error();
  auto saved = write_dwg(*twin);
  ASSERT_TRUE(saved) << saved.error();
  auto back = read_dwg(*saved);
  ASSERT_TRUE(back) << back.error();
  const DwgObject* want = twin->object(0x87);
  ASSERT_TRUE(want && want->type == "TABLESTYLE");
  const auto expected = table_pairs(*twin, *want, false, "AcDbTableStyle");
  ASSERT_GT(expected.size(), 60u);
  for (const DwgDocument* doc : {&read->document, &back->document}) {
    const DwgObject* got = doc->object(0x87);
    ASSERT_TRUE(got && !got->undecoded());
    EXPECT_EQ(table_pairs(*doc, *got, false, "AcDbTableStyle"), expected);
  }
}

// Our DXF writer gives each cell its text alone (no value groups, no override bits): saved
// as 2007, a text becomes the cell's string value and an empty cell an empty value.
TEST(TableCorpus, CellsWithTextAloneSavedAs2007GetTheirValues) {
  QUODRA_CORPUS_OR_SKIP();
  auto doc = read_dxf_into_document(slurp_string(kTwin2007));
  ASSERT_TRUE(doc) << doc.error();
  DwgObject* table = doc->object(0x528);
  ASSERT_NE(table, nullptr);
  std::vector<dxf::DxfPair> legacy;
  bool in_value = false;
  std::vector<std::string> texts;
  for (const auto& p : table->pairs) {
    if (p.code == 301) {
      in_value = true;
      if (!legacy.empty() && legacy.back().code == 92) legacy.pop_back();
      continue;
    }
    if (in_value) {
      if (p.code == 1) texts.back() = dxf::pair_value_to_string(p);
      if (p.code == 304) {
        legacy.push_back(dxf::DxfPair::text(1, texts.back()));
        in_value = false;
      }
      continue;
    }
    if (p.code == 171) texts.emplace_back();
    legacy.push_back(p.code == 91 && !texts.empty() ? dxf::DxfPair::integer(91, 0) : p);
  }
  table->pairs = legacy;
  auto bytes = write_dwg(*doc);
  ASSERT_TRUE(bytes) << bytes.error();
  auto back = read_dwg(*bytes);
  ASSERT_TRUE(back) << back.error();
  const DwgObject* t = back->document.object(0x528);
  ASSERT_TRUE(t && !t->undecoded());
  std::vector<std::string> values, shown;
  for (std::size_t i = 0; i < t->pairs.size(); ++i)
    if (t->pairs[i].code == 301 && i + 3 < t->pairs.size()) {
      const bool empty = dxf::pair_value_as_int(t->pairs[i + 1]) == 7;
      values.push_back(empty ? "" : dxf::pair_value_to_string(t->pairs[i + 3]));
    } else if (t->pairs[i].code == 302) {
      shown.push_back(dxf::pair_value_to_string(t->pairs[i]));
    }
  EXPECT_EQ(values, texts);
  EXPECT_EQ(shown, texts);
}

// The samples of 2010 and later, each with its DXF twin.
struct Sample {
  const char* version;
  DwgFileVersion file_version;
};
constexpr Sample kContentSamples[] = {
    {"AC1024", DwgFileVersion::R2010}, {"AC1027", DwgFileVersion::R2013}, {"AC1032", DwgFileVersion::R2018}};

std::string sample_path(const Sample& s, const char* suffix) {
  return quodra::testing::corpus_file(std::string("acadsharp/sample_") + s.version + suffix).string();
}

// Checks that the tables read back refer to no table style, and takes the style
// references out of the tables of both documents.
void expect_default_style_and_drop(DwgDocument& back, DwgDocument& want) {
  for (DwgDocument* doc : {&back, &want})
    for (auto& o : doc->objects) {
      if (o.type != "ACAD_TABLE") continue;
      for (const auto& p : o.pairs)
        if (p.code == 342 && doc == &back) {
          EXPECT_EQ(pair_handle(p), 0u);
        }
      std::erase_if(o.pairs, [](const dxf::DxfPair& p) { return p.code == 342; });
    }
}

DwgDocument reread(const DwgDocument& doc) {
  std::vector<std::string> left_out;
  auto bytes = write_dwg_listing_left_out(doc, left_out);
  EXPECT_TRUE(bytes) << (bytes ? "" : bytes.error());
  if (!bytes) return {};
  EXPECT_EQ(std::count(left_out.begin(), left_out.end(), "ACAD_TABLE"), 0);
  auto back = read_dwg(*bytes);
  EXPECT_TRUE(back) << (back ? "" : back.error());
  return back ? std::move(back->document) : DwgDocument{};
}

// Saved at its own version, each sample's tables read back to the pairs they were read
// as, and its twin's tables to the twin's.
TEST(TableCorpus, TheTablesOf2010AndLaterSavedComeBackEqual) {
  QUODRA_CORPUS_OR_SKIP();
  for (const Sample& s : kContentSamples) {
    SCOPED_TRACE(s.version);
    const std::string dwg = sample_path(s, ".dwg"), dxf = sample_path(s, "_ascii.dxf");
    auto read = read_dwg_file(dwg.c_str());
    ASSERT_TRUE(read) << read.error();
    ASSERT_EQ(read->document.version, s.file_version);
    expect_same_tables(reread(read->document), read->document, false);

    auto twin = read_dxf_into_document(slurp_string(dxf.c_str()));
    ASSERT_TRUE(twin) << twin.error();
    ASSERT_EQ(twin->version, s.file_version);
    expect_same_tables(reread(*twin), *twin, false, true);
  }
}

// DWG to DXF text and back to DWG 2018 keeps the tables.
TEST(TableCorpus, TablesSurviveDwgToDxfToDwg2018) {
  QUODRA_CORPUS_OR_SKIP();
  const Sample& s = kContentSamples[2];
  const std::string dwg = sample_path(s, ".dwg");
  auto read = read_dwg_file(dwg.c_str());
  ASSERT_TRUE(read) << read.error();
  std::string text;
  ASSERT_TRUE(write_document_dxf(read->document, [&](std::string_view run) {
    text += run;
    return true;
  }));
  auto from_text = read_dxf_into_document(text);
  ASSERT_TRUE(from_text) << from_text.error();
  ASSERT_EQ(from_text->version, DwgFileVersion::R2018);
  expect_same_tables(reread(*from_text), read->document, false);
}

// Each sample's table style read equals its twin's, and the twin's saved at its
// version comes back equal.
TEST(TableCorpus, TheTableStylesOf2010AndLaterReadAndSavedEqualTheTwins) {
  QUODRA_CORPUS_OR_SKIP();
  for (const Sample& s : kContentSamples) {
    SCOPED_TRACE(s.version);
    const std::string dwg = sample_path(s, ".dwg"), dxf = sample_path(s, "_ascii.dxf");
    auto read = read_dwg_file(dwg.c_str());
    ASSERT_TRUE(read) << read.error();
    auto twin = read_dxf_into_document(slurp_string(dxf.c_str()));
    ASSERT_TRUE(twin) << twin.error();
    const DwgObject* want = twin->object(0x87);
    ASSERT_TRUE(want && want->type == "TABLESTYLE");
    const auto expected = table_pairs(*twin, *want, false, "AcDbTableStyle");
    ASSERT_GT(expected.size(), 60u);
    const DwgDocument back = reread(*twin);
    for (const DwgDocument* doc : {static_cast<const DwgDocument*>(&read->document), &back}) {
      const DwgObject* got = doc->object(0x87);
      ASSERT_TRUE(got && !got->undecoded());
      EXPECT_EQ(table_pairs(*doc, *got, false, "AcDbTableStyle"), expected);
    }
  }
}

// A table style whose groups the layout of 2010 and later cannot hold is left out, and
// the tables that used it come back with no style (the default), never with a reference
// to a record the file lacks.
TEST(TableCorpus, ATableWhoseStyleIsLeftOutComesBackWithTheDefault) {
  QUODRA_CORPUS_OR_SKIP();
  const Sample& s = kContentSamples[0];
  const std::string dxf = sample_path(s, "_ascii.dxf");
  auto twin = read_dxf_into_document(slurp_string(dxf.c_str()));
  ASSERT_TRUE(twin) << twin.error();
  DwgObject* style = twin->object(0x87);
  ASSERT_TRUE(style);
  for (auto& p : style->pairs)
    if (p.code == 71) p = dxf::DxfPair::integer(71, 1);  // a flow direction it has no field for
  std::vector<std::string> left_out;
  auto bytes = write_dwg_listing_left_out(*twin, left_out);
  ASSERT_TRUE(bytes) << bytes.error();
  EXPECT_EQ(std::count(left_out.begin(), left_out.end(), "TABLESTYLE"), 1);
  auto back = read_dwg(*bytes);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(back->document.object(0x87), nullptr);
  expect_default_style_and_drop(back->document, *twin);
  expect_same_tables(back->document, *twin, false, true);
}

}  // namespace
}  // namespace quodra::dwg
