// View rendering: completes the options, walks the space in draw order (viewports of
// a layout through their own transform and clip), in parallel chunks when large.
#include "render/render_view.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>
#include <tbb/task_arena.h>

#include "doc/drawing_lookup.h"
#include "doc/entity/array_copies.h"
#include "render/draw_entity.h"
#include "render/paper_sizes.h"
#include "render/plot_styles.h"
#include "render/render_context.h"
#include "render/render_entity.h"
#include "render/stroke_styles.h"
#include "render/tessellate.h"
#include "render/viewport_render.h"
#include "text/outline_runs.h"
#include "text/text_shown.h"

namespace quodra::render {

namespace {

// The smallest chunk of a view drawn side by side, and the chunks a view is cut into
// at least while they are larger than that.
constexpr std::size_t kMinChunkEntities = 32;
constexpr std::size_t kFewestChunks = 256;

// Room for the glyphs of the slice's texts, about one per byte of their text, each a
// primitive, a record and (unless a stand-in, which keeps none) at least the six points
// of two triangles: a text-heavy slice
// grows these arrays to megabytes, and growing them step by step copied every glyph
// record (which holds a shared font) several times and touched twice the pages.
void reserve_for_texts(RenderContext& ctx, std::span<const doc::Entity* const> entities) {
  if (!ctx.options->text) return;
  std::size_t chars = 0;
  for (const doc::Entity* e : entities) {
    if (const auto* t = e->kind.get_if<doc::Text>()) chars += std::min(t->value.size(), text::kMaxTextCharacters);
    else if (const auto* m = e->kind.get_if<doc::MText>())
      chars += std::min(m->contents.size(), text::kMaxTextCharacters);
  }
  if (chars == 0) return;
  DisplayList& l = ctx.list;
  l.primitives.reserve(entities.size() + chars);
  if (ctx.plot_output || ctx.options->glyph_outlines) l.glyphs.reserve(chars);
  if (!ctx.options->glyph_outlines) l.fill_vertices.reserve(6 * chars);
}

}  // namespace

DisplayList render_entity_chunk(const ChunkShared& shared, std::span<const doc::Entity* const> entities,
                                bool* whole) {
  RenderContext ctx = new_render_context(shared.options, shared.plot_output, shared.styles);
  reserve_for_texts(ctx, entities);
  ctx.shared_instances = shared.instances;
  ctx.shared_units = shared.units;
  // The counters only grow: below the limits after an entity, they were below them
  // at every test the entity's drawing made.
  bool below = true;
  for (const doc::Entity* e : entities) {
    render_entity(ctx, top_level_draw_state(*shared.drawing, e->handle.value), *e);
    report_shared_units(ctx);
    if (below && (saturating_add(size_measure(ctx), 4) > ctx.options->point_budget ||
                  (shared.instances && shared.instances->load() >= kMaxBlockInstances)))
      below = false;
  }
  if (whole) *whole = below;
  return take_display_list(ctx);
}

namespace {

thread_local LeftOutWatch* t_left_out_watch = nullptr;

// `subset`, for model space only: the entities to draw, in draw order, in place of all.
// `keep_parts`, when given, takes the lists drawn side by side, in draw order, in place
// of their merge (the list returned is then empty); it is left empty where the view
// was drawn on one road.
DisplayList render_all(const doc::Drawing& drawing, std::optional<std::string_view> layout,
                        const RenderOptions& request, bool plot_output, bool allow_parallel,
                        std::optional<std::span<const doc::Entity* const>> subset = std::nullopt,
                        std::vector<DisplayList>* keep_parts = nullptr) {
  auto options = std::make_shared<const RenderOptions>(make_render_options(drawing, layout, request));
  std::shared_ptr<const ResolvedPlotStyles> styles;
  if (auto table = view_plot_style_table(drawing, layout, *options, plot_output))
    styles = linetype_patterns_for(drawing, std::move(table));
  RenderContext ctx = new_render_context(options, plot_output, styles);
  const doc::EntityStore* store = nullptr;
  if (layout) {
    ctx.list.sheet = layout_sheet_size(drawing, *layout);
    store = doc::space_entities(drawing, *layout);
  } else {
    store = &drawing.model;
  }
  if (!store) return take_display_list(ctx);
  if (layout) subset.reset();
  const std::size_t count = subset ? subset->size() : store->count();
  const bool parallel = allow_parallel && !layout && count >= kParallelThreshold;
  if (!parallel && subset) {
    for (const doc::Entity* e : *subset) render_entity(ctx, top_level_draw_state(drawing, e->handle.value), *e);
    return take_display_list(ctx);
  }
  if (!parallel) {
    std::size_t viewports = 0;
    for (const auto& chunk : store->chunks())
      for (const auto& e : chunk->entities) {
        if (layout) {
          if (const auto* vp = e->kind.get_if<doc::Viewport>()) {
            if (viewports++ < kMaxViewports) render_viewport(ctx, drawing, *e, *vp, allow_parallel);
            continue;
          }
        }
        DrawState ds = top_level_draw_state(drawing, e->handle.value);
        ds.paper_space = layout.has_value();
        render_entity(ctx, ds, *e);
      }
    if (ctx.list.sheet) apply_stroke_styles(ctx.list, ctx.list.sheet->mm_per_unit);
    return take_display_list(ctx);
  }
  std::vector<const doc::Entity*> all;
  if (!subset) {
    all.reserve(store->count());
    for (const auto& chunk : store->chunks())
      for (const auto& e : chunk->entities) all.push_back(e.get());
  }
  const std::span<const doc::Entity* const> refs = subset ? *subset : std::span<const doc::Entity* const>(all);
  // Chunks of kChunkEntities, smaller where that makes fewer than kFewestChunks: a
  // drawing of a few thousand heavy entities (multiline texts) otherwise ends on one
  // worker finishing the last chunk while the others wait. The chunks follow from the
  // entities alone, not from the machine.
  const std::size_t per_chunk = std::clamp<std::size_t>((refs.size() + kFewestChunks - 1) / kFewestChunks,
                                                        kMinChunkEntities, kChunkEntities);
  const std::size_t chunks = (refs.size() + per_chunk - 1) / per_chunk;
  std::vector<DisplayList> parts(chunks);
  std::vector<char> whole(chunks, 0);
  ChunkShared shared{std::make_shared<std::atomic<std::uint64_t>>(0), std::make_shared<std::atomic<std::uint64_t>>(0),
                     options, plot_output, &drawing, styles};
  // One chunk at a time, taken in draw order: a worker holding several chunks taken
  // last leaves the others idle while it finishes, and where a limit is reached the
  // chunks before it are the ones drawn whole.
  std::atomic<std::size_t> next{0};
  const std::size_t workers = std::min<std::size_t>(chunks, static_cast<std::size_t>(tbb::this_task_arena::max_concurrency()));
  tbb::parallel_for(
      std::size_t{0}, workers,
      [&](std::size_t) {
        for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < chunks;) {
          std::size_t b = i * per_chunk, n = std::min(per_chunk, refs.size() - b);
          bool w = false;
          parts[i] = render_entity_chunk(shared, std::span<const doc::Entity* const>(refs.data() + b, n), &w);
          whole[i] = w;
        }
      },
      tbb::simple_partitioner());
  // A view comes out the same every time (an export's bytes, its size and extents, the
  // picture). Below the point and instance limits the workers draw what one worker
  // would; where a limit was reached, what they left out depends on their timing. The
  // leading chunks one worker would have drawn the same are kept, and the rest is drawn
  // after them by one worker, which past the limit skips each entity at once.
  if (saturating_add(shared.units->load(), 4) > options->point_budget ||
      shared.instances->load() >= kMaxBlockInstances) {
    std::uint64_t units = 0, instances = 0;
    std::size_t keep = 0;
    for (; keep < chunks && whole[keep]; ++keep) {
      const DisplayList& l = parts[keep];
      const std::uint64_t u = saturating_add(saturating_add(units, l.vertices.size() + l.fill_vertices.size()),
                                             saturating_add(l.stand_in_points, 4 * l.text_boxes.size()));
      const std::uint64_t n = saturating_add(instances, l.block_instances);
      if (saturating_add(u, 4) > options->point_budget || n >= kMaxBlockInstances) break;
      units = u;
      instances = n;
    }
    release_display_lists(std::vector<DisplayList>(std::make_move_iterator(parts.begin() + keep),
                                                   std::make_move_iterator(parts.end())));
    parts.resize(keep);
    RenderContext rest = new_render_context(options, plot_output, styles);
    rest.units_base = units;
    rest.list.block_instances = instances;
    for (std::size_t j = keep * per_chunk; j < refs.size(); ++j)
      render_entity(rest, top_level_draw_state(drawing, refs[j]->handle.value), *refs[j]);
    DisplayList tail = take_display_list(rest);
    tail.block_instances -= std::min(tail.block_instances, instances);
    parts.push_back(std::move(tail));
  }
  if (keep_parts) {
    *keep_parts = std::move(parts);
    keep_parts->insert(keep_parts->begin(), take_display_list(ctx));
    return DisplayList{};
  }
  append_display_lists(ctx.list, std::move(parts));
  return take_display_list(ctx);
}

DisplayList render_impl(const doc::Drawing& drawing, std::optional<std::string_view> layout,
                        const RenderOptions& request, bool plot_output, bool allow_parallel,
                        std::optional<std::span<const doc::Entity* const>> subset = std::nullopt) {
  DisplayList list = render_all(drawing, layout, request, plot_output, allow_parallel, subset);
  note_left_out(list.left_out);
  return list;
}

}  // namespace

