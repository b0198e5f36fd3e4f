// The body of one open step of a Scrivel turn in the chat: the code the step ran in a
// code view of its own with the step's summary below it, or, for a step without code,
// its details in a scrolling box, with the summary above them when the step's header
// does not show it already.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quodra::ui {

struct ObservedControls;

/// The most of a step's code the code view lays out each frame.
inline constexpr std::size_t kStepCodeBytes = 65536;

/// A step's code as its code view shows it: at most 65,536 bytes, cut back to the start
/// of the character the cut would fall in, each "\r\n" and then each lone "\r" as "\n".
std::string step_code_text(std::string_view code);

struct StepDetails {
  float width = 0;  ///< the body's fixed width in points
  std::size_t position = 0;  ///< the step's place in the chat, which tells the ids apart
  const std::string* code = nullptr;
  std::string_view summary, details;
  /// The host shows the summary already, in the step's header.
  bool expanded = false;
  std::uint32_t summary_colour = 0, text_colour = 0;
};

/// Draws the body in the current window; its texts are registered text fields.
void show_step_details(ObservedControls& controls, const StepDetails& step);

}  // namespace quodra::ui
