/*
 * Tests the Command Reference on two levels: the row builder against the real catalog, and the
 * drawn window through simulated pointer frames. The second test follows one path from typing a
 * filter to a running command.
 */
#include "ui/dialogs/help/help_dialogs.h"

#include <gtest/gtest.h>

#include "base/ascii.h"
#include "engine/session/catalog.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "ui/settings/ui_state.h"
#include "ui/shell/app_state.h"
#include "ui/shell/pointer_frames_for_tests.h"

namespace quodra::ui {
namespace {

// An empty filter must keep the entire catalog; "line" must include the line command with its
// upper-case name and alias.
TEST(CommandReference, RowsFollowTheFilterAsGiven) {
  const engine::Catalog& catalog = engine::command_catalog();
  EXPECT_EQ(command_reference_rows(catalog, "").size(), catalog.entries.size());
  const std::vector<CommandReferenceRow> lines = command_reference_rows(catalog, "line");
  const auto line = std::find_if(lines.begin(), lines.end(), [](const auto& r) { return r.id == "line"; });
  ASSERT_NE(line, lines.end());
  EXPECT_EQ(line->name, "LINE");
  EXPECT_EQ(line->aliases, "L");
  for (const CommandReferenceRow& r : lines)  // the id or the title holds the filter
    EXPECT_TRUE(r.id.find("line") != std::string::npos || base::ascii_to_lower(r.title).find("line") != std::string::npos)
        << r.id;
  EXPECT_TRUE(command_reference_rows(catalog, "LINE").empty());  // ids and titles are compared lower-cased
}

// The reference window is drawn by the frame body, so the flag it clears and the session it starts
// the command in can be checked directly after the click.
TEST(CommandReference, AClickedNameClosesTheWindowAndStartsTheCommand) {
  auto app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  UiState ui;
  bool keep_open = true;
  testing::PointerFrames f(*app);
  std::string typing;  // characters of the next frame, read by the field as it draws
  f.body = [&] {
    for (char c : typing) ImGui::GetIO().AddInputCharacter(static_cast<unsigned char>(c));
    typing.clear();
    show_command_reference(*app, ui, keep_open);
  };
  f.build();
  f.build();
  // The click gives the filter field the keyboard focus, without which the queued characters would
  // not reach it.
  f.click(testing::element_centre(*f.find("Filter", "textbox")));
  typing = "circle";
  f.build();
  // The second frame redraws the list with the filter already in place before the row is looked
  // up.
  f.build();
  const ObservedElement* circle = f.find("CIRCLE", "link");
  ASSERT_NE(circle, nullptr);
  f.click(testing::element_centre(*circle));
  EXPECT_FALSE(keep_open);
  ASSERT_TRUE(app->session.running);
  EXPECT_EQ(app->session.running->name, "circle");
}

}  // namespace
}  // namespace quodra::ui
