// The passes of the drawing audit, in the order audit_drawing runs them.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/ascii.h"
#include "engine/audit/audit.h"

namespace quodra::engine::audit_detail {

void standard_records(doc::Drawing& d, std::vector<AuditIssue>& out);
void layer_linetypes(doc::Drawing& d, std::vector<AuditIssue>& out);
void style_text_styles(doc::Drawing& d, std::vector<AuditIssue>& out);
void current_records(doc::Drawing& d, std::vector<AuditIssue>& out);
void handle_seed(doc::Drawing& d, std::vector<AuditIssue>& out);
void entity_geometry_and_handles(doc::Drawing& d, std::vector<AuditIssue>& out);
void missing_blocks(doc::Drawing& d, std::vector<AuditIssue>& out);
/// Passes 8 to 10: layers in use, references of every entity, missing-reference issues.
void references(doc::Drawing& d, std::vector<AuditIssue>& out);
void block_cycles(doc::Drawing& d, std::vector<AuditIssue>& out);

/// A block's index by its name, exact or ASCII-lower-cased (the first in name order).
using BlockIndexMap = std::unordered_map<std::string, std::size_t>;
/// A block reference inside a block: the referenced block's index and its handle.
struct BlockEdge {
  std::size_t to;
  doc::Handle handle;
};
/// The edge a block member gives: only a block reference, its name found exactly or
/// else ignoring ASCII case; none for a name no block has.
std::optional<BlockEdge> block_reference_edge(const BlockIndexMap& exact, const BlockIndexMap& lowered,
                                              const doc::Entity& entity);
void groups_and_constraints(doc::Drawing& d, std::vector<AuditIssue>& out);

/// Every space in audit order: model, each layout, each block in map order.
std::vector<AuditSpace> audit_spaces(const doc::Drawing& d);
/// The store of a space, or null.
const doc::EntityStore* space_store(const doc::Drawing& d, const AuditSpace& s);

/// Adds the handle of every entity of model space and of each layout's paper space, in
/// that order, the set sized for them beforehand.
void all_entity_handles(const doc::Drawing& d, std::unordered_set<std::uint64_t>& handles);
/// The handles the reference checks take as existing: those of `all_entity_handles` and
/// those of every block definition, so that a group, constraint, dimension association or
/// viewport clip naming an object inside a block keeps it.
std::unordered_set<std::uint64_t> audit_handles(const doc::Drawing& d);

/// The names of a table, lower-cased, for membership tests.
template <class T>
std::unordered_set<std::string> folded_names(const std::vector<T>& records) {
  std::unordered_set<std::string> names;
  for (const T& r : records) names.insert(base::ascii_to_lower(r.name));
  return names;
}

}  // namespace quodra::engine::audit_detail
