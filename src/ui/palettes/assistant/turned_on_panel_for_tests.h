// An interface with a new drawing and the assistant panel turned on, for tests that draw
// the panel.
#pragma once

#include <memory>

#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "ui/palettes/assistant/assistant_panel.h"
#include "ui/settings/prefs.h"
#include "ui/shell/app_state.h"

namespace quodra::ui::testing {

struct TurnedOnPanel {
  std::unique_ptr<AppState> app = new_app_state(engine::new_session());
  AssistantPanelState state;
  AppPrefs prefs;
  TurnedOnPanel() {
    engine::new_drawing_document(app->session, true);
    prefs.assistant_consent = AssistantConsent::On;
  }
};

}  // namespace quodra::ui::testing
