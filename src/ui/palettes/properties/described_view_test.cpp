/*
 * Checks the rules of a single described row without a toolkit frame: what typed text turns into,
 * when a new value makes an edit, which value text and read-only reason are shown, and which row
 * supplies the selection's text style. The rows are built by hand and passed straight to the rule
 * functions, so no session, drawing or cached description takes part.
 */
#include "ui/palettes/properties/described_view.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace quodra::ui {
namespace {

using nlohmann::json;
using engine::RowKind;

// The display text is filled from string values alone; a number, boolean or null value leaves it
// empty. Tests that need another key, a note or a read-only row change the returned copy.
engine::PropertyRow described(RowKind kind, json value = nullptr, bool varies = false) {
  engine::PropertyRow r;
  r.kind = kind;
  r.key = "k";
  r.label = "Label";
  r.value = value;
  r.varies = varies;
  r.display = value.is_string() ? value.get<std::string>() : "";
  r.editable = true;
  return r;
}

TEST(DescribedRows, TypedAnglesDistancesAndTexts) {
  const engine::AngleSettings degrees{};
  struct Case {
    RowKind kind;
    std::string typed;
    std::optional<json> sent;
  };
  // Angles are folded into one turn: -90 + 360 = 270 and 370 - 360 = 10. In 1'6 the foot counts
  // 12, so the result is 12 + 6 = 18. An empty text is still a value for a text row, while
  // unreadable input and a kind that is not typed both give nothing.
  for (const Case& c : {Case{RowKind::Angle, "-90", json(270.0)}, Case{RowKind::Angle, "370", json(10.0)},
                        Case{RowKind::Angle, "east", std::nullopt}, Case{RowKind::Distance, "2.5", json(2.5)},
                        Case{RowKind::Distance, "1'6", json(18.0)}, Case{RowKind::Distance, "two", std::nullopt},
                        Case{RowKind::Text, "", json("")}, Case{RowKind::Color, "Red", std::nullopt}}) {
    std::optional<base::JsonValue> v = described_typed_value(described(c.kind), c.typed, degrees);
    ASSERT_EQ(v.has_value(), c.sent.has_value()) << c.typed;
    if (!v) continue;
    if (c.sent->is_number()) {
      EXPECT_NEAR(v->get().get<double>(), c.sent->get<double>(), 1e-9) << c.typed;
    } else {
      EXPECT_EQ(v->get(), *c.sent) << c.typed;
    }
  }
  // A direction from a zero direction of 90 degrees, measured clockwise.
  const engine::AngleSettings turned{0, 90 * 3.141592653589793 / 180, true};
  // Clockwise, the typed angle is taken off the zero direction: 90 - 30 = 60.
  EXPECT_NEAR(described_typed_value(described(RowKind::Direction), "30", turned)->get().get<double>(), 60.0, 1e-9);
}

TEST(DescribedRows, AnEditThatChangesNothingIsDropped) {
  const std::vector<std::string> handles{"1A", "2B"};
  EXPECT_FALSE(described_edit(described(RowKind::Bool, true), json(true), handles));
  std::optional<DescribedEdit> e = described_edit(described(RowKind::Bool, true), json(false), handles);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->params.get(), (json{{"handles", {"1A", "2B"}}, {"k", false}}));
  EXPECT_EQ(e->label, "Label");
  // Objects that differ take any value, even one of theirs.
  EXPECT_TRUE(described_edit(described(RowKind::Bool, nullptr, true), json(true), handles));
}

TEST(DescribedRows, ValueTextsAndReadOnlyReasons) {
  EXPECT_EQ(described_value_text(described(RowKind::Text, "abc", true)), "*VARIES*");
  EXPECT_EQ(described_value_text(described(RowKind::Text, "abc")), "abc");
  engine::PropertyRow height = described(RowKind::Distance);
  height.key = "textHeight";
  height.editable = false;
  EXPECT_EQ(described_read_only_tip(height, std::nullopt), "Read-only");
  height.note = "fixed";
  EXPECT_EQ(described_read_only_tip(height, std::string("Notes")),
            "Set by text style \"Notes\", which has a fixed height. Give the style a height of 0 to use the dimension "
            "text height.");
  EXPECT_EQ(described_read_only_tip(height, std::nullopt),
            "Some of these dimensions take their text height from a fixed-height text style.");
  engine::PropertyRow other = described(RowKind::Text);
  other.note = "Set by the table";
  EXPECT_EQ(described_read_only_tip(other, std::nullopt), "Set by the table");
}

TEST(DescribedRows, TheSelectionsTextStyleSkipsGeneralAndVaryingRows) {
  engine::PropertyRows rows;
  engine::PropertyRow style = described(RowKind::TextStyle, "Notes");
  style.key = "textStyle";
  engine::PropertyRow varying = style;
  varying.varies = true;
  // Neither group may answer here: the first is General, although its row does not vary, and the
  // second has only a varying row.
  rows.groups = {{{style}, "General"}, {{varying}, "Text"}};
  EXPECT_FALSE(described_text_style(rows));
  rows.groups.push_back({{style}, "Dimension"});
  EXPECT_EQ(described_text_style(rows), "Notes");
}

}  // namespace
}  // namespace quodra::ui
