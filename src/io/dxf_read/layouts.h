// LAYOUT and PLOTSETTINGS objects: page settings, layouts in tab order, and where the
// paper-space blocks go.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "io/dxf_read/blocks.h"

namespace quodra::io {

struct ParsedLayout {
  std::string name;
  std::uint32_t tab_order = 0;
  std::optional<doc::PlotSettings> settings;
  std::string block_record;  // handle key of its paper-space block
  std::string page_setup_name;
  std::optional<doc::PaperView> paper_view;  ///< the saved paper-space view
};

/// The page settings of an AcDbPlotSettings part (LAYOUT or PLOTSETTINGS object); of
/// all the pairs given when the marker is missing.
doc::PlotSettings read_plot_settings(DxfPairs pairs);
/// The AcDbPlotSettings part of a record: the pairs after that marker up to the next
/// marker or the extended data; none without the marker.
DxfPairs plot_settings_pairs(DxfPairs pairs);
/// Settings meant for model space: a sheet's plot area becomes the extents, fitted and
/// centred, and settings that give no flags (or fit without a scale type) are fitted.
doc::PlotSettings adjust_model_plot_settings(DxfPairs pairs, doc::PlotSettings settings);

/// A LAYOUT object; one without its markers takes the defaults.
ParsedLayout read_layout_object(DxfPairs pairs);

/// Layouts of the drawing from the parsed ones; the targets of the paper-space blocks.
LayoutTargets build_layouts(doc::Drawing& d, std::vector<ParsedLayout> layouts, const DxfReadContext& ctx);

}  // namespace quodra::io
