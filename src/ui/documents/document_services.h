// The documents in the desktop frame: fills the application object's service slots
// with the background opening of drawings, the document tabs, the close flow with its
// prompt, the file dialogs and the autosave hooks with the recovery offer at start.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quodra::ui {

struct AppState;

/// Once, when the application object is made and before the launch files are opened.
/// Starts autosave in the state folder's "autosave" folder when there is one. Opened
/// drawings go to the front of `recent_files` (which must outlive the services); without
/// it the list lives with the services.
void install_document_services(AppState& app, std::vector<std::string>* recent_files = nullptr);
/// The same with the file dialog program given; none draws every file dialog in the
/// window, where `services.in_window_file_dialog` shows what it asks.
void install_document_services(AppState& app, std::vector<std::string>* recent_files,
                               std::optional<std::string> dialog_program);

}  // namespace quodra::ui
