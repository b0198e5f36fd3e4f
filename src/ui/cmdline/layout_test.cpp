#include "ui/cmdline/layout.h"

#include <gtest/gtest.h>

namespace quodra::ui {
namespace {

TEST(CommandLineLayout, DynamicInputFieldWidth) {
  EXPECT_EQ(input_field_width(0, false), 48) << "an empty value";
  EXPECT_EQ(input_field_width(30, false), 48);
  EXPECT_EQ(input_field_width(30, true), 50);
  EXPECT_EQ(input_field_width(60, false), 70);
}

TEST(CommandLineLayout, BarWidthFollowsTheCanvas) {
  struct Case {
    float canvas_width, bar_width;
  };
  for (const Case& c : {Case{1000, 480}, {2000, 760}, {700, 360}, {300, 292}, {6, 0}}) {
    CommandLineLayout l = command_line_layout({0, 0, c.canvas_width, 600}, 0, 3, false, 0);
    EXPECT_FLOAT_EQ(l.bar.max_x - l.bar.min_x, c.bar_width) << c.canvas_width;
    EXPECT_FLOAT_EQ(l.bar.max_y, 590);
    EXPECT_FLOAT_EQ(l.bar.min_y, 566);
  }
}

TEST(CommandLineLayout, HistoryRowsAndExpandedArea) {
  // The bar's top is 100 points below the canvas top: room for floor(92 / 16) = 5 rows.
  CommandLineLayout l = command_line_layout({0, 0, 1000, 134}, 100, 12, false, 0);
  EXPECT_EQ(l.rows, 5u);
  EXPECT_FLOAT_EQ(l.rows_rect.min_y, 100 - 16 * 5 - 4);
  EXPECT_FLOAT_EQ(l.grip_rect.max_y, l.rows_rect.min_y);
  // Fewer lines than the setting show only those lines; none show no rows.
  EXPECT_EQ(command_line_layout({0, 0, 1000, 600}, 2, 3, false, 0).rows, 2u);
  EXPECT_EQ(command_line_layout({0, 0, 1000, 600}, 0, 3, false, 0).rows, 0u);
  // Two lines still get an expanded area three rows high, unless half the canvas is less.
  l = command_line_layout({0, 0, 1000, 600}, 2, 3, true, 0);
  EXPECT_FLOAT_EQ(l.bar.min_y - l.expanded_rect.min_y, 52 + 4);
  l = command_line_layout({0, 0, 1000, 80}, 2, 3, true, 0);
  EXPECT_FLOAT_EQ(l.bar.min_y - l.expanded_rect.min_y, 48 + 4);
}

TEST(CommandLineLayout, SuggestionsPopupSitsAboveTheRows) {
  CommandLineLayout l = command_line_layout({0, 0, 1000, 600}, 10, 3, false, 4);
  ASSERT_TRUE(l.popup_rect);
  EXPECT_FLOAT_EQ(l.popup_rect->max_y, l.bar.min_y - 6 - (16 * 3 + 6));
  EXPECT_FLOAT_EQ(l.popup_rect->max_y - l.popup_rect->min_y, 80);
  EXPECT_FLOAT_EQ(l.popup_rect->min_x, l.bar.min_x + 24);
  EXPECT_FLOAT_EQ(l.area_rect.min_y, l.popup_rect->min_y);
  EXPECT_FALSE(command_line_layout({0, 0, 1000, 600}, 10, 3, false, 0).popup_rect);
}

TEST(CommandLineLayout, DraggingTheEdgeChangesRows) {
  struct Case {
    float start_y, y;
    unsigned start_rows, rows;
  };
  for (const Case& c : {Case{500, 460, 3, 6}, {500, 520, 3, 2}, {500, 900, 3, 0}, {500, 0, 3, 12}, {500, 500, 4, 4}})
    EXPECT_EQ(resized_history_rows(c.start_y, c.y, c.start_rows), c.rows) << c.y;
}

std::string joined(const CommandLineView& v) {
  std::string out;
  for (const PromptPiece& p : prompt_pieces(v)) out += p.text;
  return out;
}

TEST(CommandLinePrompt, PiecesOfThePromptLine) {
  CommandLineView v;
  v.prompt_shown = true;
  v.prompt = "P";
  v.keywords = {"A", "B"};
  EXPECT_EQ(joined(v), "P or [A/B]: ");
  v.prompt = "P?";
  EXPECT_EQ(joined(v), "P? [A/B]: ");
  v.prompt = "P, [A/B] or <C>";
  EXPECT_EQ(joined(v), "P, [A/B] or <C>: ");
  v.prompt = "Select polyline or";
  EXPECT_EQ(joined(v), "Select polyline or [A/B]: ");
  v.prompt = "";
  v.default_keyword = "D";
  EXPECT_EQ(joined(v), " [A/B] <D>: ");
  v.label = "LINE";
  v.prompt = "Specify next point";
  v.keywords.clear();
  v.default_keyword.reset();
  EXPECT_EQ(joined(v), "LINE Specify next point: ");
  v.verbatim = true;
  v.prompt = "Type it ";
  EXPECT_EQ(joined(v), "LINE Type it ");
  // Idle: the placeholder until something is typed.
  CommandLineView idle;
  EXPECT_EQ(joined(idle), "Type a command");
  idle.line = "l";
  EXPECT_EQ(joined(idle), "");
  // Keyword pieces know which keyword they are.
  v = {};
  v.prompt_shown = true;
  v.keywords = {"A", "B"};
  std::vector<std::size_t> indexes;
  for (const PromptPiece& p : prompt_pieces(v))
    if (p.role == PromptPiece::Role::Keyword) indexes.push_back(p.keyword);
  EXPECT_EQ(indexes, (std::vector<std::size_t>{0, 1}));
}

// A prompt longer than the bar keeps its beginning, cut before the typed text with
// room for the ellipsis; a line whose typed text takes most of the bar scrolls so that
// its end shows.
TEST(CommandLinePrompt, ALongPromptKeepsItsBeginning) {
  struct Case {
    float prompt, typed;
    PromptFit fit;
  };
  for (const Case& c : {Case{300, 100, {}}, Case{400, 100, {}}, Case{420, 100, {.keep = 390}},
                        Case{900, 20, {.keep = 470}}, Case{900, 350, {.scroll = 750}}, Case{0, 600, {.scroll = 100}}}) {
    EXPECT_EQ(fit_prompt(c.prompt, c.typed, 500, 10), c.fit) << c.prompt << " " << c.typed;
  }
}

}  // namespace
}  // namespace quodra::ui
