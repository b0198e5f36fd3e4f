// External references after opening.
#include "engine/files/xref_reload.h"

#include <cmath>
#include <limits>
#include <mutex>

#include "engine/detail/numbers.h"
#include "engine/files/xref_loader.h"
#include "engine/files/xrefs_to_reload.h"
#include "engine/session/operations.h"
#include "engine/session/space_access.h"

namespace quodra::engine {

namespace {

// Reloads the external references of a newly opened drawing through a replaceable loader, then
// fits the stored view to what is shown and echoes one line per result. The loader is global state
// behind this mutex. Results of the built-in loader are converted to the form an installed one
// returns, so the steps after loading are shared.
std::mutex g_loader_mutex;
XrefLoader g_loader;

}  // namespace

void install_xref_loader(XrefLoader loader) {
  std::lock_guard lock(g_loader_mutex);
  g_loader = std::move(loader);
}

void reload_xrefs_after_open(Session& session, std::size_t index) {
  if (index >= session.documents.size()) return;
  DocumentSlot& slot = session.documents[index];
  bool any = false;
  for (const auto& [name, block] : slot.drawing->blocks)
    if (block && block->xref_path) any = true;
  if (!any) return;
  doc::Drawing& d = doc::drawing_make_mut(slot.drawing);
  std::vector<std::string> names = xrefs_to_reload(d);
  XrefLoader loader;
  {
    std::lock_guard lock(g_loader_mutex);
    // Copied under the lock and called after it is released, so a slow load does not block
    // install_xref_loader.
    loader = g_loader;
  }
  std::vector<XrefLoadResult> results;
  if (loader) {
    results = loader(d, names, slot.path, false);
  } else {
    for (XrefLoadReport& r : load_xrefs(d, names, slot.path, false))
      results.push_back({std::move(r.name), std::move(r.detail), r.status == XrefStatus::Loaded});
  }
  // Must follow the load: the saved state then already holds the loaded content.
  slot.saved_drawing = slot.drawing;
  geom::Extents box = shown_extents(*slot.drawing, slot.drawing->model);
  if (box.max.x >= box.min.x && box.max.y >= box.min.y) {
    geom::Vec2 c{midpoint(box.min.x, box.max.x), midpoint(box.min.y, box.max.y)};
    double w = saturating_span(box.min.x, box.max.x), h = saturating_span(box.min.y, box.max.y);
    // Height needed to fit the width: a 200 by 50 box on a 1000 by 500 canvas gives 100, stored as
    // 110 with the margin.
    double wh = w * session.canvas_height / std::fmax(session.canvas_width, 1.0);
    double height = std::isnan(wh) ? h : std::fmax(h, wh);
    height = std::fmax(height * 1.1, 1e-6);
    if (std::isfinite(c.x) && std::isfinite(c.y) && !std::isinf(height)) store_layout_view(slot, c, height);
  }
  for (const XrefLoadResult& r : results) {
    if (r.loaded)
      session_echo(session, "\"" + r.name + "\" loaded from " + r.detail + ".");
    else
      session_echo(session, "Xref \"" + r.name + "\" not loaded: " + r.detail + ".");
  }
}

}  // namespace quodra::engine
