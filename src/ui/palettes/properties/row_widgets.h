// Widgets the property rows share: a linetype's sample, the single-line text field whose
// edit buffer lives only while it has the keyboard, the report of text that is no number
// or distance, the "not available" value and the palette's section band.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "doc/linetype.h"

struct ImDrawList;

namespace quodra::ui {

struct AppState;

/// One painted piece of a linetype sample: a segment from x0 to x1, or a dot at x0.
struct SampleMark {
  enum class Kind : std::uint8_t { Segment, Dot };
  Kind kind = Kind::Segment;
  float x0 = 0, x1 = 0;
  friend bool operator==(const SampleMark&, const SampleMark&) = default;
};

/// The pieces of a sample across [min_x, max_x]: the pattern scaled to fit twice, every
/// element advancing the pen at least one point, at most 200 elements in all; a single
/// segment when there is no pattern or no element longer than 1e-9.
std::vector<SampleMark> linetype_sample_marks(float min_x, float max_x, const doc::Linetype* linetype);

/// Paints the sample across the rectangle, centred vertically, in `colour` (packed RGBA).
void linetype_sample(ImDrawList* list, float min_x, float min_y, float max_x, float max_y,
                     const doc::Linetype* linetype, std::uint32_t colour);

/// A single-line field editing `text`, (available width − 10) × 20 points. While it has
/// the keyboard its buffer is kept under `key`; it returns the buffer in the frame it
/// loses the keyboard when that differs from `text`, else nothing.
std::optional<std::string> palette_text_field(std::uint32_t key, std::string_view text);

/// "Not a number or distance: {text}" (translated) with the text trimmed.
std::string invalid_number_message(std::string_view text);
/// Appends that message to the command-line history when a text is given.
void report_invalid_number(AppState& app, const std::optional<std::string>& text);

/// A disabled value box with the translated caption and the hover text "Not available yet".
void not_available_row(std::string_view caption);

/// A full-width band, 20 points high, with the translated title.
void section_band(std::string_view title);

}  // namespace quodra::ui
