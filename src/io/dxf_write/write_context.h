// The precomputed plan of one save: handles of every file-only object, the blocks and
// layouts to write, and the name-to-handle maps the section writers share.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "doc/drawing.h"
#include "io/dxf_write/file_records.h"
#include "io/dxf_write/reference_content.h"
#include "io/dxf_write/text_escape.h"

namespace quodra::io {

struct DwgSaveKeeps;

/// A paper layout with its block record ("*Paper_Space", "*Paper_Space0", ...).
struct LayoutBlock {
  std::string name;
  std::string record_handle;
  std::string layout_handle;  ///< its LAYOUT object
  const doc::DrawingLayout* layout = nullptr;
};

/// A block definition of the drawing with its block record handle.
/// A record's name and its handle in the file.
using NameHandle = std::pair<std::string, std::string>;

struct WrittenBlock {
  std::string name;
  std::string record_handle;
  const doc::BlockDefinition* def = nullptr;
  /// Made for the file from a dimension's graphics: its entities take their handles from
  /// the counter when the block is written.
  bool made = false;
};

/// A block made for the file only (a table's graphics, an arrowhead a style names).
struct GeneratedBlock {
  std::string name;
  std::string record_handle;
  std::vector<doc::Entity> entities;
  std::int64_t flags = 1;
};

/// What a dimension's graphics measure and where they put its text, written with the
/// block made from them, so that the record agrees with its picture.
struct MadeDimension {
  double measurement = 0.0;  // radians for the angular kinds
  geom::Vec2 text_position;
};

/// One image definition shared by the images that name the same file by the same name.
struct ImageDef {
  std::string handle;
  std::string name;  ///< its name in the image dictionary, unique ignoring ASCII case
  std::string path;
  std::vector<std::pair<std::string, std::string>> reactors;  ///< (reactor, image entity)
  geom::Vec2 size;
  geom::Vec2 pixel_size;
  std::uint8_t resolution_units = 0;
};

/// The image definitions of one save, their dictionary and raster variables, and each
/// image entity's definition and reactor; the handles are empty without definitions.
struct ImageDefinitions {
  std::vector<ImageDef> definitions;
  std::string dictionary_handle;
  std::string variables_handle;
  /// Image entity handle -> (image definition handle, reactor handle).
  std::unordered_map<std::uint64_t, std::pair<std::string, std::string>> image_handles;
};

/// One record of the program's own data in the root dictionary: an XRECORD whose
/// group-1 strings joined give its text.
struct PayloadRecord {
  std::string handle;
  std::string name;
  std::vector<std::string> chunks;
};

/// What the OBJECTS writer is handed: the section's handles, taken before HEADER (the
/// groups and the multileader-style dictionary take theirs when the section starts).
struct ObjectsSectionInput {
  std::string root;
  std::string groups;
  std::string layouts;
  std::string mline_styles;
  std::string table_styles;
  std::string plot_settings;
  std::string plot_style_names;
  std::string scale_list;
  std::string materials;
  std::string colors;
  std::string visual_styles;
  std::string normal_placeholder;
  std::string model_layout;
  std::vector<std::pair<std::string, std::string>> materials_entries;  ///< (name, handle)
  std::vector<std::pair<std::string, std::string>> scales;       ///< (scale name, handle)
  std::vector<std::pair<const doc::PageSetup*, std::string>> page_setups;
  std::vector<std::pair<std::string, std::string>> plot_styles;  ///< (name, placeholder handle)
  std::vector<std::pair<std::string, std::string>> mline_style_handles;
  std::vector<NameHandle> mleader_style_handles;
  std::vector<NameHandle> table_style_handles;
  std::vector<PayloadRecord> payloads;
};

/// One object-snap point reference of a DIMASSOC object.
struct OsnapPointRef {
  bool intersection = false;
  std::uint64_t other = 0;  ///< the second entity, with the intersection flag
  std::int64_t snap = 0;    ///< object snap type: 1 end, 2 mid, 3 centre, 4 node, 6 intersection, 10 nearest, 13 start
  std::uint64_t handle = 0;
  std::int64_t segment = 0;  ///< 0, or the 1-based segment of a polyline
  double parameter = 0.0;
  doc::Vec3 point;
};

/// A dimension's associations as DXF point references: bit i of `flags` is set when
/// point i of the kind's point list has a reference.
struct DimAssocRefs {
  std::uint32_t flags = 0;
  std::vector<OsnapPointRef> refs;
};

/// The references of one dimension; entities are looked up in model and paper space.
DimAssocRefs dimension_assoc_refs(const doc::Drawing& d, const ReferenceContent& refs, const doc::Dimension& dim);

/// A kept file object written again: the record and its new handle.
struct KeptObjectPlan {
  const doc::StoredObject* record = nullptr;
  std::string handle;
};

/// A space whose draw order is not the order of its handles, written as a SORTENTSTABLE
/// in the extension dictionary of its block record, so that a reader that draws by
/// handle keeps the order: the i-th entity drawn gets the i-th smallest handle of the
/// space as its sort handle, and only the entities whose sort handle is not their own
/// are listed.
struct SortentsPlan {
  std::string record;  ///< the block record of the space
  std::string xdict;   ///< its extension dictionary; empty when a kept one takes the entry
  std::string table;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> entries;  ///< (entity, sort handle)
  const doc::EntityStore* store = nullptr;  ///< the space, whose entries are listed when written
};

/// Read by every section writer; the tables writer fills the style handle maps.
struct DxfWriteContext {
  std::uint8_t dxf_version = 5;
  /// For the text of a DWG save, and only then: what the DWG writer keeps.
  const DwgSaveKeeps* dwg_keeps = nullptr;
  std::uint8_t content_version = 5;
  bool content_version_given = false;  // only the text for the DWG route gives one
  /// What attached references brought in, which the file leaves out.
  ReferenceContent references;
  /// MText columns as column-data pairs even where 2018 files carry the embedded object:
  /// the form routines read an entity's columns in.
  bool mtext_column_data = false;
  /// The header leaves out $EXTMIN and $EXTMAX: they are measured meanwhile and put in
  /// by insert_header_extents.
  bool extents_later = false;
  /// Where the computed "*Active" viewport record's view centre (12, 22) and height (40)
  /// pairs are, when that record waits for the extents too.
  std::optional<std::pair<std::size_t, std::size_t>> active_view_at;

