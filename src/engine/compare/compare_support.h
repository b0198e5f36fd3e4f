// Small operations the drawing comparison shares: the blocks an entity draws through
// and their renaming, relative file paths made absolute so that copies still find their
// files, the file name of the compared drawing, and property values written as text for
// the fingerprints.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "doc/block_definition.h"
#include "doc/drawing.h"
#include "doc/entity/entity.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

struct Session;

/// Upper-cased block name → the name of its copy.
using BlockRenameMap = std::unordered_map<std::string, std::string>;

/// The block an insert shows, a dimension's graphics block, a multileader's content block.
std::vector<std::string> entity_block_names(const doc::EntityKind& kind);
void rename_entity_block(doc::EntityKind& kind, const BlockRenameMap& renames);

/// Not blank and without a root: no leading separator, drive letter, UNC or device prefix.
bool is_relative_path(std::string_view path);
/// A relative path becomes the base
/// folder joined with it, made absolute and normalised; anything else stays.
void resolve_relative_path(std::string& path, const std::optional<std::string>& base_folder);
/// The drawing's next handle from its seed, which then goes up by one and stays at the
/// largest value once it has reached it.
doc::Handle next_copy_handle(doc::Drawing& drawing);
/// A copy no longer follows the objects of the drawing it came from: a hatch's
/// associativity and loop sources, a dimension's references are dropped.
void detach_from_sources(doc::EntityKind& kind);
/// An image's file path and a table's data-link path resolved as above.
void resolve_entity_paths(doc::EntityKind& kind, const std::optional<std::string>& base_folder);
/// The block with its own reference path and its images' and tables' file paths resolved.
doc::BlockDefinition absolutize_block_paths(doc::BlockDefinition block, const std::optional<std::string>& base_folder);

/// The file to remember for the compared drawing: the given `path`, else the file of the
/// open document that holds that very drawing; none for bytes.
std::optional<std::string> compare_source_path(const Session& session, const Json& args,
                                               const doc::Drawing& compared);
/// plan.dwg → plan, a.b.dxf → a.b; the whole text when it names no file.
std::string file_stem_or_text(std::string_view text);
/// The absolute folder of a drawing file ("." for a bare name); none without a path.
std::optional<std::string> absolute_folder_of(const std::optional<std::string>& path);

/// Exact text forms: equal values give equal texts, nothing is rounded.
std::string real_compare_text(double v);
std::string vec3_compare_text(const geom::Vec3& p);
std::string lineweight_compare_text(const doc::Lineweight& w);
std::string transparency_compare_text(const doc::Transparency& t);

}  // namespace quodra::engine
