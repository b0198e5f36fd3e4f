// The documents in the desktop frame: fills the application object's service slots
// with the background opening of drawings, the document tabs, the close flow with its
// prompt, the file dialogs and the autosave hooks with the recovery offer at start.
#pragma once

#include <optional>
#include <string>

namespace quodra::ui {

struct AppState;
struct UiState;

/// Once, when the application object is made and before the launch files are opened.
/// Starts autosave in the state folder's "autosave" folder when there is one. Opened
/// drawings go to the front of the recent files of `settings` (which must outlive the
/// services), Save As suggests its default format and first saves use its default
/// version, APPLOAD starts in its routine folder; without it these live with the services.
void install_document_services(AppState& app, UiState* settings = nullptr);
/// The same with the file dialog program given; none draws every file dialog in the
/// window, where `services.in_window_file_dialog` shows what it asks.
void install_document_services(AppState& app, UiState* settings, std::optional<std::string> dialog_program);

}  // namespace quodra::ui
