// Shared names: equal texts are one object whichever thread made them, and a name
// always reads back the text it was made from.
#include "doc/shared_name.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "doc/common.h"

namespace quodra::doc {
namespace {

TEST(SharedName, EqualTextsAreOneNameOnEveryThread) {
  // Texts a look-up could mistake for one another: prefixes, an inner NUL, the empty
  // text, the same length, case.
  const std::vector<std::string> texts = {"0", "00", "", std::string("a\0b", 3), "a", "ByLayer", "BYLAYER",
                                          "Continuous", "CONTINUOUS", "L1", "L2", "Layer with spaces"};
  constexpr int kThreads = 6;
  std::vector<std::vector<SharedName>> made(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      // Each thread meets the texts in its own order, many times over, so the names it
      // holds from its last look-ups are tried against every other text.
      for (int round = 0; round < 200; ++round)
        for (std::size_t i = 0; i < texts.size(); ++i) {
          const std::size_t k = (i * (t + 1) + round) % texts.size();
          SharedName n(texts[k]);
          ASSERT_EQ(n.str(), texts[k]);
          if (round == 0) made[t].push_back(n);
        }
    });
  for (auto& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) ASSERT_EQ(made[t].size(), texts.size()) << "thread " << t;
  for (int t = 0; t < kThreads; ++t)
    for (std::size_t i = 0; i < texts.size(); ++i) {
      const std::size_t k = (i * (t + 1)) % texts.size();
      EXPECT_EQ(made[t][i], SharedName(texts[k]));
      EXPECT_EQ(&made[t][i].str(), &made[0][k].str()) << "text " << k << " on thread " << t;
      for (std::size_t j = 0; j < texts.size(); ++j) {
        if (j != k) {
          EXPECT_NE(made[t][i], SharedName(texts[j])) << k << " vs " << j;
        }
      }
    }
  EXPECT_EQ(SharedName(), SharedName(""));
  EXPECT_TRUE(SharedName().empty());
}

TEST(SharedName, CommonPropertiesCompareAndOrderByText) {
  Common a, b;
  b.layer = std::string("0");
  EXPECT_EQ(a, b);
  b.linetype = "Dashed";
  EXPECT_NE(a, b);
  b.linetype = std::string_view("ByLayer");
  EXPECT_EQ(a, b);
  EXPECT_LT(SharedName("A"), SharedName("B"));
  EXPECT_GT(SharedName("b"), std::string("a"));
  EXPECT_EQ(SharedName("Walls"), "Walls");
  EXPECT_EQ(std::string("Walls"), SharedName("Walls"));
}

}  // namespace
}  // namespace quodra::doc
