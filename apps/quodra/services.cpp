#include "services.h"

#include "ui/documents/document_services.h"
#include "ui/shell/app_state.h"

namespace quodra::app {

void install_shell_services(ui::AppState& app, const ui::EnvSettings&) {
  // Opening and closing drawings, their tabs, the file dialogs, autosave and recovery.
  ui::install_document_services(app);
  // Each other service fills its slots of app.services here:
  //  - preferences: save_state, on_exit (workspace), and their load at start;
  //  - look: frame_setup (fonts, translation and theme at frame start).
}

}  // namespace quodra::app
