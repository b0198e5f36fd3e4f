// Edits of block references and attributes that the by-handle edits run: rebuilding a
// reference's attributes from its block, pointing it at another block, and setting an
// attribute's value.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "doc/block_definition.h"
#include "doc/entity/entity.h"

namespace quodra::doc {

/// For an Insert: the attributes become those of the block's attribute definitions
/// (not constant ones, in draw order), placed by the reference's transform; a value of
/// an old attribute with the same tag (ASCII case ignored) is kept. Other kinds are
/// left unchanged.
void rebuild_insert_attributes(const BlockDefinition& block, Entity& e);

/// For an Insert: names the other block, rebuilds the attributes from it and keeps
/// annotation scales only when that block is annotative.
void retarget_block_reference(const BlockDefinition& block, Entity& e);

/// The key looked up exactly, then ignoring ASCII case: a string as it is, a number
/// printed, a boolean as true or false; none for null, arrays and objects.
std::optional<std::string> json_field_text_ci(const nlohmann::json& object, std::string_view key);

/// Takes the text as the attribute's value when it differs; a justified attribute (not
/// left on the baseline, not aligned or fitted) with an alignment point then has its
/// insertion point set to that point.
void set_attrib_value_text(Attrib& attrib, std::string text);

}  // namespace quodra::doc
