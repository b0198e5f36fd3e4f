// The control token file: path rule, trimming and the 1024-byte read, and the refusals
// of files and folders that are not private to this user.
#include "mcp/control_token.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

#include "mcp/control_token_test_support.h"

namespace quodra::mcp {
namespace {

using testing::RuntimeDir;

// Checks the token functions against real files in a temporary runtime folder that each test makes
// with its own RuntimeDir. The tests of content and refusals write a token first to get the
// private folder, then use put() to lay down bytes or a mode the writer would not produce. put()
// removes the old entry, closes the stream by ending its block so that the bytes are in the file,
// and sets the mode last, so the umask has no say in it.
void put(const std::filesystem::path& p, std::string_view bytes, mode_t mode = 0600) {
  std::filesystem::remove(p);
  { std::ofstream(p, std::ios::binary) << bytes; }
  ::chmod(p.c_str(), mode);
}

TEST(ControlToken, PathFollowsTheRuntimeFolderAndThePort) {
  RuntimeDir dir;
  EXPECT_EQ(control_token_path(7979).value(), dir.path / "quodra" / "vantel-control-7979.token");
  // Empty and relative values count as unset, and the reader passes the path error on unchanged.
  for (const char* value : {"", "relative/dir"}) {
    ::setenv("XDG_RUNTIME_DIR", value, 1);
    auto p = control_token_path(7979);
    ASSERT_FALSE(p);
    EXPECT_EQ(p.error().message, "XDG_RUNTIME_DIR is required for a private control token");
    EXPECT_EQ(read_control_token(7979).error().message, "XDG_RUNTIME_DIR is required for a private control token");
  }
  ::unsetenv("XDG_RUNTIME_DIR");
  EXPECT_FALSE(control_token_path(1));
}

TEST(ControlToken, WrittenTokenReadsBackForItsPortOnly) {
  RuntimeDir dir;
  ASSERT_TRUE(write_control_token(7979, "s3cret"));
  struct stat st {};
  ASSERT_EQ(::stat(control_token_path(7979)->c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat((dir.path / "quodra").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(read_control_token(7979).value(), "s3cret");
  // The ENOENT of the missing file, held in the system category, compares equal to the generic
  // condition.
  EXPECT_EQ(read_control_token(7980).error().code, std::errc::no_such_file_or_directory);
  ASSERT_TRUE(write_control_token(7979, "next"));  // a restart replaces the old file
  EXPECT_EQ(read_control_token(7979).value(), "next");
}

TEST(ControlToken, ContentRules) {
  RuntimeDir dir;
  ASSERT_TRUE(write_control_token(1, "x"));
  std::filesystem::path file = *control_token_path(1);
  std::string long_token(1024, 'a');
  // 1023 bytes plus a two-byte character: the read stops at 1024 with only the first byte of it,
  // so the error names index 1023, counted from 0.
  std::string cut_inside(1023, 'b');
  cut_inside += "\xc3\xa9";  // é across byte 1024
  struct Case {
    std::string bytes;
    std::string token;  // empty: expect the error below
    std::string error;
  };
  // The fourth case is 2000 bytes long, and the 976 after the limit vanish without an error.
  const Case cases[] = {
      {"tok\n", "tok", ""},
      {"  tok \r\n", "tok", ""},
      {"\xe2\x80\x83tok\xc2\xa0", "tok", ""},
      {long_token + std::string(976, 'z'), long_token, ""},
      {cut_inside + "tail", "", "stream did not contain valid UTF-8 (byte 1023)"},
      {"\n", "", "empty control token"},
      {"", "", "empty control token"},
  };
  for (const Case& c : cases) {
    put(file, c.bytes);
    auto t = read_control_token(1);
    if (c.token.empty()) {
      ASSERT_FALSE(t) << c.bytes;
      EXPECT_EQ(t.error().message, c.error);
      EXPECT_EQ(t.error().code, std::errc::illegal_byte_sequence);
    } else {
      ASSERT_TRUE(t) << c.bytes << ": " << t.error().message;
      EXPECT_EQ(*t, c.token);
    }
  }
}

TEST(ControlToken, RefusesFilesAndFoldersOthersCouldReach) {
  RuntimeDir dir;
  ASSERT_TRUE(write_control_token(2, "real"));
  std::filesystem::path file = *control_token_path(2);
  std::filesystem::path elsewhere = dir.path / "planted";
  put(elsewhere, "planted");

  std::filesystem::remove(file);
  // The link has the right name and leads to a private regular file of this user, so it is
  // O_NOFOLLOW that refuses it.
  std::filesystem::create_symlink(elsewhere, file);
  EXPECT_EQ(read_control_token(2).error().message, "the control token is not a plain file");
  std::filesystem::remove(file);
  std::filesystem::create_directory(file);
  EXPECT_EQ(read_control_token(2).error().message, "the control token is not a plain file");
  std::filesystem::remove(file);

  put(file, "readable", 0644);
  EXPECT_EQ(read_control_token(2).error().code, std::errc::permission_denied);

  put(file, "fine");
  ::chmod((dir.path / "quodra").c_str(), 0755);
  // The file itself is still private here; 0755 on its folder is enough to refuse both reading and
  // writing, and restoring 0700 makes the same file readable again.
  EXPECT_EQ(read_control_token(2).error().code, std::errc::permission_denied);
  EXPECT_FALSE(write_control_token(2, "x"));
  ::chmod((dir.path / "quodra").c_str(), 0700);
  EXPECT_EQ(read_control_token(2).value(), "fine");
}

}  // namespace
}  // namespace quodra::mcp
