// The paged container over the corpus's samples of 2004, 2010, 2013 and 2018: the maps
// read, and every section's pages verify their checksums and unpack to the sizes given.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/testing/corpus.h"
#include "dwg/codec/r2004/r2004_file.h"
#include "dwg/codec/sample_files_for_tests.h"

namespace quodra::dwg::r2004 {
namespace {

class ContainerCorpus : public ::testing::TestWithParam<const char*> {};

TEST_P(ContainerCorpus, EverySectionUnpacksWithItsChecksums) {
  QUODRA_CORPUS_OR_SKIP();
  const std::string path = quodra::testing::corpus_file(std::string("acadsharp/sample_") + GetParam() + ".dwg").string();
  const auto bytes = slurp(path);
  auto c = read_container(bytes);
  ASSERT_TRUE(c) << c.error();
  EXPECT_TRUE(c->header_crc_ok);
  for (const char* name : {"AcDb:Header", "AcDb:Classes", "AcDb:Handles", "AcDb:AcDbObjects"})
    EXPECT_NE(c->section(name), nullptr) << name;
  for (const auto& s : c->sections) {
    if (s.name.empty()) continue;
    auto data = read_section(bytes, *c, s);
    ASSERT_TRUE(data) << data.error();
    EXPECT_EQ(data->size(), s.total_size);
  }
}

INSTANTIATE_TEST_SUITE_P(Samples, ContainerCorpus, ::testing::Values("AC1018", "AC1024", "AC1027", "AC1032"));

}  // namespace
}  // namespace quodra::dwg::r2004
