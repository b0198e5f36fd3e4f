// The small readers of SVG attribute values: attribute lookup, numbers and number lists,
// lengths with units, the mapping of the outermost svg element onto the drawing, transform
// lists and the hidden test. They decide how SVG user units become millimetres and how the
// y-down SVG frame becomes the drawing's y-up frame.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "geom/types.h"

namespace quodra::io {

/// One attribute as the XML reader gives it: the qualified name as written and the value
/// with entities and character references already replaced.
struct SvgAttribute {
  std::string_view name;
  std::string_view value;
};

/// A tag's qualified name and its attributes in document order.
struct SvgElement {
  std::string_view name;
  std::span<const SvgAttribute> attributes;
};

/// One SVG pixel in millimetres (96 pixels to the inch).
inline constexpr double kSvgPixelMm = 25.4 / 96.0;

/// The value of the first attribute whose qualified name is `name`, byte for byte.
std::optional<std::string_view> svg_attr(const SvgElement& element, std::string_view name);

/// The next number of an SVG number text from `pos`, past blanks and commas; `pos` moves
/// past what was read. Absent at the end, before a token without digits (`pos` is left on
/// it) and for a token that does not read as a finite real (`pos` is left after it).
std::optional<double> next_svg_number(std::string_view text, std::size_t& pos);

/// The numbers of a text up to the first that does not read, at most `limit` of them.
std::vector<double> svg_number_list(std::string_view text, std::size_t limit = static_cast<std::size_t>(-1));

/// A length in user units: bare numbers, "px" and "mm" count 1, "cm" 10, "in" 25.4,
/// "pt" 25.4/72, "pc" 25.4/6, any other unit one pixel in millimetres.
std::optional<double> parse_svg_length(std::string_view text);

/// A length attribute in millimetres: bare numbers and "px" are pixels.
std::optional<double> svg_length_attr_mm(const SvgElement& element, std::string_view name);

/// The base matrix of the outermost svg element, from its viewBox, width and height.
geom::Affine2 svg_document_mapping(const SvgElement& svg);

/// The matrix of a transform list, the first function outermost; absent when the text is
/// empty or any part of it does not read.
std::optional<geom::Affine2> parse_svg_transform_list(std::string_view text);

/// The text without leading white space and commas.
std::string_view skip_svg_separators(std::string_view text);

/// True when `display` is "none" or the style holds "display:none" (blanks ignored).
bool svg_element_hidden(const SvgElement& element);

/// The name of an editor's layer group: its label as read when there is one, even an
/// empty one, else its id; none without either.
std::optional<std::string> svg_layer_group_name(std::optional<std::string> label, const SvgElement& element);

/// A layer group name made into a layer name: trimmed, cut to 128 characters, every
/// character other than an ASCII letter or digit, "$", "-" and "_" replaced by "_",
/// underscores at both ends removed; "SVG" when nothing is left.
std::string svg_layer_name(std::string_view label);

}  // namespace quodra::io
