// Our DWG files in independent readers: GDAL's CAD driver (ogrinfo) and ezdxf's DWG
// add-on, which checks the file header, section and class CRCs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/testing/corpus.h"
#include "base/testing/paths.h"
#include "dwg/codec/dwg_codec.h"
#include "dwg/codec/object_codec.h"
#include "dwg/codec/small_documents_for_tests.h"
#include "dwg/interop/run_program.h"

namespace quodra::dwg {
namespace {

namespace fs = std::filesystem;

// Gives each test a scratch directory that is removed afterwards.
class DwgInterop : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skip returns before dir_ is set, and TearDown still runs, hence its check for an empty
    // path. Only the variable's presence counts, not its value.
    if (!std::getenv("QUODRA_INTEROP")) GTEST_SKIP() << "interop tests run with QUODRA_INTEROP=1";
    // The process id keeps test processes running at the same time out of each other's files.
    dir_ = fs::temp_directory_path() / ("quodra_dwg_interop_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    // With the error_code overload a failed removal does not throw out of the teardown.
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }
  std::string save(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const fs::path p = dir_ / name;
    // The stream is a temporary, closed at the end of this statement, so the file is flushed
    // before another program opens its path.
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return p.string();
  }
  fs::path dir_;
};

// A drawing with a line and a circle in model space on layer 0.
std::vector<std::uint8_t> small_drawing() { return *write_dwg(line_and_circle_document()); }

TEST_F(DwgInterop, OurFilesOpenInGdalAndEzdxf) {
  // The order matters: files[1] below must be the small drawing, so the sample is appended after
  // these two.
  std::vector<std::string> files{save("empty.dwg", *write_dwg(DwgDocument{})), save("small.dwg", small_drawing())};
  const std::filesystem::path sample = quodra::testing::corpus_file("acadsharp/sample_AC1015.dwg");
  // Without the corpus sample the test still checks the two generated files.
  if (fs::exists(sample)) {
    std::ifstream in(sample, std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The sample goes from DWG to DXF text, back into a document and out as DWG, so the file
    // checked has passed through both codecs.
    auto read = read_dwg(bytes);
    ASSERT_TRUE(read) << read.error();
    std::string text;
    ASSERT_TRUE(write_document_dxf(read->document, [&](std::string_view s) {
      text += s;
      return true;
    }));
    auto doc = read_dxf_into_document(text);
    ASSERT_TRUE(doc) << doc.error();
    auto out = write_dwg(*doc);
    ASSERT_TRUE(out) << out.error();
    files.push_back(save("sample.dwg", *out));
  }
  for (const auto& f : files) {
    const ProgramRun gdal = run_program({"/usr/bin/ogrinfo", "-ro", "-so", "-al", f});
    // A missing ogrinfo fails here rather than skipping: the child exits with 127, which waitpid
    // reports as 32512.
    EXPECT_EQ(gdal.status, 0) << gdal.output;
    EXPECT_NE(gdal.output.find("using driver `CAD' successful"), std::string::npos) << gdal.output;
    // The printed text is searched as well as the status, so an error reported alongside a zero
    // exit still fails.
    EXPECT_EQ(gdal.output.find("ERROR"), std::string::npos) << gdal.output;
  }
  // GDAL sees the small drawing's two entities.
  const ProgramRun small = run_program({"/usr/bin/ogrinfo", "-ro", "-so", "-al", files[1]});
  EXPECT_NE(small.output.find("Feature Count: 2"), std::string::npos) << small.output;

  std::vector<std::string> command{"/usr/bin/python3", std::string(quodra::testing::source_dir()) + "/src/dwg/interop/ezdxf_dwg_check.py"};
  // The script gets all the paths in one run, so its single exit status answers for every file.
  command.insert(command.end(), files.begin(), files.end());
  const ProgramRun ezdxf = run_program(command);
  EXPECT_EQ(ezdxf.status, 0) << ezdxf.output;
}

}  // namespace
}  // namespace quodra::dwg
