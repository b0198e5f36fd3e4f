// Frames that draw one list of a picker for tests: the entries it showed (label and
// whether marked), and a click on one of them.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/session/session.h"
#include "ui/pickers/choice_lists.h"
#include "ui/shell/pointer_frames_for_tests.h"

namespace quodra::ui::testing {

struct PickerFrames {
  std::unique_ptr<AppState> app = new_app_state(engine::new_session());
  PointerFrames frames{*app};

  /// The entries `list` shows in a frame.
  std::vector<PickerRow> shown(std::function<void()> list) {
    frames.body = std::move(list);
    frames.build();
    return last_shown();
  }
  /// The entries the last frame showed: after `choose`, those of the frame of the click.
  std::vector<PickerRow> last_shown() const {
    std::vector<PickerRow> out;
    for (const ObservedElement& e : frames.listed("option")) out.push_back({e.label, e.selected.value_or(false)});
    return out;
  }
  /// A click on the `index`-th entry `list` shows; `list` runs in every frame of the click.
  void choose(std::function<void()> list, std::size_t index) {
    frames.body = list;
    frames.build();
    const std::vector<ObservedElement> rows = frames.listed("option");
    if (index >= rows.size()) return;
    const ImVec2 at = element_centre(rows[index]);
    frames.build(at);
    frames.build(at, true);
    frames.build(at);
  }
};

/// The labels of `rows`.
inline std::vector<std::string> picker_labels(const std::vector<PickerRow>& rows) {
  std::vector<std::string> out;
  for (const PickerRow& r : rows) out.push_back(r.label);
  return out;
}
/// The positions of the marked rows.
inline std::vector<std::size_t> picker_marked(const std::vector<PickerRow>& rows) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].selected) out.push_back(i);
  return out;
}

}  // namespace quodra::ui::testing
