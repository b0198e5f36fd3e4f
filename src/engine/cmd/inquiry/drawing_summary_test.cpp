// Drawing inspection of the current document and the file-name rule.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/block_definition.h"
#include "doc/drawing.h"
#include "engine/blocks/block_editor_session.h"
#include "engine/cmd/inquiry/drawing_summary.h"
#include "engine/cmd/testing/session_fixture.h"
#include "engine/session/block_editor_state.h"
#include "engine/session/operations.h"
#include "engine/sysvars/sysvar_access.h"

namespace quodra::engine {
namespace {

using DrawingInspectSaved = testing::SessionFixture;

// Goes through three states of one session: no document, an empty drawing, then three lines
// inspected with different arguments.
TEST(DrawingInspect, EmptyDrawingAndLimits) {
  Session s = new_session();
  EXPECT_EQ(drawing_inspect_api(s, Json::object()).error().text(), "no active document");
  new_drawing_document(s, true);
  Json r = *drawing_inspect_api(s, Json::object());
  EXPECT_EQ(r["counts"], Json::object());
  EXPECT_EQ(r["entityCount"], 0);
  EXPECT_EQ(r["extents"], nullptr);
  // An empty space still has a store, so the key is present with an empty array. A missing key
  // means that the listing was switched off or no store was found.
  EXPECT_EQ(r["entities"], Json::array());
  EXPECT_EQ(r["space"], "Model");
  EXPECT_EQ(r["skipped"], (Json{{"count", 0}, {"sections", Json::object()}}));

  doc::Drawing& d = doc::drawing_make_mut(s.current_document()->drawing);
  // Three lines are enough to tell the cases apart: a limit of 2 cuts the list, while the fallback
  // of 200 shows all three.
  for (int i = 0; i < 3; ++i)
    (void)doc::add_entity(d, doc::Space::model(), doc::default_common(), doc::Line{{0, 0, 0}, {1.0 + i, 1, 0}});
  struct Case {
    Json args;
    // No value means the "entities" key must be absent, which differs from 0, where the key is
    // there with an empty array.
    std::optional<std::size_t> listed;
  };
  // The limits -5 and 2.0 are not accepted and fall back to 200, so all three lines are listed.
  // The number 0 for "entities" is not a boolean false, and a bare text as arguments leaves the
  // defaults in force.
  for (const Case& c : {Case{{{"limit", 0}}, 0}, {{{"limit", 2}}, 2}, {{{"limit", -5}}, 3}, {{{"limit", 2.0}}, 3},
                        {{{"entities", false}}, std::nullopt}, {{{"entities", 0}}, 3}, {Json("x"), 3}}) {
    Json out = *drawing_inspect_api(s, c.args);
    EXPECT_EQ(out.contains("entities"), c.listed.has_value()) << c.args;
    if (c.listed) { EXPECT_EQ(out["entities"].size(), *c.listed) << c.args; }
  }
  Json first = (*drawing_inspect_api(s, Json::object()))["entities"][0];
  // Handles are written in hexadecimal, so this expects the first entity added to a new drawing to
  // have handle 0x100.
  EXPECT_EQ(first["handle"], "100");
  EXPECT_EQ(first["type"], "Line");
  EXPECT_EQ(first["color"], "ByLayer");
  EXPECT_EQ(first["transparency"], "ByLayer");
  EXPECT_EQ((*drawing_inspect_api(s, Json::object()))["counts"], (Json{{"Line", 3}}));
}

TEST(DrawingInspect, ALayoutCountsEveryEntityItHolds) {
  // The sheet's own viewport (id 1) is listed, so it is counted too.
  Session s = new_session();
  new_drawing_document(s, true);
  doc::Drawing& d = doc::drawing_make_mut(s.current_document()->drawing);
  (void)doc::add_entity(d, doc::Space::model(), doc::default_common(), doc::Line{{0, 0, 0}, {1, 1, 0}});
  // Id 1 is the sheet's own viewport and id 2 an ordinary one; with both present, a count that
  // left out the sheet's viewport would give 1 instead of 2.
  for (int id : {1, 2}) {
    doc::Viewport vp;
    vp.center = {100, 100, 0};
    vp.width = 200, vp.height = 150;
    vp.view_center = {0, 0}, vp.view_height = 100;
    vp.id = id;
    ASSERT_TRUE(doc::add_entity(d, doc::Space::paper("Layout1"), doc::default_common(), vp));
  }
  ASSERT_TRUE(doc::add_entity(d, doc::Space::paper("Layout1"), doc::default_common(), doc::Line{{5, 5, 0}, {50, 5, 0}}));
  // Making the layout current moves counts and listing to its store. The model line then shows up
  // in entityCount alone: 1 + 2 + 1 = 4 against 3 listed.
  s.current_document()->current_layout = "Layout1";
  Json r = *drawing_inspect_api(s, Json::object());
  EXPECT_EQ(r["counts"], (Json{{"Line", 1}, {"Viewport", 2}}));
  EXPECT_EQ(r["entities"].size(), 3u);
  EXPECT_EQ(r["entityCount"], 4);
}

TEST(DrawingInspect, NamesTheBlockOpenInTheBlockEditor) {
  Session s = new_session();
  new_drawing_document(s, true);
  EXPECT_EQ((*drawing_inspect_api(s, Json::object()))["blockEditor"], nullptr);
  // The state is set by hand, without opening an editor, because the reply needs just the name
  // stored in it.
  auto state = std::make_shared<BlockEditorState>();
  state->name = "door";
  set_block_editor_state(*s.current_document(), state);
  EXPECT_EQ((*drawing_inspect_api(s, Json::object()))["blockEditor"], "door");
  // A null state stands for a closed editor, and the reply must go back to null rather than keep
  // "door".
  set_block_editor_state(*s.current_document(), nullptr);
  EXPECT_EQ((*drawing_inspect_api(s, Json::object()))["blockEditor"], nullptr);
}

TEST_F(DrawingInspectSaved, OpeningTheBlockEditorIsNoChangeAnEditInsideIs) {
  doc::Drawing& d = edit();
  doc::BlockDefinition door = doc::new_block_definition("door");
  doc::store_upsert_entity(door.entities,
                           doc::Entity{*doc::take_handle(d), doc::default_common(), doc::Line{{0, 0, 0}, {10, 0, 0}}});
  d.blocks["door"] = std::make_shared<const doc::BlockDefinition>(std::move(door));
  // Taking the current drawing as the saved one has to follow the insertion of the block, or the
  // block itself would count as an unsaved change.
  doc().saved_drawing = doc().drawing;
  // The inspection and DBMOD answer the same question and must agree.
  auto unsaved = [&] {
    // The entity listing is switched off since only the dirty flag is read here.
    const Json inspected = *call("drawing.inspect", {{"entities", false}});
    EXPECT_EQ(get_system_variable(s, "DBMOD"), inspected["dirty"].get<bool>() ? 1 : 0);
    return inspected["dirty"].get<bool>();
  };
  EXPECT_FALSE(unsaved());
  // Opening replaces the drawing with a working one, so the check after it would fail if that swap
  // alone counted as a change.
  ASSERT_TRUE(open_block_editor(doc(), "door", false));
  EXPECT_EQ((*call("drawing.inspect", Json::object()))["blockEditor"], "door");
  EXPECT_FALSE(unsaved());
  (void)line(0, 0, 0, 8);
  // The line drawn inside the editor is a real edit, so both answers must now turn to unsaved.
  EXPECT_TRUE(unsaved());
}

// The cases cover a drive with and without a separator, single and doubled trailing separators,
// dot names, a bare name and blanks around a name.
TEST(PathFileName, LastComponentOnly) {
  struct Case {
    const char* path;
    const char* name;
  };
  // A doubled separator at the end still names the folder before it.
  for (const Case& c : {Case{"C:\\Work\\plan.dwg", "plan.dwg"}, {"C:plan.dwg", "plan.dwg"}, {"C:\\Work\\", "Work"},
                        {"C:\\Work\\\\", "Work"}, {"a/b//", "b"}, {".", ""}, {"/a/b/..", ""}, {"plain", "plain"},
                        {"/x/ y.dxf ", "y.dxf"}})
    EXPECT_EQ(path_file_name(c.path), c.name) << c.path;
}

}  // namespace
}  // namespace quodra::engine
