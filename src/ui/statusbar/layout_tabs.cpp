/*
 * Turns a drawing's layouts into tab names, finds the current one among them and works out which
 * tabs fit a given width. The functions keep no state and share one numbering: entry 0 is "Model",
 * so layout k sits at entry k + 1, and fit_layout_tabs takes one off the current tab before it
 * looks into the widths.
 */
#include "ui/statusbar/layout_tabs.h"

#include <algorithm>
#include <numeric>

#include "doc/drawing.h"
#include "engine/session/session.h"

namespace quodra::ui {

namespace {

constexpr float kButtonSlot = 22;

// The longest run of widths from `first` whose sum stays within `room`.
std::size_t run_from(std::span<const float> widths, std::size_t first, float room) {
  float sum = 0;
  std::size_t n = 0;
  for (std::size_t i = first; i < widths.size(); ++i, ++n) {
    sum += widths[i];
    // The width that overshoots is in the sum but not in the count, since the break skips ++n.
    if (sum > room) break;
  }
  return n;
}

// The first tab of the longest run ending at `last` (always including it) within `room`.
std::size_t run_ending_at(std::span<const float> widths, std::size_t last, float room) {
  float sum = widths[last];
  std::size_t first = last;
  while (first > 0 && sum + widths[first - 1] <= room) sum += widths[--first];
  return first;
}

}  // namespace

std::vector<std::string> layout_tab_names(const doc::Drawing* drawing) {
  std::vector<std::string> names{"Model"};
  if (!drawing) return names;
  std::vector<const doc::DrawingLayout*> layouts;
  for (const doc::DrawingLayout& l : drawing->layouts) layouts.push_back(&l);
  std::stable_sort(layouts.begin(), layouts.end(),
                   [](const doc::DrawingLayout* a, const doc::DrawingLayout* b) { return a->tab_order < b->tab_order; });
  for (const doc::DrawingLayout* l : layouts) names.push_back(l->name);
  return names;
}

std::optional<std::size_t> current_layout_tab(std::span<const std::string> names, const engine::DocumentSlot* slot) {
  if (!slot) return std::nullopt;
  const std::string name = slot->current_layout.value_or("Model");
  auto it = std::find(names.begin(), names.end(), name);
  if (it == names.end()) return std::nullopt;
  return static_cast<std::size_t>(it - names.begin());
}

TabFit fit_layout_tabs(float x, float model_width, std::span<const float> layout_widths, float limit, float left,
                       std::optional<std::size_t> current, bool toolsets) {
  // The lower bound keeps the room from going negative. With x 8, a "Model" tab of 60 and limit
  // 370, fit_limit is 220 and the room is 130.
  const float fit_limit = std::max(limit - 150, x + model_width + kButtonSlot);
  const float room = fit_limit - x - model_width - kButtonSlot;
  const std::optional<std::size_t> current_layout =
      current && *current >= 1 && *current <= layout_widths.size() ? std::optional(*current - 1) : std::nullopt;
  auto fit = [&](float space) {
    TabFit f;
    f.count = run_from(layout_widths, 0, space);
    if (current_layout && *current_layout >= f.count) {
      f.first = run_ending_at(layout_widths, *current_layout, space);
      f.count = *current_layout + 1 - f.first;
    }
    return f;
  };
  TabFit f = fit(room);
  if (f.count < layout_widths.size()) {
    // The overflow button needs a slot too, so the run is measured again: 130 becomes 108, where
    // two tabs of 50 still fit. A room of 0 becomes -22, which leaves no run, or the current
    // layout alone.
    f = fit(room - kButtonSlot);
    f.overflow = true;
  }
  const float kept = toolsets ? (f.overflow ? kButtonSlot : 0) : (f.overflow ? 2 * kButtonSlot : kButtonSlot);
  f.clip_edge = std::max({limit - 8 - kept, x + model_width + (toolsets ? kButtonSlot : 0), left});
  return f;
}

}  // namespace quodra::ui
