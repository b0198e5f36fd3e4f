// The documents in the desktop frame: fills the application object's service slots
// with the background opening of drawings, the document tabs, the close flow with its
// prompt, the file dialogs and the autosave hooks with the recovery offer at start.
#pragma once

namespace quodra::ui {

struct AppState;

/// Once, when the application object is made and before the launch files are opened.
/// Starts autosave in the state folder's "autosave" folder when there is one.
void install_document_services(AppState& app);

}  // namespace quodra::ui
