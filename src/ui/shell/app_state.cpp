#include "ui/shell/app_state.h"

#include "assistant/assistant_host.h"
#include "engine/files/autosave_service.h"
#include "engine/session/block_editor_state.h"
#include "ui/look/startup_resources.h"
#include "ui/observe/observe_ui.h"

namespace quodra::ui {

AppState::AppState() = default;
AppState::~AppState() {
  // A screenshot still waiting is answered rather than left to its client's time-out.
  if (control.answer_waiting_screenshots) control.answer_waiting_screenshots(*this);
  stop_observing(control);
}

std::unique_ptr<AppState> new_app_state(engine::Session session) {
  auto app = std::make_unique<AppState>();
  app->session = std::move(session);
  return app;
}

void mark_program_start() { (void)interface_clock_origin(); }

double program_ms() { return interface_clock_ms(); }

bool session_busy(const engine::Session& session) { return session.lisp_running || session.running.has_value(); }

bool start_page_shown(const AppState& app) { return !app.session.has_document() || app.flags.start_tab; }

bool document_has_unsaved_changes(const engine::DocumentSlot& slot) {
  if (slot.drawing == slot.saved_drawing) return false;
  // The Block Editor works on a copy of the drawing: opening it is no change; the
  // drawing set aside, or the block edited since it was entered or last saved, is.
  if (auto editor = engine::block_editor_state(slot))
    return editor->parent.drawing != editor->parent.saved_drawing || slot.drawing != editor->opened;
  return true;
}

std::size_t unsaved_document_count(const engine::Session& session) {
  std::size_t n = 0;
  for (const engine::DocumentSlot& slot : session.documents) n += document_has_unsaved_changes(slot) ? 1 : 0;
  return n;
}

void request_repaint(AppState& app) {
  if (app.window.request_repaint) app.window.request_repaint();
}

}  // namespace quodra::ui
