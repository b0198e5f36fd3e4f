// Geometry records of single-line text, multiline text and attributes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "doc/common.h"

namespace quodra::doc {

enum class TextHAlign : std::uint8_t { Left, Center, Right, Aligned, Middle, Fit };
enum class TextVAlign : std::uint8_t { Baseline, Bottom, Middle, Top };

struct Text {
  Vec3 insert;
  std::optional<Vec3> align_pt;  // second alignment point, when set
  double height = 1.0;
  std::string value;
  double rotation = 0.0;
  double width_factor = 1.0;
  double oblique = 0.0;  // slant of the characters, radians
  std::string style = "Standard";
  TextHAlign halign = TextHAlign::Left;
  TextVAlign valign = TextVAlign::Baseline;
  friend bool operator==(const Text&, const Text&);
};

enum class MTextColumnKind : std::uint8_t { Static, Dynamic };

struct MTextColumns {
  MTextColumnKind kind = MTextColumnKind::Static;
  std::uint16_t count = 1;
  double gutter = 0.0;
  double height = 0.0;
  bool auto_height = false;
  std::vector<double> heights;  // per column, in column order
  bool flow_reversed = false;
  friend bool operator==(const MTextColumns&, const MTextColumns&);
};

struct MTextBackground {
  std::uint8_t mask = 0;
  std::optional<Color> color;  // absent: the drawing background
  double scale = 1.5;          // border offset factor around the text
  friend bool operator==(const MTextBackground&, const MTextBackground&) = default;
};

struct MText {
  Vec3 insert;
  double height = 1.0;
  double width = 0.0;        // wrapping width
  std::uint8_t attach = 1;   // 1 top left … 9 bottom right, as in DXF
  double rotation = 0.0;
  std::string style = "Standard";
  std::string contents;      // with inline formatting codes
  double line_spacing = 1.0;
  bool line_spacing_exact = false;
  std::optional<MTextColumns> columns;
  std::optional<MTextBackground> background;
  friend bool operator==(const MText&, const MText&);
};

/// An independent copy of a multiline text (strings, columns with their heights,
/// background): used wherever one is copied on its own.
inline MText clone_mtext(const MText& m) { return m; }

/// Property overrides of an attribute; absent ones come from the owner.
struct AttribProps {
  std::optional<std::string> layer;
  std::optional<Color> color;
  std::optional<std::string> linetype;
  std::optional<Lineweight> lineweight;
  friend bool operator==(const AttribProps&, const AttribProps&);
};

/// The multiline form of an attribute. When the attribute's single-line value no
/// longer equals `read_as`, the value was edited and the contents are rebuilt from it.
struct MultilineAttrib {
  MText mtext;
  std::string read_as;
  friend bool operator==(const MultilineAttrib&, const MultilineAttrib&) = default;
};

struct AttribModes {
  bool verify = false;
  bool preset = false;
  bool lock_position = false;
  friend bool operator==(const AttribModes&, const AttribModes&) = default;
};

/// An attribute of a block reference, or the definition held by an AttDef.
struct Attrib {
  std::string tag;
  Text text;  // its value is the attribute value (a definition's default)
  bool invisible = false;
  bool constant = false;
  std::string prompt;
  AttribProps props;
  std::optional<MultilineAttrib> multiline;
  AttribModes modes;
  friend bool operator==(const Attrib&, const Attrib&);
};

/// The attribute-definition kind holds an Attrib record.
struct AttDef : Attrib {
  friend bool operator==(const AttDef&, const AttDef&) = default;
};

/// The owner's common properties with the attribute's overrides put in their place.
Common attrib_common(const Attrib& attrib, const Common& owner);

/// The multiline text to show for an attribute: absent without a multiline form; the
/// contents rebuilt from the single-line value when that value was edited.
std::optional<MText> attrib_mtext(const Attrib& attrib);

/// Single-line text as multiline-text contents: line feeds become paragraph breaks,
/// backslashes and braces are escaped, carriage returns dropped.
std::string plain_text_to_mtext(std::string_view value);

}  // namespace quodra::doc
