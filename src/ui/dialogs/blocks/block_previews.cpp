// Block pictures: a block's own entities (or the drawing's model space for "<Current
// Drawing>") drawn by the renderer, kept while the document's revision is the same, and
// painted fitted into a box.
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/ascii.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/session/block_editor_state.h"
#include "engine/session/session.h"
#include "render/render_options.h"
#include "ui/canvas/entity_lists.h"
#include "ui/dialogs/blocks/block_dialog_widgets.h"
#include "ui/dialogs/blocks/block_dialogs.h"
#include "ui/gpu/display_list_paint.h"
#include "ui/look/paint_helpers.h"
#include "ui/shell/app_state.h"

namespace quodra::ui {

namespace {

// An overflowing difference (infinity) or a NaN becomes the largest double, so the later divisions
// and max calls work with an ordinary, very large number.
double finite_size(double v) {
  if (!std::isfinite(v)) return std::numeric_limits<double>::max();
  return v;
}

// Drawn twice: the first list's extents give a tolerance fine enough for the box's scale.
std::shared_ptr<const render::DisplayList> render_picture(const doc::Drawing& d, const doc::EntityStore& store) {
  render::RenderOptions options;
  options.curve_tolerance = 0.001;
  render::DisplayList first = render_store_entities(d, store, options);
  const auto& e = first.extents;
  // With inverted or NaN extents there is no size to derive a tolerance from, so the first list is
  // returned as it is.
  if (e.min.x <= e.max.x && e.min.y <= e.max.y) {
    // The tolerance is 1/400 of the longer side: extents of 800 by 200 give 2. The floor of 1e-9
    // below keeps it above zero when all the geometry sits at one point.
    const double size = std::max(finite_size(e.max.x - e.min.x), finite_size(e.max.y - e.min.y)) / 400;
    options.curve_tolerance = size > 1e-9 ? size : 1e-9;
    return std::make_shared<const render::DisplayList>(render_store_entities(d, store, options));
  }
  return std::make_shared<const render::DisplayList>(std::move(first));
}

// What a name shows: the block's entities, or model space for "<Current Drawing>"; in the
// Block Editor both come from the drawing outside the editor when it has them.
struct PictureSource {
  // Both pointers are borrowed. The drawings held by the slot must outlive their use, so
  // render_named draws from them at once and keeps nothing.
  const doc::Drawing* drawing = nullptr;
  const doc::EntityStore* store = nullptr;
};

// Empty when neither drawing has the block, which render_named turns into a null picture.
std::optional<PictureSource> picture_source(const engine::DocumentSlot& slot, std::string_view name) {
  std::shared_ptr<const engine::BlockEditorState> editor = engine::block_editor_state(slot);
  const engine::DrawingPtr& host = editor && editor->parent.drawing ? editor->parent.drawing : slot.drawing;
  if (base::ascii_iequal(name, engine::kCurrentDrawing)) return PictureSource{host.get(), &host->model};
  // The drawing outside the editor is asked first, so its block wins when both have the name; a
  // block found only in the slot's own drawing is still shown. Outside the editor both entries are
  // the same drawing.
  for (const engine::DrawingPtr* d : {&host, &slot.drawing})
    if (doc::SharedBlock b = doc::block_by_name(**d, name)) return PictureSource{d->get(), &b->entities};
  return std::nullopt;
}

// Null also for a document without a drawing, because picture_source dereferences the slot's
// drawing without testing it.
const engine::DocumentSlot* current_slot(AppState& app) {
  const engine::DocumentSlot* slot = app.session.current_document();
  return slot && slot->drawing ? slot : nullptr;
}

std::shared_ptr<const render::DisplayList> render_named(const engine::DocumentSlot& slot, std::string_view name) {
  std::optional<PictureSource> source = picture_source(slot, name);
  return source ? render_picture(*source->drawing, *source->store) : nullptr;
}

}  // namespace

// Keeps a single picture, replaced when the document, its revision or the name changes. The key is
// upper-cased, so "Door" and "DOOR" share it, as the name lookup ignores case too.
std::shared_ptr<const render::DisplayList> block_preview(AppState& app, std::string_view name) {
  const engine::DocumentSlot* slot = current_slot(app);
  if (!slot) return nullptr;
  std::string key = base::ascii_to_upper(name);
  const std::uint64_t revision = engine::content_revision(*slot);
  std::optional<BlockPreviewCache>& cache = block_dialogs(app).block_preview_cache;
  if (cache && cache->document_id == slot->id && cache->revision == revision && cache->key == key) return cache->list;
  auto list = render_named(*slot, name);
  if (!list) return nullptr;  // the kept picture stays as it was
  cache = BlockPreviewCache{slot->id, revision, std::move(key), list};
  return list;
}

// Keeps one picture per name, unlike block_preview. With build false it only looks in the map,
// which lets a caller ration the costly rendering; null then means "not built yet" as well as "no
// such block".
std::shared_ptr<const render::DisplayList> block_row_picture(AppState& app, std::string_view name, bool build) {
  const engine::DocumentSlot* slot = current_slot(app);
  if (!slot) return nullptr;
  BlockRowPictures& rows = block_dialogs(app).row_pictures;
  const std::uint64_t revision = engine::content_revision(*slot);
  // Any change of document or revision drops all row pictures together, so the map never mixes
  // revisions.
  if (rows.document_id != slot->id || rows.revision != revision) {
    rows.by_key.clear();
    rows.document_id = slot->id;
    rows.revision = revision;
  }
  std::string key = base::ascii_to_upper(name);
  if (auto it = rows.by_key.find(key); it != rows.by_key.end()) return it->second;
  if (!build) return nullptr;
  auto list = render_named(*slot, name);
  // A name without a source is not stored, so a later call with build true looks it up again.
  if (list) rows.by_key.emplace(std::move(key), list);
  return list;
}

// A null or empty list shows the caption instead, and an empty caption leaves just the framed box.
void block_preview_box(const render::DisplayList* list, std::string_view caption, float w, float h) {
  const Palette palette = theme_palette();
  // Read before Dummy, which reserves the box in the layout and moves the cursor past it;
  // everything after is painted at this saved corner.
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy({w, h});
  ImDrawList* draw = ImGui::GetWindowDrawList();
  const Rgba fill = palette[palette_index::kModelBackground];
  draw->AddRectFilled(at, {at.x + w, at.y + h}, packed(fill), 4.0f);
  draw->AddRect(at, {at.x + w, at.y + h}, packed(palette[kBorderColour]), 4.0f, 0, 1.0f);
  const bool drawable = list && !list->primitives.empty() && list->extents.min.x <= list->extents.max.x &&
                        list->extents.min.y <= list->extents.max.y;
  if (drawable) {
    const auto& e = list->extents;
    // The lower bound avoids a division by zero for flat pictures: a horizontal line has no
    // height, so its width alone decides the scale.
    const double ew = std::max(finite_size(e.max.x - e.min.x), 1e-9);
    const double eh = std::max(finite_size(e.max.y - e.min.y), 1e-9);
    // A quarter of the shorter side, at most 12 pixels: a 32 by 32 row picture gets 8, leaving 16
    // by 16 to draw in, while a 220 by 170 box gets 12.
    const double margin = std::min<double>(12, std::min(w, h) / 4);
    // The smaller ratio fits both directions without distortion. Extents of 400 by 100 in a 220 by
    // 170 box give min(196/400, 146/100) = 0.49 pixels per unit.
    const double scale = std::min((w - 2 * margin) / ew, (h - 2 * margin) / eh);
    const gpu::ViewTransform view{(e.min.x + e.max.x) / 2, (e.min.y + e.max.y) / 2, scale, 0};
    const gpu::PixelRect rect{at.x, at.y, at.x + w, at.y + h};
    draw->PushClipRect({at.x, at.y}, {at.x + w, at.y + h}, true);
    gpu::paint_display_list(*draw, view, rect, *list, {fill.r, fill.g, fill.b}, false, std::nullopt);
    draw->PopClipRect();
  } else if (!caption.empty()) {
    constexpr float kCaptionSize = 11.5f;
    ImFont* font = ImGui::GetFont();
    // The end pointer is passed here and to AddText because a string_view need not end in a null
    // character.
    const ImVec2 size = font->CalcTextSizeA(kCaptionSize, FLT_MAX, 0, caption.data(), caption.data() + caption.size());
    draw->AddText(font, kCaptionSize, {at.x + (w - size.x) / 2, at.y + (h - size.y) / 2},
                  packed(palette[palette_index::kSecondaryText]), caption.data(), caption.data() + caption.size());
  }
}

}  // namespace quodra::ui
