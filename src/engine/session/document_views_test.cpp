// Views of an open drawing: the active viewport, the view history, the working-space
// scale and following the current layout across undo.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "doc/entity_edits.h"
#include "doc/header_vars.h"
#include "engine/session/document_views.h"
#include "engine/session/operations.h"
#include "engine/snap/osnap_cursor.h"

namespace quodra::engine {
namespace {

// Checks the view functions on a small drawing held by a slot. The fixture keeps its own editable
// drawing, and the slot sees a copy made by publish, so each edit has to be published before the
// slot is asked about it. Most expected values follow from one viewport centred at (5, 5) on the
// first sheet and looking at (100, 50) in model space. Layout following is tested by putting
// another drawing in the slot first and then passing the one it replaced.
struct SlotFixture {
  doc::Drawing d = doc::new_drawing();
  DocumentSlot slot;
  doc::Handle viewport(double height, double view_height) {
    doc::Viewport vp;
    vp.center = {5, 5, 0};
    vp.width = 4;
    vp.height = height;
    vp.view_center = {100, 50};
    vp.view_height = view_height;
    // The viewport goes into the fixture's drawing only; the handle finds nothing through the slot
    // until the next publish.
    return *doc::add_entity(d, doc::Space::paper(d.layouts.at(0).name), doc::Common{}, vp);
  }
  void publish() { slot.drawing = std::make_shared<doc::Drawing>(d); }
};

TEST(DocumentViews, DefaultViewAndMappingThroughTheActiveViewport) {
  SlotFixture f;
  f.publish();
  // Nothing is stored for the space yet, so this is the default view.
  EXPECT_EQ(current_working_view(f.slot), (ViewState{{6, 4.5}, 10}));
  f.slot.current_layout = f.d.layouts.at(0).name;
  EXPECT_EQ(current_working_view(f.slot), (ViewState{{6, 4.5}, 10}));
  EXPECT_FALSE(working_space_scale(f.slot));

  f.slot.active_viewport_handle = f.viewport(2, 20);
  f.publish();
  // Stores the sheet's own view directly; set_current_view would have changed the viewport's model
  // view instead.
  ASSERT_TRUE(store_layout_view(f.slot, {6, 5}, 4));
  // The scale is 20 / 2 = 10. The sheet centre lies 1 unit right of the viewport's, so x is 100 +
  // 10, and the height is 4 * 10.
  EXPECT_EQ(current_working_view(f.slot), (ViewState{{110, 50}, 40}));
  EXPECT_EQ(working_space_scale(f.slot), 10.0);

  f.slot.active_viewport_handle = f.viewport(2, 0);
  f.publish();
  EXPECT_FALSE(active_viewport(f.slot));
  // With a view height of 0 the viewport does not count as active, and the sheet view stored above
  // shows through unmapped.
  EXPECT_EQ(current_working_view(f.slot), (ViewState{{6, 5}, 4}));
}

TEST(DocumentViews, ViewContextOfTheCurrentSpace) {
  SlotFixture f;
  f.publish();
  SnapViewContext model = current_view_context(f.slot);
  EXPECT_FALSE(model.clip);
  EXPECT_FALSE(model.space);
  const std::string sheet = f.d.layouts.at(0).name;
  f.slot.current_layout = sheet;
  EXPECT_EQ(current_view_context(f.slot).space, sheet);

  // Through a viewport 4 wide and 2 high showing 20 model units high around (100, 50).
  f.slot.active_viewport_handle = f.viewport(2, 20);
  (void)doc::edit_entity(f.d, *f.slot.active_viewport_handle,
                         [](doc::Entity& e) { e.kind.get_if<doc::Viewport>()->frozen_layers = {"Notes"}; });
  f.publish();
  const SnapViewContext through = current_view_context(f.slot);
  EXPECT_FALSE(through.space);
  ASSERT_TRUE(through.clip);
  // At 10 model units per sheet unit the window is 40 wide and 20 high, so it reaches 20 and 10
  // units either side of (100, 50).
  EXPECT_EQ(through.clip->min, (geom::Vec2{80, 40}));
  EXPECT_EQ(through.clip->max, (geom::Vec2{120, 60}));
  EXPECT_EQ(through.excluded_layers, std::vector<std::string>{"Notes"});
  // A viewport without width maps no rectangle; work still goes into model space.
  (void)doc::edit_entity(f.d, *f.slot.active_viewport_handle,
                         [](doc::Entity& e) { e.kind.get_if<doc::Viewport>()->width = 0; });
  f.publish();
  const SnapViewContext flat = current_view_context(f.slot);
  EXPECT_FALSE(flat.clip);
  EXPECT_FALSE(flat.space);
  // Frozen layers are left out even when there is no rectangle to clip to.
  EXPECT_EQ(flat.excluded_layers, std::vector<std::string>{"Notes"});
}

TEST(DocumentViews, ZoomHistory) {
  SlotFixture f;
  f.publish();
  ViewHistory h;
  // Zero height, NaN and infinity are refused before anything is stored or recorded.
  EXPECT_FALSE(zoom_to_view(f.slot, h, {{0, 0}, 0}));
  EXPECT_FALSE(zoom_to_view(f.slot, h, {{NAN, 0}, 1}));
  EXPECT_FALSE(zoom_to_view(f.slot, h, {{0, 0}, INFINITY}));
  EXPECT_TRUE(h.views.empty());
  // This equals the default view, so it succeeds but adds no history entry.
  EXPECT_TRUE(zoom_to_view(f.slot, h, {{6, 4.5}, 10}));
  EXPECT_TRUE(h.views.empty());
  for (int i = 1; i <= 51; ++i) ASSERT_TRUE(zoom_to_view(f.slot, h, {{double(i), 0}, 1}));
  ASSERT_EQ(h.views.size(), kMaxViewHistory);
  // Each entry is the view that was left, so the newest is that of the 50th zoom; the 51st is the
  // current view.
  EXPECT_EQ(h.views.back(), (ViewState{{50, 0}, 1}));
}

TEST(DocumentViews, AnnotationScaleInModelSpace) {
  SlotFixture f;
  f.d.scales = {{"1:1", 1, 1}, {"1:50", 1, 50}, {"bad", 0, 10}};
  doc::set_header_text(f.d.header, "CANNOSCALE", "1:50");
  f.publish();
  // The factor is drawing units over paper units, 50 / 1.
  EXPECT_EQ(working_space_scale(f.slot), 50.0);
  doc::set_header_text(f.d.header, "CANNOSCALE", "bad");
  f.publish();
  // A scale with a zero part gives no usable factor, and 1 is used.
  EXPECT_EQ(working_space_scale(f.slot), 1.0);
  // The scale is found as the drawing's current annotation scale is everywhere else.
  doc::set_header_text(f.d.header, "CANNOSCALE", " 1:50 ");
  f.publish();
  EXPECT_EQ(working_space_scale(f.slot), 50.0);
}

TEST(DocumentViews, FollowsARenamedLayoutOrFallsBackToModel) {
  SlotFixture f;
  // Copied before the rename, so both drawings hold the same layout at the same tab position under
  // different names.
  doc::Drawing before = f.d;
  before.layouts.at(0).name = "Layout1";
  f.d.layouts.at(0).name = "Plan";
  f.publish();
  f.slot.current_layout = "Plan";
  f.slot.views.push_back(SpaceView{std::string("Plan"), {1, 2}, 3});
  // Undo brings back the drawing in which "Plan" was still "Layout1".
  doc::Drawing current = *f.slot.drawing;
  f.slot.drawing = std::make_shared<doc::Drawing>(before);
  follow_current_layout(f.slot, current);
  EXPECT_EQ(f.slot.current_layout, "Layout1");
  // The stored view takes the new name too, so the sheet keeps its centre and height.
  EXPECT_EQ(f.slot.views.at(0).layout, "Layout1");

  doc::Drawing gone = before;
  // With no layouts left, no tab position can match, which leads to the fallback to model space.
  gone.layouts.clear();
  // The handle need not name a real viewport, as only its reset is checked.
  f.slot.active_viewport_handle = doc::Handle{5};
  f.slot.drawing = std::make_shared<doc::Drawing>(gone);
  follow_current_layout(f.slot, before);
  EXPECT_FALSE(f.slot.current_layout);
  EXPECT_FALSE(f.slot.active_viewport_handle);
}

TEST(DocumentViews, LeftOutMemo) {
  doc::Drawing d = doc::new_drawing();
  // A path alone is not enough: nothing was left out, so there is no memo.
  EXPECT_FALSE(left_out_memo(d, std::string("a.dxf")));
  d.left_out_counts = {{"ACAD_TABLE", 2}, {"X", 1}};
  auto m = left_out_memo(d, std::string("a.dxf"));
  ASSERT_TRUE(m);
  // The counts of all types are added up, 2 + 1.
  EXPECT_EQ(m->count, 3u);
  EXPECT_FALSE(left_out_memo(d, std::nullopt));
}

}  // namespace
}  // namespace quodra::engine