LeftOutWatch::LeftOutWatch() : outer_(std::exchange(t_left_out_watch, this)) {}
LeftOutWatch::~LeftOutWatch() { t_left_out_watch = outer_; }

void note_left_out(const LeftOut& left_out) {
  if (t_left_out_watch) add_left_out(t_left_out_watch->total_, left_out);
}

std::vector<std::string> left_out_notices(const LeftOut& l) {
  std::vector<std::string> out;
  auto one = [](std::uint64_t n) { return n == 1; };
  if (const std::uint64_t n = l.deep_references; n != 0)
    out.push_back(fmt::format("{} {} nested {} or more levels deep {} not drawn", n,
                              one(n) ? "block reference" : "block references", kMaxBlockDepth, one(n) ? "is" : "are"));
  if (const std::uint64_t n = l.large_fills; n != 0)
    out.push_back(fmt::format("{} {} more than {} edges; {} not drawn", n, one(n) ? "hatch fill has" : "hatch fills have",
                              kMaxScanFillEdges, one(n) ? "it is" : "they are"));
  if (const std::uint64_t n = l.cut_arrays; n != 0)
    out.push_back(fmt::format("{} {} more than {} columns or rows; {} {} not drawn", n,
                              one(n) ? "array reference has" : "array references have", doc::kMaxArraySide,
                              l.array_copies, one(l.array_copies) ? "copy is" : "copies are"));
  if (const std::uint64_t n = l.long_texts; n != 0)
    out.push_back(fmt::format("{} {} more than {} characters; {} {} not drawn", n, one(n) ? "text has" : "texts have",
                              text::kMaxTextCharacters, l.text_characters,
                              one(l.text_characters) ? "character is" : "characters are"));
  if (const std::uint64_t n = l.heavy_texts; n != 0)
    out.push_back(fmt::format("{} {} more than {} outline points; {} {} not drawn", n, one(n) ? "text has" : "texts have",
                              text::kTextPointBudget, l.text_glyphs, one(l.text_glyphs) ? "glyph is" : "glyphs are"));
  if (const std::uint64_t n = l.cut_instances; n != 0)
    // Every instance met once the limit was reached counts, with the entities it holds
    // that were not drawn (a reference among them as one).
    out.push_back(fmt::format("{} block {} past the {} block instances and entities one picture draws; {} {} not drawn",
                              n, one(n) ? "instance goes" : "instances go", kMaxBlockInstances, l.instance_entities,
                              one(l.instance_entities) ? "entity is" : "entities are"));
  if (const std::uint64_t n = l.past_point_budget; n != 0)
    out.push_back(fmt::format("{} {} past the {} points one picture draws; {} not drawn", n,
                              one(n) ? "entity goes" : "entities go", l.point_budget, one(n) ? "it is" : "they are"));
  return out;
}

DisplayList render_view(const doc::Drawing& drawing, std::optional<std::string_view> layout,
                        const RenderOptions& options, bool plot_output) {
  return render_impl(drawing, layout, options, plot_output, true);
}

std::vector<DisplayList> render_view_parts(const doc::Drawing& drawing, std::optional<std::string_view> layout,
                                           const RenderOptions& options, bool plot_output) {
  std::vector<DisplayList> parts;
  DisplayList list = render_all(drawing, layout, options, plot_output, true, std::nullopt, &parts);
  if (parts.empty()) parts.push_back(std::move(list));
  LeftOut left_out;
  for (const DisplayList& part : parts) add_left_out(left_out, part.left_out);
  note_left_out(left_out);
  return parts;
}

DisplayList render_model_entities(const doc::Drawing& drawing, const RenderOptions& options,
                                  std::span<const doc::Entity* const> entities) {
  return render_impl(drawing, std::nullopt, options, false, true, entities);
}

DisplayList render_view_serial(const doc::Drawing& drawing, std::optional<std::string_view> layout,
                               const RenderOptions& options, bool plot_output) {
  return render_impl(drawing, layout, options, plot_output, false);
}

}  // namespace quodra::render
