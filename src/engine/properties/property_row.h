// The rows of the properties palette and of the structured properties call: the row,
// group and census records, their JSON forms, display of a value under the drawing's
// units, the comparison that decides "*VARIES*", and the shared Annotative row.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/json_value.h"
#include "doc/drawing.h"
#include "doc/entity/entity.h"

namespace quodra::engine {

/// How a row's value is edited and shown; its JSON name is the lower camel case name.
enum class RowKind : std::uint8_t {
  Text, Contents, Number, Distance, Angle, Direction, Bool, Choice, Color, Layer, Linetype, Lineweight,
  Transparency, TextStyle, DimStyle,
};
/// "text", "contents", … "textStyle", "dimStyle".
std::string_view property_kind_name(RowKind kind);

struct PropertyChoice {
  std::string label;
  base::JsonValue value;
  friend bool operator==(const PropertyChoice&, const PropertyChoice&) = default;
};

/// One row. `key` and `label` are static texts.
struct PropertyRow {
  std::string display;
  std::vector<PropertyChoice> options;
  std::optional<std::string> note;
  base::JsonValue value;  // null when the objects differ or there is no value
  std::string_view key;
  std::string_view label;
  bool varies = false;
  bool editable = false;
  bool overridden = false;
  bool quick = false;
  RowKind kind = RowKind::Text;
};

struct PropertyGroup {
  std::vector<PropertyRow> rows;
  std::string_view name;
};

struct TypeCount {
  std::string_view type;
  std::uint64_t count = 0;
  friend bool operator==(const TypeCount&, const TypeCount&) = default;
};

/// The answer for a selection: the census, the groups, the type the rows were
/// restricted to, and the number of objects described.
struct PropertyRows {
  std::vector<TypeCount> types;
  std::vector<PropertyGroup> groups;
  std::optional<std::string_view> filter;
  std::uint64_t count = 0;
};

/// What display needs from the drawing, read once per request.
struct UnitContext {
  std::int64_t lunits = 2;
  std::int64_t luprec = 4;
  std::int64_t aunits = 0;
  std::int64_t auprec = 0;
  double angbase = 0.0;  // radians
  bool clockwise = false;
  const doc::Drawing* drawing = nullptr;
};

/// LUNITS (default 2), LUPREC (4), AUNITS (0), AUPREC (0), ANGBASE, ANGDIR.
UnitContext unit_context(const doc::Drawing& drawing);

/// The text of a value for a row kind: numbers with four decimals, distances and
/// angles in the drawing's formats, directions from the drawing's zero direction,
/// "Yes"/"No", a choice's label, texts as themselves.
std::string display_value(const UnitContext& units, RowKind kind, const base::JsonValue& value,
                          const std::vector<PropertyChoice>& options);

/// Numbers agree to 12 significant digits (magnitudes below 1e-12 count as 0, an
/// integer equals the same real); everything else by plain JSON equality.
bool values_equal(const base::JsonValue& a, const base::JsonValue& b);

/// "ByLayer", "ByBlock" or the percentage as a number.
base::JsonValue transparency_to_json(const doc::Transparency& t);

/// Key "annotative": true for texts, multiline texts, block references, dimensions,
/// multileaders and hatches that carry an annotation scale.
PropertyRow annotative_row(std::span<const doc::Entity* const> entities);

/// The JSON forms; members sorted, optional members only when set.
base::JsonValue property_row_to_json(const PropertyRow& row);
base::JsonValue property_group_to_json(const PropertyGroup& group);
base::JsonValue property_report_json(const PropertyRows& rows);

}  // namespace quodra::engine
