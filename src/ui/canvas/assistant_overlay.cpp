// The assistant's change highlight and the hover outline of texts.
#include "ui/canvas/assistant_overlay.h"

#include <imgui.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

#include "doc/block_definition.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/session/document_views.h"
#include "engine/session/session.h"
#include "engine/spatial/shown.h"
#include "ui/canvas/canvas.h"
#include "ui/canvas/entity_lists.h"
#include "ui/canvas/frame_paint.h"
#include "ui/canvas/overlay_points.h"
#include "ui/gpu/change_key.h"
#include "ui/gpu/gpu_canvas.h"
#include "ui/look/paint_helpers.h"
#include "ui/shell/app_state.h"

namespace quodra::ui {

namespace {

// The renderer slot and look of the change highlight.
constexpr std::uint32_t kChangeOverlaySlot = 5;
constexpr float kChangeOverlayWidth = 2.0f;
constexpr std::size_t kAssistantPurple = 37;

}  // namespace

// The state is made on first use and owned by the canvas state, so later calls get the same caches
// back.
AssistantOverlayState& assistant_overlay_state(AppState& app) {
  CanvasState& cs = canvas_state(app);
  if (!cs.assistant) cs.assistant = std::make_shared<AssistantOverlayState>();
  return *cs.assistant;
}

// Has three outcomes: no value for an Xline or Ray, which have no bounds; an empty box when the
// index or the vertex range lies outside the list; else the box around the vertices.
// `visible_highlight_primitives` keeps the first kind and drops the second.
std::optional<geom::Extents> primitive_extents(const render::DisplayList& list, std::size_t index) {
  if (index >= list.primitives.size()) return geom::Extents{};
  const render::DisplayPrimitive& p = list.primitives[index];
  if (p.kind == render::PrimitiveKind::Xline || p.kind == render::PrimitiveKind::Ray) return std::nullopt;
  const render::ListArray<geom::Vec2>& src = render::uses_fill_vertices(p.kind) ? list.fill_vertices : list.vertices;
  geom::Extents box;
  // The sum is taken in 64 bits: in 32 bits, 4294967295 + 2 would wrap to 1 and pass the test.
  if (std::uint64_t{p.first} + p.count > src.size()) return box;
  for (std::uint32_t i = 0; i < p.count; ++i) box.add(src[p.first + i]);
  return box;
}

// Rebuilds the items only when the change set or the displayed content has a new revision, and
// tells whether it did. The extents are stored with the items, so testing them against the view in
// each frame does not go through the vertices again.
bool refresh_change_highlight(HighlightCache& cache, const AssistantChangeSet& changes,
                              const render::DisplayList& list, std::uint64_t display_revision) {
  const std::pair<std::uint64_t, std::uint64_t> revisions{changes.revision, display_revision};
  if (cache.computed_for == revisions) return false;
  std::vector<doc::Handle> handles;
  handles.reserve(changes.added.size() + changes.modified.size());
  for (std::uint64_t h : changes.added) handles.push_back(doc::Handle{h});
  for (std::uint64_t h : changes.modified) handles.push_back(doc::Handle{h});
  cache.items.clear();
  for (std::size_t i : primitive_indices_of(cache.positions, list, handles, display_revision))
    cache.items.push_back({i, primitive_extents(list, i)});
  cache.computed_for = revisions;
  ++cache.generation;
  return true;
}

std::vector<std::size_t> visible_highlight_primitives(std::span<const HighlightItem> items, const render::Rect& visible,
                                                      std::size_t limit) {
  std::vector<std::size_t> out;
  for (const HighlightItem& item : items) {
    // The limit counts the items kept, so those out of view do not use it up.
    if (out.size() >= limit) break;
    // An item without extents is kept whatever the view, since an infinite line may cross it from
    // anywhere. For the others the comparisons are strict: a box that ends at x = 10 still counts
    // in a view that begins at 10.
    if (item.extents) {
      const geom::Extents& e = *item.extents;
      if (e.is_empty() || e.max.x < visible.min_x || e.min.x > visible.max_x || e.max.y < visible.min_y ||
          e.min.y > visible.max_y)
        continue;
    }
    out.push_back(item.primitive);
  }
  return out;
}

void paint_assistant_changes(AppState& app, ImDrawList& draw, const CanvasTransform& view) {
  CanvasState& cs = canvas_state(app);
  const engine::DocumentSlot* slot = app.session.current_document();
  const std::optional<AssistantChangeSet>& changes = app.assistant_changes.last;
  // The changes belong to one document; while another is current nothing is painted, and the
  // cached items stay as they are.
  if (!changes || !slot || slot->id != changes->document_id || !cs.display.list) return;
  AssistantOverlayState& state = assistant_overlay_state(app);
  const render::DisplayList& list = *cs.display.list;
  // Keyed on what the list shows, not on the list itself: a switch to another drawing
  // and back rebuilds the same list, and the items still hold.
  refresh_change_highlight(state.highlight, *changes, list, cs.display.content);
  const Rgba colour = theme_palette()[kAssistantPurple];
  // Without a GPU canvas the primitives in view are picked out again in each frame and painted
  // through the draw list.
  if (!cs.gpu) {
    const std::vector<std::size_t> shown = visible_highlight_primitives(state.highlight.items, visible_world_rect(view));
    paint_primitive_highlight(draw, view, list, shown, colour, kChangeOverlayWidth, false);
    return;
  }
  // The key holds the change set and the content but not the view. `gather` must therefore leave
  // the visible area out of account: primitives chosen for one view would be too few after a pan,
  // when the key is still the same.
  const std::uint64_t source = gpu::ChangeKey().u64(changes->revision).u64(cs.display.content).finish();
  const gpu::ViewTransform v = view_of(view);
  const gpu::PixelRect rect = rect_of(view);
  auto gather = [&] {
    std::vector<std::size_t> out;
    out.reserve(std::min(state.highlight.items.size(), kMaxHighlightPrimitives));
    for (const HighlightItem& item : state.highlight.items) {
      if (out.size() >= kMaxHighlightPrimitives) break;
      out.push_back(item.primitive);
    }
    return out;
  };
  gpu::paint_gpu_overlay(*cs.gpu, draw, v, rect, list, source, gather, {}, premultiplied(colour), kChangeOverlayWidth,
                         false, state.highlight.gpu, 0, kChangeOverlaySlot);
  // Comes after the GPU overlay because it reads the infinite lines from the state handed to that
  // call; they are painted through the draw list instead.
  paint_primitive_highlight(draw, view, list, state.highlight.gpu.infinite_lines, colour, kChangeOverlayWidth, false);
}

// Finds the text box of the hovered entity and remembers the last answer, so that a pointer
// resting on one text does not repeat the search in each frame. An answer of no box is remembered
// too.
std::optional<std::array<geom::Vec2, 4>> hover_text_box(HoverBoxCache& cache, const engine::DocumentSlot& slot,
                                                        doc::Handle handle) {
  if (!slot.drawing) return std::nullopt;
  // Work carried through a floating viewport hovers model space, seen at its scale.
  std::optional<std::uint64_t> viewport;
  std::optional<double> scale;
  if (slot.current_layout)
    if (const auto active = engine::active_viewport(slot)) {
      viewport = active->first.value;
      scale = active->second.height / active->second.view_height;
    }
  // Holds whatever the box depends on: the entity, the drawing and its content revision, the
  // layout, and the active viewport with its scale. Anything new that affects the box must join
  // the key, or an outdated box would be returned.
  HoverBoxCache::Key key{handle.value, slot.drawing.get(), engine::content_revision(slot), slot.current_layout,
                         viewport, scale};
  if (cache.key == key) return cache.box;
  const doc::Drawing& d = *slot.drawing;
  const doc::SharedEntity* e = nullptr;
  // With a viewport active the search goes to model space, given as no layout name, although
  // `current_layout` still names the paper layout.
  const std::optional<std::string_view> space =
      scale ? std::nullopt : std::optional<std::string_view>(slot.current_layout);
  if (const doc::EntityStore* store = doc::space_entities(d, space)) e = store->find(handle);
  // Settled before the blocks are searched, so an entity found only inside a block definition gets
  // the box without the viewport's scale.
  const bool through_viewport = e && scale;
  // The first block that holds the handle ends the search; entries without a definition are
  // skipped.
  for (auto it = d.blocks.begin(); !e && it != d.blocks.end(); ++it)
    if (it->second) e = it->second->entities.find(handle);
  cache.box = !e                 ? std::nullopt
              : through_viewport ? engine::text_box_corners_in_viewport(d, **e, *scale)
                                 : engine::text_box_corners_at_scale(d, **e);
  cache.key = std::move(key);
  ++cache.computed;
  return cache.box;
}

void paint_hover_box(ImDrawList& draw, const std::array<geom::Vec2, 4>& corners, const CanvasTransform& view,
                     const Rgba& hover) {
  ImVec2 points[4];
  const std::vector<ScreenPoint> screen = world_points_to_screen(view, corners);
  for (std::size_t i = 0; i < 4; ++i) {
    const ScreenPoint p = screen[i];
    // A single corner without finite screen coordinates drops the whole box, before any of it has
    // been painted.
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    points[i] = {p.x, p.y};
  }
  // The scaled colours are premultiplied and the painter blends straight alpha.
  draw.AddConvexPolyFilled(points, 4, packed(straight_alpha(scaled_colour(hover, 0.12f))));
  const Rgba outline = scaled_colour(hover, 0.6f);
  // The outline is left out when its scaled alpha comes to 0, as it would not be visible.
  if (outline.a != 0) draw.AddPolyline(points, 4, packed(straight_alpha(outline)), ImDrawFlags_Closed, 1.0f);
}

}  // namespace quodra::ui
