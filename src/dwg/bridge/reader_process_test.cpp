// The reader's child process: results come back whole; a crash, an endless loop, an
// endless allocation or an oversized reply end as the one failure sentence.
#include "dwg/bridge/reader_process.h"

#include <unistd.h>

#include <csignal>
#include <map>
#include <vector>

#include <gtest/gtest.h>

namespace quodra::dwg {
namespace {

ReaderLimits test_limits() {
  ReaderLimits l;
  l.extra_address_space = 256u << 20;
  l.cpu_seconds = 1;
  l.wall_time = std::chrono::milliseconds(1'000);
  l.max_reply_bytes = 1 << 20;
  return l;
}

TEST(DwgReaderProcess, ResultsAndFailuresComeBackWhole) {
  auto ok = run_in_child(
      [] {
        DwgImport r;
        r.dxf_text = std::string("  0\r\nEOF\r\n") + std::string(200'000, 'x');
        r.warnings = {"first", "", "third \u00d7"};
        r.unreadable_records = 7;
        r.left_out_types = {{"VISUALSTYLE", 4}, {"unknown", 3}};
        return std::expected<DwgImport, std::string>(r);
      },
      test_limits());
  ASSERT_TRUE(ok) << ok.error();
  EXPECT_EQ(ok->dxf_text.size(), 200'010u);
  EXPECT_EQ(ok->warnings, (std::vector<std::string>{"first", "", "third \u00d7"}));
  EXPECT_EQ(ok->unreadable_records, 7u);
  EXPECT_EQ(ok->left_out_types, (std::map<std::string, std::uint64_t>{{"VISUALSTYLE", 4}, {"unknown", 3}}));
  auto failed = run_in_child([] { return std::expected<DwgImport, std::string>(std::unexpected("DWG: bad map")); },
                             test_limits());
  EXPECT_EQ(failed.error(), "DWG: bad map");
}

TEST(DwgReaderProcess, AbnormalEndsBecomeTheReaderFailure) {
  struct Case {
    const char* what;
    std::function<std::expected<DwgImport, std::string>()> work;
  } cases[] = {
      {"crash", []() -> std::expected<DwgImport, std::string> {
         std::raise(SIGSEGV);
         return DwgImport{};
       }},
      {"throw", []() -> std::expected<DwgImport, std::string> { throw std::runtime_error("fault"); }},
      {"loop", []() -> std::expected<DwgImport, std::string> {
         volatile std::uint64_t n = 0;
         while (true) n = n + 1;
       }},
      {"sleep", []() -> std::expected<DwgImport, std::string> {
         ::sleep(30);
         return DwgImport{};
       }},
      {"allocate", []() -> std::expected<DwgImport, std::string> {
         std::vector<std::vector<char>> blocks;
         while (true) blocks.emplace_back(std::size_t(1) << 20, 'x');
       }},
      {"oversized reply", []() -> std::expected<DwgImport, std::string> {
         DwgImport r;
         r.dxf_text.assign(2u << 20, 'x');
         return r;
       }},
  };
  for (const auto& c : cases) {
#if defined(__SANITIZE_ADDRESS__)
    // The address-space limit is not set under the address sanitizer, which reserves
    // terabytes of shadow memory; an endless allocation would run until the deadline.
    if (std::string_view(c.what) == "allocate") continue;
#endif
    const auto start = std::chrono::steady_clock::now();
    auto r = run_in_child(c.work, test_limits());
    ASSERT_FALSE(r) << c.what;
    EXPECT_EQ(r.error(), "the DWG reader failed on this file") << c.what;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.what;
  }
}

TEST(DwgReaderProcess, TheIsolatedOpenGivesTheOpensOwnTexts) {
  EXPECT_EQ(import_dwg_isolated("AC1015", 5, 100).error(), "DWG: the file is 0.0 MB, larger than the 0.0 MB Quodra opens");
  auto r = import_dwg_isolated("not a drawing", 100, 1 << 20);
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().starts_with("DWG: ")) << r.error();
}

}  // namespace
}  // namespace quodra::dwg
