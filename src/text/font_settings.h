// The process-wide font settings FONTALT (the alternate font) and FONTFALLBACK (families
// tried first for characters a face lacks), shared by every drawing and thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quodra::text {

/// Cleans one font setting: trims Unicode white space, a lone "." clears (gives ""),
/// and keeps at most 255 characters (code points, never cut inside one).
std::string normalize_font_setting(std::string_view text);

/// Stores the cleaned text as FONTALT; an empty result clears it.
void set_font_alt(std::string_view text);
/// Splits at ',' and ';', cleans each piece, drops empty ones and keeps the first 16.
void set_font_fallback(std::string_view text);
/// A copy of FONTALT ("" when none is set).
std::string font_alt_setting();
/// FONTFALLBACK joined with ", ".
std::string font_fallback_setting();

/// Both settings read under one lock, so a reader sees a consistent pair.
struct FontSettingsSnapshot {
  std::string font_alt;
  std::vector<std::string> font_fallback;
};
FontSettingsSnapshot font_settings_snapshot();

/// Reads VANTEL_FONTALT ("Arial" when it is missing or blank) and VANTEL_FONTFALLBACK
/// (only when set and not blank) into the settings; the programs call it at start-up.
void apply_font_settings_from_environment();

}  // namespace quodra::text
