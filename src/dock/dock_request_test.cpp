/*
 * Runs docking requests and direct calls against whole workspaces and checks both the layout and
 * the list of remembered panels after each step. Requests go in as JSON through
 * `apply_dock_request`, while changes, opening and placement are also called directly to check
 * their error codes. The steps of a test share one workspace and build on each other, so their
 * order matters: a panel must be closed before its return can be checked. Refusals are compared
 * with a copy taken beforehand, which shows that nothing was half applied.
 */
#include "dock/dock_request.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "dock/dock_check.h"
#include "dock/dock_helpers.h"

namespace quodra::dock {
namespace {

using Json = nlohmann::json;

TEST(DockRequest, ClosedPanelsComeBackWhereTheySat) {
  Workspace w = default_workspace();
  auto closed = apply_dock_request(w, Json::parse(R"({"operation": "close", "panel": "layers"})"));
  ASSERT_TRUE(closed) << closed.error();
  EXPECT_EQ(*closed, std::nullopt);
  EXPECT_FALSE(dock_contains_panel(w.layout, Panel::layers));
  ASSERT_EQ(w.hidden.size(), 1u);
  EXPECT_EQ(w.hidden[0].panel, Panel::layers);

  // The array form gives the operation first and its panel after it, and is read like the object
  // form used for the close above.
  auto opened = apply_dock_request(w, Json::parse(R"(["open", "layers"])"));
  ASSERT_TRUE(opened) << opened.error();
  EXPECT_EQ(*opened, Panel::layers);
  EXPECT_TRUE(w.hidden.empty());
  // The round trip must give back the whole default layout; finding the panel somewhere in it
  // would not be enough.
  EXPECT_TRUE(models_equal(w.layout, default_dock_layout()));

  // A panel never placed opens at its usual place.
  ASSERT_TRUE(apply_dock_request(w, Json::parse(R"({"operation": "activate", "panel": "assistant"})")));
  EXPECT_TRUE(dock_contains_panel(w.layout, Panel::assistant));
  EXPECT_EQ(validate_dock_model(w.layout), DockError::None);
}

TEST(DockRequest, OpeningAPanelShowsItAllOrNothing) {
  // One in the layout is activated in its group; a closed one comes back where it sat,
  // active, and its place is forgotten.
  Workspace w = default_workspace();
  // Puts both panels in one group, so that activating either of them is a visible change of the
  // group's `active` index.
  ASSERT_TRUE(apply_dock_change_transaction(w, change::Move{Panel::layers, Panel::properties, placement::Tab{}}));
  ASSERT_EQ(open_panel(w, Panel::layers), DockError::None);
  // Taken while the group still exists: after the close below neither panel is in the layout to
  // look it up by.
  const auto group = container_panels(w.layout, Panel::layers, ContainerKind::Group);
  ASSERT_TRUE(group);
  ASSERT_EQ(open_panel(w, Panel::properties), DockError::None);
  const auto* shown = dock_group_at(w.layout, *locate_panel(w.layout, Panel::properties));
  ASSERT_NE(shown, nullptr);
  // `active` is an index into `panels`; `at` throws on an index out of range instead of reading
  // past the end.
  EXPECT_EQ(shown->panels.at(shown->active), Panel::properties);

  const auto acted = apply_dock_change_transaction(w, change::CloseGroup{Panel::properties});
  ASSERT_TRUE(acted);
  // The result lists every panel the change closed, in group order, although the change names only
  // Properties.
  EXPECT_EQ(*acted, *group) << "the panels it acted on";
  EXPECT_EQ(w.hidden.size(), 2u);
  ASSERT_EQ(open_panel(w, Panel::layers), DockError::None);
  EXPECT_TRUE(dock_contains_panel(w.layout, Panel::layers));
  // Two panels were remembered and one came back, so exactly the other one's entry must be left.
  ASSERT_EQ(w.hidden.size(), 1u);
  EXPECT_EQ(w.hidden[0].panel, Panel::properties);

  // A workspace that is not sound (a closed panel also in the layout) takes nothing.
  Workspace broken = w;
  // Layers was reopened above, so this entry makes it both shown and remembered. The place can
  // stay empty, because the duplicate alone makes the workspace unsound.
  broken.hidden.push_back({Panel::layers, {}});
  const Workspace before = broken;
  EXPECT_EQ(open_panel(broken, Panel::properties), DockError::PanelTwice);
  // Neither call names the duplicated panel: soundness is a matter of the whole workspace, so an
  // unrelated change is refused with the same code.
  EXPECT_EQ(apply_dock_change_transaction(broken, change::Close{Panel::toolSets}).error(), DockError::PanelTwice);
  EXPECT_EQ(broken, before);
}

// The column that holds a panel on a side, and its group's index there.
std::optional<std::pair<const DockColumn*, std::size_t>> docked(const Workspace& w, Panel p, ColumnSide side) {
  // The pointer returned leads into `w.layout`, so it must be used before the workspace changes
  // again.
  for (const DockColumn* c : dock_columns_on_side(w.layout, side))
    for (std::size_t g = 0; g < c->groups.size(); ++g)
      if (std::find(c->groups[g].panels.begin(), c->groups[g].panels.end(), p) != c->groups[g].panels.end())
        return std::pair{c, g};
  // Also the answer for a panel that is in the layout but elsewhere, such as on the other side or
  // in a floating window.
  return std::nullopt;
}

TEST(DockRequest, PanelsNeverPlacedGoToTheirUsualPlace) {
  // Beside the end side's first panel, the assistant takes a column of its own.
  Workspace w = default_workspace();
  ASSERT_EQ(set_panel_shown(w, Panel::assistant, true), DockError::None);
  // These pointers lead into the layout too, which is why the column is examined before the next
  // panel is shown.
  const auto columns = dock_columns_on_side(w.layout, ColumnSide::End);
  // One column was there already; the assistant's comes after it in tree order, hence index 1
  // below.
  ASSERT_EQ(columns.size(), 2u);
  ASSERT_EQ(columns[1]->groups.size(), 1u);
  EXPECT_EQ(columns[1]->groups[0].panels, std::vector<Panel>{Panel::assistant});
  EXPECT_EQ(columns[1]->width, 320.0f);

  // The preferred neighbours: RazivOduz under Properties, in a group of its own.
  EXPECT_EQ(find_panel_anchor(w.layout, Panel::razivOduz), (PanelAnchor{Panel::properties, true}));
  EXPECT_EQ(find_panel_anchor(w.layout, Panel::externalReferences), (PanelAnchor{Panel::properties, true}));
  // Tool Sets is itself the first panel on the start side, so the search can answer with the very
  // panel it was asked about.
  EXPECT_EQ(find_panel_anchor(w.layout, Panel::toolSets), (PanelAnchor{Panel::toolSets, false}));
  ASSERT_EQ(set_panel_shown(w, Panel::razivOduz, true), DockError::None);
  const auto under = docked(w, Panel::razivOduz, ColumnSide::End);
  const auto properties = docked(w, Panel::properties, ColumnSide::End);
  ASSERT_TRUE(under && properties);
  EXPECT_EQ(under->first, properties->first);
  // Directly below means the next group index in the same column: if Properties is in group 1,
  // RazivOduz must be in group 2.
  EXPECT_EQ(under->second, properties->second + 1);
  EXPECT_EQ(under->first->groups[under->second].panels, std::vector<Panel>{Panel::razivOduz});

  // Without side docks: Tool Sets starts a 220-point dock at the start, the assistant a
  // 300-point one at the end.
  Workspace bare;
  // `check_dock_model` refuses any version above 2.
  bare.version = 2;
  bare.layout.root = make_tabs({Panel::canvas});
  // With only a tab group in the main tree neither side has a docked panel, so there is nothing to
  // anchor to.
  EXPECT_EQ(find_panel_anchor(bare.layout, Panel::layers), std::nullopt);
  ASSERT_EQ(set_panel_shown(bare, Panel::toolSets, true), DockError::None);
  ASSERT_EQ(set_panel_shown(bare, Panel::assistant, true), DockError::None);
  const auto tools = docked(bare, Panel::toolSets, ColumnSide::Start);
  const auto assistant = docked(bare, Panel::assistant, ColumnSide::End);
  ASSERT_TRUE(tools && assistant);
  EXPECT_EQ(tools->first->width, 220.0f);
  // The 320-point width belongs to a column added beside a panel on the end side. There is none
  // here, since Tool Sets went to the start, so the width of a new end dock applies.
  EXPECT_EQ(assistant->first->width, 300.0f);
  EXPECT_EQ(validate_dock_model(bare.layout), DockError::None);
}

TEST(DockRequest, ThePanelsRulesAndTheLockHold) {
  Workspace w = default_workspace();
  const Workspace start = w;
  // Under "action" the change's name is the key and its fields are the object below it, unlike the
  // flat "operation" form.
  const auto refused = apply_dock_request(w, Json::parse(R"({"action": {"Close": {"panel": "canvas"}}})"));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), dock_error_message(DockError::NotAllowed));
  w.locked = true;
  EXPECT_FALSE(apply_dock_request(w, Json::parse(R"({"operation": "close", "panel": "layers"})")));
  // Only the layouts are compared, because `w.locked` now differs from the copy.
  EXPECT_EQ(w.layout, start.layout);
  // Showing a panel is not a move: the lock lets it through.
  EXPECT_TRUE(apply_dock_request(w, Json::parse(R"({"operation": "activate", "panel": "properties"})")));
}

