// The one road by which a document changes the space it shows.
#include "engine/views/layout_switch.h"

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

// The view that shows a layout's whole sheet, from its page setup: paper millimetres,
// as inches unless the drawing is metric, with a margin above and below.
void show_whole_sheet(DocumentSlot& doc, const doc::DrawingLayout& layout) {
  for (const SpaceView& v : doc.views)
    if (v.layout == layout.name) return;  // the layout reopens where it was left
  const doc::Drawing& d = *doc.drawing;
  const doc::HeaderValue* m = doc::header_var(d.header, "MEASUREMENT");
  const double f = m && doc::header_value_as_int(*m) == 1 ? 1.0 : 1.0 / 25.4;
  const doc::PlotSettings& ps = layout.plot_settings;
  double w = ps.landscape ? ps.height_mm : ps.width_mm;
  double h = ps.landscape ? ps.width_mm : ps.height_mm;
  geom::Vec2 center{w * f / 2, h * f / 2};
  double height = h * f * 1.15;
  if (std::isfinite(center.x) && std::isfinite(center.y) && std::isfinite(height) && height > 1e-12)
    set_current_view(doc, center, height);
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
    if (!layout) return std::unexpected(CommandError::invalid_params("layout.set", fmt::format("no layout `{}`", name)));
    session.window_corner.reset();
    doc->current_layout = layout->name;
    doc->active_viewport_handle.reset();
    doc->selection.clear();
    show_whole_sheet(*doc, *layout);
  }
  ++doc->display_generation;
  return Json(nullptr);
}

}  // namespace quodra::engine
