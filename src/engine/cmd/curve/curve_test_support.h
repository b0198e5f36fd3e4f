// The modify fixture with the prompt text of the running command, for the curve edit
// tests, and the half turn they measure arcs in.
#pragma once

#include <numbers>
#include <string>
#include <string_view>

#include "engine/cmd/modify/modify_test_support.h"

namespace quodra::engine::testing {

inline constexpr double kPi = std::numbers::pi;

struct CurveFixture : ModifyFixture {
  std::string prompt() {
    std::optional<Prompt> p = active_prompt(s);
    return p ? p->text : "";
  }
  /// The call fails with a text holding the message and leaves the drawing as it was.
  void expect_refused(std::string_view id, const Json& args, std::string_view message) {
    const DrawingPtr before = doc().drawing;
    auto r = call(id, args);
    ASSERT_FALSE(r) << args.dump();
    EXPECT_NE(r.error().text().find(message), std::string::npos) << r.error().text();
    EXPECT_EQ(doc().drawing, before) << args.dump();
  }
};

}  // namespace quodra::engine::testing
