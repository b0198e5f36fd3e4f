/*
 * Shows the running command's preview from display lists that are rendered again only when a hash
 * of their inputs changes. paint_command_preview asks the session for entities, has
 * update_preview_cache find or render their list, and paints it. paint_gpu_drag_preview hands the
 * dragged objects to the GPU canvas under a key of their own and sends the drag's extra geometry
 * through the same PreviewCache. The list pointers handed out belong to that cache and hold only
 * until it is next updated.
 */
#include "ui/canvas/command_preview.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "base/json_text.h"
#include "base/overloads.h"
#include "engine/forms/entity_json.h"
#include "engine/session/document_views.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "engine/session/session_preview.h"
#include "render/viewport_render.h"
#include "ui/canvas/entity_lists.h"
#include "ui/gpu/change_key.h"
#include "ui/gpu/display_list_paint.h"
#include "ui/gpu/gpu_canvas.h"

namespace quodra::ui {

namespace {

// The closing comma keeps neighbouring fields apart: without it 1 then 23 would read the same as
// 12 then 3.
void append_real(std::string& out, double v) {
  base::append_json_real(out, v);
  out.push_back(',');
}

void append_name(std::string& out, std::string_view name) {
  base::append_json_string(out, name);
  out.push_back(',');
}

// A preview drawn at `scale` points per drawing unit.
render::RenderOptions preview_options(const engine::DocumentSlot& slot, const engine::Settings& settings,
                                      double scale) {
  // Lineweights are not set here: update_preview_cache adds them from the settings, while
  // render_drag_preview keeps what preview_render_options gives.
  render::RenderOptions options = preview_render_options(scale);
  options.point_size_reference = engine::current_view(slot).height;
  options.transparency = settings.transparencyDisplay;
  return options;
}

}  // namespace

// The text is hashed into the preview's key, so a field left out here could change without a new
// render. A field added to the entity or its common part has to be written here too.
void append_entity_text_form(std::string& out, const doc::Entity& e) {
  auto to = std::back_inserter(out);
  const doc::Common& c = e.common;
  fmt::format_to(to, "{:X},", e.handle.value);
  append_name(out, c.layer);
  append_name(out, c.linetype);
  // A leading letter marks which alternative is held, so index 7 becomes "i7," and cannot be
  // mistaken for a true colour, which starts with "t".
  std::visit(base::Overloads{[&](doc::Color::ByLayer) { out += "L,"; }, [&](doc::Color::ByBlock) { out += "B,"; },
                             [&](doc::Color::Index i) { fmt::format_to(to, "i{},", i.value); },
                             [&](doc::Color::True t) { fmt::format_to(to, "t{},{},{},", t.value.r, t.value.g, t.value.b); }},
             c.color.v);
  std::visit(base::Overloads{[&](doc::Lineweight::ByLayer) { out += "L,"; }, [&](doc::Lineweight::ByBlock) { out += "B,"; },
                             [&](doc::Lineweight::Default) { out += "D,"; },
                             [&](doc::Lineweight::Mm100 w) { fmt::format_to(to, "w{},", w.value); }},
             c.lineweight.v);
  std::visit(base::Overloads{[&](doc::Transparency::ByLayer) { out += "L,"; },
                             [&](doc::Transparency::ByBlock) { out += "B,"; },
                             [&](doc::Transparency::Percent p) { fmt::format_to(to, "p{},", p.value); }},
             c.transparency.v);
  out += c.visible ? "1," : "0,";
  append_real(out, c.ltscale());
  append_real(out, c.thickness());
  for (double v : {c.extrusion().x, c.extrusion().y, c.extrusion().z}) append_real(out, v);
  append_name(out, c.plot_style());
  // The count goes first so that the end of this list and the start of the next stay unambiguous
  // in the text.
  fmt::format_to(to, "{},", c.anno_scales().size());
  for (const doc::AnnoScale& a : c.anno_scales()) {
    append_name(out, a.name);
    append_real(out, a.paper_units);
    append_real(out, a.drawing_units);
  }
  fmt::format_to(to, "{},", c.xdata().size());
  for (const doc::RawTag& t : c.xdata()) {
    fmt::format_to(to, "{},", t.code);
    append_name(out, t.value);
  }
  if (!engine::write_entity_kind_json(e.kind, out)) out += "?";
}

// Scale 3 gives log2(1/3) = -1.58 and so level -2, which covers scales above 2 up to 4; 4.1 falls
// into level -3.
std::int32_t command_preview_level(double scale) {
  // NaN needs its own test, because fmax returns its other operand and would turn it into the
  // 1e-300 case, level 996.
  if (std::isnan(scale)) return 0;
  const double level = std::floor(std::log2(std::fmax(1.0 / std::fmax(scale, 1e-300), 1e-300)));
  if (std::isnan(level)) return 0;
  constexpr double lo = std::numeric_limits<std::int32_t>::min(), hi = std::numeric_limits<std::int32_t>::max();
  // Limited before the cast, since converting a double outside the integer's range is undefined.
  return std::int32_t(std::fmin(std::fmax(level, lo), hi));
}

const render::DisplayList* update_preview_cache(PreviewCache& cache, const engine::Session& session,
                                                std::span<const doc::Entity> preview, double scale) {
  const engine::DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing || preview.empty()) {
    cache.key.reset();
    cache.list.reset();
    cache.entities.clear();
    return nullptr;
  }
  const std::int32_t level = command_preview_level(scale);
  // A viewport is looked up only with a current layout, which the dereference of current_layout in
  // the render call below relies on.
  const std::optional<std::pair<doc::Handle, doc::Viewport>> viewport =
      slot->current_layout ? engine::active_viewport(*slot) : std::nullopt;
  gpu::ChangeKey k;
  k.u64(slot->id).u64(engine::content_revision(*slot)).u64(slot->display_generation);
  k.u32(static_cast<std::uint32_t>(level));
  k.u8(session.settings.lwdisplay ? 1 : 0).u8(session.settings.transparencyDisplay ? 1 : 0);
  k.u64(viewport ? 1 : 0);
  if (viewport) k.u64(viewport->first.value);
  // The same k goes on to take the entities' text, so the full key relies on finish() leaving the
  // hash state in place.
  const std::uint64_t head = k.finish();
  // The quick way out for a preview that stands still: comparing the entities avoids writing and
  // hashing their text.
  if (cache.list && cache.head == head && std::ranges::equal(cache.entities, preview)) return cache.list.get();
  std::string text;
  for (const doc::Entity& e : preview) {
    text.clear();
    append_entity_text_form(text, e);
    // The byte 255, which UTF-8 never uses, closes each entity so that text cannot shift from one
    // to the next unnoticed.
    k.bytes({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}).u8(255);
  }
  const std::uint64_t key = k.finish();
  cache.head = head;
  cache.entities.assign(preview.begin(), preview.end());
  if (cache.list && cache.key == key) return cache.list.get();

