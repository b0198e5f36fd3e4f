// The header line of one step of an assistant reply in the chat list: the entry's
// collapse toggle, a mark for the step's state, a short phrase for the tool the step ran
// and the step's own detail when it says more than the tool's name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct ImDrawList;
struct ImVec2;

namespace quodra::ui {

/// A step's state; other values read as their parity (odd done, even failed).
enum class StepState : std::uint8_t { Failed = 0, Done = 1, Running = 2 };

enum class StepMark : std::uint8_t { Cross, Check, Spinner };
/// Spinner for 2, a check mark for other odd states, a cross for even ones.
StepMark step_mark_for(std::uint8_t state);

/// The phrase shown for a step of a tool, in the interface language; an unknown tool's
/// name as it stands.
std::string activity_label(std::string_view tool);

/// What the header shows after its toggle.
struct StepHeaderLine {
  StepMark mark = StepMark::Check;
  std::string phrase;
  std::optional<std::string> detail;  ///< none when empty or exactly the tool's name
  friend bool operator==(const StepHeaderLine&, const StepHeaderLine&) = default;
};
StepHeaderLine step_header_line(std::uint8_t state, std::string_view tool, std::string_view detail);

inline constexpr float kStepMarkSize = 12.0f;

/// Paints the mark at the window's cursor: a 12-point spinner while running, else a 12 ×
/// 12 square with a check mark in the theme's ordinary text colour or a cross in its
/// warning colour.
void paint_step_mark(std::uint8_t state);

struct StepHeaderColours {
  std::uint32_t description = 0xffffffff;  ///< toolkit colour (ABGR)
  std::uint32_t detail = 0xffffffff;
};

/// Draws the header in the current window: the collapse toggle under `id` with no gap,
/// then with 5 points between them the mark, the phrase at 11.5 points and the detail at
/// 12 points. Gives whether the toggle is open.
bool assistant_step_header(const char* id, std::uint8_t state, std::string_view tool, std::string_view detail,
                           const StepHeaderColours& colours);

}  // namespace quodra::ui
