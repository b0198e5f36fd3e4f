// The entity record reader: one record's type and pairs into its geometry and common
// properties, dispatched by type to the readers of each family.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <variant>

#include "doc/entity/entity.h"
#include "io/dxf_read/read_context.h"

namespace quodra::io {

/// The geometry and common properties of a record, or none when the record cannot make
/// an entity (an unreadable hatch, a program-written region part). Types not modelled
/// give an Unknown entity that keeps every pair. `cell_budget` bounds table cells.
std::optional<std::pair<doc::Common, doc::EntityKind>> read_entity_record(std::string_view type, DxfPairs pairs,
                                                                         std::uint64_t& cell_budget);

/// The entity-level properties of a record (plot style left "ByLayer").
doc::Common read_entity_common(DxfPairs pairs);
/// The four corners of a SOLID or TRACE in world coordinates, in the order given, through
/// the entity's extrusion.
std::array<doc::Vec3, 4> solid_corners_to_world(std::array<doc::Vec3, 4> corners, const doc::Common& common);
/// The prefix of a record that holds the entity-level properties.
DxfPairs entity_common_pairs(DxfPairs pairs);
/// The plot style an entity record names, before the names are known: ByBlock, or the
/// handle text of a named style.
struct PlotStyleRef {
  struct ByBlock {};
  std::variant<std::monostate, ByBlock, std::string> v;
};
PlotStyleRef entity_plot_style_ref(DxfPairs pairs);

/// The unknown-entity form of a record: its type and every pair as text.
doc::Unknown unknown_entity(std::string_view type, DxfPairs pairs);

// Family readers, called by read_entity_record.
/// The caret escapes of single-line text values (texts, attribute prompts, dimension
/// texts): "^ " is a caret, "^" before '@'..'_' a control character; a lone
/// caret stays.
std::string decode_caret(std::string s);
/// The caret escapes of multiline text contents: "^ " a caret, "^I" a tab, "^J" a line
/// feed, "^M" a carriage return; a caret before any other character stays with it.
std::string decode_mtext_carets(std::string s);

doc::Text read_text_geometry(DxfPairs pairs, doc::Vec3 extrusion);
doc::MText read_mtext_geometry(DxfPairs pairs, doc::Vec3 extrusion);
/// The columns of a multiline text record and their width (0 when it gives none):
/// from its main pairs, else its embedded object, else the program's extended data.
std::optional<std::pair<doc::MTextColumns, double>> read_mtext_columns(DxfPairs pairs);
/// The texts of the record's 2 and 3 pairs joined in order (a cell's text in chunks).
std::string concat_text_2_3(DxfPairs pairs);
/// The style a record names when it names none.
std::string_view default_style_name();
/// The attribute part of an ATTDEF or ATTRIB record; its property overrides aside.
doc::Attrib read_attdef(DxfPairs pairs, const doc::Common& c);
/// The verify, preset and lock flags of an attribute from its pairs before any
/// embedded multiline text.
doc::AttribModes read_attrib_modes(DxfPairs front);
/// The properties an ATTRIB record sets apart from its block reference: a layer other
/// than the owner's, and any colour, linetype and lineweight it names.
doc::AttribProps read_attrib_props(DxfPairs pairs, const doc::Common& c, std::string_view owner_layer);
doc::Insert read_insert_geometry(DxfPairs pairs, doc::Vec3 extrusion);
doc::Leader read_leader_geometry(DxfPairs pairs);
doc::Tolerance read_tolerance_geometry(DxfPairs pairs);
doc::Wipeout read_wipeout_geometry(DxfPairs pairs);
/// The program's ASSOC group of a DIMENSION record: which object and which of its points
/// each dimension point follows; at most 4096, malformed groups passed over.
std::vector<doc::DimAssoc> read_dim_assoc(DxfPairs pairs);
/// The program's MARKS group of a DIMENSION record: breaks, jog line, jogged-radius jog
/// and inspection frame; `oblique` stays empty. At most 4096 pairs are looked at.
doc::DimMarks read_dim_marks(DxfPairs pairs);
/// The arc point of the program's ARCLEN group: none without its 1010 or 1020 pair.
std::optional<doc::Vec3> read_dim_arc_length(DxfPairs pairs);
/// A DIMENSION record, with `arc_record` an ARC_DIMENSION record, with `jogged_record` a
/// LARGE_RADIAL_DIMENSION record (a radius dimension with its jog).
doc::Dimension read_dimension_geometry(DxfPairs pairs, doc::Vec3 extrusion, bool arc_record = false,
                                        bool jogged_record = false);
/// A VIEWPORT record; none for the program's paper-view marker record.
std::optional<doc::Viewport> read_viewport_geometry(DxfPairs pairs);
/// True when the first 1000 text of the program's data is "paperview" (trimmed, ASCII
/// case ignored): a record that stands for no entity.
bool is_paper_view_marker(DxfPairs pairs);
/// The program's VPCOLORS group: (layer, colour) overrides in file order; a colour that
/// does not read drops its entry.
std::vector<std::pair<std::string, doc::Color>> read_viewport_layer_colors(DxfPairs pairs);
/// The program's VPPSTYLES group: (layer, plot style) overrides in file order.
std::vector<std::pair<std::string, std::string>> read_viewport_layer_plot_styles(DxfPairs pairs);
/// True when a VIEWPORT record lists its frozen layers by name in the program's own data,
/// rather than by layer handle (group 331) only.
bool viewport_freezes_by_name(DxfPairs pairs);
doc::Image read_image_geometry(DxfPairs pairs);
doc::Table read_table_geometry(DxfPairs pairs, std::uint64_t& cell_budget);
doc::MLeader read_mleader_geometry(DxfPairs pairs);
std::optional<doc::Hatch> read_hatch(DxfPairs pairs);
/// The gradient a hatch record starts from before its groups: linear, blue to white,
/// centred, at angle 0.
doc::Gradient hatch_gradient_defaults();
doc::Spline read_spline_geometry(DxfPairs pairs);
doc::Helix read_helix_geometry(DxfPairs pairs);
doc::MLine read_mline(DxfPairs pairs);

/// Attributes after a block reference: ATTRIB records up to SEQEND, consumed by moving
/// the cursor.
std::vector<doc::Attrib> read_attrib_sequence(const std::vector<PositionedRecord>& records, std::size_t& cursor);

/// An old-style polyline (POLYLINE, VERTEX..., SEQEND): its main geometry and common,
/// and further geometries (faces of a mesh); the cursor moves past the sequence.
struct OldPolyline {
  doc::Common common;
  doc::EntityKind main;
  std::vector<doc::EntityKind> further;
};
std::optional<OldPolyline> read_old_polyline(const std::vector<PositionedRecord>& records, std::size_t& cursor,
                                             DxfPairs polyline_pairs);

}  // namespace quodra::io
