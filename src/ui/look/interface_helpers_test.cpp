/*
 * Checks the small interface helpers mostly through tables of inputs and expected results, with
 * JSON cases parsed from text. The cases lean on the edges: near-miss names, counts of the wrong
 * kind, and the exact moment a notice expires.
 */
#include "ui/look/interface_helpers.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>

#include "doc/drawing.h"

namespace quodra::ui {
namespace {

TEST(InterfaceHelpers, TypeCountsReadFromTheEngineList) {
  using R = std::optional<std::pair<std::string, std::uint64_t>>;
  // A bad count costs only the count, so -1 and 2.5 still give an entry with 0; a missing or
  // non-text type costs the whole entry.
  const std::pair<const char*, R> cases[] = {
      {R"({"type": "Line", "count": 3})", R{{"Line", 3}}},
      {R"({"type": "Line"})", R{{"Line", 0}}},
      {R"({"type": "Line", "count": -1})", R{{"Line", 0}}},
      {R"({"type": "Line", "count": 2.5})", R{{"Line", 0}}},
      {R"({"count": 3})", std::nullopt},
      {R"("Line")", std::nullopt},
      {R"({"type": 7})", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(read_type_count(nlohmann::json::parse(text)), expected) << text;
}

TEST(InterfaceHelpers, ListFilters) {
  // Only the whole name is filtered, in any case: "ByLayer2", "By Layer" and the empty name stay
  // listed.
  const struct {
    const char* name;
    bool listed;
  } linetypes[] = {
      {"ByLayer", false}, {"ByBlock", false}, {"BYLAYER", false}, {"byblock", false},
      {"Continuous", true}, {"", true},     {"ByLayer2", true}, {"By Layer", true},
  };
  for (const auto& c : linetypes) EXPECT_EQ(is_listable_linetype_name(c.name), c.listed) << c.name;
}

TEST(InterfaceHelpers, NoticeIsReplacedAndShownForFiveSeconds) {
  Notice n;
  // At time 0 the age is 0, well under the limit, so it is the absent text alone that hides this
  // notice.
  EXPECT_FALSE(notice_visible(n, 0.0));
  post_notice(n, "first");
  // A whole number of milliseconds, so that adding the five seconds is exact.
  const double t = n.set_at_ms = std::floor(post_notice(n, "second").set_at_ms);
  EXPECT_EQ(n.text, "second");
  EXPECT_TRUE(notice_visible(n, t + 4999.0));
  EXPECT_FALSE(notice_visible(n, t + 5000.0));
}

TEST(InterfaceHelpers, QuickSelectStartsWithAllTypesByColour) {
  const QuickSelectState q = default_quick_select_state();
  EXPECT_EQ(q.object_type, "Multiple");
  EXPECT_EQ(q.property, "color");
  EXPECT_EQ(q.op, "=");
  EXPECT_TRUE(q.value.empty());
  EXPECT_FALSE(q.apply_to_selection);
  // No value means the counts were not asked for yet, which differs from an empty list.
  EXPECT_FALSE(q.type_counts.has_value());
}

TEST(InterfaceHelpers, RibbonLaunchers) {
  EXPECT_EQ(ribbon_group_launcher("Text"), (RibbonLauncher{"style", "Text Style...", 210}));
  EXPECT_EQ(ribbon_group_launcher("Dimensional"), ribbon_group_launcher("Geometric"));
  EXPECT_EQ(ribbon_group_launcher("Properties")->command_id, "ui.panel.properties");
  // Each name misses an entry by a little: letter case, a lost "s", no text at all, a trailing
  // space.
  for (std::string_view none : {"text", "Leader", "", "Tables "}) EXPECT_EQ(ribbon_group_launcher(none), std::nullopt) << none;
}

TEST(InterfaceHelpers, OnParameterSetsOrFlips) {
  // Both starting states are needed to tell setting from flipping: from true, {"on": true} gives
  // true but {"on": "yes"} gives false.
  for (bool start : {false, true}) {
    const std::pair<const char*, bool> cases[] = {
        {R"({"on": true})", true}, {R"({"on": false})", false}, {R"({"on": "yes"})", !start},
        {R"({"on": 1})", !start},  {"{}", !start},               {"null", !start},
        {"[true]", !start},
    };
    for (const auto& [params, after] : cases) {
      bool state = start;
      EXPECT_EQ(apply_on_param(state, nlohmann::json::parse(params)), after) << params << " from " << start;
      // The result must also be stored in the caller's variable, not just returned.
      EXPECT_EQ(state, after);
    }
  }
}

}  // namespace
}  // namespace quodra::ui
