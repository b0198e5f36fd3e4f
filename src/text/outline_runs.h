// One line of text in an outline font face: glyphs (with per-character fallback) scaled
// to the cap height, stretched, slanted and set one after another; widths and descents.
#pragma once

#include <optional>
#include <string_view>
#include <utility>

#include "text/font_face.h"
#include "text/text_outlines.h"

namespace quodra::text {

/// Outline points drawn per text at most; glyphs past the budget advance but are not drawn
/// (TextOutlines::glyphs_left_out counts them).
inline constexpr std::size_t kTextPointBudget = 8000000;

/// The text laid out in the face; none only when the face cannot be opened. Text with a
/// right-to-left character or a combining mark is shaped (its glyphs keep their contours).
std::optional<TextOutlines> layout_run_in_face(const FontFace& face, std::string_view text, double height,
                                               double width_factor, double oblique,
                                               GlyphContours contours = GlyphContours::All);
/// The text laid out as layout_run_in_face lays it out, with the width text_width_in_font
/// gives it, in one pass; none when the face cannot be opened or the text needs shaping.
std::optional<std::pair<TextOutlines, double>> layout_and_measure_run(const FontFace& face, std::string_view text,
                                                                      double height, double width_factor,
                                                                      double oblique,
                                                                      GlyphContours contours = GlyphContours::All);
/// The advance width of the text in the face; none only when the face cannot be opened.
std::optional<double> text_width_in_font(const FontFace& face, std::string_view text, double height,
                                         double width_factor);
/// How far the text reaches below its baseline, in cap heights; none for a face that
/// cannot be opened, right-to-left text or underlined text.
std::optional<double> text_descent_ratio(const FontFace& face, std::string_view text);
/// The face's descent in cap heights; the flag is true when it lies in (0, 2).
std::pair<bool, double> face_descent_ratio(const FontFace& face);

}  // namespace quodra::text