TEST(DockRequest, ChangesAndMovesApplyAllOrNothing) {
  Workspace w = default_workspace();
  auto floated = apply_dock_request(w, Json::parse(R"({"action": {"Float": {"panel": "layers", "rect": [10, 10, 310, 410]}}})"));
  ASSERT_TRUE(floated) << floated.error();
  ASSERT_EQ(w.layout.floating.size(), 1u);
  // The request gives two corners while `DockRect` holds a position and a size: 310 - 10 = 300
  // wide and 410 - 10 = 400 high.
  EXPECT_EQ(w.layout.floating[0].rect, (DockRect{10, 10, 300, 400}));

  // With no zone given, the panel joins the target's group as a tab.
  auto moved = apply_dock_request(w, Json::parse(R"({"operation": "move", "panel": "layers", "target": "properties", "before": null})"));
  ASSERT_TRUE(moved) << moved.error();
  // Layers was the only panel in its window, so the window must go when it leaves.
  EXPECT_TRUE(w.layout.floating.empty());
  EXPECT_TRUE(same_container(w.layout, Panel::layers, Panel::properties));

  // Taken once for all the cases below, which works because each of them must leave the workspace
  // as it was.
  const Workspace before = w;
  // The cases run from well-formed requests the layout cannot satisfy to JSON of the wrong shape.
  // The exact text is compared because callers receive the message itself, not a code.
  struct Case {
    const char* json;
    const char* message;
  } refused[] = {
      {R"({"operation": "move", "panel": "properties", "target": "canvas", "zone": "left", "before": "canvas"})",
       "docking destination does not support this placement"},
      {R"({"operation": "move", "panel": "properties", "target": "assistant", "zone": "left"})",
       "docking destination is no longer present"},
      {R"({"operation": "float", "panel": "properties", "rect": [0, 0, -10, 5]})", "docking geometry is not finite and bounded"},
      {R"({"operation": "close", "panel": "notes"})",
       "unknown variant `notes`, expected one of `canvas`, `toolSets`, `razivOduz`, `layers`, `properties`, "
       "`externalReferences`, `assistant`"},
      {R"({"action": "Close"})", "invalid type: unit variant, expected struct variant"},
      {"42", "invalid type: integer `42`, expected internally tagged enum DockOperation"},
  };
  for (const auto& c : refused) {
    auto r = apply_dock_request(w, Json::parse(c.json));
    ASSERT_FALSE(r) << c.json;
    EXPECT_EQ(r.error(), c.message) << c.json;
    EXPECT_EQ(w, before) << c.json;
  }
}

}  // namespace
}  // namespace quodra::dock
