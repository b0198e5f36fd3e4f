// A save must not change what it saves: every drawing of the corpus opened and saved as
// the program does (a DXF as DXF of its version and form, a DWG as DWG), and that file
// opened and saved, give the same bytes; and every drawing saved as a DWG of its own
// version, that DWG opened and saved, and the result opened and saved again give the
// same bytes all three times. A drawing the DWG writer refuses is named with its reason.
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
#include "engine/cmd/file/open_drawing.h"
#include "engine/cmd/file/save_drawing.h"
#include "engine/files/temp_dir_for_tests.h"
#include "io/dxf_read/dxf_reader.h"

namespace quodra::engine {
namespace {

// What one drawing gave: a fault, a refusal of the writer, or nothing (the same bytes).
struct Outcome {
  std::string fault, refused;
};

// Where two files first differ, or nothing when they are the same.
std::string difference(const std::string& a, const std::string& b) {
  if (a == b) return {};
  const std::size_t n = std::min(a.size(), b.size());
  const auto at = std::mismatch(a.begin(), a.begin() + std::ptrdiff_t(n), b.begin()).first - a.begin();
  return "the second save (" + std::to_string(b.size()) + " bytes) differs from the first (" + std::to_string(a.size()) +
         " bytes) from byte " + std::to_string(at);
}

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
  // The first DWG save leaves out what the DWG writer cannot write (and the save names
  // it), and all that hangs from it: that DWG opened and saved gives the same bytes.
  auto read = read_dwg_bytes(*first);
  if (!read) return {"its save does not open: " + read.error(), ""};
  auto a = write_dwg_bytes(*read, version);
  if (!a) return {"its save does not save again: " + a.error(), ""};
  if (std::string d = difference(*first, *a); !d.empty()) return {"saved from the first DWG save, " + d, ""};
  auto opened = read_dwg_bytes(*a);
  if (!opened) return {"its second save does not open: " + opened.error(), ""};
  auto b = write_dwg_bytes(*opened, version);
  if (!b) return {"its second save does not save again: " + b.error(), ""};
  return {difference(*a, *b), ""};
}

// Opened in a session, saved as a file of its kind under a new name (binary DXF stays
// binary), that file opened and saved under another: what differs, or nothing.
std::string session_resave(const std::filesystem::path& path, const std::filesystem::path& dir) {
  const std::string ext = base::ascii_to_lower(path.extension().string());
  const bool binary = slurp(path).starts_with("AutoCAD Binary DXF");
  Session s = session_with_line();
  std::string from = path.string();
  std::vector<std::string> saved;
  for (const char* name : {"first", "second"}) {
    auto opened = open_api(s, Json{{"path", from}});
    if (!opened) return "does not open: " + opened.error().text();
    const std::string to = (dir / (path.stem().string() + "_" + name + ext)).string();
    Json args{{"path", to}};
    if (binary) args["binary"] = true;
    if (auto r = saveas_api(s, args); !r) return "does not save: " + r.error().text();
    saved.push_back(slurp(to));
    from = to;
  }
  return difference(saved[0], saved[1]);
}

TEST(ResaveCorpus, EveryDrawingOpenedAndSavedTwiceGivesTheSameBytes) {
  QUODRA_CORPUS_OR_SKIP();
  TempDir dir;
  std::vector<std::filesystem::path> files = quodra::testing::corpus_files_with_extension(".dwg");
  for (auto& p : quodra::testing::corpus_files_with_extension(".dxf")) files.push_back(std::move(p));
  ASSERT_GT(files.size(), 50u);
  for (const auto& f : files)
    if (std::string fault = session_resave(f, dir.path); !fault.empty())
      ADD_FAILURE() << std::filesystem::relative(f, quodra::testing::corpus_dir()).generic_string() << ": " << fault;
}

TEST(ResaveCorpus, ASecondSaveOfEveryDrawingSavedAsDwgGivesTheSameBytes) {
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
