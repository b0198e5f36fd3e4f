// APPLOAD typed at the command line: one file a run, its name trimmed and unquoted.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/cmd/testing/session_fixture.h"

namespace quodra::lisp {
namespace {

namespace fs = std::filesystem;

// The blank in the folder's name puts one into every path used here, so a prompt that ended at a
// blank would fail. The process id keeps runs at the same time apart.
struct AppLoad : engine::testing::SessionFixture {
  fs::path folder = fs::temp_directory_path() / ("quodra appload " + std::to_string(::getpid()));
  void SetUp() override {
    SessionFixture::SetUp();
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }
  std::string write(const std::string& name, const std::string& text) {
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the path is handed out.
    std::ofstream(folder / name) << text;
    return (folder / name).string();
  }
};

TEST_F(AppLoad, LoadsTheNamedFile) {
  const std::string path = write("hello.lsp", "(defun c:hello () (princ \"hi\") (princ))");
  type("appload");
  EXPECT_EQ(engine::prompt_line(s), "APPLOAD Enter name of LISP file to load:");
  // The outer blanks go first and then the quotes; the blank within the path must stay.
  type("  \"" + path + "\" ");
  EXPECT_EQ(last_echo(), "hello.lsp successfully loaded.") << "shown by its file name";
  EXPECT_FALSE(s.running.has_value());
  type("hello");
  EXPECT_EQ(last_echo(), "hi");
}

TEST_F(AppLoad, RefusalsAndFailures) {
  type("appload");
  // No such file is written: the name alone brings the refusal, and a refusal ends the command.
  type("notes.txt");
  EXPECT_EQ(last_echo(), "notes.txt: not a LISP file (APPLOAD loads .lsp files)");
  EXPECT_FALSE(s.running.has_value());

  // A file that cannot be read leaves the prompt up; Enter gives up.
  const std::string missing = (folder / "missing.lsp").string();
  type("appload");
  type(missing);
  EXPECT_EQ(last_echo(), "invalid parameters for `appload`: " + missing + ": can't read the file");
  EXPECT_TRUE(s.running.has_value());
  enter();
  EXPECT_FALSE(s.running.has_value());

  // A load that fails says why and not that it succeeded; the file's code draws.
  const std::string bad = write("bad.lsp", "(car 1)");
  // The file's COMMAND call has to start LINE while APPLOAD is still handling its input. The setq
  // after it shows that the code ran on to its end.
  const std::string draws = write("draws.lsp", "(command \"line\" '(0 0) '(5 5) \"\") (setq done 1)");
  type("appload");
  type(bad);
  EXPECT_EQ(last_echo(), "; error: bad argument type: consp: 1");
  type("appload");
  type(draws);
  EXPECT_EQ(last_echo(), "draws.lsp successfully loaded.");
  EXPECT_FALSE(s.running.has_value());
  EXPECT_EQ(model_count(), 1u);
  type("!done");
  EXPECT_EQ(last_echo(), "1");
}

TEST_F(AppLoad, TheFilesCodeMayAskTheUser) {
  const std::string path = write("asks.lsp", "(setq where (getpoint \"Where: \"))");
  type("appload");
  type(path);
  // The getpoint is still unanswered here, yet APPLOAD has already reported and finished.
  EXPECT_EQ(last_echo(), "asks.lsp successfully loaded.") << "loaded while its request waits";
  EXPECT_EQ(engine::prompt_line(s), "Where: ");
  // The click answers the file's request, which lets the waiting setq complete.
  click(3, 4);
  type("!where");
  EXPECT_EQ(last_echo(), "(3.0 4.0 0.0)");
}

}  // namespace
}  // namespace quodra::lisp
