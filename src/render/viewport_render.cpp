// Floating viewports: the border, the window of model space a viewport shows, paper
// linetype scaling, the sequential and parallel roads, and the clipped merge.
#include "render/viewport_render.h"

#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "base/ascii.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "render/clip.h"
#include "render/cull_box.h"
#include "render/entity_style.h"
#include "render/glyph_geometry.h"
#include "render/near/block_geometry.h"
#include "render/paper_sizes.h"
#include "render/plot_styles.h"
#include "render/render_entity.h"
#include "render/render_view.h"
#include "render/stroke_styles.h"

namespace quodra::render {

namespace {

// Compared with the parent list's running count before a viewport's contents are drawn: a list at
// exactly this count still draws one more viewport, one past it draws none.
constexpr std::uint64_t kMaxViewportInstances = 1999999;

bool finite2(Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }
// False for NaN, infinity, zero and negative values, so what passes can be divided by.
bool usable_size(double v) { return std::isfinite(v) && v > 0; }

// Not a viewport, not the left-out object, and not wholly outside the window. Block
// references are measured by their blocks' boxes; annotative ones are always drawn,
// since their size depends on the viewport's scale.
bool drawn_in_window(const doc::Entity& e, const doc::Drawing& d, const Extents& window,
                     std::optional<std::uint64_t> leave_out, std::shared_ptr<NearContext>& near) {
  if (e.kind.is<doc::Viewport>()) return false;
  if (leave_out && e.handle.value == *leave_out) return false;
  // An empty window shows only entities that have no cull box, since nothing else can be tested
  // against it.
  if (window.is_empty()) return !cull_box(e);
  // The comparisons are strict, so a box that only touches the window is kept: with a window from
  // x 0 to 10, a box from 10 to 12 is drawn. An entity with no box, or an empty one, goes on to
  // the next test.
  if (const auto b = cull_box(e);
      b && !b->is_empty() &&
      (b->max.x < window.min.x || b->min.x > window.max.x || b->max.y < window.min.y || b->min.y > window.max.y))
    return false;
  if (e.kind.is<doc::Insert>() && e.common.anno_scales().empty()) {
    // Looked up at the first block reference that gets this far and left in the caller's pointer,
    // so one run over the entities asks for it once.
    if (!near) near = near_context_cached(d);
    if (insert_outside_window(*near, d, e, window)) return false;
  }
  return true;
}

// The outline of the viewport's clip boundary, looked up in model space and then in
// every layout; none when it is not clipped or the boundary does not close.
std::shared_ptr<const ClipRegion> viewport_clip_region(const doc::Drawing& d, doc::Handle self,
                                                       const doc::Viewport& vp) {
  // A viewport that names itself as its boundary counts as not clipped.
  if (!vp.clip || *vp.clip == self) return nullptr;
  const doc::SharedEntity* boundary = doc::store_entity_by_handle(d.model, *vp.clip);
  for (std::size_t i = 0; !boundary && i < d.layouts.size(); ++i)
    boundary = doc::store_entity_by_handle(d.layouts[i].entities, *vp.clip);
  if (!boundary) return nullptr;
  std::optional<std::vector<Vec2>> path = curve_to_clip_path((*boundary)->kind);
  if (!path) return nullptr;
  std::optional<ClipRegion> region = new_clip_region(std::move(*path));
  // A null result makes render_viewport fall back to the viewport's rectangle and draw its border.
  return region ? std::make_shared<const ClipRegion>(std::move(*region)) : nullptr;
}

// The viewport's rectangle as a thin line, with the layer checks of any paper object.
void draw_viewport_border(RenderContext& ctx, const doc::Drawing& d, const doc::Entity& e, const doc::Viewport& vp) {
  // The border is drawn in the paper's own state, so the layers a viewport freezes or recolours
  // for its contents do not change its frame.
  const DrawState ds = top_level_draw_state(d, e.handle.value);
  const EntityStyle st = resolve_entity_style(ds, e.common);
  if (!st.visible) return;
  // A layer that does not plot hides the border in plot output, and on screen too when the
  // unplotted_layers option is off.
  if (ctx.plot_output || !ctx.options->unplotted_layers)
    if (const doc::Layer* layer = doc::layer_by_name(d, st.layer); layer && !layer->plot) return;
  const Vec2 c = vp.center.xy(), half{vp.width / 2, vp.height / 2};
  const std::array<Vec2, 5> frame{c - half, Vec2{c.x + half.x, c.y - half.y}, c + half, Vec2{c.x - half.x, c.y + half.y},
                                  c - half};
  emit_hairline(ctx, ds, st.color, frame);
  // The layer list runs parallel to the primitives; resize fills just the entries past its present
  // end, which gives the new frame its layer.
  if (ctx.plot_output)
    ctx.list.primitive_layers.resize(ctx.list.primitives.size(), entity_layer_index(ds, e.common));
}

// Calls fn once per piece left inside the clip, so not at all for a line wholly outside. The
// region pointer is dereferenced unchecked: callers must rule out a null one first.
template <class Fn>
void for_each_clipped_piece(const ClipSpec& clip, const std::vector<Vec2>& points, Fn&& fn) {
  if (const auto* box = std::get_if<Extents>(&clip))
    for (auto& piece : clip_polyline_to_rect(points, *box)) fn(piece);
  else
    for (auto& piece : clip_polyline_to_region(*std::get<1>(clip), points)) fn(piece);
}

}  // namespace

// Entity id 0 is a placeholder: whoever draws copies the state and sets the id for each entity.
// The annotation scale is not set here but in viewport_start_state.
DrawState viewport_draw_state(double linetype_scale, const doc::Viewport& vp, const doc::Drawing& drawing,
                              const Affine2& transform) {
  DrawState ds = top_level_draw_state(drawing, 0);
  ds.frozen_layers = vp.frozen_layers;
  ds.layer_colors = vp.layer_colors;
  ds.layer_plot_styles = vp.layer_plot_styles;
  ds.transform = transform;
  ds.linetype_scale = linetype_scale;
  return ds;
}

// The state every entity seen through the viewport starts from; none when the heights, the scale
// or either centre is unusable. render_viewport_contents dereferences the result relying on
// exactly these tests.
std::optional<DrawState> viewport_start_state(const doc::Drawing& d, const doc::Viewport& vp) {
  if (!usable_size(vp.height) || !usable_size(vp.view_height)) return std::nullopt;
  const double s = vp.height / vp.view_height;
  const Vec2 center = vp.center.xy();
  // Two usable heights can still give a quotient that overflows to infinity or sinks to zero, so
  // the scale is tested on its own.
  if (!usable_size(s) || !finite2(center) || !finite2(vp.view_center)) return std::nullopt;
  // With PSLTSCALE on, dashes keep their paper length whatever the viewport's scale: the
  // pattern is scaled in model space by the inverse of the mapping onto the paper.
  const double ltscale = doc::header_int_or(d.header, "PSLTSCALE", 1) != 0 ? 1.0 / s : 1.0;
  // Scales by s and moves the view centre onto the viewport's centre. With height 100, view height
  // 50, centre (10, 10) and view centre (3, 4), s is 2 and the offset (4, 2), so (3, 4) lands on
  // (10, 10).
  const Affine2 t{s, 0, 0, s, center.x - vp.view_center.x * s, center.y - vp.view_center.y * s};
  // At s = 2 with PSLTSCALE on, ltscale is 0.5: a dash of 1 becomes 0.5 in model space and
  // measures 1 again on paper.
  DrawState start = viewport_draw_state(ltscale, vp, d, t);
  // Annotative objects show at the viewport's scale, whatever the model's CANNOSCALE.
  start.anno_factor = 1.0 / s;
  return start;
}

// Draws just the given entities, placed and styled as the viewport shows them, but neither culled
// nor clipped to it. None when the handle is not a viewport of the layout or its scale is
// unusable; whether the viewport is on, hidden or on a frozen layer is not asked.
std::optional<DisplayList> render_entities_through_viewport(const doc::Drawing& drawing, std::string_view layout,
                                                            doc::Handle handle, std::span<const doc::Entity> entities,
                                                            const RenderOptions& request) {
  const doc::EntityStore* store = doc::space_entities(drawing, layout);
  const doc::SharedEntity* found = store ? doc::store_entity_by_handle(*store, handle) : nullptr;
  const doc::Viewport* vp = found ? (*found)->kind.get_if<doc::Viewport>() : nullptr;
  if (!vp) return std::nullopt;
  const std::optional<DrawState> start = viewport_start_state(drawing, *vp);
  if (!start) return std::nullopt;
  auto options = std::make_shared<const RenderOptions>(make_render_options(drawing, layout, request));
  std::shared_ptr<const ResolvedPlotStyles> styles;
  if (auto table = view_plot_style_table(drawing, layout, *options, false))
    styles = linetype_patterns_for(drawing, std::move(table));
  RenderContext ctx = new_render_context(options, false, styles);
  for (const doc::Entity& e : entities) {
    // A fresh copy each time, so nothing set for one entity carries over to the next.
    DrawState ds = *start;
    ds.entity_id = e.handle.value;
    render_entity(ctx, ds, e);
  }
  DisplayList list = take_display_list(ctx);
  apply_stroke_styles(list, paper_mm_per_unit(drawing, handle));
  return list;
}

// Border first, then contents, so the contents come later in the list. Viewport 1, which in DXF
// stands for the paper space view itself, gets neither, nor does one that is invisible, hidden or
// on a frozen layer.
void render_viewport(RenderContext& ctx, const doc::Drawing& d, const doc::Entity& e, const doc::Viewport& vp,
                     bool allow_parallel) {
  if (vp.id == 1 || !e.common.visible || d.hidden_handles.count(e.handle.value)) return;
  if (const doc::Layer* layer = doc::layer_by_name(d, e.common.layer); layer && layer->frozen) return;
  std::shared_ptr<const ClipRegion> region = viewport_clip_region(d, e.handle, vp);
  // A clipped viewport shows only its boundary object, which draws itself.
  if (!region) draw_viewport_border(ctx, d, e, vp);
  // Tested after the border, so a skipped viewport keeps its frame and loses only its contents,
  // which render_viewport_by_handle can draw on their own.
  if (ctx.options->skip_viewport && *ctx.options->skip_viewport == e.handle) return;
  const double mm_per_unit = paper_mm_per_unit(d, e.handle);
  if (region) {
    // Copied out first because the next call moves the region pointer away, and the order in which
    // arguments are evaluated is not fixed.
    const Extents bounds = region->bounds;
    render_viewport_contents(ctx, d, vp, bounds, ClipSpec{std::move(region)}, mm_per_unit, allow_parallel);
    return;
  }
  const Vec2 c = vp.center.xy();
  if (!usable_size(vp.width) || !usable_size(vp.height) || !finite2(c)) return;
  Extents box;
  box.add(c - Vec2{vp.width / 2, vp.height / 2});
  box.add(c + Vec2{vp.width / 2, vp.height / 2});
  render_viewport_contents(ctx, d, vp, box, ClipSpec{box}, mm_per_unit, allow_parallel);
}

// Works out the model window behind the clip bounds, draws the model's entities into a list of
// their own, styles the strokes and merges the clipped result into the parent. The bounds only
// choose which entities are drawn; the clip does the cutting.
void render_viewport_contents(RenderContext& parent, const doc::Drawing& d, const doc::Viewport& vp,
                              const Extents& bounds, const ClipSpec& clip, double mm_per_unit, bool allow_parallel) {
  if (parent.list.block_instances > kMaxViewportInstances || !vp.on) return;
  if (!usable_size(vp.width) || !usable_size(vp.height) || !usable_size(vp.view_height)) return;
  const double s = vp.height / vp.view_height;
  const Vec2 center = vp.center.xy();
  if (!usable_size(s) || !finite2(center) || !finite2(vp.view_center)) return;

  // The model-space window of the clip bounds, with a margin for what strokes, texts
  // and markers draw beyond their stored points.
  Extents window;
  // Empty bounds leave the window empty, which drawn_in_window then handles as its own case.
  if (!bounds.is_empty()) {
    const double twice = 2 * s;
    // Half the window's size in model units: bounds 100 by 60 at s = 2 give (25, 15).
    const Vec2 m = twice > 0 ? Vec2{(bounds.max.x - bounds.min.x) / twice, (bounds.max.y - bounds.min.y) / twice}
                             : Vec2{0, 0};
    // Each bound is halved before the sum, so that two very large coordinates do not overflow.
    const Vec2 mid{bounds.min.x / 2 + bounds.max.x / 2, bounds.min.y / 2 + bounds.max.y / 2};
    const Vec2 c = (mid - center) / s + vp.view_center;
    window.add(c - m);
    window.add(c + m);
    if (!window.is_empty()) {
      // A tenth of the larger half size goes on every side: (25, 15) grows by 2.5 to (27.5, 17.5).
      const double grow = 0.1 * std::max(m.x, m.y);
      window.min = window.min - Vec2{grow, grow};
      window.max = window.max + Vec2{grow, grow};
    }
  }

  // Dereferenced without a test, since the checks at the top match those in viewport_start_state;
  // a condition added there must be added here as well.
  DrawState start = *viewport_start_state(d, vp);

  RenderContext sub = new_render_context(parent.options, parent.plot_output, parent.plot_styles);
  sub.units_base = size_measure(parent);
  // The count starts from what the parent has already drawn and is shared by all chunks, so
  // earlier viewports are counted in.
  sub.shared_instances = std::make_shared<std::atomic<std::uint64_t>>(parent.list.block_instances);
  const std::optional<std::uint64_t> leave_out = parent.options->viewport_value;

  // Plot output and small models stay on one thread, whatever the caller allows.
  const bool sequential =
      !allow_parallel || parent.plot_output || d.model.count() < kParallelThreshold;
  if (sequential) {
    std::shared_ptr<NearContext> near;
    for (const auto& chunk : d.model.chunks())
      for (const auto& e : chunk->entities) {
        if (!drawn_in_window(*e, d, window, leave_out, near)) continue;
        DrawState ds = start;
        ds.entity_id = e->handle.value;
        render_entity(sub, ds, *e);
      }
  } else {
    // The store's own chunks are flattened to one array of pointers, so that work can be cut into
    // equal ranges. The drawing must stay unchanged while they are in use.
    std::vector<const doc::Entity*> refs;
    refs.reserve(d.model.count());
    for (const auto& chunk : d.model.chunks())
      for (const auto& e : chunk->entities) refs.push_back(e.get());
    // Rounds up: were kChunkEntities 1000, 2500 entities would make 3 chunks, the last of 500.
    const std::size_t chunks = (refs.size() + kChunkEntities - 1) / kChunkEntities;
    std::vector<DisplayList> parts(chunks);
    // Holds pointers to the local start state and to the drawing; both outlive the chunks because
    // parallel_for returns only when all of them are done.
    ViewportChunkShared shared{sub.shared_instances, std::make_shared<std::atomic<std::uint64_t>>(0),
                               sub.units_base,       parent.options,
                               parent.plot_output,   &start,
                               &d,                   window,
                               leave_out,            parent.plot_styles};
    tbb::parallel_for(std::size_t{0}, chunks, [&](std::size_t i) {
      const std::size_t b = i * kChunkEntities, n = std::min(kChunkEntities, refs.size() - b);
      // Each task writes its own slot, so no lock is needed, and the parts stay in entity order
      // whichever finishes first.
      parts[i] = render_viewport_chunk(shared, std::span<const doc::Entity* const>(refs.data() + b, n));
    });
    append_display_lists(sub.list, std::move(parts));
  }

  DisplayList contents = take_display_list(sub);
  // Applied to the whole contents before the clip cuts them, with the paper's scale rather than
  // the viewport's.
  apply_stroke_styles(contents, mm_per_unit);
  // Added here because clip_merge_display_list carries no counts over; instances whose drawing is
  // then clipped away still count. The sum saturates instead of wrapping back below the limit.
  parent.list.block_instances = saturating_add(parent.list.block_instances, contents.block_instances);
  add_left_out(parent.list.left_out, contents.left_out);
  clip_merge_display_list(parent.list, contents, clip);
}

// Draws one range of entities on a worker thread into its own context and list; other chunks are
// reached only through the shared counters.
DisplayList render_viewport_chunk(const ViewportChunkShared& shared, std::span<const doc::Entity* const> entities) {
  RenderContext ctx = new_render_context(shared.options, shared.plot_output, shared.styles);
  ctx.shared_instances = shared.instances;
  ctx.shared_units = shared.units;
  ctx.units_base = shared.units_base;
  // One pointer per chunk, as drawn_in_window may fill it in and threads must not write the same
  // one.
  std::shared_ptr<NearContext> near;
  for (const doc::Entity* e : entities) {
    if (!drawn_in_window(*e, *shared.drawing, shared.window, shared.leave_out, near)) continue;
    DrawState ds = *shared.start;
    ds.entity_id = e->handle.value;
    render_entity(ctx, ds, *e);
    // Reported after each entity rather than at the end, so chunks still running can see the total
    // grow.
    report_shared_units(ctx);
  }
  return take_display_list(ctx);
}

// One clipped piece as a primitive of the destination, copying the source primitive's
// style; a piece too short for its kind is dropped. The source's layer index goes along
// when it kept one.
void push_clipped_primitive(DisplayList& dest, const DisplayPrimitive& templ, PrimitiveKind kind,
                            const std::vector<Vec2>& points, std::optional<std::uint32_t> layer) {
  // A stroke needs two points, a fill or mask one triangle, anything else a single point.
  const std::size_t minimum = kind == PrimitiveKind::Stroke ? 2 : uses_fill_vertices(kind) ? 3 : 1;
  if (points.size() < minimum) return;
  auto& dst = uses_fill_vertices(kind) ? dest.fill_vertices : dest.vertices;
  DisplayPrimitive np = templ;
  np.kind = kind;
  // Taken before the points are appended, so it is the index of the first of them.
  np.first = static_cast<std::uint32_t>(dst.size());
  np.count = static_cast<std::uint32_t>(points.size());
  for (Vec2 v : points) {
    dst.push_back(v);
    dest.extents.add(v);
  }
  // Earlier primitives without a layer are padded so that both lists line up: with 3 primitives
  // and no layers yet, three fillers go in and the new index becomes the fourth. This must come
  // before the primitive is added.
  if (layer) dest.primitive_layers.resize(dest.primitives.size(), 0xFFFFFFFFu);
  dest.primitives.push_back(np);
  if (layer) dest.primitive_layers.push_back(*layer);
}

// Primitives go first and note where each uncut fill landed; the glyph records follow, as they
// need those new indexes. A null region merges nothing.
void clip_merge_display_list(DisplayList& dest, const DisplayList& source, const ClipSpec& clip) {
  const auto* box = std::get_if<Extents>(&clip);
  const ClipRegion* region = box ? nullptr : std::get<1>(clip).get();
  if (!box && !region) return;
  // Where each source fill went whole (same points), for its glyph record.
  std::unordered_map<std::size_t, std::uint32_t> whole_fills;
  // Stand-in fills of glyphs: cut by the clip, the glyph's own triangles are cut instead.
  std::unordered_map<std::size_t, const GlyphRecord*> stand_ins;
  for (const GlyphRecord& g : source.glyphs)
    if (g.stand_in && g.primitive < source.primitives.size()) stand_ins.emplace(g.primitive, &g);
  for (std::size_t pi = 0; pi < source.primitives.size(); ++pi) {
    const DisplayPrimitive& p = source.primitives[pi];
    const auto& src = uses_fill_vertices(p.kind) ? source.fill_vertices : source.vertices;
    // Added in 64 bits so that first + count cannot wrap; a primitive reaching past its vertices
    // is skipped.
    if (std::uint64_t{p.first} + p.count > src.size()) continue;
    std::vector<Vec2> pts(src.begin() + p.first, src.begin() + p.first + p.count);
    // A stand-in that keeps no points is clipped, and kept, as its box.
    const auto stand_in = p.kind == PrimitiveKind::Fill ? stand_ins.find(pi) : stand_ins.end();
    if (stand_in != stand_ins.end() && p.count == 0) {
      const auto corners = stand_in_triangles({&source, 1}, *stand_in->second);
      pts.assign(corners.begin(), corners.end());
    }
    // None when the source kept no layer for this primitive, and the destination then gets none
    // either.
    const std::optional<std::uint32_t> layer =
        pi < source.primitive_layers.size() ? std::optional(source.primitive_layers[pi]) : std::nullopt;
    auto push = [&](const std::vector<Vec2>& q, PrimitiveKind kind) { push_clipped_primitive(dest, p, kind, q, layer); };
    switch (p.kind) {
      case PrimitiveKind::Stroke: {
        // A stroke of one point (a line of no length) stays a dot where it is inside.
        if (pts.size() == 1) pts.push_back(pts[0]);
        for_each_clipped_piece(clip, pts, [&](const std::vector<Vec2>& piece) { push(piece, PrimitiveKind::Stroke); });
        break;
      }
      case PrimitiveKind::Fill:
      case PrimitiveKind::Mask: {
        // Comparing the result with the input points tells whether the clip changed anything.
        std::vector<Vec2> t = box ? clip_triangles_to_rect(pts, *box) : clip_triangles_to_region(*region, pts);
        const std::size_t before = dest.primitives.size();
        if (t != pts && stand_in != stand_ins.end()) {
          // The input points are replaced too, so the test below compares against the glyph's own
          // triangles: a glyph inside the clip whose box sticks out still counts as whole.
          pts = placed_glyph_triangles({&source, 1}, *stand_in->second);
          t = box ? clip_triangles_to_rect(pts, *box) : clip_triangles_to_region(*region, pts);
        }
        push(t, p.kind);
        // The size test leaves out fills that push dropped for having under three points, whose
        // index would name no primitive or a later one.
        if (dest.primitives.size() > before && t == pts) whole_fills.emplace(pi, static_cast<std::uint32_t>(before));
        break;
      }
      case PrimitiveKind::Point:
        // Points on the rectangle's edge count as inside.
        if (!pts.empty() && (box ? pts[0].x >= box->min.x && pts[0].x <= box->max.x && pts[0].y >= box->min.y &&
                                       pts[0].y <= box->max.y
                                 : clip_region_contains(*region, pts[0])))
          push({pts[0]}, PrimitiveKind::Point);
        break;
      case PrimitiveKind::Xline:
      case PrimitiveKind::Ray: {
        if (pts.size() < 2) break;
        // The endless line is first cut to a finite segment by the rectangle or the region's
        // bounds, then to the clip itself, and what is left is stored as ordinary strokes.
        const auto seg = clip_infinite_line(pts[0], pts[1], p.kind, box ? *box : region->bounds);
        if (!seg) break;
        for_each_clipped_piece(clip, {seg->first, seg->second},
                               [&](const std::vector<Vec2>& piece) { push(piece, PrimitiveKind::Stroke); });
        break;
      }
    }
  }
  // Glyph records point at font data they do not own, so the destination must hold the faces as
  // well.
  if (!source.glyphs.empty()) keep_faces(dest, source);
  for (const GlyphRecord& g : source.glyphs) {
    if (g.primitive >= source.primitives.size() || dest.glyphs.size() >= 0xFFFFFFFEu) continue;
    GlyphRecord moved = g;
    const auto it = whole_fills.find(g.primitive);
    // A fill kept whole gives its new place: source primitive 5 copied to index 12 makes this 12.
    // One that was cut or dropped gets the marker 0xFFFFFFFE, and its record is kept all the same.
    moved.primitive = it == whole_fills.end() ? 0xFFFFFFFEu : it->second;
    dest.glyphs.push_back(moved);
  }
}

// Draws a viewport's contents alone, without its border, clipped to the given paper window and not
// to the viewport's rectangle or clip boundary. An unknown handle, a viewport render_viewport
// would not show, or an empty or non-finite window gives an empty list.
DisplayList render_viewport_by_handle(const doc::Drawing& drawing, std::optional<std::string_view> layout,
                                      doc::Handle handle, const Extents& paper_window, const RenderOptions& request) {
  const doc::EntityStore* store = doc::space_entities(drawing, layout);
  const doc::SharedEntity* found = store ? doc::store_entity_by_handle(*store, handle) : nullptr;
  const doc::Viewport* vp = found ? (*found)->kind.get_if<doc::Viewport>() : nullptr;
  if (!vp || vp->id == 1 || !(*found)->common.visible || drawing.hidden_handles.count(handle.value)) return {};
  if (const doc::Layer* layer = doc::layer_by_name(drawing, (*found)->common.layer); layer && layer->frozen) return {};
  if (paper_window.is_empty() || !finite2(paper_window.min) || !finite2(paper_window.max)) return {};
  auto options = std::make_shared<const RenderOptions>(make_render_options(drawing, layout, request));
  std::shared_ptr<const ResolvedPlotStyles> styles;
  if (auto table = view_plot_style_table(drawing, layout, *options, false))
    styles = linetype_patterns_for(drawing, std::move(table));
  RenderContext ctx = new_render_context(options, false, styles);
  render_viewport_contents(ctx, drawing, *vp, paper_window, ClipSpec{paper_window}, paper_mm_per_unit(drawing, handle));
  return take_display_list(ctx);
}

}  // namespace quodra::render
