// Shaped single-line text: directional runs by the bidirectional algorithm, a font chosen
// per character, each face run shaped (joining, ligatures, marks), drawn in visual order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/font_face.h"
#include "text/text_outlines.h"

namespace quodra::text {

/// One visual run of decoded characters [start, end).
struct DirectionalRun {
  std::size_t start = 0;
  std::size_t end = 0;
  bool rtl = false;
};

/// Decoded texts longer than this are not shaped (the caller lays them out unshaped).
inline constexpr std::size_t kMaxShapedChars = 10000;

/// The text shaped in the face (or, without one, in the stroke font with fallback faces);
/// none when the decoded text is empty or longer than `kMaxShapedChars`.
std::optional<TextOutlines> layout_shaped_text(const std::optional<FontFace>& face, std::string_view text,
                                               double height, double width_factor, double oblique);
/// Visual runs, left to right, with the paragraph direction of the first strong character.
std::vector<DirectionalRun> directional_runs(const std::u32string& chars);
/// Embedding levels per character of one line for the given paragraph direction.
std::vector<std::uint8_t> bidi_levels(const std::u32string& chars, bool rtl_paragraph);
/// Display order of items with the given levels (reordering rule L2); levels above 126
/// count as 0.
std::vector<std::size_t> visual_order(const std::vector<std::uint8_t>& levels);

/// True when the face's substitution table has an "init", "medi" or "fina" feature.
bool face_has_joining_features(const FontFace& face);
/// 0 none, 1 right-joining, 2 dual-joining, 3 join-causing, 4 transparent.
std::uint8_t arabic_joining_type(char32_t c);
/// Per character: 255 no form, 0 isolated, 1 final, 2 initial, 3 medial.
std::vector<std::uint8_t> arabic_joining_forms(const std::u32string& chars);
/// The presentation form of an Arabic letter in the given form, when Unicode has one.
std::optional<char32_t> arabic_presentation_form(char32_t c, std::uint8_t form);

}  // namespace quodra::text
