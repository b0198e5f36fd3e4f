// The table-record names an entity refers to, and the names records take when they
// come with an external reference (XREF|NAME) or are bound into the host (XREF$0$NAME).
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "doc/drawing.h"

namespace quodra::engine {

/// The tables a named record lives in.
enum class SymbolKind : std::uint8_t {
  Layer = 0,
  Linetype = 1,
  TextStyle = 2,
  DimStyle = 3,
  Block = 4,
  MLeaderStyle = 5,
  TableStyle = 6
};

/// Returns a new name for the field, or none to keep it.
using SymbolNameCallback = std::function<std::optional<std::string>(SymbolKind, std::string_view)>;

/// Hands every record name the entity refers to, in a fixed order (layer, linetype,
/// then the kind's own names), to the callback and stores its replacements.
void visit_entity_symbol_names(doc::Entity& entity, const SymbolNameCallback& callback);

/// Hands an attribute's (or attribute definition's) text style, and its own layer and
/// linetype when it has them, to the callback and stores its replacements.
void rename_attribute_symbols(const SymbolNameCallback& rename, doc::Attrib& attribute);

/// Renames keyed by kind and the old name in ASCII upper case.
using SymbolRenameMap = std::map<std::pair<SymbolKind, std::string>, std::string>;
/// The new name the map gives the record, looked up by its name in ASCII upper case.
std::optional<std::string> bound_name_lookup(const SymbolRenameMap& map, SymbolKind kind, std::string_view name);

/// Records named by an entity that depend on an external reference, by kind and name.
using XrefDependentNames = std::set<std::pair<SymbolKind, std::string>>;
/// Adds the pair when the name holds a '|'; meant as a visit that renames nothing.
void record_xref_dependent_name(XrefDependentNames& names, SymbolKind kind, std::string_view name);

/// Names that stay themselves inside a reference: layer "0", the linetypes ByLayer,
/// ByBlock and Continuous (any ASCII case), and the empty name of any table.
bool xref_keeps_name(SymbolKind kind, std::string_view name);
/// "XREF|NAME".
std::string xref_dependent_name(std::string_view xref, std::string_view name);
/// The name a record of the reference takes in the host: "XREF|NAME", or none for a
/// name the reference keeps as it is.
std::optional<std::string> prefix_with_xref_name(std::string_view xref, SymbolKind kind, std::string_view name);

/// Whether the table holds the name (ASCII case ignored; blocks exact key first).
bool symbol_name_exists(const doc::Drawing& drawing, SymbolKind kind, std::string_view name);

/// The name with every '|' replaced by "$0$".
std::string bars_bound(std::string_view name);
/// XREF$0$REST, every further '|' of the rest also "$0$".
std::string bound_symbol_name(std::string_view xref, std::string_view rest);

/// Copies one xref-dependent record under its bound name, binding first what it
/// depends on; answers the bound name. Nothing is removed or changed, only added.
std::expected<std::string, std::string> bind_xref_symbol(doc::Drawing& drawing, SymbolKind kind, std::string_view name,
                                                         int depth);

/// Removes every block whose name begins with the prefix (ASCII case ignored).
void remove_blocks_with_prefix(doc::Drawing& drawing, std::string_view prefix);

/// The drawing as a file keeps it: the content of each loaded external reference (its
/// block's objects and the "XREF|…" blocks that came with it) is left out, since
/// opening the file loads the reference again. Blocks the drawing's own objects insert
/// stay, and so do the reference's layers and styles, which carry the host's settings
/// of them (on, frozen, colour, viewport freezes). The same drawing when nothing is
/// left out.
std::shared_ptr<const doc::Drawing> drawing_without_xref_content(std::shared_ptr<const doc::Drawing> drawing);


}  // namespace quodra::engine
