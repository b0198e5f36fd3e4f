// Named views: the structured call's options and errors, saving with and without a
// layer snapshot, restoring into the right space, and VIEW typed step by step.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "engine/args/list_arg_readers.h"
#include "engine/cmd/view/named_views.h"
#include "engine/session/operations.h"

namespace quodra::engine {
namespace {

// Checks named views from outside, through structured calls and typed lines, and looks at the
// drawing, the shown view and the settings afterwards. Each session test starts from this session,
// whose canvas of 800 by 400 gives the aspect of 2 that the expected heights depend on, and whose
// extra layer "Walls" gives snapshots something to restore. Steps within a test build on one
// another, so their order matters.
Session views_session() {
  Session s = new_session();
  new_drawing_document(s, false);
  s.canvas_width = 800;
  s.canvas_height = 400;
  doc::Drawing& d = doc::drawing_make_mut(s.current_document()->drawing);
  doc::Layer walls;
  walls.name = "Walls";
  d.layers.push_back(walls);
  return s;
}

HandlerResult call(Session& s, const Json& args) { return run_command_handler(s, "view", args); }

// Turns success and failure into one string, with errors marked by a prefix, so a single table can
// hold both kinds of answer.
std::string message(const HandlerResult& r) {
  if (!r) return "error: " + r.error().text();
  return r->value("message", "");
}

const doc::Drawing& drawing(const Session& s) { return *s.current_document()->drawing; }

// A missing layer is recorded as a test failure, so the false returned then cannot pass for a
// layer that is off.
bool layer_on(const Session& s, std::string_view name) {
  for (const doc::Layer& l : drawing(s).layers)
    if (l.name == name) return l.on;
  ADD_FAILURE() << "no layer " << name;
  return false;
}

TEST(NamedViews, CallsAndTheirAnswers) {
  Session s = views_session();
  struct Case { Json args; std::string answer; };
  // One byte over the limit of 255.
  const std::string long_name(256, 'n');
  // All cases share one session and run in order: the list needs the views saved before it, and
  // the restore of "detail" must be the last call that moves the view, because the checks after
  // the loop read it. The points come once as text and once as an array, and " Restore " shows the
  // option being trimmed and lowercased.
  const Case cases[] = {
      {Json::object(), "Saved views:\n  (none)"},
      {{{"option", "save"}, {"name", "Plan"}, {"layerSnapshot", true}}, "View \"Plan\" saved."},
      {{{"option", "s"}, {"name", "plot"}, {"layerSnapshot", false}}, "View \"plot\" saved."},
      {{{"option", "w"}, {"name", "Detail"}, {"p1", "0,0"}, {"p2", {100, 10}}, {"layerSnapshot", false}},
       "View \"Detail\" saved."},
      {{{"option", "list"}, {"names", "p*"}},
       "Saved views:\n  Plan                            Model\n  plot                            Model"},
      {{{"option", "save"}, {"name", "A*B"}}, "error: \"A*B\" is not a valid view name."},
      {{{"option", "save"}, {"name", "*x"}}, "error: \"*x\" is not a valid view name."},
      {{{"option", "save"}, {"name", long_name}}, "error: \"" + long_name + "\" is not a valid view name."},
      {{{"option", "window"}, {"name", "Flat"}, {"p1", {0, 5}}, {"p2", {9, 5}}}, "error: The window has no area."},
      {{{"option", "window"}, {"name", "Flat"}, {"p1", {0, 5}}},
       "error: invalid parameters for `view`: `p1` and `p2` (the window) are required"},
      {{{"option", "save"}}, "error: invalid parameters for `view`: `name` is required"},
      {{{"option", "delete"}}, "error: invalid parameters for `view`: `names` is required"},
      {{{"option", ""}}, "error: invalid parameters for `view`: option must be save, window, restore, delete, list or settings"},
      {{{"option", "o"}}, "error: Orthographic views are not available yet: Quodra views are 2D."},
      {{{"option", "restore"}, {"name", "nowhere"}}, "error: Could not find view \"nowhere\"."},
      {{{"option", " Restore "}, {"name", "detail"}}, "View \"Detail\" restored."},
      {{{"option", "delete"}, {"names", "nothing*"}}, "error: No matching views found."},
  };
  for (const Case& c : cases) EXPECT_EQ(message(call(s, c.args)), c.answer) << c.args.dump();
  // A view 100 wide and 10 high on a canvas of aspect 2 shows a height of 50.
  EXPECT_EQ(current_view(*s.current_document()).center, (geom::Vec2{50, 5}));
  EXPECT_EQ(current_view(*s.current_document()).height, 50);
  // The reply must carry the new value, and the session must hold it afterwards.
  EXPECT_EQ(call(s, {{"option", "settings"}, {"layerSnapshot", false}})->at("layerSnapshot"), false);
  EXPECT_FALSE(s.settings.viewLayerSnapshot);
}

TEST(NamedViews, SnapshotsFollowTheirViews) {
  Session s = views_session();
  ASSERT_EQ(message(call(s, {{"option", "save"}, {"name", "Plan"}, {"layerSnapshot", true}})), "View \"Plan\" saved.");
  ASSERT_EQ(drawing(s).layer_states.size(), 1u);
  // The state's name keeps the letter case of the view's name as saved.
  EXPECT_EQ(drawing(s).layer_states[0].name, "*VIEW Plan");

  // A layer turned off afterwards comes back on; a layer made afterwards is left alone.
  {
    // Changes the layers behind the view's back: one that the snapshot holds and one that it has
    // never seen.
    doc::Drawing& d = doc::drawing_make_mut(s.current_document()->drawing);
    for (doc::Layer& l : d.layers)
      if (l.name == "Walls") l.on = false;
    doc::Layer later;
    later.name = "Later";
    later.on = false;
    d.layers.push_back(later);
  }
  // Asked for in capitals, the view is found and answers with its saved spelling.
  EXPECT_EQ(message(call(s, {{"option", "r"}, {"name", "PLAN"}})), "View \"Plan\" restored.");
  EXPECT_TRUE(layer_on(s, "Walls"));
  EXPECT_FALSE(layer_on(s, "Later"));

  // Saving again in another letter case without a snapshot replaces the view and its
  // snapshot goes; restoring a view whose snapshot is gone says so.
  ASSERT_EQ(message(call(s, {{"option", "save"}, {"name", "Other"}, {"layerSnapshot", true}})), "View \"Other\" saved.");
  EXPECT_EQ(message(call(s, {{"option", "save"}, {"name", "PLAN"}, {"layerSnapshot", false}})), "View \"PLAN\" replaced.");
  ASSERT_EQ(drawing(s).views.size(), 2u);
  // The replacement sits last because saving erases the old entry and appends the new one.
  EXPECT_EQ(drawing(s).views.back().name, "PLAN");
  // Only the state of "Other" is left, since "PLAN" was saved without a snapshot and the one made
  // for "Plan" went with it.
  ASSERT_EQ(drawing(s).layer_states.size(), 1u);
  // Removes the state but leaves the view still naming it, which is the case the next message
  // reports.
  doc::drawing_make_mut(s.current_document()->drawing).layer_states.clear();
  EXPECT_EQ(message(call(s, {{"option", "restore"}, {"name", "other"}})),
            "View \"Other\" restored. Its layer snapshot \"*VIEW Other\" is missing.");

  // Blank names delete every view.
  auto deleted = call(s, {{"option", "delete"}, {"names", " , "}});
  ASSERT_TRUE(deleted.has_value());
  // Drawing order, not alphabetical: "Other" was saved before "PLAN" replaced "Plan" and moved to
  // the end.
  EXPECT_EQ(deleted->at("deleted"), Json({"Other", "PLAN"}));
  EXPECT_EQ(message(deleted), "2 view(s) deleted.");
  EXPECT_TRUE(drawing(s).views.empty());
}

TEST(NamedViews, NameListsAndNameRule) {
  struct Case { Json args; std::vector<std::string> names; };
  // Text is split at commas, trimmed and cleared of blanks; an array keeps only its strings. A
  // `names` key of the wrong type still wins over `name`, so the third case gives nothing.
  const Case cases[] = {
      {{{"names", " a , ,b,"}}, {"a", "b"}},
      {{{"name", {"x", "y", 3}}}, {"x", "y"}},
      {{{"names", 5}, {"name", "ignored"}}, {}},
      {Json::array(), {}},
  };
  for (const Case& c : cases) EXPECT_EQ(names_argument(c.args), c.names) << c.args.dump();
  Json many = Json::array();
  // 1500 names go in to show that the reader stops at 1000, which makes "v999" the last one kept.
  for (int i = 0; i < 1500; ++i) many.push_back("v" + std::to_string(i));
  const std::vector<std::string> first = names_argument(Json{{"names", many}});
  ASSERT_EQ(first.size(), 1000u);
  EXPECT_EQ(first.back(), "v999");
  EXPECT_EQ(parse_view_names(Json::object()), std::vector<std::string>{"*"});
  for (const char* bad : {"", "*a", "a,b", "a|b", "a`b", "a\"b", "a=b"}) EXPECT_FALSE(is_valid_view_name(bad)) << bad;
  // " padded " passes because the rule does not trim, and the "ü" shows that bytes outside ASCII
  // are allowed.
  for (const char* good : {"Plan 1", " padded ", "Ansicht Süd", "a-b_c.d"}) EXPECT_TRUE(is_valid_view_name(good)) << good;
}

// VIEW typed at the command line: each line answers one prompt.
TEST(NamedViews, TypedViewCommand) {
  Session s = views_session();
  struct Case { const char* line; const char* echo; };
  // One script for one session, where a line means whatever the open prompt makes of it. "list" is
  // refused, as the typed prompt takes other keywords than the structured call. After "a*b" is
  // refused the same prompt stays open, so "Front" answers it. A null echo means that only
  // acceptance of the line is checked.
  const Case cases[] = {
      {"view", "Command: VIEW"},
      {"list", "Invalid option keyword."},
      {"S", nullptr},
      {"a*b", "\"a*b\" is not a valid view name."},
      {"Front", "View \"Front\" saved."},
      {"-view", "Command: VIEW"},
      {"W", nullptr},
      {"Box", nullptr},
      {"0,0", nullptr},
      {"20,10", "View \"Box\" saved."},
      {"view", nullptr},
      {"?", nullptr},
      {"", "  Box                             Model"},
      {"view", nullptr},
      {"e", nullptr},
      {"l", nullptr},
      {"maybe", "Requires Yes or No."},
      {"no", nullptr},
      {"view", nullptr},
      {"d", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(submit_typed_line(s, c.line).has_value()) << c.line;
    if (c.echo) {
      // Compares just the newest history line, so the listing after "?" is checked by its last
      // row, "Box", which was saved after "Front".
      EXPECT_EQ(s.history.back(), c.echo) << c.line;
    }
  }
  // The blank line after "d" ends the command without deleting, so both views are still there
  // below.
  EXPECT_FALSE(s.running.has_value());
  EXPECT_FALSE(s.settings.viewLayerSnapshot);
  ASSERT_EQ(drawing(s).views.size(), 2u);
  const doc::NamedView& box = drawing(s).views[1];
  // The window from 0,0 to 20,10 has its middle at 10,5 and is stored at its own size, not widened
  // to the canvas.
  EXPECT_EQ(box.center, (geom::Vec2{10, 5}));
  EXPECT_EQ(box.width, 20);
  EXPECT_EQ(box.height, 10);
}

}  // namespace
}  // namespace quodra::engine
