#include "ui/dialogs/about/about_dialog.h"

#include <gtest/gtest.h>

#include "engine/session/session.h"
#include "ui/settings/ui_state.h"
#include "ui/shell/app_state.h"
#include "ui/testing/pointer_frames.h"

namespace quodra::ui {
namespace {

TEST(AboutDialog, NamesTheVersionAndReopensOnTheLastTab) {
  auto app = new_app_state(engine::new_session());
  UiState ui;
  set_about_version("1.0.12");
  const auto tab_selected = [&](testing::PointerFrames& f, const char* tab) {
    const ObservedElement* e = f.find(tab, "tab");
    return e && e->selected == true;
  };
  {
    testing::PointerFrames f(*app);
    bool keep_open = true;
    f.body = [&] { show_about_dialog(*app, ui, keep_open); };
    f.build();
    f.build();
    EXPECT_TRUE(tab_selected(f, "About"));
    EXPECT_NE(f.find("Version 1.0.12", "text"), nullptr);
    f.click(testing::element_centre(*f.find("Contributors", "tab")));
    f.build();
    EXPECT_TRUE(tab_selected(f, "Contributors"));
    EXPECT_NE(f.find("@quodra-lead", "text"), nullptr);
  }
  testing::PointerFrames again(*app);
  bool keep_open = true;
  again.body = [&] { show_about_dialog(*app, ui, keep_open); };
  again.build();
  EXPECT_TRUE(tab_selected(again, "Contributors"));
}

}  // namespace
}  // namespace quodra::ui
