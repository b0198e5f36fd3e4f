// The assistant's change highlight (which primitives, when they are recomputed, how
// many are painted) and the text outline under the cursor.
#include "ui/canvas/assistant_overlay.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/session/document_views.h"
#include "engine/spatial/shown.h"
#include "ui/shell/run_commands.h"
#include "ui/canvas/test_canvas_for_tests.h"

namespace quodra::ui {
namespace {

// Entity 1: a stroke and a construction line; entity 2: a fill; then a stroke whose
// range runs past the points.
render::DisplayList three_entities() {
  // Both tests that use this list name primitives by their position in it, 0 to 3, so new ones
  // belong at the end.
  render::DisplayList l;
  l.vertices = {{0, 0}, {10, 0}, {5, 5}, {1, 0}};
  // Fills index this second array: the fill's first = 0 means (100, 100) here, not (0, 0) in the
  // stroke vertices.
  l.fill_vertices = {{100, 100}, {110, 100}, {100, 110}};
  // The last primitive starts at vertex 3 and counts 5, so it would end at 8 while there are only
  // 4 vertices.
  l.primitives = {{.entity = 1, .first = 0, .count = 2, .kind = render::PrimitiveKind::Stroke},
                  {.entity = 1, .first = 2, .count = 2, .kind = render::PrimitiveKind::Xline},
                  {.entity = 2, .first = 0, .count = 3, .kind = render::PrimitiveKind::Fill},
                  {.entity = 3, .first = 3, .count = 5, .kind = render::PrimitiveKind::Stroke}};
  return l;
}

TEST(PrimitiveExtents, BoxesOfFinitePointsNoneForInfiniteLines) {
  const render::DisplayList l = three_entities();
  // A horizontal stroke has a box of zero height, which is still a real box and not the empty one.
  EXPECT_EQ(primitive_extents(l, 0), (geom::Extents{{0, 0}, {10, 0}}));
  // None and the empty box mean different things: a primitive without a box counts as visible in
  // any view, so an infinite line must not come back as empty.
  EXPECT_EQ(primitive_extents(l, 1), std::nullopt);
  EXPECT_EQ(primitive_extents(l, 2), (geom::Extents{{100, 100}, {110, 110}})) << "fills read their own points";
  // The dereference relies on the optional being set: a bad range gives an empty box, not none.
  EXPECT_TRUE(primitive_extents(l, 3)->is_empty());
  EXPECT_TRUE(primitive_extents(l, 9)->is_empty());
}

TEST(ChangeHighlight, RecomputedOnlyForANewTurnOrList) {
  const render::DisplayList l = three_entities();
  HighlightCache cache;
  // Document 7 with entity 2 added, entities 1 and 99 modified, at revision 1; the list has no
  // entity 99.
  AssistantChangeSet changes{7, {2}, {1, 99}, 1};
  // A new cache has no computed_for, so the first call computes whatever the revisions are.
  EXPECT_TRUE(refresh_change_highlight(cache, changes, l, 5));
  // Entity 2 gives one primitive and entity 1 gives two.
  ASSERT_EQ(cache.items.size(), 3u) << "a handle the list does not hold gives nothing";
  // The added objects come first, so that they are the ones painted under the cap.
  const auto order = [](const HighlightCache& c) {
    std::vector<std::size_t> out;
    for (const HighlightItem& item : c.items) out.push_back(item.primitive);
    return out;
  };
  EXPECT_EQ(order(cache), (std::vector<std::size_t>{2, 0, 1}));
  HighlightCache twice;
  // Entity 1 is both added and modified here; without the check for repeats the items would be 2,
  // 0, 1, 0, 1.
  refresh_change_highlight(twice, AssistantChangeSet{7, {2, 1}, {1}, 1}, l, 5);
  EXPECT_EQ(order(twice), (std::vector<std::size_t>{2, 0, 1})) << "an object added and modified is painted once";
  // The pair of revisions is still (1, 5), so the items are kept and the generation does not move.
  EXPECT_FALSE(refresh_change_highlight(cache, changes, l, 5));
  EXPECT_EQ(cache.generation, 1u);
  EXPECT_TRUE(refresh_change_highlight(cache, changes, l, 6));
  changes.revision = 2;
  EXPECT_TRUE(refresh_change_highlight(cache, changes, l, 6));
  // One generation for each pair computed: (1, 5), (1, 6) and (2, 6).
  EXPECT_EQ(cache.generation, 3u);

  // Out of a view around the origin the fill drops; the construction line stays.
  const std::vector<std::size_t> shown = visible_highlight_primitives(cache.items, {-1, -1, 20, 20});
  // The items' order 2, 0, 1 is kept and only 2 is dropped, as its box starts at (100, 100) and
  // the view ends at (20, 20).
  EXPECT_EQ(shown, (std::vector<std::size_t>{0, 1}));
}

TEST(ChangeHighlight, PaintsAtMostTheLimit) {
  // Each box lies inside the view, so nothing but the limit can shorten the result. The items all
  // name primitive 0, which also shows that this step does not remove repeats.
  std::vector<HighlightItem> items(kMaxHighlightPrimitives + 5, HighlightItem{0, geom::Extents{{0, 0}, {1, 1}}});
  EXPECT_EQ(visible_highlight_primitives(items, {0, 0, 10, 10}).size(), kMaxHighlightPrimitives);
}

TEST(ChangeHighlight, TheTurnsSummaryBelongsToTheCurrentDrawingUntilTheNextTurn) {
  testing::TestCanvas c;
  record_assistant_changes(*c.app, nlohmann::json{{"added", {"2A", "2B"}}, {"modified", {"1F"}}});
  // A reference to the application's own optional, so the checks below see what each later call
  // leaves in it.
  const std::optional<AssistantChangeSet>& changes = c.app->assistant_changes.last;
  ASSERT_TRUE(changes);
  EXPECT_EQ(changes->document_id, c.doc().id);
  EXPECT_EQ(changes->added, (std::vector<std::uint64_t>{0x2A, 0x2B}));
  EXPECT_EQ(changes->modified, (std::vector<std::uint64_t>{0x1F}));
  record_assistant_changes(*c.app, nlohmann::json{{"added", {"not hex"}}});
  // A record without a usable handle clears the previous set instead of leaving the old highlight
  // in place.
  EXPECT_FALSE(changes);
  record_assistant_changes(*c.app, nlohmann::json{{"added", {"2A"}}});
  ASSERT_TRUE(changes);
  // The record that gave no set did not use up a revision: this is the second set.
  EXPECT_EQ(changes->revision, 2u);
  (void)run_command_from_ui(*c.app, "assistant.begin", nlohmann::json::object());
  EXPECT_FALSE(changes);
}

// Another drawing hides the highlight; back on the changed one the list is drawn again
// for the same content, and the items worked out before still serve.
TEST(ChangeHighlight, SwitchingBackReusesTheItems) {
  testing::TestCanvas c;
  const doc::Handle line = c.add(doc::Line{{0, 0, 0}, {10, 10, 0}});
  c.frame();
  record_assistant_changes(*c.app, nlohmann::json{{"added", {fmt::format("{:X}", line.value)}}});
  c.frame();
  const HighlightCache& cache = assistant_overlay_state(*c.app).highlight;
  ASSERT_EQ(cache.items.size(), 1u);
  // Copied by value, because the frames below change the display state.
  const std::uint64_t serial = canvas_state(*c.app).display.serial;
  engine::new_drawing_document(c.app->session, false);
  c.frame();
  ASSERT_TRUE(run_command_from_ui(*c.app, "document.switch", nlohmann::json{{"index", 0}}));
  c.frame();
  // Without this check the test could pass merely because the list had never been replaced.
  EXPECT_NE(canvas_state(*c.app).display.serial, serial) << "the list was drawn again";
  EXPECT_EQ(cache.generation, 1u);
  EXPECT_EQ(cache.items.size(), 1u);
  // An edit of the drawing still makes them anew.
  c.add(doc::Line{{0, 0, 0}, {5, 0, 0}});
  c.frame();
  EXPECT_EQ(cache.generation, 2u);
}

TEST(HoverTextBox, TextsOfTheSpaceAndOfBlocksHaveBoxesLookedUpOncePerKey) {
  testing::TestCanvas c;
  doc::Text text;
  text.value = "Hello";
  text.height = 2;
  const doc::Handle h = c.add(text);
  HoverBoxCache cache;
  const auto box = hover_text_box(cache, c.doc(), h);
  ASSERT_TRUE(box);
  EXPECT_NEAR((*box)[0].x, 0, 1e-9);
  EXPECT_GT((*box)[2].x, 1);
  // The same handle in an unchanged drawing and space gives an equal key, so the stored box is
  // returned and the count stays at 1.
  EXPECT_EQ(hover_text_box(cache, c.doc(), h), box);
  EXPECT_EQ(cache.computed, 1u);

  const doc::Handle line = c.add(doc::Line{{0, 0, 0}, {1, 1, 0}});
  EXPECT_FALSE(hover_text_box(cache, c.doc(), line)) << "only texts have boxes";
  EXPECT_FALSE(hover_text_box(cache, c.doc(), doc::Handle{0xFFFFFF})) << "a handle no store holds";

  ASSERT_TRUE(run_command_from_ui(*c.app, "block",
                                  nlohmann::json{{"name", "T"}, {"base", {0, 0}}, {"handles", {doc::handle_hex(h)}},
                                                 {"keep", "delete"}}));
  const doc::SharedBlock block = doc::block_by_name(*c.doc().drawing, "T");
  doc::Handle member{};
  // The block has a single member, so the last handle seen is the text's.
  block->entities.for_each([&](const doc::Entity& e) { member = e.handle; });
  EXPECT_TRUE(hover_text_box(cache, c.doc(), member)) << "a block member's text";
}

TEST(HoverTextBox, AModelTextHoveredThroughAViewportHasItsBox) {
  testing::TestCanvas c;
  doc::Text text;
  text.value = "HELLO";
  text.height = 10;
  const doc::Handle h = c.add(text);
  ASSERT_TRUE(run_command_from_ui(*c.app, "layout.set", nlohmann::json{{"name", "Layout1"}}));
  ASSERT_TRUE(run_command_from_ui(*c.app, "mview", nlohmann::json{{"p1", {0, 0}}, {"p2", {40, 40}}}));
  HoverBoxCache cache;
  EXPECT_FALSE(hover_text_box(cache, c.doc(), h)) << "on the paper the model's text is not there";
  ASSERT_TRUE(run_command_from_ui(*c.app, "mspace", nlohmann::json::object()));
  const auto box = hover_text_box(cache, c.doc(), h);
  ASSERT_TRUE(box);
  EXPECT_EQ(box, engine::text_box_corners_at_scale(*c.doc().drawing, **doc::entity_by_handle(*c.doc().drawing, h)));
  // The miss on the paper counts as a lookup too. Entering the viewport changes the key though the
  // handle is the same, which forces the second one.
  EXPECT_EQ(cache.computed, 2u);
}

// Through a viewport an annotative text is boxed at the viewport's scale, not at the
// model's current one.
TEST(HoverTextBox, AnAnnotativeTextThroughAViewportIsBoxedAtTheViewportsScale) {
  testing::TestCanvas c;
  ASSERT_TRUE(run_command_from_ui(*c.app, "layout.set", nlohmann::json{{"name", "Layout1"}}));
  ASSERT_TRUE(run_command_from_ui(*c.app, "mview", nlohmann::json{{"p1", {0, 0}}, {"p2", {40, 40}}}));
  ASSERT_TRUE(run_command_from_ui(*c.app, "mspace", nlohmann::json::object()));
  const auto viewport = engine::active_viewport(c.doc());
  ASSERT_TRUE(viewport);
  // Model units per sheet unit: a view 80 high in a frame 40 high would give 2.
  const double factor = viewport->second.view_height / viewport->second.height;
  // With a factor near 1 both boxes would have the same width and the comparison at the end would
  // prove nothing.
  ASSERT_GT(std::fabs(factor - 1), 0.1) << "the viewport's scale must differ from the model's 1:1";
  doc::Common common = doc::default_common();
  common.anno_scales_mut() = {{"1:1", 1, 1}, {"VIEWPORT", 1, factor}};
  doc::Text text;
  text.value = "HELLO";
  text.height = 1;
  const doc::Handle h =
      *doc::add_entity(doc::drawing_make_mut(c.doc().drawing), doc::Space::model(), common, doc::EntityKind{text});
  // The text was added straight to the drawing and not by a command, so the change count, which is
  // part of the hover cache's key, is raised by hand.
  ++c.doc().change_counter;

  HoverBoxCache cache;
  const auto box = hover_text_box(cache, c.doc(), h);
  const auto at_model_scale = engine::text_box_corners_at_scale(*c.doc().drawing, **doc::entity_by_handle(*c.doc().drawing, h));
  ASSERT_TRUE(box);
  ASSERT_TRUE(at_model_scale);
  // Measured along the edge from corner 0 to corner 1, so it holds for a turned text as well.
  const auto width = [](const std::array<geom::Vec2, 4>& b) { return std::hypot(b[1].x - b[0].x, b[1].y - b[0].y); };
  EXPECT_NEAR(width(*box) / width(*at_model_scale), factor, 1e-6);
}

TEST(HoverTextBox, OutlineAndFillScaleAllFourChannels) {
  EXPECT_EQ(scaled_colour({100, 200, 50, 255}, 0.6f), (Rgba{60, 120, 30, 153}));
  // Channels are rounded, not cut: 255 × 0.12 = 30.6 becomes 31.
  EXPECT_EQ(scaled_colour({100, 200, 50, 255}, 0.12f), (Rgba{12, 24, 6, 31}));
  EXPECT_EQ(scaled_colour({0, 0, 0, 0}, 0.6f).a, 0);

  // The painter blends straight alpha: the scaled colours reach it undone, or the box
  // would show its colour scaled twice, the fill all but invisible.
  ImDrawListSharedData shared;
  ImDrawList draw(&shared);
  // A draw list made outside a frame has no draw command yet; the reset adds the first one, which
  // the shapes need.
  draw._ResetForNewFrame();
  draw.PushClipRectFullScreen();
  // A canvas of 100 by 100 points with the drawing's origin at its centre and one point per unit,
  // so the box of ±10 covers 40 to 60 on screen.
  const CanvasTransform view{0, 0, 100, 100, 0, 0, 1, 0};
  paint_hover_box(draw, {geom::Vec2{-10, -10}, {10, -10}, {10, 10}, {-10, 10}}, view, Rgba{156, 198, 255, 255});
  ASSERT_FALSE(draw.VtxBuffer.empty());
  bool fill = false, outline = false;
  for (const ImDrawVert& v : draw.VtxBuffer) {
    // Unpacks the painter's packed colour, with red in the lowest byte. Scaling to 8 bits and back
    // loses a little, hence the tolerance of 2: green 198 scaled by 0.12 is 24, and 24 × 255 / 31
    // is about 197.
    const int r = v.col & 0xFF, g = (v.col >> 8) & 0xFF, b = (v.col >> 16) & 0xFF, a = int(v.col >> 24);
    EXPECT_NEAR(r, 156, 2);
    EXPECT_NEAR(g, 198, 2);
    EXPECT_NEAR(b, 255, 2);
    // Fill and outline share one vertex buffer and are told apart by alpha alone: 31 is 12 % of
    // 255 and 153 is 60 %.
    fill |= a == 31;
    outline |= a == 153;
  }
  EXPECT_TRUE(fill && outline);
}

}  // namespace
}  // namespace quodra::ui
