/*
 * Checks the helpers against fixed texts and against small drawings built on the spot.
 * Expectations on translated or grouped text first set the interface language through a scoped
 * object.
 */
#include "ui/look/display_helpers.h"

#include <gtest/gtest.h>

#include "doc/entity_store.h"
#include "doc/header_vars.h"
#include "ui/look/translation.h"

namespace quodra::ui {
namespace {

// The values sit at the edges of the grouping: 999 has no separator, 1000 gets its first, and the
// largest 64-bit value has 20 digits, which leaves a leading group of two.
TEST(DisplayHelpers, GroupedNumbersByLanguage) {
  struct Case {
    const char* language;
    std::uint64_t value;
    const char* text;
  };
  const Case cases[] = {
      {"en", 0, "0"},
      {"en", 999, "999"},
      {"en", 1000, "1,000"},
      {"de", 1000, "1\u00A0000"},
      {"zh", 1234567, "1,234,567"},
      {"ko", 1234567, "1,234,567"},
      {"pt-BR", 1234567, "1\u00A0234\u00A0567"},
      {"", 12345, "12\u00A0345"},
      {"en", 18446744073709551615ull, "18,446,744,073,709,551,615"},
  };
  for (const Case& c : cases) {
    ScopedInterfaceLanguage language(c.language);
    EXPECT_EQ(format_grouped_number(c.value), c.text) << c.language << " " << c.value;
  }
}

TEST(DisplayHelpers, ObjectsAreDescribedFromAnySpace) {
  doc::Drawing d = doc::new_drawing();
  doc::Common on_walls = doc::default_common();
  on_walls.layer = "Walls";
  const doc::Handle line = *doc::add_entity(d, doc::Space::model(), doc::default_common(), doc::Line{});
  const doc::Handle dim = *doc::add_entity(d, doc::Space::model(), doc::default_common(), doc::Dimension{});
  ASSERT_FALSE(d.layouts.empty());
  // This object alone is on layer "Walls" and it lies in a layout, so its description can be found
  // only by searching past model space.
  const doc::Handle paper =
      *doc::add_entity(d, doc::Space::paper(d.layouts.front().name), on_walls, doc::LwPolyline{});
  ScopedInterfaceLanguage english("en");
  EXPECT_EQ(describe_entity_by_handle(d, line), (EntityDescription{"Line", line, "0"}));
  EXPECT_EQ(describe_entity_by_handle(d, dim)->kind, "Dimension");
  EXPECT_EQ(describe_entity_by_handle(d, paper), (EntityDescription{"Polyline", paper, "Walls"}));
  EXPECT_FALSE(describe_entity_by_handle(d, doc::Handle{d.handle_seed + 5}));
}

TEST(DisplayHelpers, TheSharedBlankDrawingIsImperial) {
  const doc::SharedDrawing d = new_shared_imperial_drawing();
  // The caller holds the only reference: the helper keeps no shared copy of its own.
  EXPECT_EQ(d.use_count(), 1);
  EXPECT_EQ(d->header, doc::imperial_header_vars());
  EXPECT_FALSE(d->layers.empty());
}

}  // namespace
}  // namespace quodra::ui
