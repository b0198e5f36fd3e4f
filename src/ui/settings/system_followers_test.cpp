// The system setting followers ask the system at most once in 3 seconds.
#include <gtest/gtest.h>

#include "ui/settings/system_followers.h"

namespace quodra::ui {
namespace {

using namespace std::chrono_literals;

TEST(SystemFollowersTest, AnimationsAreAskedAtMostOnceInThreeSeconds) {
  std::vector<int> asked_at;
  int now_s = 0;
  std::optional<bool> answer;  // the system cannot tell at first
  AnimationFollower f([&]() {
    asked_at.push_back(now_s);
    return answer;
  });
  const auto t0 = std::chrono::steady_clock::time_point() + 100s;
  std::vector<std::optional<bool>> seen;
  for (now_s = 0; now_s <= 7; ++now_s) {
    if (now_s == 3) answer = false;
    seen.push_back(f.system_animations_enabled(t0 + std::chrono::seconds(now_s)));
  }
  EXPECT_EQ(asked_at, (std::vector<int>{0, 3, 6}));
  EXPECT_EQ(seen[2], std::nullopt);  // nothing known before the first answer
  EXPECT_EQ(seen[3], false);
  answer.reset();  // a failed query keeps the last known value
  EXPECT_EQ(f.system_animations_enabled(t0 + 9s), false);
  EXPECT_EQ(f.system_animations_enabled(t0 + 9s + 2999ms), false);
  EXPECT_EQ(asked_at.size(), 4u);
}

TEST(SystemFollowersTest, ChannelsKeepTheLastValueSent) {
  auto channel = std::make_shared<FollowerChannel<bool>>();
  AnimationFollower f(channel);
  EXPECT_EQ(f.system_animations_enabled({}), std::nullopt);
  channel->send(true);
  channel->send(std::nullopt);
  EXPECT_EQ(f.system_animations_enabled({}), true);

  ColorSchemeFollower none;
  EXPECT_EQ(none.system_color_scheme(), std::nullopt);
  auto schemes = std::make_shared<FollowerChannel<ColorScheme>>();
  ColorSchemeFollower c(schemes);
  schemes->send(ColorScheme::Light);
  schemes->send(ColorScheme::Dark);
  EXPECT_EQ(c.system_color_scheme(), ColorScheme::Dark);
  EXPECT_EQ(c.system_color_scheme(), ColorScheme::Dark);
}

}  // namespace
}  // namespace quodra::ui
