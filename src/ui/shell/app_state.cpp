/*
 * Builds and tears down the interface state, routes script lines from its session back to the
 * interface, and answers small questions about session and window that the rest of the interface
 * asks.
 */
#include "ui/shell/app_state.h"

#include "assistant/assistant_host.h"
#include "engine/files/autosave_service.h"
#include "ui/look/startup_resources.h"
#include "ui/observe/observe_ui.h"
#include "ui/shell/run_commands.h"

namespace quodra::ui {

AppState::AppState() = default;
// Both steps run in the body because members are still alive here, and the hook receives the whole
// state.
AppState::~AppState() {
  // A screenshot still waiting is answered rather than left to its client's time-out.
  if (control.answer_waiting_screenshots) control.answer_waiting_screenshots(*this);
  stop_observing(control);
}

std::unique_ptr<AppState> new_app_state(engine::Session session) {
  auto app = std::make_unique<AppState>();
  // Moved in before the hook is set, since a later move assignment would replace the hook.
  app->session = std::move(session);
  // A script's lines reach the interface's own switches as typed lines do.
  app->session.interface_script_line = [a = app.get()](engine::Session& s, std::string_view line)
      -> std::optional<std::expected<void, std::string>> {
    // Compared by address: a line from another session object gets none, not this interface's
    // switches.
    if (&s != &a->session) return std::nullopt;
    return interface_script_line(*a, line);
  };
  return app;
}

void mark_program_start() { (void)interface_clock_origin(); }

double program_ms() { return interface_clock_ms(); }

bool session_busy(const engine::Session& session) { return session.lisp_running || session.running.has_value(); }

bool start_page_shown(const AppState& app) { return !app.session.has_document() || app.flags.start_tab; }

std::size_t unsaved_document_count(const engine::Session& session) {
  std::size_t n = 0;
  for (const engine::DocumentSlot& slot : session.documents) n += document_has_unsaved_changes(slot) ? 1 : 0;
  return n;
}

void request_repaint(AppState& app) {
  // Calling an empty std::function throws, so without a window this does nothing.
  if (app.window.request_repaint) app.window.request_repaint();
}

}  // namespace quodra::ui
