// The small widgets the block dialogs share: labelled fields, checkboxes and radio
// buttons listed for the control channel, framed groups and the OK / Cancel row.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "ui/look/theme.h"

namespace quodra::ui {

struct AppState;

/// Palette entries the dialogs draw with.
inline constexpr std::size_t kBorderColour = 14, kListBackground = 42, kWarningColour = 51;

/// A new row of a two-column grid: the translated label, then the cell its field goes in.
void grid_label_cell(const char* label);

struct DialogButtons {
  bool ok = false, cancel = false;
};

/// Each widget lists itself under its English caption; what it shows is translated.
struct DialogWidgets {
  AppState& app;
  bool enabled = true;  ///< listed as disabled while false (the caller disables the toolkit)

  /// A label before the next item on the same row.
  void label(std::string_view text);
  void coloured(Rgba colour, std::string_view text);
  bool check(const char* caption, bool& value);
  void radio(const char* caption, std::uint8_t& field, std::uint8_t value);
  /// A drag value with speed 0.1 and at most 6 decimals, after an untranslated axis label.
  void coordinate_drag_row(const char* axis, const char* id, double& value);
  /// A drag value in `lo` … `hi` listed as a field under `caption`.
  bool drag(const char* caption, const char* id, double& value, float speed, double lo, double hi,
            const char* format, float width);
  /// The same showing at most 6 decimals; the value itself is not rounded.
  bool decimal_drag(const char* caption, const char* id, double& value, float speed, double lo, double hi,
                    float width);
  /// A single-line text field `width` points wide; true when edited.
  bool text(const char* caption, const char* id, std::string& value, float width);
  /// A text field as wide as the window and `rows` lines high.
  bool multiline(const char* id, const char* caption, std::string& value, int rows, float width = -1);
  /// A frame with a 1-point border around a column at least 150 by 120 points, titled in
  /// the muted colour.
  void group_frame(const char* title, const Palette& palette, const std::function<void()>& body);
  /// "Cancel" and "OK", OK enabled while the trimmed `text` is not empty, at the right
  /// edge; Cancel first unless `cancel_rightmost`.
  DialogButtons ok_cancel(std::string_view text, bool cancel_rightmost = false);
};

}  // namespace quodra::ui
