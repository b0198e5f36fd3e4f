#include "ui/look/dialog_pieces.h"

#include <gtest/gtest.h>

#include "ui/shell/headless_frame_for_tests.h"

namespace quodra::ui {
namespace {

TEST(DialogPieces, OnlyTheExactPickCommandWithItsFlagClearFinishesAPick) {
  struct Case {
    PickKind kind;
    std::optional<EndedCommand> last;
    bool finished;
  };
  const Case cases[] = {
      {PickKind::Objects, EndedCommand{"select", false}, true},
      {PickKind::BasePoint, EndedCommand{"id", false}, true},
      {PickKind::Objects, EndedCommand{"SELECT", false}, false},
      {PickKind::Objects, EndedCommand{"select", true}, false},
      {PickKind::BasePoint, EndedCommand{"select", false}, false},
      {PickKind::Objects, std::nullopt, false},
  };
  for (const Case& c : cases) EXPECT_EQ(pick_finished(c.kind, c.last), c.finished) << (c.last ? c.last->name : "none");
}

TEST(DialogPieces, ScreeningStaysAHundredAtMost) {
  testing::HeadlessFrame frame;
  ImGui::Begin("screening");
  std::uint8_t value = 180;
  screening_percent_field(value);
  EXPECT_EQ(value, 100);
  ImGui::End();
}

}  // namespace
}  // namespace quodra::ui
