#include "dxf/file_bytes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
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