  /// The records of the file's tables: the drawing's and those the plan adds.
  FileRecords records;

  std::string model_record;
  std::vector<LayoutBlock> layouts;
  std::vector<WrittenBlock> blocks;
  /// Blocks written under another name than the drawing's (a second spelling of a name
  /// that differs only in letter case): stored name -> the name in the file.
  std::map<std::string, std::string> block_renames;
  /// The first of `blocks` are the drawing's own; the dimensions' blocks follow.
  std::size_t ordinary_blocks = 0;
  /// The seed the file records: the counter started above it.
  std::uint64_t saved_seed = 0;
  std::vector<GeneratedBlock> generated_blocks;
  /// The blocks made from the graphics of dimensions that had none, written among the
  /// blocks (`blocks` points at them) as the blocks that dimensions keep are: reading
  /// the file back keeps them so, and the next save writes them the same way.
  std::vector<std::shared_ptr<const doc::BlockDefinition>> made_dimension_blocks;
  /// Dimension entity handle -> the made block that is its graphics in the file (those
  /// made for it, and those naming a block the file holds made in its place).
  std::unordered_map<std::uint64_t, const doc::BlockDefinition*> made_dimension_graphics;
  ImageDefinitions image_definitions;
  ObjectsSectionInput objects;

  /// Dimension entity handle -> the name of its graphics block.
  std::unordered_map<std::uint64_t, std::string> dimension_blocks;
  /// Dimension entity handle -> what its graphics measure, for blocks made for the file.
  std::unordered_map<std::uint64_t, MadeDimension> made_dimensions;
  /// Table entity handle -> (block name, block record handle).
  std::unordered_map<std::uint64_t, std::pair<std::string, std::string>> table_blocks;
  /// Dimension entity handle -> extension dictionary handle and DIMASSOC handle.
  std::unordered_map<std::uint64_t, std::pair<std::string, std::string>> dim_assoc;
  /// Dimension entity handle -> its point references (the same keys as dim_assoc).
  std::unordered_map<std::uint64_t, DimAssocRefs> dim_assoc_refs;

  // Upper-cased name -> record handle.
  std::unordered_map<std::string, std::string> block_handles;
  std::unordered_map<std::string, std::string> text_style_handles;
  /// The shape-file records that linetype shape elements name (also in text_style_handles).
  std::unordered_map<std::string, std::string> shape_file_handles;
  std::unordered_map<std::string, std::string> linetype_handles;
  std::unordered_map<std::string, std::string> dim_style_handles;

  /// Kept objects that still hang from a root dictionary entry the writer does not make
  /// itself, old handle -> new handle, and the root entries that lead to them.
  std::vector<KeptObjectPlan> kept_objects;
  std::unordered_map<std::uint64_t, std::string> kept_handle_map;
  std::vector<std::pair<std::string, std::string>> kept_root_entries;
  std::uint64_t kept_root_handle = 0;  ///< the file's own root dictionary
  /// Block record handle of the output -> the new handle of its kept extension dictionary.
  std::unordered_map<std::string, std::string> kept_block_xdicts;
  /// File handle of a record that owned a kept extension dictionary -> the handle of
  /// the block record that now stands for it.
  std::unordered_map<std::uint64_t, std::string> kept_owner_handles;
  /// Block reference handle -> the new handle of its kept extension dictionary (where a
  /// dynamic block reference keeps its source block and values).
  std::unordered_map<std::uint64_t, std::string> kept_entity_xdicts;
  /// Upper-case block name -> the kept extended data of its record, its handles
  /// rewritten for the output; groups whose references are gone are left out.
  std::unordered_map<std::string, std::vector<doc::RawTag>> kept_block_xdata;
  /// What a symbol record (key "TYPE UPPER-NAME") or an entity (its handle) of the file
  /// read carried beyond the model, its handles rewritten for the output.
  struct KeptRecord {
    std::string handle;  ///< the record's own new handle (symbol records with a kept dictionary)
    std::string xdict;
    std::vector<std::string> reactors;
    std::optional<std::pair<std::string, std::string>> color_name;  ///< 420 text, 430 text
    std::vector<doc::RawTag> leading_pairs;
    std::vector<doc::RawTag> xdata;
  };
  std::unordered_map<std::string, KeptRecord> kept_records;
  std::unordered_map<std::uint64_t, KeptRecord> kept_entities;