  // Renders at the top of the level's range: scale 3 is level -2 and is drawn for 4 points per
  // unit, so the list is fine enough for every scale that reuses it.
  render::RenderOptions options = preview_options(*slot, session.settings, std::ldexp(1.0, -level));
  options.lineweights = session.settings.lwdisplay;
  std::optional<render::DisplayList> list;
  if (viewport)
    list = render::render_entities_through_viewport(*slot->drawing, *slot->current_layout, viewport->first, preview,
                                                    options);
  // Reached without a floating viewport and also when rendering through one yields nothing, so the
  // preview is then drawn untransformed.
  if (!list) list = render_entity_slice(*slot->drawing, preview, options);
  cache.list = std::make_shared<const render::DisplayList>(std::move(*list));
  cache.key = key;
  ++cache.renders;
  return cache.list.get();
}

namespace {

// What the dragged objects' batches are built from; the drag's transform is not part of
// it, so moving the pointer only moves them.
std::uint64_t drag_preview_key(const engine::DocumentSlot& slot, std::int32_t zoom, const gpu::Rgb& background,
                               const engine::DragTransform& drag, bool transparency) {
  gpu::ChangeKey k;
  k.u64(slot.id).u64(engine::content_revision(slot)).u64(slot.display_generation);
  // The background is part of this key, unlike the command preview's, whose list is given the
  // background each time it is painted.
  k.u32(static_cast<std::uint32_t>(zoom)).u8(background[0]).u8(background[1]).u8(background[2]);
  k.u64(drag.handles.size());
  for (doc::Handle h : drag.handles) k.u64(h.value);
  k.u8(transparency ? 1 : 0);
  // The version stands for the contents of the entities, which are not hashed, so it must change
  // whenever they do or the old batches stay in use.
  if (drag.entities) k.u8(1).u64(drag.entities_version);
  return k.finish();
}

}  // namespace

