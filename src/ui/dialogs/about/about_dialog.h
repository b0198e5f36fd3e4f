// The About window: the program's name and version, the contributors and the AI models
// that contributed, on three tabs; the tab last chosen is kept for the run.
#pragma once

#include <string>
#include <string_view>

namespace quodra::ui {

struct AppState;
struct UiState;

/// The release the window names ("1.0.12"), set once at start.
void set_about_version(std::string_view version);

/// One frame of the dialog "about".
void show_about_dialog(AppState& app, UiState& ui, bool& keep_open);

}  // namespace quodra::ui
