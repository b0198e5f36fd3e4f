#include "services.h"

#include "ui/shell/app_state.h"

namespace quodra::app {

void install_shell_services(ui::AppState&, const EnvSettings&) {
  // Each service fills its slots of app.services here:
  //  - documents: open_path, add_loaded_drawings, finish_background_work,
  //    background_save_running, loaded_drawings_pending, file_tabs, central_area,
  //    prompts, on_close_requested, and the autosave hook (app.autosave, recovery offer);
  //  - preferences: save_state, on_exit (workspace), and their load at start;
  //  - look: frame_setup (fonts, translation and theme at frame start).
}

}  // namespace quodra::app
