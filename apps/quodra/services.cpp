#include "services.h"

#include <backends/imgui_impl_opengl3.h>

#include <string>
#include <vector>

#include "ui/documents/document_services.h"
#include "ui/look/frame_look.h"
#include "ui/look/translation.h"
#include "ui/shell/app_state.h"

namespace quodra::app {

void install_shell_services(ui::AppState& app, const ui::EnvSettings&) {
  // Opening and closing drawings, their tabs, the file dialogs, autosave and recovery.
  ui::install_document_services(app);
  // Language, theme and fonts, set before each frame. The stored preferences do not
  // reach them yet: the defaults (the system's language, the system's theme) hold.
  // The renderer makes its font texture at its first frame; later font changes upload
  // it again.
  app.services.frame_setup = [candidates = ui::interface_locale_candidates(), first = true](ui::AppState&) mutable {
    const bool reloaded = ui::begin_frame_look(ui::LookSettings{}, candidates).fonts_reloaded;
    if (reloaded && !first) {
      ImGui_ImplOpenGL3_DestroyFontsTexture();
      ImGui_ImplOpenGL3_CreateFontsTexture();
    }
    first = false;
  };
  // Still to fill here: the stored preferences and the workspace (save_state, on_exit,
  // and their load at start).
}

}  // namespace quodra::app
