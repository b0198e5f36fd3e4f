/*
 * Checks the viewport predicates against a table of small viewports, and the quoting of names
 * against exact text. The viewport helper builds an entity whose three lists are filled
 * independently, so a case can name a layer in just one of them.
 */
#include "engine/cmd/layer/layer_helpers.h"

#include <gtest/gtest.h>

namespace quodra::engine {
namespace {

doc::Entity viewport(std::vector<std::string> frozen, std::vector<std::string> colored,
                     std::vector<std::string> styled) {
  doc::Viewport vp;
  vp.frozen_layers = std::move(frozen);
  for (auto& n : colored) vp.layer_colors.push_back({n, doc::Color::index(1)});
  for (auto& n : styled) vp.layer_plot_styles.push_back({n, "Thick"});
  doc::Entity e;
  e.kind = vp;
  return e;
}

// Which viewports the delete, merge and rename commands visit: ASCII letters fold, other
// letters do not, and a rename does not look at the plot-style list.
TEST(LayerHelpers, ViewportsNamingALayer) {
  // The literal is split because "b" and "e" are hexadecimal digits and would otherwise extend the
  // \x89 escape. The bytes are an upper-case E with acute accent, which ASCII folding leaves
  // alone: the lower-case accented form below does not match, while "BENE" after the same bytes
  // does.
  const LayerNameSet removed = removed_layer_set({"WALLS", "\xc3\x89" "bene"});
  struct Case {
    doc::Entity entity;
    bool any_removed, names_walls;
  } cases[] = {
      {viewport({"walls"}, {}, {}), true, true},
      {viewport({}, {"Walls"}, {}), true, true},
      {viewport({}, {}, {"wAlls"}), true, false},
      {viewport({"\xc3\xa9" "bene"}, {}, {}), false, false},
      {viewport({"\xc3\x89" "BENE"}, {}, {}), true, false},
      {viewport({"Doors"}, {"Roof"}, {"Slab"}), false, false},
      {doc::Entity{}, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(viewport_mentions_any_layer(c.entity, removed), c.any_removed);
    EXPECT_EQ(viewport_mentions_layer(c.entity, "WALLS"), c.names_walls);
  }
  EXPECT_TRUE(name_outside_removed_set("Doors", removed));
  EXPECT_FALSE(name_outside_removed_set("walls", removed));
}

TEST(LayerHelpers, QuotedNamesKeepTheirText) {
  EXPECT_EQ(quote_names({"A", "say \"hi\"", ""}), (std::vector<std::string>{"\"A\"", "\"say \"hi\"\"", "\"\""}));
}

}  // namespace
}  // namespace quodra::engine
