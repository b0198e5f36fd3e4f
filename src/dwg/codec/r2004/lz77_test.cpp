// The paged files' LZ77: round trips over data of every kind of match, the stream
// forms of the opcode table, and damaged streams failing as values within their bound.
#include <gtest/gtest.h>

#include <random>

#include "dwg/codec/le_bytes.h"
#include "dwg/codec/r2004/lz77.h"
#include "dwg/codec/r2004/r2004_file.h"

namespace quodra::dwg::r2004 {
namespace {

Bytes lz77_round_trip(const Bytes& in) {
  const Bytes packed = lz77_compress(in);
  auto back = lz77_decompress(packed, in.size());
  EXPECT_TRUE(back) << back.error();
  return back ? *back : Bytes{};
}

TEST(Lz77, RoundTripsRandomRepetitiveAndFarData) {
  std::mt19937 rng(7);
  std::vector<Bytes> cases;
  cases.push_back({});
  cases.push_back({1, 2, 3, 4});
  cases.push_back(Bytes(0x7400, 0));  // long runs: extended length counts
  for (std::size_t n : {5u, 19u, 300u, 0x7400u}) {
    Bytes r(n);
    for (auto& b : r) b = std::uint8_t(rng());
    cases.push_back(r);  // literals only, long literal runs
  }
  {
    // Short, medium and far matches with 0-3 and more literals between them.
    Bytes block(0x2100);
    for (auto& b : block) b = std::uint8_t(rng());
    Bytes m;
    for (int rep = 0; rep < 3; ++rep) m.insert(m.end(), block.begin(), block.end());  // distance 0x2100
    for (int k = 0; k < 400; ++k) {
      const std::size_t len = 3 + rng() % 40, dist = 1 + rng() % std::min<std::size_t>(m.size(), 0x7000);
      for (std::size_t i = 0; i < len; ++i) m.push_back(m[m.size() - dist]);
      for (std::size_t i = rng() % 6; i > 0; --i) m.push_back(std::uint8_t(rng()));
    }
    m.resize(0x7400);
    cases.push_back(m);
  }
  {
    Bytes far(0x7400);
    for (std::size_t i = 0; i < 0x4800; ++i) far[i] = std::uint8_t(rng());
    for (std::size_t i = 0x4800; i < far.size(); ++i) far[i] = far[i - 0x4700];  // distance > 0x4000
    cases.push_back(far);
  }
  for (const auto& c : cases) EXPECT_EQ(lz77_round_trip(c), c) << "size " << c.size();
  // Repetitive data shrinks.
  EXPECT_LT(lz77_compress(cases[2]).size(), 200u);
}

TEST(Lz77, DecodesEachOpcodeForm) {
  struct Case {
    Bytes stream, expected;
  };
  const Case cases[] = {
      // literal run of 4, short match distance 4 length 3, end
      {{0x01, 'a', 'b', 'c', 'd', 0x4C, 0x00, 0x11, 0, 0}, {'a', 'b', 'c', 'd', 'a', 'b', 'c'}},
      // short match with two trailing literals
      {{0x01, 'a', 'b', 'c', 'd', 0x4E, 0x00, 'x', 'y', 0x11, 0, 0}, {'a', 'b', 'c', 'd', 'a', 'b', 'c', 'x', 'y'}},
      // medium match 0x21 (length 3), distance 1, overlapping
      {{0x01, 'a', 'b', 'c', 'd', 0x21, 0x00, 0x00, 0x11, 0, 0}, {'a', 'b', 'c', 'd', 'd', 'd', 'd'}},
      // medium match 0x20 with extended length 0x21+1, distance 1
      {{0x01, 'a', 'b', 'c', 'd', 0x20, 0x01, 0x00, 0x00, 0x11, 0, 0},
       [] { Bytes b{'a', 'b', 'c', 'd'}; b.insert(b.end(), 0x22, 'd'); return b; }()},
      // a literal run of 19 (0x00 then a count byte)
      {[] { Bytes b{0x00, 0x01}; b.insert(b.end(), 19, 'z'); b.push_back(0x11); return b; }(), Bytes(19, 'z')},
  };
  for (const auto& c : cases) {
    auto out = lz77_decompress(c.stream, 1000);
    ASSERT_TRUE(out) << out.error();
    EXPECT_EQ(*out, c.expected);
  }
}

TEST(Lz77, DamagedStreamsFailWithinTheirBound) {
  const Bytes cases[] = {
      {},                                           // empty
      {0x01, 'a', 'b'},                             // literal run cut short
      {0x01, 'a', 'b', 'c', 'd', 0x4C},             // match cut short
      {0x01, 'a', 'b', 'c', 'd', 0x4C, 0xFF, 0x11}, // distance before the start
      {0x01, 'a', 'b', 'c', 'd', 0x05, 0x11},       // a literal run right after one
      {0x01, 'a', 'b', 'c', 'd', 0x4C, 0x00},       // no terminator
      {0x01, 'a', 'b', 'c', 'd', 0x20, 0, 0, 0, 0}, // length run without its end
  };
  for (const auto& c : cases) EXPECT_FALSE(lz77_decompress(c, 1000)) << ::testing::PrintToString(c);
  // A match longer than the bound is refused rather than written past it.
  const Bytes big = lz77_compress(Bytes(5000, 7));
  EXPECT_FALSE(lz77_decompress(big, 4999));
}

TEST(PagedChecks, ChecksumAndHeaderSequenceVectors) {
  const std::string s = "123456789";
  const Bytes digits(s.begin(), s.end());
  EXPECT_EQ(page_checksum(0, digits), 0x091501DDu);
  const Bytes m = magic_sequence(0x80);
  EXPECT_EQ(Bytes(m.begin(), m.begin() + 16),
            (Bytes{0x29, 0x23, 0xBE, 0x84, 0xE1, 0x6C, 0xD6, 0xAE, 0x52, 0x90, 0x49, 0xF1, 0xF1, 0xBB, 0xE9, 0xEB}));
  EXPECT_EQ(Bytes(m.begin() + 0x6C, m.end()),
            (Bytes{0xB9, 0x72, 0x9D, 0x49, 0x2C, 0x80, 0x7E, 0xC5, 0x99, 0xD5, 0xE9, 0x80, 0xB2, 0xEA, 0xC9, 0xCC,
                   0x53, 0xBF, 0x67, 0xD6}));
}

}  // namespace
}  // namespace quodra::dwg::r2004
