// Which names a paste finds already present, and the records a snapshot carries.
#include "engine/clipboard/clipboard_snapshot.h"

#include <gtest/gtest.h>

namespace quodra::engine {
namespace {

TEST(ClipboardNames, FoundWhateverTheirCase) {
  const std::unordered_set<std::string> target = {"WALLS", "0"};
  EXPECT_TRUE(name_in_upper_set(target, "walls"));
  EXPECT_TRUE(name_in_upper_set(target, "Walls"));
  EXPECT_FALSE(name_in_upper_set(target, "wall"));
  // Only ASCII letters fold: a name differing in another letter's case is another name.
  EXPECT_FALSE(name_in_upper_set({"ÄRA"}, "ära"));

  // An object on layer walls takes the source's layer Walls into the snapshot.
  doc::Drawing source = doc::new_drawing();
  doc::ensure_layer(source, "Walls");
  doc::Common on_walls;
  on_walls.layer = "walls";
  const doc::Drawing snapshot = clipboard_snapshot(source, {doc::Entity{doc::Handle{1}, on_walls, doc::Line{}}});
  ASSERT_EQ(snapshot.layers.size(), 1u);
  EXPECT_EQ(snapshot.layers[0].name, "Walls");
}

}  // namespace
}  // namespace quodra::engine
