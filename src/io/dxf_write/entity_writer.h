// One entity of the drawing as DXF records: the record head with the common
// properties, then the body of its kind (one entity may give several records).
#pragma once

#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "doc/drawing.h"
#include "io/dxf_write/dxf_pair_writer.h"
#include "io/dxf_write/write_context.h"

namespace quodra::io {

/// What every entity body writer receives.
struct EntityWriteArgs {
  DxfPairWriter& w;
  const doc::Drawing& drawing;
  const DxfWriteContext& ctx;
  std::string owner;
  bool paper_space = false;
};

/// Appends the records of one entity. Entities of kind Unknown are written from their
/// kept groups; tables and images without a plan entry write nothing.
void write_entity_pairs(EntityWriteArgs& a, const doc::Entity& e);

/// 0 type, 5 handle, reactors, extension dictionary, 330 owner, 100 AcDbEntity and the
/// common properties, then 100 subclass (when not empty).
/// `reactor` (an associative dimension's DIMASSOC) leads the reactor list.
void write_entity_head(EntityWriteArgs& a, std::string_view type, std::string_view handle, const doc::Common& c,
                       std::string_view subclass, const std::string* xdict = nullptr,
                       const std::string* reactor = nullptr);

/// Layer (8), linetype (6), colour (62, 420) and lineweight (370) of one record; a
/// ByLayer value is left out unless `base` (the attribute definition's properties an
/// attribute is written against) is given and is not ByLayer itself.
void write_common_properties(DxfPairWriter& w, const doc::Common& c, const doc::Common* base);

/// An attribute's effective properties (its overrides over its definition's, layer "0"
/// meaning the reference's layer) and the definition's: the ATTDEF of its tag (ASCII
/// case ignored) in the referenced block, else the defaults.
struct AttributeProperties {
  doc::Common effective;
  doc::Common base;
};
AttributeProperties attribute_properties(const DxfWriteContext& ctx, const doc::Entity& ref, const doc::Attrib& at);

/// Colour groups of a record: 62 (nearest index for a true colour) and 420 for a true
/// colour; nothing for ByLayer unless by_layer_code is set.
void write_color_pairs(DxfPairWriter& w, const doc::Color& c, int index_code = 62, int rgb_code = 420);

/// The 430 colour book name kept from the file read, after the 420 pair, while the
/// colour still is the one it named.
void write_kept_color_name(DxfPairWriter& w, const doc::Color& c,
                           const std::optional<std::pair<std::string, std::string>>& name);

/// The colour number: 256 ByLayer, 0 ByBlock, the index, or the nearest index.
std::int64_t color_number(const doc::Color& c);
/// Lineweight: -1 ByLayer, -2 ByBlock, -3 Default, else the width capped at 211.
std::int64_t lineweight_number(const doc::Lineweight& lw);

// Body writers by family; each writes the whole record(s) of its kinds.
void write_curve_entity(EntityWriteArgs& a, const doc::Entity& e);
void write_polyline_entity(EntityWriteArgs& a, const doc::Entity& e);
void write_text_entity(EntityWriteArgs& a, const doc::Entity& e);
void write_insert_entity(EntityWriteArgs& a, const doc::Entity& e);
void write_dimension_entity(EntityWriteArgs& a, const doc::Entity& e);
void write_leader_entity(EntityWriteArgs& a, const doc::Entity& e);
/// The most leader lines of a multileader written as its parts.
inline constexpr std::size_t kMaxMLeaderLines = 64;
/// How many records a multileader written as its parts makes (each becomes an entity
/// when the file is read back): its first lines that have points, its text and its block.
std::uint64_t mleader_part_count(const doc::MLeader& m);
void write_fill_entity(EntityWriteArgs& a, const doc::Entity& e);
void write_sheet_entity(EntityWriteArgs& a, const doc::Entity& e);
void write_unknown_entity(EntityWriteArgs& a, const doc::Entity& e);
/// A record of another program kept as its groups (the head codes among them give way to
/// the entity's own common properties).
void write_kept_entity_record(EntityWriteArgs& a, const doc::Entity& e, std::string_view dxf_type,
                              const std::vector<doc::RawTag>& tags);

/// The point written as a text's first alignment point (group 10): the stored insertion
/// point while it agrees with where the text starts when laid out from its alignment
/// point, else that start, so that readers placing text by group 10 put it where it is
/// drawn.
geom::Vec3 text_first_alignment_point(const doc::Drawing& d, const doc::Text& t);

/// The single-line text body shared by TEXT, ATTDEF and ATTRIB (groups 10 to 11);
/// `first` is the point written under group 10.
void write_text_geometry(DxfPairWriter& w, const doc::Text& t, geom::Vec3 first, const DxfWriteContext& ctx);

/// A hatch's pattern line as its record holds it: placed by the hatch's angle (radians),
/// scale and origin; the angle in degrees (53), base point (43, 44), offset (45, 46).
struct PlacedPatternLine {
  double angle = 0, x = 0, y = 0, dx = 0, dy = 0;
};
PlacedPatternLine place_pattern_line(const doc::PatternLine& p, double angle, double scale, geom::Vec2 origin);
/// The scale a hatch's pattern lines are placed by, as they are drawn: its own scale when
/// finite and above 1e-9, else 1 (a zero or negative scale would fold or mirror them).
double pattern_placing_scale(double scale);
/// The handles a MULTILEADER record names: its multileader style, and "0" or the text
/// style of its text and the block record of its block.
struct MultileaderHandles {
  std::string style;
  std::string text_style = "0";
  std::string block = "0";
};
/// The MULTILEADER pairs after the subclass marker: the context data, then the
/// multileader's own properties.
void write_multileader_body(DxfPairWriter& w, const DxfWriteContext& ctx, const doc::MLeader& m,
                            const MultileaderHandles& h);
/// The MLINE pairs after the subclass marker, naming the style under its handle.
void write_mline_body(DxfPairWriter& w, const doc::MLine& m, std::string_view style_handle);
/// The MTEXT body after its subclass marker.
void write_mtext_body(EntityWriteArgs& a, const doc::MText& m);
/// The columns of a multiline text, nothing without them: mode 0 the embedded-object
/// group (2018 files), 1 the column-data pairs with the count of heights, any other
/// mode the column-data pairs without it.
std::vector<dxf::DxfPair> mtext_column_pairs(const doc::MText& m, std::uint8_t mode);
/// A region's LWPOLYLINE bodies, one per loop in stored order, each the pairs after its
/// subclass marker; the first ends with the program's REGION group (and the further
/// loops when they hold at most 300 vertices), the others with REGIONPART then.
std::vector<std::vector<dxf::DxfPair>> region_loop_records(const doc::Region& r);
/// Whether a boundary source of an associative hatch is written: its entry in the reactor
/// map lists the hatch's own handle text.
bool hatch_source_kept(const doc::Hatch& h, std::string_view own, const HatchReactorMap& reactors, doc::Handle source);
/// The handle of the multiline style named `name` (trimmed, ASCII case ignored) among
/// (style name, handle) entries, else that of STANDARD, else "0".
std::string mline_style_handle(const std::vector<std::pair<std::string, std::string>>& styles, std::string_view name);
/// A pair list made as a writer makes one: a real that is not finite goes out as 0.0.
struct PairList {
  std::vector<dxf::DxfPair> out;
  void text(std::int32_t code, std::string_view v) { out.push_back(dxf::DxfPair::text(code, v)); }
  void push_int_pair(std::int32_t code, std::int64_t v) { out.push_back(dxf::DxfPair::integer(code, v)); }
  void real(std::int32_t code, double v) { out.push_back(dxf::DxfPair::real(code, std::isfinite(v) ? v : 0.0)); }
  void push_point2_pairs(std::int32_t code, double x, double y) {
    real(code, x);
    real(code + 10, y);
  }
  void push_point_pairs(std::int32_t code, const geom::Vec3& p) {
    push_point2_pairs(code, p.x, p.y);
    real(code + 20, p.z);
  }
  void handle(std::int32_t code, std::uint64_t h) { text(code, handle_text(h)); }
};
/// The IMAGE pairs after the subclass marker, naming its definition and reactor.
std::vector<dxf::DxfPair> write_image_body_pairs(const doc::Image& img, std::string_view definition,
                                                 std::string_view reactor);
/// A dimension's extended data: its style overrides as the "ACAD" "DSTYLE" group (with
/// the kept variables the model has no field for), other applications' kept data, then
/// the program's ARCLEN, ASSOC and MARKS groups.
void write_dimension_xdata(EntityWriteArgs& a, const doc::Entity& e);
/// A dimension's groups in the program's data: ARCLEN (the arc point), ASSOC (its
/// associations as the model holds them) and MARKS (nothing without marks).
std::vector<dxf::DxfPair> arclen_xdata_pairs(const geom::Vec3& p15);
std::vector<dxf::DxfPair> assoc_xdata_pairs(const std::vector<doc::DimAssoc>& assoc);
std::vector<dxf::DxfPair> marks_xdata_pairs(const doc::DimMarks& marks);
/// An associative array's definition in its block record's program data: the ARRAY
/// group, its JSON text escaped and cut into pieces.
std::vector<dxf::DxfPair> array_xdata_pairs(const doc::ArrayParams& params);
/// A viewport's own layer settings in the program's extended data: the keyed groups
/// VPFROZEN (layer names), VPCOLORS (layer, colour name) and VPPSTYLES (layer, plot
/// style), entries as stored; an empty list gives nothing.
std::vector<dxf::DxfPair> viewport_frozen_xdata(std::span<const std::string> layers);
std::vector<dxf::DxfPair> viewport_colors_xdata(std::span<const std::pair<std::string, doc::Color>> colors);
std::vector<dxf::DxfPair> viewport_plot_styles_xdata(std::span<const std::pair<std::string, std::string>> styles);
/// One loop's LWPOLYLINE body: count, closed flag, the vertices with their bulges.
std::vector<dxf::DxfPair> region_loop_pairs(std::span<const geom::PolyVertex> vertices);
/// The handle of the entry named `name` (ASCII case ignored) among (name, handle)
/// entries; the first entry's handle when none matches, "0" when there are none.
std::string handle_by_name_or_first(const std::vector<std::pair<std::string, std::string>>& list,
                                    std::string_view name);

}  // namespace quodra::io

namespace quodra::io {
/// The AcDbText pairs of a text, an attribute definition or an attribute: position,
/// height, value, angles, style, justification and alignment point; then for a text
/// (no `attribute`) its own marker and vertical justification, for the attribute kinds
/// their groups (a definition is the one given a `prompt`).
void write_text_body(DxfPairWriter& w, const doc::Drawing& d, const doc::Text& t, const doc::Attrib* attribute,
                     const std::string* prompt, const DxfWriteContext& ctx);
/// The embedded multiline text of a multiline attribute, after its attribute pairs;
/// nothing for a single-line one.
void write_attribute_mtext(DxfPairWriter& w, const doc::Attrib& at, bool definition, const DxfWriteContext& ctx);
/// The text body and attribute groups of an ATTRIB record, with the embedded multiline
/// text of a multiline attribute when the version holds one.
void write_attribute_text(DxfPairWriter& w, const doc::Drawing& d, const doc::Attrib& at, const DxfWriteContext& ctx);
}  // namespace quodra::io

namespace quodra::io {
/// The ACAD_TABLE record of a table whose graphics block the plan made.
void write_table_record(EntityWriteArgs& a, const doc::Entity& e, const doc::Table& t);
}  // namespace quodra::io
