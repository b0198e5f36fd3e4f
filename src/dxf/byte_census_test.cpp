// The byte census against a plain count, on lengths around its 64-byte steps and runs
// of LF bytes long enough to overflow a byte counter, and buffers counted in parts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "dxf/byte_census.h"

namespace quodra::dxf::detail {
namespace {

TEST(ByteCensus, CountsLineFeedsAndFindsHighBytes) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  std::string mixed;
  for (int i = 0; i < 70'000; ++i) mixed += (i % 3 == 0) ? '\n' : char('a' + i % 26);
  const Case cases[] = {
      {"empty", ""},
      {"short", "  0\nLINE\n"},
      {"one step less one", std::string(63, '\n')},
      {"one step", std::string(64, '\n')},
      {"one step and one", std::string(65, '\n')},
      {"all LF, many steps", std::string(64 * 200 + 5, '\n')},
      {"mixed", mixed},
      {"high byte in a step", std::string(100, '\n') + "\xC3\xA9" + std::string(100, 'x')},
      {"high byte in the tail", std::string(128, 'x') + "\x80"},
      // Large enough to be counted in parts: an LF or a high byte near a part's edge.
      {"large", std::string(9 << 20, 'x') + mixed},
      {"large, high byte at the end", mixed + std::string(9 << 20, '\n') + "\xE2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ByteCensus got = take_byte_census(c.bytes);
    EXPECT_EQ(got.newlines, std::size_t(std::count(c.bytes.begin(), c.bytes.end(), '\n')));
    EXPECT_EQ(got.ascii, std::none_of(c.bytes.begin(), c.bytes.end(), [](char ch) { return (ch & 0x80) != 0; }));
  }
}

}  // namespace
}  // namespace quodra::dxf::detail
