// The 2007 LZ77 encoder against our decoder: every input comes back byte for byte, and
// the code stays within a few bytes of the input on data it cannot shorten.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "dwg/codec/le_bytes.h"
#include "dwg/codec/r2007/r2007_file.h"

namespace quodra::dwg::r2007 {
namespace {

// The first n symbols of a de Bruijn sequence of order 3 over bytes: no three bytes
// repeat, so nothing matches and the whole input is one literal run.
Bytes no_repeats(std::size_t n) {
  Bytes out, a(4, 0);
  std::function<void(int, int)> db = [&](int t, int p) {
    if (out.size() >= n) return;
    if (t > 3) {
      if (3 % p == 0) out.insert(out.end(), a.begin() + 1, a.begin() + 1 + p);
      return;
    }
    a[std::size_t(t)] = a[std::size_t(t - p)];
    db(t + 1, p);
    for (int j = a[std::size_t(t - p)] + 1; j < 256 && out.size() < n; ++j) {
      a[std::size_t(t)] = std::uint8_t(j);
      db(t + 1, t);
    }
  };
  db(1, 1);
  out.resize(n);
  return out;
}

TEST(R2007Lz77Compress, RoundTripsThroughTheDecoder) {
  std::mt19937 rng(11);
  auto random = [&](std::size_t n) {
    Bytes b(n);
    for (auto& x : b) x = std::uint8_t(rng());
    return b;
  };
  struct Case {
    std::string what;
    Bytes data;
    double at_most;  // compressed size over input size
  };
  std::vector<Case> cases;
  for (std::size_t n = 1; n <= 70; ++n) cases.push_back({"random " + std::to_string(n), random(n), 1.0});
  cases.push_back({"random 0x7400", random(0x7400), 1.0});
  cases.push_back({"one run past every length code", no_repeats(70000), 1.0});
  cases.push_back({"zeros", Bytes(300000, 0), 0.001});
  {
    // A block repeated far back (long matches at large distances) and literal runs
    // of every length class between short matches.
    Bytes b = random(60000);
    b.insert(b.end(), b.begin(), b.end());
    for (std::size_t run : {1, 2, 7, 8, 9, 22, 23, 24, 277, 278, 279, 600}) {
      b.insert(b.end(), 12, 0xAB);
      const Bytes r = random(run);
      b.insert(b.end(), r.begin(), r.end());
    }
    cases.push_back({"far repeat and runs", b, 0.6});
  }
  {
    // Records with small differences, as object data has.
    Bytes b;
    for (int i = 0; i < 4000; ++i) {
      const std::string rec = "LINE layer=" + std::to_string(i % 17) + " x=" + std::to_string(i * 31 % 1000) + ";";
      b.insert(b.end(), rec.begin(), rec.end());
    }
    cases.push_back({"records", b, 0.5});
  }
  for (const Case& c : cases) {
    const Bytes packed = lz77_compress(c.data);
    auto back = lz77_decompress(packed, c.data.size());
    ASSERT_TRUE(back) << c.what << ": " << back.error();
    EXPECT_EQ(*back, c.data) << c.what;
    // Data the code cannot shorten costs at most its length codes.
    EXPECT_LE(double(packed.size()), c.at_most * double(c.data.size()) + 8 + double(c.data.size()) / 1000) << c.what;
  }
  EXPECT_TRUE(lz77_compress({}).empty());
}

}  // namespace
}  // namespace quodra::dwg::r2007
