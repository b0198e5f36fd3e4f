// Adding and creating documents, and the view of the current space.
#include <algorithm>
#include <cmath>
#include <limits>

#include "base/ascii.h"
#include "doc/drawing.h"
#include "doc/drawing_copy.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "doc/plot_style_mode.h"
#include "engine/layouts/layout_names.h"
#include "engine/session/operations.h"
#include "engine/session/document_views.h"
#include "engine/session/space_access.h"
#include "render/paper_sizes.h"

namespace quodra::engine {

namespace {

// A new document ends whatever command runs, committing text edited in place first.
void end_running_command(Session& session) {
  if (session.pending_edit_text && !session.lisp_running) {
    end_transparent_over_editor(session);
    auto committed = commit_edited_text(session);
    if (!committed || *committed) cancel_command(session);
  }
  if (session.running) cancel_command(session);
}

std::size_t append_current(Session& session, DocumentSlot slot) {
  session.documents.push_back(std::move(slot));
  session.current = session.documents.size() - 1;
  ++session.document_list_changes;
  return session.current;
}

SpaceView* view_entry(DocumentSlot& slot) {
  for (SpaceView& v : slot.views)
    if (v.layout == slot.current_layout) return &v;
  return nullptr;
}

}  // namespace

SpaceView current_view(const DocumentSlot& slot) {
  for (const SpaceView& v : slot.views)
    if (v.layout == slot.current_layout) return v;
  return SpaceView{slot.current_layout};
}

bool store_layout_view(DocumentSlot& slot, geom::Vec2 center, double height) {
  if (!std::isfinite(center.x) || !std::isfinite(center.y) || !std::isfinite(height)) return false;
  if (SpaceView* v = view_entry(slot)) {
    v->center = center;
    v->height = height;
  } else {
    slot.views.push_back(SpaceView{slot.current_layout, center, height});
  }
  return true;
}

std::size_t add_document(Session& session, DrawingPtr drawing, std::string name, std::optional<std::string> path) {
  DocumentSlot slot = new_document_slot(std::move(drawing), std::move(name), std::move(path));
  // The first view shows the whole of model space, as the drawing's own view is turned;
  // an empty drawing keeps the default.
  const double twist = current_view_twist(slot);
  const double width_to_height = session.canvas_height / std::fmax(session.canvas_width, 1.0);
  if (auto v = fitted_box_view(geom::rotated_extents(shown_extents(slot, slot.drawing->model), twist),
                               width_to_height, twist, true, visible_canvas_share(session, slot)))
    set_current_view(slot, v->center, v->height);
  end_running_command(session);
  return append_current(session, std::move(slot));
}

std::expected<geom::Extents, CommandError> drawing_limits(const Session& session) {
  const DocumentSlot* doc = session.current_document();
  if (!doc) return std::unexpected(CommandError::no_active_document());
  auto point = [&](std::string_view name, geom::Vec2 fallback) {
    const doc::HeaderValue* v = doc::header_var(doc->drawing->header, name);
    const geom::Vec3* p = v ? std::get_if<geom::Vec3>(v) : nullptr;
    return p ? geom::Vec2{p->x, p->y} : fallback;
  };
  // A sheet shows its paper, when its size is known.
  if (doc->current_layout && !doc->active_viewport_handle)
    if (auto sheet = render::layout_sheet_size(*doc->drawing, *doc->current_layout)) {
      geom::Extents box;
      box.min = {std::fmin(0.0, sheet->size.x), std::fmin(0.0, sheet->size.y)};
      box.max = {std::fmax(0.0, sheet->size.x), std::fmax(0.0, sheet->size.y)};
      return box;
    }
  geom::Vec2 lo = point("LIMMIN", {0, 0}), hi = point("LIMMAX", {12, 9});
  // A component of LIMMAX that is no number leaves LIMMIN's for both ends.
  if (std::isnan(hi.x)) hi.x = lo.x;
  if (std::isnan(hi.y)) hi.y = lo.y;
  geom::Extents box;
  box.min = {std::fmin(lo.x, hi.x), std::fmin(lo.y, hi.y)};
  box.max = {std::fmax(lo.x, hi.x), std::fmax(lo.y, hi.y)};
  return box;
}

void zoom_view_about_point(Session& session, double factor, geom::Vec2 point) {
  DocumentSlot* doc = session.current_document();
  if (!doc || !(factor > 0.0) || !std::isfinite(factor)) return;
  // The point is where the canvas shows it: through an active viewport, in model space.
  ViewState v = current_working_view(*doc);
  double h = std::clamp(v.height / factor, 1e-9, 1e12);
  geom::Vec2 c = point + (v.center - point) * (h / v.height);
  if (std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(h) && h > 1e-12) set_current_view(*doc, c, h);
}

void apply_named_plot_style_defaults(const Session& session, doc::Drawing& d) {
  // The named plot-style policy gives a drawing named styles from the start.
  if (session.settings.pstylepolicy) return;
  doc::set_header_var(d.header, "PSTYLEMODE", std::int64_t{0});
  doc::set_header_var(d.header, "CPLOTSTYLE", session.settings.defplstyle);
  for (doc::Layer& layer : d.layers)
    if (layer.name == "0") layer.plot_style = session.settings.deflplstyle;
}

void convert_fresh_drawing_plot_styles(Session& session) {
  DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing || session.settings.pstylepolicy) return;
  // Only a drawing nobody has touched yet: a file's own mode, an edit or an undo step
  // is the user's and stays as it is.
  if (doc->path || doc->block_editor_open || !doc->undo.steps.empty() || !doc->undo.redo.empty() || doc->modified())
    return;
  if (doc::header_plot_style_mode(*doc->drawing) != doc::PlotStyleMode::Undecided) return;
  auto copy = std::make_shared<doc::Drawing>(doc::clone_document(*doc->drawing));
  apply_named_plot_style_defaults(session, *copy);
  // Still unmodified: the conversion is part of how the new drawing starts.
  doc->drawing = copy;
  doc->saved_drawing = copy;
  ++doc->change_counter;
}

std::size_t new_drawing_document(Session& session, bool metric, std::string_view standard_font) {
  ++session.untitled_counter;
  doc::Drawing d = metric ? doc::new_metric_drawing() : doc::new_drawing();
  if (!metric) d.header = doc::imperial_header_vars();
  if (!standard_font.empty())
    for (doc::TextStyle& style : d.text_styles)
      if (base::ascii_iequal(style.name, "Standard")) style.font = std::string(standard_font);
  // A metric drawing's sheets are metric paper from the start, whoever asks for it.
  const doc::PlotSettings paper = default_paper_for_drawing(d);
  for (doc::DrawingLayout& layout : d.layouts) layout.plot_settings = paper;
  apply_named_plot_style_defaults(session, d);
  DocumentSlot slot = new_document_slot(std::make_shared<doc::Drawing>(std::move(d)),
                                        "Drawing" + std::to_string(session.untitled_counter), std::nullopt);
  // A drawing started from the standard template gets a first viewport on each sheet
  // when that sheet is first shown.
  if (!standard_font.empty())
    for (const doc::DrawingLayout& layout : slot.drawing->layouts) slot.layouts_awaiting_viewport.push_back(layout.name);
  if (metric)
    set_current_view(slot, {210, 148.5}, 297);
  else
    set_current_view(slot, {6, 4.5}, 10);
  end_running_command(session);
  return append_current(session, std::move(slot));
}

}  // namespace quodra::engine
