#include "ui/dialogs/plotstyles/current_plot_style.h"

#include <gtest/gtest.h>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"

namespace quodra::ui {
namespace {

TEST(CurrentPlotStyle, SelectionValue) {
  doc::Drawing d = doc::new_metric_drawing();
  const auto line = [&](const char* style) {
    doc::Common c = doc::default_common();
    c.set_plot_style(style);
    return *doc::add_entity(d, doc::Space::model(), c, doc::Line{{0, 0, 0}, {1, 1, 0}});
  };
  const doc::Handle ink = line("Ink"), ink_again = line("INK"), pencil = line("Pencil");
  const doc::Handle gone{0xFFFFF};
  struct Case {
    std::vector<doc::Handle> handles;
    std::string value;
  };
  const std::vector<Case> cases = {
      {{}, "Current"},                     // nothing selected: the new objects' style
      {{ink, ink_again}, "Ink"},           // case ignored; the first object's spelling
      {{ink, pencil}, "*VARIES*"},
      {{gone, pencil}, "Pencil"},          // handles no longer there are skipped
      {{gone}, "ByLayer"},
  };
  for (const Case& c : cases) EXPECT_EQ(selection_plot_style(d, c.handles, "Current"), c.value) << c.value;
}

}  // namespace
}  // namespace quodra::ui
