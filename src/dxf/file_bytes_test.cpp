#include "dxf/file_bytes.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace fs = std::filesystem;
using quodra::dxf::read_file_bytes;

TEST(FileBytes, ReadsRegularFilesAndRefusesTheRest) {
  char name[] = "/tmp/quodra-file-bytes-XXXXXX";
  ASSERT_NE(::mkdtemp(name), nullptr);
  const fs::path dir = name;
  std::ofstream(dir / "a.dxf") << "0\nEOF\n";
  auto bytes = read_file_bytes((dir / "a.dxf").string());
  ASSERT_TRUE(bytes) << bytes.error();
  EXPECT_EQ(bytes->view(), "0\nEOF\n");
  EXPECT_FALSE(read_file_bytes(dir.string()));
  EXPECT_FALSE(read_file_bytes((dir / "missing.dxf").string()));
  // A FIFO nobody writes to must be refused at once, not waited on.
  ASSERT_EQ(::mkfifo((dir / "pipe.dxf").c_str(), 0600), 0);
  auto fifo = read_file_bytes((dir / "pipe.dxf").string());
  ASSERT_FALSE(fifo);
  EXPECT_NE(fifo.error().find("Invalid argument"), std::string::npos) << fifo.error();
  fs::remove_all(dir);
}

TEST(FileBytes, SlicedReadGivesTheFileAsItIs) {
  char name[] = "/tmp/quodra-file-slices-XXXXXX";
  ASSERT_NE(::mkdtemp(name), nullptr);
  const fs::path dir = name;
  // Large enough for four slices, with a size that is no multiple of a page.
  std::string text(std::size_t(17) << 20, '\0');
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = char('a' + (i * 7919 + i / 4096) % 26);
  text.resize(text.size() - 12345);
  std::ofstream(dir / "big.dxf", std::ios::binary) << text;
  auto bytes = read_file_bytes((dir / "big.dxf").string());
  ASSERT_TRUE(bytes) << bytes.error();
  EXPECT_TRUE(bytes->view() == text);
  // Asked for more than the file holds (it shrank since its size was taken): its bytes.
  const int fd = ::open((dir / "big.dxf").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  std::string buffer(text.size() + (std::size_t(3) << 20), 'x');
  auto got = quodra::dxf::pread_in_slices(fd, buffer.data(), buffer.size());
  ::close(fd);
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, text.size());
  EXPECT_TRUE(std::string_view(buffer).substr(0, text.size()) == text);
  fs::remove_all(dir);
}
