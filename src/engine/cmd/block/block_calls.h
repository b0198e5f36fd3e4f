// The block family's structured calls beside BLOCK: insert, base, wblock, the block
// list and the block property calls.
#pragma once

#include <cstdint>
#include <expected>

#include "doc/handle.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

struct Session;

/// {name ("*NAME" explodes), file?, at, scale?, rotation? (degrees), basePoint?,
/// attribs?, explode?} → {handle, unknownTags?} or the explode call's result.
HandlerResult insert_api(Session& session, const Json& args);
/// The most rows or columns an array of references may have (what a drawing file stores).
inline constexpr std::uint64_t kMaxArrayCount = 32767;

/// Makes the reference a rectangular array of its block.
std::expected<void, CommandError> set_reference_array(Session& session, doc::Handle reference, std::uint32_t rows,
                                                     std::uint32_t columns, double row_spacing, double column_spacing);

/// {name, at, scale?, rotation?, rows, columns, rowSpacing?, columnSpacing?, attribs?}
/// → {handle, unknownTags?}: one reference drawn as a rectangular array of the block.
HandlerResult minsert_api(Session& session, const Json& args);
/// Replaces the reference by its parts in the current space → {handles} of the parts.
HandlerResult explode_new_reference(Session& session, doc::Handle reference);
/// {at} → null: sets INSBASE.
HandlerResult base_api(Session& session, const Json& args);
/// {path, name? | handles?, base?} → {path, entities, bytes}.
HandlerResult wblock_api(Session& session, const Json& args);
/// → {blocks: [{name, entities, base, description, dynamic}]}, named blocks only.
HandlerResult blocks_list_api(Session& session, const Json& args);
/// {name} → {name, description, units, explodable, scaleUniformly, annotative}.
HandlerResult blocks_properties_api(Session& session, const Json& args);
/// {name, description?, units?, explodable?, scaleUniformly?, annotative?} → the same.
HandlerResult blocks_properties_set_api(Session& session, const Json& args);

}  // namespace quodra::engine
