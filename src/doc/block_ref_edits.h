// Edits of block references and attributes that the by-handle edits run: rebuilding a
// reference's attributes from its block, pointing it at another block, and setting an
// attribute's value.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/block_definition.h"
#include "doc/entity/entity.h"
#include "doc/entity_edits.h"
#include "geom/types.h"

namespace quodra::doc {

/// The attribute definitions a reference of the block carries: its non-constant ones,
/// in draw order. The pointers live as long as the block.
std::vector<const AttDef*> block_attribute_definitions(const BlockDefinition& block);

/// One attribute per definition, in their order: the definition's text placed by the
/// reference transform, its tag and modes, no prompt and no property overrides; the
/// value of the first current attribute of the same tag (ASCII case ignored), else the
/// definition's default. Current attributes no definition carries are not kept.
std::vector<Attrib> attributes_from_definitions(std::span<const AttDef* const> defs, const geom::Affine2& transform,
                                                std::span<const Attrib> current);

/// An edit that, on an Insert, replaces its attributes by those of the definitions
/// (`attributes_from_definitions`); other kinds are left unchanged. The block
/// and the definitions must outlive the edit.
EntityEdit rebuild_reference_attributes(const BlockDefinition& block, std::vector<const AttDef*> defs);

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
