// MLEADER records: the nested CONTEXT_DATA, LEADER and LEADER_LINE blocks walked once
// into plain values, and the multileader built from them.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "doc/entity/entity.h"
#include "io/dxf_read/read_context.h"

namespace quodra::io {

/// A point whose coordinates may each be absent.
struct OptPoint {
  std::optional<double> x, y, z;
  bool present() const { return x.has_value(); }
  doc::Vec3 value() const { return {x.value_or(0), y.value_or(0), z.value_or(0)}; }
};

struct MultileaderLeader {
  OptPoint point;
  std::optional<double> dogleg_length;
  std::vector<std::vector<doc::Vec3>> lines;
};

/// Every value of an MLEADER record the reader uses; absent when the record lacks it.
struct MultileaderData {
  OptPoint content_scale;
  std::optional<double> dogleg_length, arrow_size, block_rotation;
  std::optional<std::int64_t> leader_line_type, content_type;
  std::optional<bool> dogleg_enabled;
  std::optional<std::string> style_handle, text_style_handle, block_handle;
  std::vector<std::pair<std::string, std::string>> attributes;  ///< (definition handle, text)
  OptPoint base_point, text_location, text_direction, block_position, block_scale;
  std::optional<double> text_height, text_rotation, text_width, line_spacing_factor, context_block_rotation,
      context_arrow_size;
  std::optional<std::int64_t> line_spacing_style, text_alignment, text_left_attachment, text_right_attachment;
  std::optional<bool> has_text, has_block;
  std::optional<std::string> default_text, context_text_style_handle, context_block_handle;
  std::vector<MultileaderLeader> leaders;
};

/// Walks the record once; never fails (a block left open runs to the record's end).
MultileaderData multileader_data_from_pairs(DxfPairs pairs);

/// The multileader geometry of the data; its style is "Standard" and its block content
/// names the block record handle until the names are known.
doc::MLeader mleader_from_data(const MultileaderData& m);

/// Names what each multileader gives by handle, once the tables and objects are read:
/// its style (through the dictionary names), text style and content block (an unknown
/// block drops the block content); the content's attributes are made again from the
/// block's attribute definitions, placed by the content, with the record's texts.
void apply_multileader_fixups(doc::Drawing& d, const DxfReadContext& ctx,
                              const std::unordered_map<std::string, std::string>& dictionary_entry_names);

}  // namespace quodra::io
