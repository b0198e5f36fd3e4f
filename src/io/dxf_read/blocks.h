// The BLOCKS section: block bodies read by the entity walk, then turned into block
// definitions or fed into model space and the layouts' paper spaces.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "io/dxf_read/read_context.h"

namespace quodra::io {

struct ParsedBlock {
  std::string name;
  std::string description;
  doc::Vec3 base_point;
  std::int64_t flags = 0;
  std::vector<PlacedEntity> entities;
};

/// Where the paper-space blocks go: upper-cased block name -> layout name.
struct LayoutTargets {
  std::unordered_map<std::string, std::string> layout_of_block;
  std::string default_paper_layout = "Layout1";
};

std::vector<ParsedBlock> read_blocks_section(DxfPairs pairs, doc::Drawing& d, DxfReadContext& ctx,
                                             std::map<std::string, std::uint64_t>& skipped_records);

void build_block_definitions(doc::Drawing& d, std::vector<ParsedBlock> blocks, DxfReadContext& ctx,
                             const LayoutTargets& targets);

/// The handle key of the extension dictionary a record names in its head (the first
/// handle of its {ACAD_XDICTIONARY group, before extended data); none without one.
std::optional<std::string> record_xdictionary(DxfPairs record);

/// Whether a kept extension dictionary holds more than the entries the writer makes
/// again itself (or is empty, and so stands for its owner's handle).
bool extension_dictionary_worth_keeping(const doc::StoredObject& dictionary);

/// Keeps, for each block whose record named an extension dictionary that the objects
/// section holds with an entry the program does not make itself, that dictionary's
/// handle in the drawing's kept objects, so that the writer puts it back with the block.
void keep_block_xdictionaries(doc::Drawing& d, const DxfReadContext& ctx);

/// True for the upper-cased names of paper-space blocks ("*PAPER_SPACE", "*PAPER_SPACE0"...).
bool is_paper_block_key(std::string_view upper);

}  // namespace quodra::io
