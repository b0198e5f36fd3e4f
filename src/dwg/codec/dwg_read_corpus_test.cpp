// The reader over the corpus's DWG 2000 sample: the sections verify, every record the
// map lists is read, and the entities per layout match the sample's DXF twin.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "base/ascii.h"
#include "base/testing/corpus.h"
#include "dwg/codec/dwg_codec.h"
#include "dwg/codec/dwg_records.h"
#include "dwg/codec/entity_counts_for_tests.h"
#include "dwg/codec/sample_files_for_tests.h"

namespace quodra::dwg {
namespace {

TEST(DwgReadCorpus, SampleReadsEveryListedRecord) {
  QUODRA_CORPUS_OR_SKIP();
  const auto bytes = slurp(kSample2000);
  auto read = read_dwg(bytes);
  ASSERT_TRUE(read) << read.error();
  const auto& r = read->report;
  EXPECT_TRUE(r.objects_read);
  EXPECT_EQ(r.listed, read->document.objects.size());
  EXPECT_EQ(read->document.classes.size(), 51u);
  EXPECT_EQ(read->document.classes.front().dxf_name, "ACDBDICTIONARYWDFLT");
  EXPECT_NE(header_value(read->document, "$ACADVER"), nullptr);
  // The file header, sections, map chunks and every record's CRC verify, and each record
  // frames (prologue, extended data, common part): what is left out is left to a codec.
  for (const auto& n : r.notices) EXPECT_TRUE(n.object_type.has_value()) << n.message;
  auto records = read_dwg_records(bytes);
  ASSERT_TRUE(records);
  ASSERT_EQ(records->size(), r.listed);
  for (const auto& rec : *records) {
    const bool codec_matter = rec.failure.empty() || rec.failure == "no codec reads its type" ||
                              rec.failure == "its codec could not read it" ||
                              rec.failure == "its fields run past the record";
    EXPECT_TRUE(codec_matter) << rec.object.type << " " << std::hex << rec.object.handle << ": " << rec.failure;
  }
}

std::vector<std::string> model_space_types(const DwgDocument& doc) {
  std::uint64_t model = 0;
  for (const auto& o : doc.objects)
    if (o.type == "BLOCK" && o.owner != 0)
      if (const auto* p = find_pair(o, 2); p && base::ascii_iequal(dxf::pair_value_to_string(*p), "*Model_Space"))
        model = o.owner;
  std::vector<std::string> out;
  for (const auto& o : doc.objects)
    if (o.is_entity && o.owner == model && o.type != "BLOCK" && o.type != "ENDBLK") out.push_back(o.type);
  return out;
}

TEST(DwgReadCorpus, EntitiesPerBlockMatchTheDxfTwin) {
  QUODRA_CORPUS_OR_SKIP();
  const std::filesystem::path dxf_path = quodra::testing::corpus_file("acadsharp/sample_AC1015_ascii.dxf");
  auto read = read_dwg(slurp(kSample2000));
  ASSERT_TRUE(read) << read.error();
  const auto text = slurp(dxf_path);
  auto twin = read_dxf_into_document(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
  ASSERT_TRUE(twin) << twin.error();
  auto a = entity_counts(read->document), b = entity_counts(*twin);
  for (const auto& [k, n] : b)
    EXPECT_EQ(a[k], n) << k.second << " in " << k.first;
  for (const auto& [k, n] : a)
    if (!b.count(k)) ADD_FAILURE() << k.second << " in " << k.first << " only in the DWG";
  // Each layout's viewports are numbered 1, 2, ... as in the twin.
  auto viewport_numbers = [](const DwgDocument& doc) {
    std::map<std::string, std::vector<std::int64_t>> out;
    for (const auto& o : doc.objects)
      if (o.type == "VIEWPORT")
        if (const auto* p = find_pair(o, 69); p && doc.object(o.owner))
          out[base::ascii_to_upper(record_name(*doc.object(o.owner)))].push_back(dxf::pair_value_as_int(*p));
    return out;
  };
  EXPECT_EQ(viewport_numbers(read->document), viewport_numbers(*twin));
  // Model space comes in drawing order: the entity links, stored or implied by handles.
  EXPECT_EQ(model_space_types(read->document), model_space_types(*twin));
}

TEST(DwgReadCorpus, BinaryDxfReadsAsItsTextTwin) {
  QUODRA_CORPUS_OR_SKIP();
  const std::filesystem::path text_path = quodra::testing::corpus_file("acadsharp/sample_AC1015_ascii.dxf");
  const std::filesystem::path binary_path = quodra::testing::corpus_file("acadsharp/sample_AC1015_binary.dxf");
  const auto t = slurp(text_path), b = slurp(binary_path);
  auto text = read_dxf_into_document(std::string_view(reinterpret_cast<const char*>(t.data()), t.size()));
  auto binary = read_dxf_into_document(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
  ASSERT_TRUE(text) << text.error();
  ASSERT_TRUE(binary) << binary.error();
  EXPECT_EQ(entity_counts(*text), entity_counts(*binary));
  EXPECT_EQ(text->classes.size(), binary->classes.size());
  EXPECT_EQ(text->objects.size(), binary->objects.size());
  EXPECT_EQ(text->code_page, binary->code_page);
}

}  // namespace
}  // namespace quodra::dwg
