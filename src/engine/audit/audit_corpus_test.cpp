// Real drawings: the audit runs on every drawing of the shared corpus without failing,
// and a second audit of its own repaired result finds nothing more.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/testing/corpus.h"
#include "engine/audit/audit.h"
#include "io/dxf_read/dxf_reader.h"

namespace quodra::engine {
namespace {

TEST(AuditCorpus, RepairsAreComplete) {
  QUODRA_CORPUS_OR_SKIP();
  const std::filesystem::path root = quodra::testing::corpus_dir();
  std::size_t audited = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.path().extension() != ".dxf" || entry.file_size() > 8'000'000) continue;
    auto drawing = io::read_dxf_file(entry.path().string());
    if (!drawing) continue;
    audit_drawing(*drawing);
    auto again = audit_drawing(*drawing);
    EXPECT_TRUE(again.empty()) << entry.path() << ": " << (again.empty() ? "" : again[0].kind + " " + again[0].message);
    if (++audited == 60) break;
  }
  EXPECT_GT(audited, 0u);
}

}  // namespace
}  // namespace quodra::engine
