/*
 * Computes the command line's rectangles and splits its prompt into pieces, from its arguments
 * alone and without drawing. The layout is stacked upwards from the canvas's bottom edge: the bar,
 * the history above it, the grip on top of that, and the suggestions popup.
 */
#include "ui/cmdline/layout.h"

#include <algorithm>
#include <cmath>

#include "engine/session/prompt.h"
#include "ui/look/translation.h"

namespace quodra::ui {

CommandLineLayout command_line_layout(const CmdRect& canvas, std::size_t history_lines, unsigned row_setting,
                                      bool history_expanded, std::size_t suggestions) {
  CommandLineLayout l;
  const float width = canvas.max_x - canvas.min_x;
  // The canvas limit comes after the clamp so that it wins over the 360 minimum: a canvas 300 wide
  // gives 292, and one 6 wide gives 0.
  const float w = std::min(std::clamp(0.48f * width, 360.0f, 760.0f), std::max(width - 8, 0.0f));
  const float left = (canvas.min_x + canvas.max_x) / 2 - w / 2;
  l.bar = {left, canvas.max_y - 34, left + w, canvas.max_y - 10};
  const float mid = (l.bar.min_y + l.bar.max_y) / 2;
  l.toggle_rect = {l.bar.max_x - 26, mid - 11, l.bar.max_x - 2, mid + 11};
  float top = l.bar.min_y;
  if (history_expanded) {
    // Room for at least three lines, capped at half the canvas, though the cap itself never drops
    // below 48.
    const float h = std::min(float(std::max<std::size_t>(history_lines, 3)) * kHistoryRowHeight + 4,
                             std::max((canvas.max_y - canvas.min_y) / 2, 48.0f));
    l.expanded = true;
    l.expanded_rect = {l.bar.min_x, l.bar.min_y - h - 4, l.bar.max_x, l.bar.min_y - 2};
    top = l.expanded_rect.min_y;
  } else {
    // Held at zero before the conversion, since a negative float has no valid unsigned value.
    const auto room = unsigned(std::floor(std::max(0.0f, l.bar.min_y - canvas.min_y - 8) / kHistoryRowHeight));
    // Must not exceed history_lines: paint_history subtracts the row count from the history's size
    // to find its first line.
    l.rows = unsigned(std::min<std::size_t>({row_setting, room, history_lines, kMaxHistoryRows}));
    if (l.rows > 0) {
      l.rows_rect = {l.bar.min_x, l.bar.min_y - kHistoryRowHeight * l.rows - 4, l.bar.max_x, l.bar.min_y - 2};
      top = l.rows_rect.min_y;
    }
  }
  l.grip_rect = {l.bar.min_x, top - 3, l.bar.max_x, top};
  float area_top = top - 3;
  if (suggestions > 0) {
    // With the history expanded, rows is 0, so the popup lies over the history just above the bar.
    const float bottom = l.bar.min_y - 6 - (l.rows > 0 ? kHistoryRowHeight * l.rows + 6 : 0);
    l.popup_rect = CmdRect{l.bar.min_x + 24, bottom - kSuggestionRowHeight * suggestions, l.bar.max_x, bottom};
    area_top = std::min(area_top, l.popup_rect->min_y);
  }
  l.area_rect = {l.bar.min_x, area_top, l.bar.max_x, l.bar.max_y};
  return l;
}

unsigned resized_history_rows(float start_y, float y, unsigned start_rows) {
  // Dragging up 40 points from 3 rows gives 2.5 + 3 = 5.5, hence 6.
  const double rows = std::round(double(start_y - y) / kHistoryRowHeight + start_rows);  // half away from zero
  return unsigned(std::clamp(rows, 0.0, double(kMaxHistoryRows)));
}

std::vector<PromptPiece> prompt_pieces(const CommandLineView& v) {
  using R = PromptPiece::Role;
  std::vector<PromptPiece> out;
  if (!v.prompt_shown) {
    // Once something is typed there are no pieces at all, and the typed text stands alone.
    if (v.line.empty()) out.push_back({R::Placeholder, std::string(tr("Type a command")), 0});
    return out;
  }
  if (!v.label.empty()) out.push_back({R::Label, v.label + " ", 0});
  // A verbatim prompt is shown as the command wrote it, without the line breaks around it.
  if (v.verbatim) {
    out.push_back({R::Text, v.prompt, 0});
    return out;
  }
  out.push_back({R::Text, std::string(tr(v.prompt)), 0});
  // Options the text already shows are not listed a second time, as on the session's line.
  if (!v.keywords.empty() && v.prompt.find(engine::listed_keywords(v.keywords)) == std::string::npos) {
    // A text that ends in "or" has said it already: "Select polyline or [Multiple]".
    const bool bare = v.prompt.empty() || v.prompt.ends_with('?') || v.prompt.ends_with(" or");
    out.push_back({R::Text, std::string(bare ? " [" : tr(" or [")), 0});
    // Separators are pieces of their own, so that only the keywords become clickable; the index
    // gives each one a distinct hit area.
    for (std::size_t i = 0; i < v.keywords.size(); ++i) {
      if (i > 0) out.push_back({R::Text, "/", 0});
      out.push_back({R::Keyword, v.keywords[i], i});
    }
    out.push_back({R::Text, "]", 0});
  }
  if (v.default_keyword) out.push_back({R::Text, " <" + *v.default_keyword + ">", 0});
  out.push_back({R::Text, ": ", 0});
  return out;
}

PromptFit fit_prompt(float prompt, float typed, float room, float ellipsis) {
  if (prompt + typed <= room) return {};
  // In 500 points, a 420 prompt with 100 typed and an ellipsis of 10 keeps 390. A 900 prompt with
  // 350 typed would keep 140, under the limit of 200, so the line scrolls by 750.
  const float keep = room - typed - ellipsis;
  if (keep >= 0.4f * room) return {.keep = keep};
  return {.scroll = prompt + typed - room};
}

float input_field_width(float value_width, bool widened, float extra) {
  return std::max(value_width + 10 + (widened ? extra : 0.0f), 48.0f);
}

}  // namespace quodra::ui
