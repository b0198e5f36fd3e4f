// File kinds by extension, absolute prompt paths and the limited reads of user files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "doc/drawing.h"
#include "engine/files/file_access.h"
#include "engine/session/operations.h"

namespace quodra::engine {
namespace {

namespace fs = std::filesystem;

// "x.dxf.bak" shows that only the last dot counts. ".dxf" is DXF because its leading dot starts no
// extension and a missing extension means DXF, not because of its letters.
TEST(FileKind, ByExtensionAlone) {
  struct Case {
    const char* path;
    FileKind kind;
  };
  for (const Case& c : {Case{"PLAN.DWG", FileKind::Dwg}, {"plan.Dwg", FileKind::Dwg}, {"a.b.SVGZ", FileKind::Svgz},
                        {"x.dxf.bak", FileKind::Other}, {"plan", FileKind::Dxf}, {"plan.", FileKind::Dxf},
                        {".dxf", FileKind::Dxf}, {"dir/..", FileKind::Dxf}, {"/", FileKind::Dxf},
                        {"t.dwt", FileKind::Dwt}, {"p.png", FileKind::Png}, {"d.PDF", FileKind::Pdf},
                        {"s.svg", FileKind::Svg}})
    EXPECT_EQ(file_kind_from_extension(c.path), c.kind) << c.path;
}

// Without a document, relative names fall back to the process's folder; adding one with a path
// moves them beside its file. "/work" need not exist, since the path is worked out without
// touching the disk.
TEST(AbsolutePath, RelativeNamesLandBesideTheDrawing) {
  Session s = new_session();
  EXPECT_EQ(absolute_path(s, ""), fs::path());
  EXPECT_EQ(absolute_path(s, "out.csv"), fs::current_path() / "out.csv");
  EXPECT_EQ(absolute_path(s, "/abs/x"), fs::path("/abs/x"));
  add_document(s, std::make_shared<doc::Drawing>(doc::new_drawing()), "site", std::string("/work/site.dwg"));
  EXPECT_EQ(absolute_path(s, "out.csv"), fs::path("/work/out.csv"));
}

class ReadFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time out of each other's folder.
    dir_ = fs::temp_directory_path() / ("quodra_read_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path write(const std::string& name, std::string_view bytes) {
    fs::path p = dir_ / name;
    // The unnamed stream closes at the end of this statement, so the bytes are in the file before
    // its path is returned.
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  fs::path dir_;
};

TEST_F(ReadFile, LimitFolderLinkAndAssistant) {
  fs::path p = write("ten", "0123456789");
  EXPECT_EQ(*read_file_unless_assistant(p, 10), "0123456789");
  // Large enough for whole huge pages, and exactly at its limit.
  std::string big(std::size_t(5) << 20, '\0');
  // Neighbouring bytes step 15 letters (7919 mod 26) and the pattern repeats every 26 bytes. No
  // power of two is a multiple of 26, so a slice read to an offset wrong by such a size would
  // break the comparison.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = char('a' + (i * 7919) % 26);
  EXPECT_EQ(*read_file_unless_assistant(write("big", big), big.size()), big);
  // With limit 9 the reader asks for up to 10 bytes; getting the tenth is what shows the file is
  // too large.
  auto over = read_file_unless_assistant(p, 9);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().message, "file is larger than the 9-byte limit");
  // A folder can be opened for reading, so the refusal comes from the check of the opened file's
  // type.
  EXPECT_EQ(read_file_unless_assistant(dir_, 100).error().message, "not a regular file");
  // A link is followed to what it leads to, and that is judged.
  fs::create_symlink(p, dir_ / "link");
  EXPECT_EQ(read_file_unless_assistant(dir_ / "link", 100).value(), "0123456789");
  fs::create_directory_symlink(dir_, dir_ / "folder_link");
  EXPECT_EQ(read_file_unless_assistant(dir_ / "folder_link", 100).error().message, "not a regular file");
  // A FIFO without a writer is refused at once instead of waiting for one, also through a link.
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  fs::create_symlink(dir_ / "fifo", dir_ / "fifo_link");
  EXPECT_EQ(read_file_unless_assistant(dir_ / "fifo", 100).error().message, "not a regular file");
  EXPECT_EQ(read_file_unless_assistant(dir_ / "fifo_link", 100).error().message, "not a regular file");
  // A NUL would cut the name to "ten": nothing is opened.
  EXPECT_EQ(read_file_unless_assistant(p.string() + std::string("\0.dxf", 5), 100).error().message,
            kControlCharacterInPath);
  EXPECT_FALSE(read_file_unless_assistant(dir_ / "missing", 100));
  AssistantScope assistant(true);
  // The refusal comes before the path is opened, so even a missing file gives this text and not
  // the system's error.
  EXPECT_EQ(read_file_unless_assistant(dir_ / "missing", 100).error().message, kAssistantFileRefusal);
  // `p` exists and was read above, so the empty result is due to the assistant scope, which lasts
  // to the end of the test.
  EXPECT_FALSE(read_text_file_lossy(p));
}

TEST_F(ReadFile, LossyTextReplacesBadBytes) {
  // The byte FF never occurs in valid UTF-8; it alone is replaced, by the three bytes of U+FFFD,
  // and the letters around it survive.
  EXPECT_EQ(*read_text_file_lossy(write("t", "f\xFFo")), "f\xEF\xBF\xBDo");
  EXPECT_FALSE(read_text_file_lossy(dir_ / "missing"));
}

}  // namespace
}  // namespace quodra::engine
