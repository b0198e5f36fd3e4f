/*
 * Turns one click into a new selection: a range click whose anchor is in the list takes the span
 * and returns early, and every other valid click falls through to the toggle or plain case, which
 * also moves the anchor.
 */
#include "ui/look/name_list_selection.h"

#include <algorithm>

#include "base/ascii.h"

namespace quodra::ui {

namespace {

bool name_selected(const NameListSelection& s, const std::string& name) {
  return std::any_of(s.selected.begin(), s.selected.end(), [&](const std::string& n) { return base::ascii_iequal(n, name); });
}

}  // namespace

void select_name_in_list(NameListSelection& s, std::span<const std::string> names, std::size_t index, bool toggle,
                         bool range) {
  if (index >= names.size()) return;
  const std::string& clicked = names[index];
  if (range && s.anchor) {
    const auto at = std::find_if(names.begin(), names.end(),
                                 [&](const std::string& n) { return base::ascii_iequal(n, *s.anchor); });
    if (at != names.end()) {
      const std::size_t a = static_cast<std::size_t>(at - names.begin());
      if (!toggle) s.selected.clear();
      // With the anchor at 4 and a click on 1 this runs from 1 to 4, so names join in list order;
      // those already selected are skipped.
      for (std::size_t i = std::min(a, index); i <= std::max(a, index); ++i)
        if (!name_selected(s, names[i])) s.selected.push_back(names[i]);
      return;
    }
  }
  if (toggle) {
    if (name_selected(s, clicked))
      std::erase_if(s.selected, [&](const std::string& n) { return base::ascii_iequal(n, clicked); });
    else
      s.selected.push_back(clicked);
  } else {
    s.selected = {clicked};
  }
  s.anchor = clicked;
}

}  // namespace quodra::ui
