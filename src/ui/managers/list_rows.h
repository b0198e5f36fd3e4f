// The rows two manager lists are made of, copied out of the drawing: the Linetype
// Manager's linetypes with their dash lengths, and the Attribute Order dialog's
// attribute definitions in draw order.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace quodra::doc {
struct Linetype;
class EntityStore;
}  // namespace quodra::doc

namespace quodra::ui {

struct LinetypeRow {
  std::string name;
  std::string description;
  /// One per dash element in order: positive a dash, negative a gap, zero a dot.
  std::vector<double> dashes;
  friend bool operator==(const LinetypeRow&, const LinetypeRow&) = default;
};

/// Appends a row per linetype in table order, leaving out the names ByLayer and ByBlock
/// in any case (the list's own first rows stand for them).
void linetype_manager_rows(std::vector<LinetypeRow>& rows, std::span<const doc::Linetype> linetypes);

/// "ByLayer" and "ByBlock", then the drawing's own linetypes.
std::vector<LinetypeRow> linetype_list_for(std::span<const doc::Linetype> linetypes);

struct AttributeOrderRow {
  std::string tag;
  std::string prompt;
  std::string default_value;
  friend bool operator==(const AttributeOrderRow&, const AttributeOrderRow&) = default;
};

/// A row per attribute definition of the store, in draw order.
std::vector<AttributeOrderRow> attribute_order_rows(const doc::EntityStore& entities);

}  // namespace quodra::ui
