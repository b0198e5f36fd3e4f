// Completing the reader-writer's document of a drawing being saved as DWG with what
// the DXF text holds but the document does not take by itself, and removing what the
// target version cannot hold.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "dwg/codec/document.h"

namespace quodra::dwg {

/// The DWG versions a save writes, oldest first; the values are the save's version codes.
enum class DwgVersion : std::uint8_t { AC1015 = 4, AC1018 = 5, AC1021 = 6, AC1024 = 7, AC1027 = 8, AC1032 = 9 };

/// The reader-writer's file version of a save version.
DwgFileVersion file_version(DwgVersion v);

/// Handles of the block records named "*PAPER_SPACE" (ASCII case ignored) followed by
/// one or more digits: the blocks of the inactive layouts.
std::set<std::uint64_t> paper_space_block_handles(const DwgDocument& doc);

/// The text without white space at both ends, or `fallback` when nothing remains.
std::string trimmed_or_default(std::string_view text, std::string_view fallback);

/// How one DXF record refers to a plot style.
enum class PlotStyleState : std::uint8_t { None, ByBlock, ByHandle };

/// A layer's plot-style reference read from the text.
struct LayerPlotStyleRef {
  bool has_handle = false;
  std::uint64_t layer_handle = 0;
  std::string layer_name;
  std::uint64_t plot_style = 0;
};

/// An entity's plot-style reference read from the text.
struct EntityPlotStyleRef {
  std::uint64_t entity = 0;
  PlotStyleState state = PlotStyleState::None;
  std::uint64_t plot_style = 0;
};

/// What the walk knows of the record that just ended.
struct PlotStyleRecord {
  std::string_view type;
  std::string_view section;
  bool has_handle = false;
  std::uint64_t handle = 0;
  std::string_view layer_name;
  PlotStyleState state = PlotStyleState::None;
  std::uint64_t plot_style = 0;
};

/// Appends the record's reference, if it makes one: a layer by handle in TABLES, an
/// entity by block or by handle in BLOCKS or ENTITIES.
void record_plot_style_reference(std::vector<LayerPlotStyleRef>& layers, std::vector<EntityPlotStyleRef>& entities,
                                 const PlotStyleRecord& record);

/// The class names of the text's CLASSES section in order (none for binary DXF).
std::vector<std::string> class_names_from_text(std::string_view text);

/// Runs the completion steps on the document read from `text` for the target version.
void complete_document_for_dwg(DwgDocument& doc, std::string_view text, DwgVersion version);

}  // namespace quodra::dwg