  std::vector<SortentsPlan> sortents;
  /// The handles of the records of each multileader written as its parts (before 2007),
  /// by the multileader's handle, in the order its parts are written. The plan puts in
  /// stand-ins above every handle of the drawing, in draw order, so that it knows which
  /// spaces need a sort table; the parts' writer replaces them with the handles they take
  /// from the counter (on the section's own thread: multileaders are never written on a
  /// worker), which the groups and sort tables of the objects section then name.
  mutable std::unordered_map<std::uint64_t, std::vector<std::uint64_t>> mleader_part_handles;
  /// The first of those stand-ins; one left after the entities are written names a part
  /// that was never written.
  static constexpr std::uint64_t kMLeaderPartStandIn = std::uint64_t{1} << 63;

  /// Application names of kept extended data, for the APPID table: (upper case, as
  /// spelled), in order of appearance.
  std::vector<std::pair<std::string, std::string>> xdata_apps;

  bool has_helix = false;
  bool has_mleader = false;
  bool has_wipeout = false;

  /// The class names of the file read, upper case, in its order (a proxy's class number
  /// less 500 indexes them), and each class's number in the output's CLASSES section.
  std::vector<std::string> read_class_names;
  std::unordered_map<std::string, std::int64_t> output_class_numbers;
  /// Upper-case names of the kept classes that entities written raw need: their own
  /// types, and the classes that proxies name by number.
  std::unordered_set<std::string> raw_entity_classes;
  /// The first viewport of each layout that holds viewports but no sheet viewport (ID 1),
  /// with the layout's index in the drawing: that layout's sheet viewport is made up and
  /// written just before it.
  std::unordered_map<std::uint64_t, std::size_t> overall_viewport_layouts;
  /// From 2013 on: the entities that own an ASM_Data record of the kept ACDSDATA section.
  std::set<std::uint64_t> acis_records;
};

/// The text for the DWG route carries texts as they stand: a DWG string holds carets and
/// control characters itself, and the DWG open writes them in caret notation again.
inline bool texts_as_they_stand(const DxfWriteContext& ctx) { return ctx.content_version_given; }
/// A single-line text value (TEXT, attribute, prompt, dimension text) for the output.
inline std::string single_line_value(const DxfWriteContext& ctx, std::string_view text) {
  return texts_as_they_stand(ctx) ? std::string(text) : escape_caret(text);
}
/// A multiline text value (MTEXT, multileader text, table cell) for the output.
inline std::string multiline_value(const DxfWriteContext& ctx, std::string_view text) {
  return texts_as_they_stand(ctx) ? std::string(text) : dxf_caret_escape(text);
}

/// Arc-length dimensions have a record of their own in files from 2004 on; in older
/// files, and for the DWG route, they are aligned dimensions with the program's data.
inline bool writes_arc_dimension_records(const DxfWriteContext& ctx) {
  return ctx.content_version >= 1 && !ctx.content_version_given;
}
/// Jogged radius dimensions likewise: their own record, or a radius dimension with the
/// jog in the program's data.
inline bool writes_jogged_radius_records(const DxfWriteContext& ctx) { return writes_arc_dimension_records(ctx); }

/// Looks an upper-cased name up in one of the maps; "0" when absent.
std::string handle_by_name(const std::unordered_map<std::string, std::string>& map, std::string_view name);
/// The STYLE record of a text style, by its name upper-cased as it stands (blanks around it
/// name no style); "0" when absent.
std::string writer_handle_by_name(const DxfWriteContext& ctx, std::string_view name);
/// The BLOCK_RECORD written for the block a drawing names `name` (under the name the file
/// holds it, trimmed and upper-cased); "0" when absent.
std::string writer_block_handle(const DxfWriteContext& ctx, std::string_view name);
/// The LTYPE record written for a linetype, by its name trimmed and upper-cased; "0" when absent.
std::string writer_linetype_handle(const DxfWriteContext& ctx, std::string_view name);

/// The name under which the file holds the block a drawing names `name`.
inline std::string_view file_block_name(const DxfWriteContext& ctx, std::string_view name) {
  if (ctx.block_renames.empty()) return name;
  auto it = ctx.block_renames.find(std::string(name));
  return it == ctx.block_renames.end() ? name : std::string_view(it->second);
}

}  // namespace quodra::io
