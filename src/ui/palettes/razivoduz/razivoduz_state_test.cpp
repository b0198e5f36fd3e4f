/*
 * Checks the palette's stored state and its text helpers without drawing anything. The store tests
 * feed JSON to the loader, or fill a state and save it, then compare what survives the limits and
 * shape checks. The text tests pin the exact strings for numbers, points, pasted results and
 * values put into an expression. Most inputs sit on or just past a limit, so a changed constant or
 * a reordered check shows up here.
 */
#include "ui/palettes/razivoduz/razivoduz_palette.h"
#include "ui/palettes/razivoduz/razivoduz_state.h"

#include <gtest/gtest.h>

#include <cmath>

#include <nlohmann/json.hpp>

namespace quodra::ui {
namespace {

using nlohmann::json;

TEST(RazivOduzStore, HistoryKeepsTheLastHundredAndSkipsBadEntries) {
  json many = json::array();
  for (int i = 0; i < 150; ++i) many.push_back(json::array({std::to_string(i), std::to_string(i * 2)}));
  RazivOduzState s;
  load_razivoduz_state(s, json{{"history", many}});
  // Entries 50 to 149 remain, so the first expression is "50" and the last answer is 149 * 2 =
  // 298.
  ASSERT_EQ(s.history.size(), 100u);
  EXPECT_EQ(s.history.front().first, "50");
  EXPECT_EQ(s.history.back(), (std::pair<std::string, std::string>{"149", "298"}));

  json last_bad = json::array();
  // Exactly 100 elements, the last 30 of them bad. The 70 good ones replace the hundred loaded
  // before and are not added to them.
  for (int i = 0; i < 100; ++i) last_bad.push_back(i < 70 ? json::array({"a", "b"}) : json(1));
  load_razivoduz_state(s, json{{"history", last_bad}});
  EXPECT_EQ(s.history.size(), 70u);
  load_razivoduz_state(s, json{{"history", "not a list"}});  // left as it was
  EXPECT_EQ(s.history.size(), 70u);
}

TEST(RazivOduzStore, VariablesAndAnswerOfTheRightShapeOnly) {
  RazivOduzState s;
  // Only "Width", "p" and "WIDTH" pass. The others fail in turn on a reserved name, a leading
  // digit, a text value, three numbers and a missing value.
  load_razivoduz_state(s, json{{"vars", json::array({json::array({"Width", 2}), json::array({"pi", 3}),
                                                     json::array({"2x", 1}), json::array({"a", "text"}),
                                                     json::array({"a", {1, 2, 3}}), json::array({"a"}),
                                                     json::array({"p", {3, 4}}), json::array({"WIDTH", 5})})},
                               {"ans", {1, 2}}});
  ASSERT_EQ(s.vars.size(), 2u);
  EXPECT_EQ(s.vars[0].first, "p");
  EXPECT_EQ(s.vars[1].first, "width");  // the later entry of the name, at the end
  EXPECT_EQ(s.vars[1].second.get(), json(5));
  ASSERT_TRUE(s.ans);
  EXPECT_EQ(s.ans->get(), json({1, 2}));
  // An "ans" that is present but not storable must leave no answer, whereas a missing one would
  // change nothing.
  for (const json& bad : {json(nullptr), json("text"), json({1, 2, 3})}) {
    load_razivoduz_state(s, json{{"ans", bad}});
    EXPECT_FALSE(s.ans) << bad;
  }
}

TEST(RazivOduzStore, SavingWritesWhatLoadingTakesBack) {
  RazivOduzState s;
  // The second expression is one byte over the limit, so saving drops that pair and keeps the
  // first.
  s.history = {{"(3+4)*2^2", "28"}, {std::string(10001, 'x'), "1"}};
  for (int i = 0; i < 60; ++i) s.vars.emplace_back("v" + std::to_string(i), json(i));
  s.vars[1].second = json({1.0, 2.0, 3.0});  // not storable; still counts towards the fifty
  s.ans = json({1, 2, 3});
  const json saved = save_razivoduz_state(s).get();
  EXPECT_EQ(saved["history"], json::array({json::array({"(3+4)*2^2", "28"})}));
  // Sixty variables are cut to v0 to v49, and v1 with its three numbers falls out of those,
  // leaving 49.
  EXPECT_EQ(saved["vars"].size(), 49u);
  EXPECT_TRUE(saved["ans"].is_null());

  RazivOduzState back;
  // The unusable answer is replaced so that the round trip has one to bring back.
  s.ans = json(28);
  load_razivoduz_state(back, save_razivoduz_state(s));
  EXPECT_EQ(back.vars.size(), 49u);
  EXPECT_EQ(back.ans->get(), json(28));
}

TEST(RazivOduzStore, NamesAnswersAndTheVariablesObject) {
  for (auto [name, ok] : {std::pair{"x", true}, {"x_2", true}, {"", false}, {"2x", false}, {"e", false},
                          {"pi", false}, {"ans", false}, {"a-b", false}})
    EXPECT_EQ(is_valid_variable_name(name), ok) << name;
  // One byte over the limit; each character on its own would be allowed.
  EXPECT_FALSE(is_valid_variable_name(std::string(10001, 'a')));

  EXPECT_EQ(answer_value(json{{"point", {3, 4}}, {"value", 5}})->get(), json({3, 4}));
  EXPECT_EQ(answer_value(json{{"value", 5}})->get(), json(5));
  // A null point is not a reason to fall back to the value beside it.
  EXPECT_FALSE(answer_value(json{{"point", nullptr}, {"value", 5}}));
  EXPECT_FALSE(answer_value(json(5)));

  RazivOduzState s;
  s.vars = {{"x", json(1)}, {"p", json({3, 4})}};
  // In the order the variables were defined, the last answer after them.
  EXPECT_EQ(razivoduz_vars_object(s).dump(), R"({"x":1,"p":[3,4]})");
  s.ans = json(28);
  EXPECT_EQ(razivoduz_vars_object(s).dump(), R"({"x":1,"p":[3,4],"ans":28})");
}

TEST(RazivOduzText, NumbersPastesAndTakenValues) {
  // 1e21 must be written out in full, negative zero loses its sign, and the values that are not
  // finite have fixed names.
  for (auto [v, text] : {std::pair{1.0, "1"}, {0.1, "0.1"}, {-2.5, "-2.5"}, {1e21, "1000000000000000000000"},
                         {-0.0, "0"}, {NAN, "NaN"}, {INFINITY, "inf"}, {-INFINITY, "-inf"}})
    EXPECT_EQ(razivoduz_number_text(v), text) << v;
  EXPECT_EQ(razivoduz_value_text(json({1.5, 2})), "[1.5,2]");
  EXPECT_EQ(razivoduz_value_text(json("x")), "");

  // The outer spaces go first, otherwise they would shield the brackets; then both brackets on
  // each side go, not just one.
  EXPECT_EQ(razivoduz_paste_text("  [[1,2]] "), "1,2");
  struct Case {
    std::string before, value, after;
  } cases[] = {{"2*", "5", "2*5"}, {"12", "5", "5"}, {"", "5", "5"}, {"sqrt(", "[1,2]", "sqrt([1,2]"}, {"a ", "1", "a 1"}};
  // Each case is copied because the call edits the expression in place. "2*" is completed to
  // "2*5", "12" ends with an operand and is replaced by "5", and "a " with its trailing space is
  // extended.
  for (Case c : cases) {
    razivoduz_take_value(c.before, c.value);
    EXPECT_EQ(c.before, c.after);
  }
}

}  // namespace
}  // namespace quodra::ui
