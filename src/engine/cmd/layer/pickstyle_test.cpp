// PICKSTYLE: the values a call accepts, the switch of group selection, the typed command.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/session/operations.h"

namespace quodra::engine {
namespace {

// Folds success and failure into one string, so a test can compare either with a single
// expectation. The JSON dump lists its keys in alphabetical order, hence "message" before "value".
std::string call(Session& s, const Json& args) {
  auto r = run_command_handler(s, "pickstyle", args);
  return r ? r->dump() : "error: " + r.error().text();
}

// The first switch yields 0, so this also pins down that a new session starts with group selection
// on. Starting from 3, the result 2 shows that bit 1 survives the switch.
TEST(Pickstyle, WithoutValueSwitchesGroupSelection) {
  Session s = new_session();  // no drawing is needed
  EXPECT_EQ(call(s, Json::object()), R"({"message":"<Group selection off>","value":0})");
  EXPECT_EQ(call(s, {{"value", nullptr}}), R"({"message":"<Group selection on>","value":1})");
  s.settings.pickstyle = 3;
  EXPECT_EQ(call(s, Json()), R"({"message":"<Group selection off>","value":2})");
}

TEST(Pickstyle, AcceptsOnlyZeroToThree) {
  const std::string refused = "error: invalid parameters for `pickstyle`: `value` must be 0, 1, 2 or 3";
  struct Case {
    Json value;
    int expected;  // -1: refused
  };
  // Covers text, whole and broken numbers, and other JSON types. 3.0 passes because it has no
  // fraction, and the long run of digits must be refused as an overflow, not wrapped.
  const Case cases[] = {{"2", 2},      {"+2", 2},  {" 3 ", 3},  {0, 0},      {3.0, 3},     {"-1", -1},
                        {"4", -1},     {"1.5", -1}, {"", -1},   {"+", -1},   {1.5, -1},    {-1, -1},
                        {4, -1},       {true, -1}, {Json::array({1}), -1}, {"99999999999999999999999", -1}};
  for (const Case& c : cases) {
    Session s = new_session();
    // No accepted case expects 1, so starting there shows both that a good value is written and
    // that a refused one is not.
    s.settings.pickstyle = 1;
    const std::string r = call(s, {{"value", c.value}});
    if (c.expected < 0) {
      EXPECT_EQ(r, refused) << c.value.dump();
      EXPECT_EQ(s.settings.pickstyle, 1) << c.value.dump();
    } else {
      EXPECT_EQ(s.settings.pickstyle, c.expected) << c.value.dump();
    }
  }
}

TEST(Pickstyle, TypedValueIsAskedAgainUntilItFits) {
  Session s = new_session();
  new_drawing_document(s, false);  // typed commands run in a document
  auto started = start_command(s, "pickstyle");
  ASSERT_TRUE(started) << started.error().text();
  EXPECT_NE(prompt_line(s).find("Enter new value for PICKSTYLE"), std::string::npos);
  // The current value is offered as the default.
  EXPECT_NE(prompt_line(s).find("1"), std::string::npos);
  // A refused value still counts as a successful submission: the message goes to the history and
  // the command keeps running.
  ASSERT_TRUE(submit_input(s, CommandInput::text("7")));
  EXPECT_EQ(s.history.back(), "Requires an integer between 0 and 3.");
  ASSERT_TRUE(s.running);
  const std::size_t lines = s.history.size();
  ASSERT_TRUE(submit_input(s, CommandInput::text("0")));
  EXPECT_FALSE(s.running);
  EXPECT_EQ(s.settings.pickstyle, 0);
  EXPECT_EQ(s.history.size(), lines);  // nothing echoed on success
}

}  // namespace
}  // namespace quodra::engine
