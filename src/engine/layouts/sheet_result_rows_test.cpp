/*
 * Checks the result rows against literal JSON and the floating viewport lists against a small
 * drawing. The drawing has the sheet's own viewport on one layout and a floating one on another,
 * so a lookup that mixed up the two kinds would show.
 */
#include "engine/layouts/sheet_result_rows.h"

#include <cmath>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace quodra::engine {
namespace {

using Json = nlohmann::json;

TEST(SheetResultRows, RowsWriteWhatCallersReadBack) {
  const std::vector<std::pair<std::string, doc::Color>> colors{{"Walls", doc::Color{doc::Color::True{{255, 128, 0}}}},
                                                               {"Doors", doc::Color{doc::Color::Index{1}}}};
  // JSON objects compare by key and value, so the order of the keys in the literal does not
  // matter.
  EXPECT_EQ(viewport_color_rows(colors),
            Json::parse(R"([{"color":"255,128,0","layer":"Walls"},{"color":"Red","layer":"Doors"}])"));
  const BookSheet sheet{"A4", 0, std::nan(""), 10, 20, true};
  EXPECT_EQ(pdfbook_sheet_rows(std::span(&sheet, 1)),
            Json::parse(R"([{"landscape":true,"paper":"A4","window":[[0,null],[10,20]]}])"));
  // The object without a path and the bare 7 are passed over, not reported as empty paths.
  EXPECT_EQ(published_paths(Json::parse(R"([{"path":"a.pdf"},{"data":"x"},7,{"path":"b.pdf"}])")),
            (std::vector<std::string>{"a.pdf", "b.pdf"}));
}

TEST(SheetResultRows, FloatingViewportsLeaveOutTheSheetsOwn) {
  doc::Drawing d = doc::new_drawing();
  doc::Viewport own, floating;
  own.id = 1;
  floating.id = 2;
  (void)doc::add_entity(d, doc::Space::paper("Layout1"), doc::default_common(), own);
  const doc::Handle f = *doc::add_entity(d, doc::Space::paper("Layout2"), doc::default_common(), floating);
  EXPECT_EQ(floating_viewport_handles(d), std::vector<doc::Handle>{f});
  const doc::DrawingLayout* first = &d.layouts[0];
  const Json rows = layout_list_rows(std::span(&first, 1), std::string("Layout1"));
  // Layout1 holds only the viewport with id 1, so its list is empty.
  EXPECT_EQ(rows[0]["viewports"], Json::array());
  EXPECT_EQ(rows[0]["current"], true);
  // Pins the number of members in the serialized page; a member added there changes this count.
  EXPECT_EQ(rows[0]["page"].size(), 19u);
}

}  // namespace
}  // namespace quodra::engine
