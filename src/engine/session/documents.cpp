// Adding and creating documents, and the view of the current space.
#include <cmath>

#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "engine/session/operations.h"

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

bool set_current_view(DocumentSlot& slot, geom::Vec2 center, double height) {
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
  end_running_command(session);
  return append_current(session, std::move(slot));
}

std::size_t new_drawing_document(Session& session, bool metric) {
  ++session.untitled_counter;
  doc::Drawing d = metric ? doc::new_metric_drawing() : doc::new_drawing();
  if (!metric) d.header = doc::imperial_header_vars();
  if (!session.settings.pstylepolicy) {
    // The named plot-style policy gives a new drawing named styles from the start.
    doc::set_header_var(d.header, "PSTYLEMODE", std::int64_t{0});
    doc::set_header_var(d.header, "CPLOTSTYLE", session.settings.defplstyle);
    for (doc::Layer& layer : d.layers)
      if (layer.name == "0") layer.plot_style = session.settings.deflplstyle;
  }
  DocumentSlot slot = new_document_slot(std::make_shared<doc::Drawing>(std::move(d)),
                                        "Drawing" + std::to_string(session.untitled_counter), std::nullopt);
  if (metric)
    set_current_view(slot, {210, 148.5}, 297);
  else
    set_current_view(slot, {6, 4.5}, 10);
  end_running_command(session);
  return append_current(session, std::move(slot));
}

}  // namespace quodra::engine
