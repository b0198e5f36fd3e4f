// Text boxes without fonts: a fixed advance per character for single-line text, a fixed
// advance and line pitch for multiline text, so that boxes are cheap, deterministic and
// the same whether or not any font is installed. Drawing extents use them; so may hit
// tests and fences that want the corners themselves.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "doc/entity/entity.h"
#include "geom/types.h"

namespace quodra::doc {

/// Single-line text: bottom left, bottom right, top right, top left in its own rotated
/// frame. Multiline text: top left, top right, bottom right, bottom left.
using TextBox = std::array<Vec2, 4>;

/// Unicode scalar values of the stored text (codes count as their characters).
std::size_t text_char_count(std::string_view text);
/// Empty or only white space once each "\~" counts as a space.
bool text_is_blank(std::string_view text);

/// Width max(n, 1) × 0.9 × height × max(|width factor|, 0.01), placed by the
/// justification about the insertion or alignment point.
TextBox estimate_text_box(const Text& t, std::size_t chars);
/// Lines split at "\P", 0.8 × height per character of the longest, 1.66 × height per
/// line; a reference width only narrows; columns widen it and set the height.
TextBox estimate_mtext_box(const MText& m);
/// The finite corners of the boxes.
geom::Extents text_box_extents(const Text& t, std::size_t chars);
geom::Extents mtext_box_extents(const MText& m);
geom::Extents text_box_corners_extents(const TextBox& box);

/// Text and MText (none when blank) and attribute definitions (by their tag, never
/// blank); none for every other kind.
std::optional<TextBox> text_entity_extents(const EntityKind& k);
/// The box of a bare multiline text (a multileader's text content among others), rotated
/// with it; none when its contents are blank.
std::optional<TextBox> mtext_text_extents(const MText& m);
/// A placed attribute by its value (multiline ones as multiline text); none when it is
/// invisible or blank.
std::optional<TextBox> attrib_extents(const Attrib& a);

}  // namespace quodra::doc
