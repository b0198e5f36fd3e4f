#include "ui/look/command_icons.h"

#include <gtest/gtest.h>

#include "engine/session/catalog.h"
#include "engine/session/session.h"
#include "ui/icons/survey_icons.h"
#include "ui/icons/testing/recording_painter.h"
#include "ui/icons/command_icon.h"
#include "ui/look/theme.h"

namespace quodra::ui {
namespace {

TEST(SurveyCommandIcons, EachSurveyCommandOfTheCatalogHasItsPicture) {
  const engine::Session session = engine::new_session();
  for (const SurveyCommandIcon& entry : kSurveyCommandIcons) {
    const engine::CommandSpec* spec = engine::find_command(*session.catalog, entry.command);
    ASSERT_TRUE(spec) << entry.command;
    EXPECT_EQ(spec->title, entry.caption) << entry.command;
    EXPECT_EQ(survey_command_icon(entry.command), entry.icon);
    RecordingPainter painter;
    paint_command_icon(painter, {0, 0, 24, 24}, entry.icon, false, builtin_palette(PaletteKind::Dark));
    EXPECT_FALSE(painter.shapes.empty()) << entry.command;
  }
  EXPECT_FALSE(survey_command_icon("line"));
}

}  // namespace
}  // namespace quodra::ui