render::DisplayList render_drag_preview(const engine::DocumentSlot& slot, const engine::Settings& settings,
                                        const engine::DragTransform& drag, double view_scale) {
  // This level rises with the scale, opposite in sign to command_preview_level, so it is the
  // exponent as it stands.
  const double scale = std::ldexp(1.0, gpu::preview_zoom_level(view_scale));
  const render::RenderOptions options = preview_options(slot, settings, scale);
  if (drag.entities) return render_entity_slice(*slot.drawing, *drag.entities, options);
  return render_entities_by_handle(*slot.drawing, drag.handles, options);
}

bool paint_gpu_drag_preview(engine::Session& session, PreviewCache& cache, gpu::GpuCanvas& gpu, ImDrawList& draw,
                            const CanvasTransform& view, geom::Vec2 cursor, const gpu::Rgb& background) {
  const engine::DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing || (slot->current_layout && engine::active_viewport(*slot))) return false;
  const std::optional<engine::DragPreview> drag = engine::drag_preview(session, cursor);
  if (!drag) return false;
  const std::int32_t zoom = gpu::preview_zoom_level(view.scale);
  const bool transparency = session.settings.transparencyDisplay;
  const gpu::ViewTransform v = view_of(view);
  const gpu::PixelRect rect = rect_of(view);
  // Passed on rather than called here, so drag_renders counts only the renders the GPU canvas asks
  // for. It captures locals by reference and must not be kept beyond this call.
  const auto render = [&] {
    ++cache.drag_renders;
    return render_drag_preview(*slot, session.settings, drag->drag, view.scale);
  };
  gpu.paint_drag_preview(draw, drag_preview_key(*slot, zoom, background, drag->drag, transparency), render,
                         drag->drag.transform, v, rect, background);
  // Uses the cache's one list, as paint_command_preview does, so running both on one cache in a
  // frame would make different previews evict each other. A drag without extra geometry empties
  // it.
  const render::DisplayList* extra = update_preview_cache(cache, session, drag->extra, view.scale);
  if (extra && !extra->primitives.empty())
    gpu::paint_display_list(draw, v, rect, *extra, background, session.settings.lwdisplay, std::nullopt);
  return true;
}

void paint_command_preview(engine::Session& session, PreviewCache& cache, ImDrawList& draw,
                           const CanvasTransform& sheet, geom::Vec2 cursor, const gpu::Rgb& background) {
  const std::vector<doc::Entity> preview = engine::session_preview(session, cursor);
  const render::DisplayList* list = update_preview_cache(cache, session, preview, sheet.scale);
  // No preview gives a null list, and a preview can also render to no primitives; neither is
  // painted.
  if (!list || list->primitives.empty()) return;
  gpu::paint_display_list(draw, view_of(sheet), rect_of(sheet), *list, background, session.settings.lwdisplay,
                          std::nullopt);
}

}  // namespace quodra::ui
