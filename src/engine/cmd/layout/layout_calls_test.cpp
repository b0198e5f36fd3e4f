/*
 * Runs the layout commands by id through a session and checks three things after each: the
 * returned JSON or error text, the stored drawing, and the session state such as the current
 * layout, the views, the selection and the undo steps. Tests set up that state first, through
 * `edit()` for the drawing or `doc()` for the session, and then make the call. The first viewport
 * that a waiting sheet gets when it is switched to is covered here too. The `LayoutNames` tests
 * need no session and call the naming and entity lookup functions directly.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/cmd/testing/session_fixture.h"
#include "engine/layouts/layout_names.h"
#include "engine/sysvars/sysvar_access.h"

namespace quodra::engine {
namespace {

struct LayoutCalls : testing::SessionFixture {
  // An unexpected success is returned as `ok: ` with its JSON, so it can't equal an expected
  // message and the failure shows what came back.
  std::string error(std::string_view id, const Json& args) {
    auto r = call(id, args);
    return r ? std::string("ok: ") + r->dump() : r.error().text();
  }
  // Compares names exactly, though the commands ignore case, so a lookup here also checks the
  // stored spelling. The pointer leads into the drawing; look the layout up again after a call
  // that edits it.
  const doc::DrawingLayout* layout(std::string_view name) {
    for (const auto& l : drawing().layouts)
      if (l.name == name) return &l;
    return nullptr;
  }
  // Each comparison adds 1 for a viewport and 0 for anything else. The layout must exist, since
  // the pointer is not checked.
  std::size_t viewports_on(std::string_view name) {
    std::size_t n = 0;
    layout(name)->entities.for_each([&](const doc::Entity& e) { n += e.kind.get_if<doc::Viewport>() != nullptr; });
    return n;
  }
};

TEST_F(LayoutCalls, NewLayoutTakesTheNextNameAndTabAndGetsOneViewportOverThePrintableArea) {
  auto r = call("layout.new", Json::object());  // a new drawing has Layout1 and Layout2
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ((*r)["name"], "Layout3");
  EXPECT_EQ(layout("Layout3")->tab_order, 3);
  ASSERT_TRUE((*r)["viewport"].is_string());
  const doc::Entity* vp = entity(handle_of((*r)["viewport"]));
  ASSERT_NE(vp, nullptr);
  const doc::Viewport& v = *vp->kind.get_if<doc::Viewport>();
  // ANSI A landscape, inches, margins 0.25 in: printable 10.5 by 8.
  EXPECT_NEAR(v.width, 10.5, 1e-9);
  EXPECT_NEAR(v.height, 8.0, 1e-9);
  // The centre is measured from the sheet's edge, not from the margin: 0.25 + 10.5 / 2 = 5.5.
  EXPECT_NEAR(v.center.x, 5.5, 1e-9);
  EXPECT_GE(v.id, 2u);
  EXPECT_EQ(doc().current_layout, std::nullopt);  // a new layout does not become current
}

TEST_F(LayoutCalls, NewLayoutOptions) {
  auto r = call("layout.new", Json{{"name", " Sheet "}, {"viewport", false}});
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, (Json{{"name", "Sheet"}, {"viewport", nullptr}}));
  EXPECT_EQ(viewports_on("Sheet"), 0u);
  // Zero is not the boolean `false`, so this layout gets its viewport.
  ASSERT_TRUE(call("layout.new", Json{{"name", "Zero"}, {"viewport", 0}}));
  EXPECT_EQ(viewports_on("Zero"), 1u);
  // A `name` that is not a string counts as absent. `Sheet` and `Zero` use up no number, so the
  // next free default name is still `Layout3`.
  r = call("layout.new", Json{{"name", 5}});
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["name"], "Layout3");
  EXPECT_EQ(error("layout.new", Json{{"name", "MODEL"}}), "invalid parameters for `layout.new`: `Model` is reserved");
  // Set before the call because the paper size is chosen while the layout is being made.
  set_var("MEASUREMENT", std::int64_t{1});
  ASSERT_TRUE(call("layout.new", Json{{"name", "Metric"}, {"viewport", false}}));
  EXPECT_EQ(layout("Metric")->plot_settings.paper, "ISO A4 (210.00 x 297.00 MM)");
}

TEST_F(LayoutCalls, DeleteRefusesTheLastLayoutAndLeavesTheCurrentOneToModelSpace) {
  // A new drawing has two layouts, so this leaves `Layout1` as the last one. The refusal that
  // follows is typed in lower case, which shows that the name was found and the count was the
  // reason.
  ASSERT_TRUE(call("layout.delete", Json{{"name", "Layout2"}}));
  EXPECT_EQ(error("layout.delete", Json{{"name", "layout1"}}),
            "invalid parameters for `layout.delete`: a drawing must keep at least one layout");
  EXPECT_EQ(error("layout.delete", Json::object()), "invalid parameters for `layout.delete`: `name` is required");
  ASSERT_TRUE(call("layout.new", Json{{"name", "Plan"}}));
  ASSERT_TRUE(call("layout.set", Json{{"name", "Plan"}}));
  // The handle's value does not matter; the selection only has to hold something for the delete to
  // clear.
  doc().selection = {doc::Handle{1}};
  auto r = call("layout.delete", Json{{"name", "PLAN"}});
  ASSERT_TRUE(r) << r.error().text();
  // The answer gives the stored spelling, not the `PLAN` that was typed.
  EXPECT_EQ((*r)["deleted"], "Plan");
  EXPECT_EQ(layout("Plan"), nullptr);
  EXPECT_EQ(doc().current_layout, std::nullopt);
  EXPECT_TRUE(doc().selection.empty());
  // A view left behind would still name the deleted layout, so every saved view is looked at.
  for (const SpaceView& v : doc().views) EXPECT_NE(v.layout, std::optional<std::string>("Plan"));
  EXPECT_EQ(error("layout.delete", Json{{"name", "Plan"}}), "invalid parameters for `layout.delete`: no layout `Plan`");
}

TEST_F(LayoutCalls, RenameFollowsTheCurrentLayoutAndItsView) {
  ASSERT_TRUE(call("layout.set", Json{{"name", "Layout1"}}));
  // Held by value, so that it still shows the state before the rename when the two centres are
  // compared.
  const SpaceView before = current_view(doc());
  // Without `from`, the current layout is the one renamed.
  auto r = call("layout.rename", Json{{"to", "Plan"}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ(*r, (Json{{"from", "Layout1"}, {"to", "Plan"}}));
  EXPECT_EQ(doc().current_layout, std::optional<std::string>("Plan"));
  EXPECT_EQ(current_view(doc()).center, before.center);
  // A change of case only must not be refused as a duplicate of itself. The calls after it use the
  // new spelling, `plan`.
  EXPECT_TRUE(call("layout.rename", Json{{"from", "Plan"}, {"to", "plan"}}));
  EXPECT_EQ(error("layout.rename", Json{{"from", "plan"}, {"to", "Model"}}),
            "invalid parameters for `layout.rename`: `Model` is reserved");
  EXPECT_EQ(error("layout.rename", Json{{"from", "plan"}}), "invalid parameters for `layout.rename`: `to` is required");
  // In the Model tab there is no current layout to fall back on, so the same call without `from`
  // is refused.
  ASSERT_TRUE(call("layout.set", Json{{"name", "Model"}}));
  EXPECT_EQ(error("layout.rename", Json{{"to", "X"}}),
            "invalid parameters for `layout.rename`: `from` is required in the Model tab");
}

TEST_F(LayoutCalls, CopyGivesFreeNamesAndNewHandlesInDrawOrder) {
  doc::Drawing& d = edit();
  const doc::Handle a = *doc::add_entity(d, doc::Space::paper("Layout1"), doc::default_common(),
                                         doc::Line{{0, 0, 0}, {1, 1, 0}});
  const doc::Handle b = *doc::add_entity(d, doc::Space::paper("Layout1"), doc::default_common(),
                                         doc::Circle{{5, 5, 0}, 1});
  auto r = call("layout.copy", Json{{"from", "layout1"}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ((*r)["name"], "Layout1 (2)");
  // The `layout` command accepts `name` in place of `from`. The name ending in `(2)` is taken by
  // the first copy, so this one gets `(3)`.
  ASSERT_TRUE(call("layout", Json{{"option", "copy"}, {"name", "Layout1"}}));
  ASSERT_NE(layout("Layout1 (3)"), nullptr);
  std::vector<doc::Handle> copied;
  layout("Layout1 (2)")->entities.for_each([&](const doc::Entity& e) { copied.push_back(e.handle); });
  ASSERT_EQ(copied.size(), 2u);
  // New handles are taken in draw order, so the copied line has a lower handle than the circle
  // drawn after it.
  EXPECT_LT(copied[0].value, copied[1].value);
  for (doc::Handle h : copied) EXPECT_TRUE(h != a && h != b);
  EXPECT_EQ(doc::space_of_entity(drawing(), copied[0]), doc::Space::paper("Layout1 (2)"));
  // The source entity must stay where it was; a copy that moved entities would put it on the new
  // sheet.
  EXPECT_NE(doc::space_of_entity(drawing(), a), doc::Space::paper("Layout1 (2)"));
  // The new name differs from an existing one only in case, which is enough for a refusal.
  EXPECT_EQ(error("layout.copy", Json{{"from", "Layout1"}, {"to", "layout1 (2)"}}),
            "invalid parameters for `layout.copy`: layout `layout1 (2)` already exists");
}

TEST_F(LayoutCalls, CopiedViewportIsClippedByTheCopiedBoundary) {
  // One call makes both the viewport and the boundary that clips it, so the sheet to copy holds
  // two linked objects.
  auto made = call("mview.polygonal", Json{{"layout", "Layout1"}, {"points", {{0, 0}, {4, 0}, {4, 4}}}});
  ASSERT_TRUE(made) << made.error().text();
  ASSERT_TRUE(call("layout.copy", Json{{"from", "Layout1"}, {"to", "Copy"}}));
  std::optional<doc::Handle> clip;
  layout("Copy")->entities.for_each([&](const doc::Entity& e) {
    if (const doc::Viewport* v = e.kind.get_if<doc::Viewport>()) clip = v->clip;
  });
  ASSERT_TRUE(clip);
  // Two checks are needed. A clip left unchanged would still equal the source boundary, and one
  // changed to a wrong handle would not be found on the copied sheet.
  EXPECT_NE(*clip, handle_of((*made)["boundary"]));
  EXPECT_EQ(doc::space_of_entity(drawing(), *clip), doc::Space::paper("Copy"));
}

TEST_F(LayoutCalls, ListIsInTabOrderAndMarksTheCurrentLayout) {
  doc::Drawing& d = edit();
  // The layouts are replaced so that `A` and `C` share tab order 2. The expected B, A, C shows
  // that equal tabs keep the order in which they were added.
  d.layouts.clear();
  d.layouts.push_back(doc::new_layout("A", 2));
  d.layouts.push_back(doc::new_layout("B", 1));
  d.layouts.push_back(doc::new_layout("C", 2));
  ASSERT_TRUE(call("layout.set", Json{{"name", "c"}}));
  // No `option` is given, so `layout` lists.
  auto r = call("layout", Json::object());
  ASSERT_TRUE(r);
  ASSERT_EQ(r->size(), 3u);
  EXPECT_EQ((*r)[0]["name"], "B");
  EXPECT_EQ((*r)[1]["name"], "A");
  EXPECT_EQ((*r)[2]["name"], "C");
  EXPECT_EQ((*r)[2]["current"], true);
  EXPECT_EQ((*r)[0]["current"], false);
  EXPECT_EQ((*r)[0]["page"]["paper"], "ANSI A (8.50 x 11.00 Inches)");
  EXPECT_EQ((*r)[0]["viewports"], Json::array());
}

TEST_F(LayoutCalls, LayoutOptionDispatch) {
  // The option words are complete: short forms other than the listed letters do not match.
  for (const char* bad : {"l", "", "dele", "t", "template"})
    EXPECT_EQ(error("layout", Json{{"option", bad}}),
              "invalid parameters for `layout`: option must be new, copy, delete, rename, saveas, set or list");
  // The option word is matched without regard to case, and `name` again stands in for `from`.
  ASSERT_TRUE(call("layout", Json{{"option", "RENAME"}, {"name", "Layout1"}, {"to", "Plan"}}));
  EXPECT_NE(layout("Plan"), nullptr);
  // The message names `layout.set`, the command that did the work, and not `layout`.
  EXPECT_EQ(error("layout", Json{{"option", "set"}, {"name", "Nope"}}),
            "invalid parameters for `layout.set`: no layout `Nope`");
}

TEST_F(LayoutCalls, TheBlockEditorRefusesLayoutChangesButNotTheListOrClipping) {
  // The block has to be in the drawing before `bedit` can open it. The editor then stays open for
  // all the calls below.
  edit().blocks["Door"] = std::make_shared<const doc::BlockDefinition>(doc::new_block_definition("Door"));
  ASSERT_TRUE(call("bedit", Json{{"name", "Door"}}));
  for (const char* id : {"layout", "layout.new", "layout.delete", "layout.copy", "mview", "mspace", "pspace"})
    EXPECT_NE(error(id, Json::object()).find("Not available in the Block Editor (editing \"Door\")"), std::string::npos)
        << id;
  EXPECT_TRUE(call("layout.list", Json::object()));
  // Without arguments the clipping command still fails, but with a message that names the command.
  EXPECT_NE(error("vpclip", Json::object()).find("vpclip"), std::string::npos);
}

TEST(LayoutNames, ChecksInOrder) {
  std::vector<doc::DrawingLayout> layouts{doc::new_layout("Layout1", 1), doc::new_layout("Plan", 2)};
  // In UTF-8 each `é` takes two bytes, so this name is 510 bytes long and still accepted, while
  // one more `é` is refused. The limit of 255 therefore counts characters, not bytes.
  const std::string e255 = [] {
    std::string s;
    for (int i = 0; i < 255; ++i) s += "é";
    return s;
  }();
  // `except` names the layout being renamed, which the duplicate check skips: `PLAN` passes when
  // `Plan` is exempt, but not when `Layout1` is. Tabs and spaces are trimmed at the ends only, so
  // a tab inside the name is refused.
  struct Case {
    std::string name;
    std::optional<std::string_view> except;
    std::string expected;  // the stored name, or the message
  } cases[] = {
      {"  Sheet 1\t", {}, "Sheet 1"},
      {" \t ", {}, "layout name is empty"},
      {e255, {}, e255},
      {e255 + "é", {}, "layout name is longer than 255 characters"},
      {"Plan:1", {}, "invalid layout name `Plan:1`"},
      {"a\tb", {}, "invalid layout name `a\tb`"},
      {"Plan#1 (copy)&.", {}, "Plan#1 (copy)&."},
      {" Model ", {}, "`Model` is reserved"},
      {"Models", {}, "Models"},
      {"plan", {}, "layout `plan` already exists"},
      {"PLAN", "Plan", "PLAN"},
      {"PLAN", "Layout1", "layout `PLAN` already exists"},
  };
  for (const Case& c : cases) {
    auto r = validate_layout_name("layout.new", layouts, c.name, c.except);
    // `std::get` throws if the error is of another kind, so this also checks that each refusal is
    // an invalid-parameters error.
    EXPECT_EQ(r ? *r : std::get<CommandError::InvalidParams>(r.error().v).message, c.expected) << c.name;
  }
}

TEST_F(LayoutCalls, AWaitingLayoutGetsItsFirstViewportOnItsFirstSwitchAsOneUndoStep) {
  ASSERT_TRUE(call("layout.new", Json{{"name", "Plan"}, {"viewport", false}}));
  ASSERT_TRUE(call("layout.new", Json{{"name", "Framed"}}));
  // `Later` names no layout in this drawing. It shows that a switch removes only the entry of the
  // layout it goes to.
  doc().layouts_awaiting_viewport = {"Framed", "Plan", "Later"};
  // Counted after both layouts are made, so that only steps added by the switches show up below.
  const std::size_t steps = undo_steps();
  const DrawingPtr before = doc().drawing;

  // The lower-case `plan` must still find the waiting entry `Plan`, or the viewport would not be
  // made.
  ASSERT_TRUE(call("layout.set", Json{{"name", "plan"}}));
  EXPECT_EQ(viewports_on("Plan"), 1u);
  EXPECT_EQ(doc().last_paper_layout, "Plan");
  EXPECT_EQ(doc().layouts_awaiting_viewport, (std::vector<std::string>{"Framed", "Later"}));
  ASSERT_EQ(undo_steps(), steps + 1);
  EXPECT_EQ(doc().undo.steps.back().label, "Layout Viewport");
  EXPECT_EQ(doc().undo.steps.back().drawing, before);  // undoing removes the viewport again

  // A layout that already has its viewport only leaves the list; later switches add nothing.
  ASSERT_TRUE(call("layout.set", Json{{"name", "Framed"}}));
  EXPECT_EQ(viewports_on("Framed"), 1u);
  EXPECT_EQ(doc().layouts_awaiting_viewport, (std::vector<std::string>{"Later"}));
  ASSERT_TRUE(call("layout.set", Json{{"name", "Model"}}));
  ASSERT_TRUE(call("layout.set", Json{{"name", "Plan"}}));
  EXPECT_EQ(viewports_on("Plan"), 1u);
  EXPECT_EQ(undo_steps(), steps + 1);
}

// A drawing started from the standard template (as the programs start one) waits for the
// first viewports of all its sheets; one made bare does not.
TEST_F(LayoutCalls, ANewStandardDrawingGetsAViewportOnEachSheetFirstShown) {
  new_drawing_document(s, true, "arial.ttf");
  EXPECT_EQ(doc().layouts_awaiting_viewport, (std::vector<std::string>{"Layout1", "Layout2"}));
  ASSERT_TRUE(call("layout.set", Json{{"name", "Layout1"}}));
  EXPECT_EQ(viewports_on("Layout1"), 1u);
  // The new document becomes the current one, so `doc()` now refers to it and not to the one
  // checked above.
  new_drawing_document(s, false);
  EXPECT_TRUE(doc().layouts_awaiting_viewport.empty());
}

TEST_F(LayoutCalls, FirstViewportFailureIsToldAndTheSwitchStands) {
  ASSERT_TRUE(call("layout.new", Json{{"name", "Blank"}, {"viewport", false}}));
  // With no handle left to take, the viewport can't be made, which is how this test forces the
  // failure.
  edit().handle_seed = UINT64_MAX;  // the drawing has used up its handles
  doc().layouts_awaiting_viewport = {"Blank"};
  const std::size_t steps = undo_steps();
  auto r = call("layout.set", Json{{"name", "Blank"}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ(doc().current_layout, "Blank");
  EXPECT_EQ(viewports_on("Blank"), 0u);
  EXPECT_NE(last_echo().find("handles"), std::string::npos) << last_echo();
  // The entry is dropped even though the viewport failed, so the next switch does not try again.
  EXPECT_TRUE(doc().layouts_awaiting_viewport.empty());
  EXPECT_EQ(undo_steps(), steps);
}

TEST_F(LayoutCalls, NoLayoutViewportStepWhileARoutineRuns) {
  ASSERT_TRUE(call("layout.new", Json{{"name", "Plan"}, {"viewport", false}}));
  doc().layouts_awaiting_viewport = {"Plan"};
  const std::size_t steps = undo_steps();
  // While this flag is set, the switch still adds the viewport but records no undo step of its own
  // for it.
  s.lisp_running = true;
  ASSERT_TRUE(call("layout.set", Json{{"name", "Plan"}}));
  s.lisp_running = false;
  EXPECT_EQ(viewports_on("Plan"), 1u);
  EXPECT_EQ(undo_steps(), steps);
}

// Setting TILEMODE to 0 from the Model tab goes to the paper layout shown last, here `Layout2` and
// not the first tab.
TEST_F(LayoutCalls, TileModeZeroReturnsToTheLastPaperLayout) {
  ASSERT_TRUE(call("layout.set", Json{{"name", "Layout2"}}));
  ASSERT_TRUE(call("layout.set", Json{{"name", "Model"}}));
  ASSERT_TRUE(apply_system_variable(s, "TILEMODE", Json(0)));
  EXPECT_EQ(doc().current_layout, "Layout2");
  // Once that layout is gone, the drawing's own current layout or the first tab is taken.
  ASSERT_TRUE(call("layout.set", Json{{"name", "Model"}}));
  // Only `Layout1` is left after this, so the remembered name can no longer be used and the switch
  // has just one place to go.
  ASSERT_TRUE(call("layout.delete", Json{{"name", "Layout2"}}));
  ASSERT_TRUE(apply_system_variable(s, "TILEMODE", Json(0)));
  EXPECT_EQ(doc().current_layout, "Layout1");
}

TEST(LayoutNames, FreeNamesAndEntitySpaces) {
  doc::Drawing d = doc::new_drawing();
  // The stored `layout2` is in lower case and still blocks `Layout2`. The first free number is
  // taken, so the gap at 3 is filled although `Layout4` exists.
  d.layouts = {doc::new_layout("Layout1", 1), doc::new_layout("layout2", 2), doc::new_layout("Layout4", 3)};
  EXPECT_EQ(default_layout_name(d), "Layout3");
  const doc::Handle line = *doc::add_entity(d, doc::Space::model(), doc::default_common(), doc::Line{});
  const doc::Handle vp = *doc::add_entity(d, doc::Space::paper("Layout4"), doc::default_common(), doc::Viewport{});
  EXPECT_EQ(space_entity_by_handle(d, line)->first, "Model");
  EXPECT_EQ(space_entity_by_handle(d, vp)->first, "Layout4");
  // A handle that no space holds gives an empty result, not an error.
  EXPECT_FALSE(space_entity_by_handle(d, doc::Handle{999999}));
}

TEST(LayoutNames, SpaceEntityPairsFollowDrawOrderUnderTheSpaceName) {
  doc::Drawing d = doc::new_drawing();
  d.layouts = {doc::new_layout("Sheet", 1)};
  const doc::Handle a = *doc::add_entity(d, doc::Space::model(), doc::default_common(), doc::Line{});
  const doc::Handle b = *doc::add_entity(d, doc::Space::model(), doc::default_common(), doc::Circle{});
  const doc::Handle v = *doc::add_entity(d, doc::Space::paper("Sheet"), doc::default_common(), doc::Viewport{});
  // An empty layout name stands for model space and yields pairs named `Model`. For a sheet the
  // name is passed in by the caller, because the entity store itself is given without one.
  const auto model = space_entity_pairs(std::nullopt, d.model);
  ASSERT_EQ(model.size(), 2u);
  EXPECT_EQ(model[0].first, "Model");
  EXPECT_EQ(model[0].second->handle, a);
  EXPECT_EQ(model[1].second->handle, b);
  const auto paper = space_entity_pairs(std::string("Sheet"), d.layouts[0].entities);
  ASSERT_EQ(paper.size(), 1u);
  EXPECT_EQ(paper[0].first, "Sheet");
  EXPECT_EQ(paper[0].second->handle, v);
}

}  // namespace
}  // namespace quodra::engine
