// The one road by which a document changes the space it shows.
#include "engine/views/layout_switch.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

// Switches the current document between model space and a paper layout, and gives a layout its
// first viewport when it is still waiting for one. The viewport is made through this installed
// function pointer, which stays null until the layer above sets it. The undoable entry runs the
// plain switch and compares the drawing pointer before and after to decide whether there is
// anything to undo.
std::atomic<FirstViewportMaker> g_first_viewport{nullptr};

// The view that shows a layout's whole sheet, from its page setup: paper millimetres,
// as inches unless the drawing is metric, with a margin above and below.
void show_whole_sheet(DocumentSlot& doc, const doc::DrawingLayout& layout) {
  for (const SpaceView& v : doc.views)
    if (v.layout == layout.name) return;  // the layout reopens where it was left
  const doc::Drawing& d = *doc.drawing;
  const doc::HeaderValue* m = doc::header_var(d.header, "MEASUREMENT");
  const double f = m && doc::header_value_as_int(*m) == 1 ? 1.0 : 1.0 / 25.4;
  const doc::PlotSettings& ps = layout.plot_settings;
  // Landscape swaps the sides: a 210 by 297 sheet becomes 297 wide and 210 high. In a metric
  // drawing the view is then centred at (148.5, 105) with height 210 * 1.15 = 241.5.
  double w = ps.landscape ? ps.height_mm : ps.width_mm;
  double h = ps.landscape ? ps.width_mm : ps.height_mm;
  geom::Vec2 center{w * f / 2, h * f / 2};
  double height = h * f * 1.15;
  // A page setup without a usable size leaves the view alone.
  if (std::isfinite(center.x) && std::isfinite(center.y) && std::isfinite(height) && height > 1e-12)
    store_layout_view(doc, center, height);
}

}  // namespace

HandlerResult set_current_layout(Session& session, const Json& args) {
  std::string name = "Model";
  if (args.is_object() && args.contains("name") && args["name"].is_string()) name = args["name"].get<std::string>();
  DocumentSlot* doc = session.current_document();
  if (name.size() == 5 && base::ascii_iequal(name, "Model")) {
    session.window_corner.reset();
    if (!doc) return std::unexpected(CommandError::no_active_document());
    doc->current_layout.reset();
    doc->active_viewport_handle.reset();
    doc->selection.clear();
  } else {
    if (!doc) return std::unexpected(CommandError::no_active_document());
    const doc::DrawingLayout* layout = doc::layout_by_name(*doc->drawing, name);
    // An unknown name is refused before anything in the session or document has changed.
    if (!layout) return std::unexpected(CommandError::invalid_params("layout.set", fmt::format("no layout `{}`", name)));
    session.window_corner.reset();
    doc->current_layout = layout->name;
    doc->active_viewport_handle.reset();
    doc->selection.clear();
    doc->last_paper_layout = layout->name;
    // Copied, as making the viewport can replace the drawing that `layout` points into.
    const std::string stored = layout->name;
    show_whole_sheet(*doc, *layout);
    // The switch stands whether or not the viewport could be made; the user is told why
    // not, and the drawing stays as it was.
    const DrawingPtr kept = doc->drawing;
    if (auto made = first_visit_viewport(session, stored); !made) {
      // The document is fetched again because the maker worked on the whole session.
      session.current_document()->drawing = kept;
      session_echo(session, made.error().text());
    }
    doc = session.current_document();
  }
  ++doc->display_generation;
  return Json(nullptr);
}

HandlerResult set_current_layout_undoable(Session& session, const Json& args) {
  DocumentSlot* doc = session.current_document();
  if (!doc) return std::unexpected(CommandError::no_active_document());
  const std::uint64_t id = doc->id;
  const DrawingPtr before = doc->drawing;
  // Copied before the switch clears it, so the undo step can hold the old selection.
  std::vector<doc::Handle> selection = doc->selection;
  auto r = set_current_layout(session, args);
  if (!r) return r;
  doc = session.current_document();
  // Drawings are replaced and not changed in place, so an equal pointer means that no viewport was
  // made and no step is due.
  if (session.running || session.lisp_running || !doc || doc->id != id || doc->drawing == before) return r;
  push_undo_step(*doc, UndoStep{"Layout Viewport", std::move(selection), before});
  ++doc->change_counter;
  return r;
}

std::expected<void, CommandError> first_visit_viewport(Session& session, const std::string& name) {
  DocumentSlot* doc = session.current_document();
  if (!doc) return std::unexpected(CommandError::no_active_document());
  auto& waiting = doc->layouts_awaiting_viewport;
  auto at = std::find(waiting.begin(), waiting.end(), name);
  // Most switches end here: a layout that is not waiting counts as success.
  if (at == waiting.end()) return {};
  // Taken off before the maker runs, so a failed attempt is not repeated on the next visit unless
  // the name is listed again.
  waiting.erase(at);
  if (const doc::DrawingLayout* layout = doc::layout_by_name(*doc->drawing, name); layout && layout->name == name) {
    bool has_floating = false;
    layout->entities.for_each([&](const doc::Entity& e) {
      // Viewport 1 stands for the sheet itself and does not count as a floating one.
      if (const auto* v = e.kind.get_if<doc::Viewport>(); v && v->id != 1) has_floating = true;
    });
    if (has_floating) return {};
  }
  FirstViewportMaker make = g_first_viewport.load();
  if (!make) return std::unexpected(CommandError::message("floating viewports are not available in this build"));
  return make(session, name);
}

// Passing null takes the maker away again; first visits then report that viewports are not
// available.
void install_first_viewport_maker(FirstViewportMaker maker) { g_first_viewport.store(maker); }

}  // namespace quodra::engine
