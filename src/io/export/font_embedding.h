// TrueType faces for PDF embedding: whether a face may be embedded, the metrics a font
// descriptor needs, and the subset of the glyphs a document draws.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "text/font_face.h"

namespace quodra::io {

/// True when the face has TrueType outlines (glyf, loca, head) and its licence allows
/// embedding a subset (no restricted licence, not bitmap-only, subsetting allowed).
bool font_embedding_check(const text::FontData& data, std::uint32_t face_index);

struct FontMetrics {
  std::string postscript_name;  // ASCII letters, digits and '-' only; never empty
  double units_per_em = 1000;
  std::array<double, 4> bbox{0, 0, 0, 0};  // font units
  double ascent = 0, descent = 0, cap_height = 0;
  double italic_angle = 0;
  bool fixed_pitch = false;
};

/// None when the face cannot be read.
std::optional<FontMetrics> font_metrics(const text::FontData& data, std::uint32_t face_index);

/// Horizontal advances of the glyphs, in font units.
std::vector<double> glyph_advances(const text::FontData& data, std::uint32_t face_index,
                                   std::span<const std::uint16_t> glyphs);

/// The font file holding only these glyphs (and glyph 0), each at its original index.
std::expected<std::vector<std::uint8_t>, std::string> subset_font(const text::FontData& data,
                                                                   std::uint32_t face_index,
                                                                   std::span<const std::uint16_t> glyphs);

}  // namespace quodra::io
