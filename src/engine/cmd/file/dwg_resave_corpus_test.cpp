// A DWG save must not change what it saves: every drawing of the corpus (DXF and DWG)
// saved as a DWG of its own version, that DWG opened and saved, and the result opened and
// saved again gives the same bytes. A drawing the writer refuses is named with its reason.
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/ascii.h"
#include "base/testing/corpus.h"
#include "engine/cmd/file/file_formats.h"
#include "engine/cmd/file/file_test_session.h"
#include "io/dxf_read/dxf_reader.h"

namespace quodra::engine {
namespace {

// What one drawing gave: a fault, a refusal of the writer, or nothing (the same bytes).
struct Outcome {
  std::string fault, refused;
};

Outcome resave(const std::filesystem::path& path) {
  const std::string bytes = slurp(path);
  std::expected<doc::Drawing, std::string> x;
  if (base::ascii_to_lower(path.extension().string()) == ".dwg") {
    x = read_dwg_bytes(bytes);
  } else if (auto read = io::read_dxf_document(bytes)) {
    x = std::move(*read);
  } else {
    x = std::unexpected(read.error().message);
  }
  if (!x) return {"does not open: " + x.error(), ""};
  const std::uint8_t version = drawing_version_index(*x);
  auto first = write_dwg_bytes(*x, version);
  if (!first) return {"", first.error()};
  // The first save gives new handles to what only a file holds (a layout's sheet
  // viewport, the parts of a multileader before 2007, a dimension's graphics), which the
  // reopened drawing keeps: a save of a DWG we wrote is the one that must not change.
  auto read = read_dwg_bytes(*first);
  if (!read) return {"its save does not open: " + read.error(), ""};
  auto a = write_dwg_bytes(*read, version);
  if (!a) return {"its save does not save again: " + a.error(), ""};
  auto opened = read_dwg_bytes(*a);
  if (!opened) return {"its second save does not open: " + opened.error(), ""};
  auto b = write_dwg_bytes(*opened, version);
  if (!b) return {"its second save does not save again: " + b.error(), ""};
  if (*a == *b) return {};
  const std::size_t n = std::min(a->size(), b->size());
  const auto at = std::mismatch(a->begin(), a->begin() + std::ptrdiff_t(n), b->begin()).first - a->begin();
  return {"the second save (" + std::to_string(b->size()) + " bytes) differs from the first (" +
              std::to_string(a->size()) + " bytes) from byte " + std::to_string(at),
          ""};
}

TEST(DwgResaveCorpus, ASecondSaveOfEverySavedDrawingGivesTheSameBytes) {
  QUODRA_CORPUS_OR_SKIP();
  std::vector<std::filesystem::path> files = quodra::testing::corpus_files_with_extension(".dwg");
  for (auto& p : quodra::testing::corpus_files_with_extension(".dxf")) files.push_back(std::move(p));
  ASSERT_GT(files.size(), 50u);
  std::vector<Outcome> outcomes(files.size());
  std::atomic<std::size_t> next = 0;
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t)
    workers.emplace_back([&] {
      for (std::size_t i; (i = next++) < files.size();) outcomes[i] = resave(files[i]);
    });
  for (std::thread& w : workers) w.join();
  std::size_t same = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const Outcome& o = outcomes[i];
    const std::string name = std::filesystem::relative(files[i], quodra::testing::corpus_dir()).generic_string();
    if (!o.refused.empty()) {
      std::cout << "skipped " << name << ": the DWG writer refuses it: " << o.refused << "\n";
    } else if (!o.fault.empty()) {
      ADD_FAILURE() << name << ": " << o.fault;
    } else {
      ++same;
    }
  }
  EXPECT_GT(same, files.size() / 2);
}

}  // namespace
}  // namespace quodra::engine
