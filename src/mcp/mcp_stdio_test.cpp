// The line loop: one reply line per answered line, nothing for blank lines, lossy
// UTF-8, the line-length cap, and the end of input.
#include "mcp/mcp_stdio.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "mcp/fake_target_test_support.h"

namespace quodra::mcp {
namespace {

// Feeds the bytes on a pipe from another thread and gives what the loop wrote.
std::string serve(std::string input, std::size_t max_line = kMaxMcpLine) {
  McpServer server;
  server.target = std::make_unique<testing::FakeTarget>();
  int fds[2];
  EXPECT_EQ(::pipe(fds), 0);
  // A pipe holds a limited amount, so writing a large input on this thread would block before the
  // loop began to read. Closing the write end is what gives the loop its end of input.
  std::thread writer([&] {
    std::size_t done = 0;
    while (done < input.size()) {
      ssize_t n = ::write(fds[1], input.data() + done, input.size() - done);
      if (n <= 0) break;
      done += std::size_t(n);
    }
    ::close(fds[1]);
  });
  std::FILE* out = std::tmpfile();
  auto r = serve_mcp_lines(server, fds[0], out, max_line);
  writer.join();
  ::close(fds[0]);
  EXPECT_TRUE(r) << r.error();
  // The stream was last written, so it must be repositioned before it may be read.
  std::rewind(out);
  std::string text;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, out)) text.append(buf, n);
  std::fclose(out);
  return text;
}

TEST(McpStdio, RepliesOneLineEach) {
  EXPECT_EQ(serve(""), "");
  EXPECT_EQ(serve("\n\n  \n{\"jsonrpc\":\"2.0\",\"method\":\"notifications/initialized\"}\n"), "");
  // The first request ends in CR LF and the second in nothing, yet both are answered.
  EXPECT_EQ(serve("{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\"}\r\n{\"jsonrpc\":\"2.0\",\"id\":2,\"method\":\"ping\"}"),
            "{\"id\":1,\"jsonrpc\":\"2.0\",\"result\":{}}\n{\"id\":2,\"jsonrpc\":\"2.0\",\"result\":{}}\n");
}

TEST(McpStdio, InvalidUtf8BecomesTheReplacementCharacter) {
  // The lone byte ff becomes the three bytes ef bf bd before the JSON is parsed, so the request
  // still gets its id back.
  std::string out = serve("{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"no\xff\"}\n");
  EXPECT_EQ(out, "{\"error\":{\"code\":-32601,\"message\":\"method `no\xef\xbf\xbd` not found\"},\"id\":1,\"jsonrpc\":\"2.0\"}\n");
}

TEST(McpStdio, OverLongLinesAreSkippedAndAnswered) {
  // With 300000 bytes of padding the line spans several reads of 65536 bytes, so the skipping has
  // to carry over from one to the next. The second copy has no line feed and is answered at the
  // end of input.
  std::string big = "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\",\"pad\":\"" + std::string(300000, 'x') + "\"}";
  std::string out = serve(big + "\n{\"jsonrpc\":\"2.0\",\"id\":2,\"method\":\"ping\"}\n" + big, 1000);
  EXPECT_EQ(out,
            "{\"error\":{\"code\":-32600,\"message\":\"line longer than 1000 bytes\"},\"id\":null,\"jsonrpc\":\"2.0\"}\n"
            "{\"id\":2,\"jsonrpc\":\"2.0\",\"result\":{}}\n"
            "{\"error\":{\"code\":-32600,\"message\":\"line longer than 1000 bytes\"},\"id\":null,\"jsonrpc\":\"2.0\"}\n");
}

TEST(McpStdio, WriteFailureEndsTheLoop) {
  McpServer server;
  server.target = std::make_unique<testing::FakeTarget>();
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  std::string line = "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\"}\n";
  ASSERT_EQ(::write(fds[1], line.data(), line.size()), ssize_t(line.size()));
  ::close(fds[1]);
  // Writes to this device fail with ENOSPC. The reply is small enough to sit in the stream's
  // buffer, so it is the flush that fails.
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  auto r = serve_mcp_lines(server, fds[0], full);
  ::close(fds[0]);
  std::fclose(full);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "No space left on device");
}

}  // namespace
}  // namespace quodra::mcp
