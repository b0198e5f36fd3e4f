// Reading on a worker thread gives the pairs of the plain read, in order, and its errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dxf/pair_pipeline.h"
#include "dxf/pair_writer.h"

namespace quodra::dxf {
namespace {

// A text file of n LINE records, large enough for the worker thread.
std::string many_lines(int n) {
  std::string s = "0\nSECTION\n2\nENTITIES\n";
  for (int i = 0; i < n; ++i) s += "0\nLINE\n8\n0\n10\n" + std::to_string(i) + "\n20\n0.5\n11\n1\n21\n2\n";
  return s + "0\nENDSEC\n0\nEOF\n";
}

// Walks the bytes in chunks on the worker thread: many chunks, joined they are the whole read.
void expect_chunked_walk_gives(const std::string& bytes, const std::vector<DxfPair>& whole) {
  auto stream = DxfPairStream::open(bytes, 50'000'000);
  ASSERT_TRUE(stream);
  std::vector<DxfPair> joined;
  std::size_t chunks = 0;
  auto walked = walk_pair_chunks(**stream, 4096, [&](std::vector<DxfPair>& c) {
    ++chunks;
    joined.insert(joined.end(), c.begin(), c.end());
  });
  ASSERT_TRUE(walked) << walked.error().message();
  EXPECT_GT(chunks, 50u);
  EXPECT_TRUE(joined == whole);
}

TEST(PairPipeline, WorkerThreadKeepsOrderAndReportsErrors) {
  const std::string text = many_lines(60'000);
  auto whole = parse_dxf_text(text, 50'000'000);
  ASSERT_TRUE(whole);
  ASSERT_GT(whole->size(), 200'000u);

  expect_chunked_walk_gives(text, *whole);

  // A bad code near the end fails the whole walk with the plain reader's message.
  const std::string bad = text.substr(0, text.size() - 20) + "x1\n0\n0\nEOF\n";
  auto bad_stream = DxfPairStream::open(bad, 50'000'000);
  ASSERT_TRUE(bad_stream);
  auto failed = walk_pair_chunks(**bad_stream, 4096, [](std::vector<DxfPair>&) {});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(), parse_dxf_text(bad, 50'000'000).error().message());

  // A walk that throws stops the reader and passes the exception on.
  auto again = DxfPairStream::open(text, 50'000'000);
  ASSERT_TRUE(again);
  EXPECT_THROW((void)walk_pair_chunks(**again, 4096, [](std::vector<DxfPair>&) { throw std::runtime_error("walk"); }),
               std::runtime_error);
}

// A large binary file too: the same pairs in order, and a throwing walk stops it.
TEST(PairPipeline, BinaryFileReadOnTheWorkerThread) {
  const std::string text = many_lines(60'000);
  auto whole = parse_dxf_text(text, 50'000'000);
  ASSERT_TRUE(whole);
  const std::string binary = dxf_pairs_to_binary(*whole, Utf8{});
  expect_chunked_walk_gives(binary, *whole);

  auto again = DxfPairStream::open(binary, 50'000'000);
  ASSERT_TRUE(again);
  EXPECT_THROW((void)walk_pair_chunks(**again, 4096, [](std::vector<DxfPair>&) { throw std::runtime_error("walk"); }),
               std::runtime_error);
}

}  // namespace
}  // namespace quodra::dxf
