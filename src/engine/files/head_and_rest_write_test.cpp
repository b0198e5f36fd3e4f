// A file written from a read head and the rest of an open file: whole, or not at all.
#include "engine/files/head_and_rest_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/files/temp_dir_for_tests.h"
#include "engine/session/session.h"

namespace quodra::engine {
namespace {

std::string read_all(const std::filesystem::path& p) {
  auto r = read_bytes_unless_assistant(p);
  return r ? *r : "<unreadable>";
}

std::size_t entries(const std::filesystem::path& dir) {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
}

TEST(HeadAndRestWrite, HeadThenTheRestReplacesTheTarget) {
  TempDir dir;
  const auto source_path = dir.path / "source.bin", target = dir.path / "target.bin";
  std::string rest(20000, 'r');  // more than one read block
  ASSERT_TRUE(write_file_unless_assistant(source_path, "HEAD" + rest));
  ASSERT_TRUE(write_file_unless_assistant(target, "old"));
  const int fd = ::open(source_path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::lseek(fd, 4, SEEK_SET), 4);  // the head was read already
  ASSERT_TRUE(copy_file_atomic(target, "head", fd));
  ::close(fd);
  EXPECT_EQ(read_all(target), "head" + rest);
  EXPECT_EQ(entries(dir.path), 2u);  // no temporary file left behind
}

// A copy of a file only its owner may read is readable by its owner alone, whatever the
// umask gives new files; a file open to others gives its copy no more than the umask does.
TEST(HeadAndRestWrite, TheCopyIsNoMoreOpenThanItsSource) {
  TempDir dir;
  struct Case {
    mode_t source, copy;
  };
  const mode_t old_mask = ::umask(022);
  for (const Case c : {Case{0600, 0600}, Case{0640, 0640}, Case{0644, 0644}, Case{0666, 0644}, Case{0400, 0600}}) {
    const auto source_path = dir.path / "source.dxf", target = dir.path / "source.bak";
    std::filesystem::remove(target);
    ASSERT_TRUE(write_file_unless_assistant(source_path, "bytes"));
    ASSERT_EQ(::chmod(source_path.c_str(), c.source), 0);
    const int fd = ::open(source_path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(copy_file_atomic(target, "", fd));
    ::close(fd);
    struct stat st{};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, c.copy) << std::oct << c.source;
    ASSERT_EQ(::chmod(source_path.c_str(), 0600), 0);
  }
  ::umask(old_mask);
}

TEST(HeadAndRestWrite, FailuresLeaveTheTargetAlone) {
  TempDir dir;
  const auto target = dir.path / "target.bin";
  ASSERT_TRUE(write_file_unless_assistant(target, "old"));
  // A source that cannot be read (written-only descriptor).
  const int fd = ::open((dir.path / "w").c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  EXPECT_FALSE(copy_file_atomic(target, "head", fd));
  ::close(fd);
  EXPECT_EQ(read_all(target), "old");
  EXPECT_EQ(entries(dir.path), 2u);

  AssistantScope assistant(true);
  auto refused = copy_file_atomic(target, "head", -1);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, kAssistantFileRefusal);
}

}  // namespace
}  // namespace quodra::engine
