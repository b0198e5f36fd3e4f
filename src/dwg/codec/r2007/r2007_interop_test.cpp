// Our 2007 files in the independent readers, where they read the corpus's 2007 sample:
// GDAL's CAD driver (ogrinfo) and ezdxf's DWG add-on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/testing/corpus.h"
#include "dwg/codec/dwg_codec.h"
#include "dwg/interop/run_program.h"

namespace quodra::dwg {
namespace {

namespace fs = std::filesystem;

// Reads the sample, writes it again as our own file and hands both to each external reader. A
// reader's verdict on our file counts only after it has opened the sample, so a reader without
// 2007 support cannot fail the test.
TEST(Dwg2007Interop, ReadersThatOpenTheSampleOpenOurFile) {
  if (!std::getenv("QUODRA_INTEROP")) GTEST_SKIP() << "interop tests run with QUODRA_INTEROP=1";
  QUODRA_CORPUS_OR_SKIP();
  const std::string sample = quodra::testing::corpus_file("acadsharp/sample_AC1021.dwg").string();
  std::ifstream in(sample, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  ASSERT_FALSE(bytes.empty()) << sample;
  auto read = read_dwg(bytes);
  ASSERT_TRUE(read) << read.error();
  auto ours = write_dwg(read->document);
  ASSERT_TRUE(ours) << ours.error();
  // The process id keeps test processes running at the same time out of each other's directory.
  const fs::path dir = fs::temp_directory_path() / ("quodra_dwg2007_interop_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string path = (dir / "ours.dwg").string();
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before a reader opens it.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(ours->data()), std::streamsize(ours->size()));

  const std::string ezdxf_open = "import sys, ezdxf.addons.dwg as d; d.readfile(sys.argv[1], crc_check=True)";
  const std::vector<std::vector<std::string>> readers = {{"/usr/bin/ogrinfo", "-ro", "-so", "-al"},
                                                         {"/usr/bin/python3", "-c", ezdxf_open}};
  int checked = 0;
  for (const auto& reader : readers) {
    if (!fs::exists(reader[0])) continue;
    // Works on a copy of the command, so the file name appended for the sample is not still there
    // when our file is tried.
    auto with = [&](const std::string& file) {
      auto argv = reader;
      argv.push_back(file);
      ProgramRun r = run_program(argv);
      return std::pair{r.status, r.output};
    };
    if (with(sample).first != 0) continue;  // this reader does not read 2007 files at all
    ++checked;
    const auto [status, out] = with(path);
    EXPECT_EQ(status, 0) << reader[0] << ": " << out;
  }
  // Reader failures above are EXPECTs, which do not return, so this cleanup is still reached; the
  // error_code overload keeps a failed removal from throwing.
  std::error_code ec;
  fs::remove_all(dir, ec);
  // Reported as skipped, not passed, because nothing was compared.
  if (checked == 0) GTEST_SKIP() << "no independent reader here opens the 2007 sample";
}

}  // namespace
}  // namespace quodra::dwg
