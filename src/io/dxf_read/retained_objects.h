// Which objects of another program's OBJECTS section a drawing keeps: those whose owner
// chain leads to something the writer does not make again itself.
#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "io/dxf_read/read_context.h"
#include "io/dxf_read/symbol_records.h"

namespace quodra::doc {
struct Drawing;
}

namespace quodra::io {

/// Entries of extension dictionaries that the writer makes again from the model
/// (annotation scale data, dimension associativity, draw order); trimmed, ASCII case
/// ignored.
bool is_regenerated_entry_name(std::string_view name);

/// Named-object dictionary entries that the writer makes again from the model: every
/// name beginning with VANTEL, the group, layout, scale, multiline style, table style,
/// image, multileader style, page setup and plot style dictionaries; trimmed, ASCII case
/// ignored.
bool is_rebuilt_dictionary_name(std::string_view name);

/// Record handle -> the handle of its extension dictionary, for the TABLES and BLOCKS
/// records of a file (the first record of a handle wins).
using OwnerDictionaries = std::unordered_map<std::uint64_t, std::uint64_t>;
OwnerDictionaries read_owner_dictionaries(const SymbolRecordSections& records);

/// After the rest of the file is read: keeps of the drawing's objects from the OBJECTS
/// section only those whose owner chain (at most 64 objects, without a cycle) leads to
/// a named-object-dictionary entry that is not rebuilt, to an extension dictionary of
/// an entity or symbol record that holds more than regenerated entries (a block
/// record's empty one included: it carries the link of a dynamic block's anonymous
/// forms), or to an entity kept raw; at most kRetainedObjectCap. The regenerated
/// entries leave the extension dictionaries kept, and nothing under them is kept. The
/// named-object dictionary stays as the mark of the root handle; the writer never
/// writes it as an object. `owners` holds the TABLES and BLOCKS records' dictionaries;
/// the entities' come from their kept extensions.
void retain_read_objects(DxfPairs objects_pairs, doc::Drawing& d, const OwnerDictionaries& owners,
                         const SymbolRecordIndex& symbols);

}  // namespace quodra::io
