// The section writers the entry calls in file order, and the plan they share.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/dim_style.h"
#include "doc/drawing.h"
#include "io/dxf_write/dxf_pair_writer.h"
#include "io/dxf_write/write_context.h"

namespace quodra::io {

/// The character code a dimension style's decimal separator is written as: its first
/// character, "." for none or for one beyond a 16-bit group.
std::int64_t separator_code(std::string_view text);

/// The choices of the plan that take no handle.
struct WritePlanStart;
/// What must be known before the first handle is taken: the names the entities use (and
/// the records they name but the tables lack, in `ctx.records`), the blocks written as they are,
/// and how each dimension gets its graphics, with the blocks made for those that need
/// one.
/// With `blocks_only` it stops once it knows the blocks written and their names.
std::shared_ptr<WritePlanStart> start_write_plan(const doc::Drawing& d, DxfWriteContext& ctx, bool blocks_only = false);
/// The (entity, sort handle) entries of a space's sort table, as the space is written:
/// none when it draws in the order of its handles.
std::optional<std::vector<std::pair<std::uint64_t, std::uint64_t>>> sortents_entries(const doc::EntityStore& store,
                                                                                     const DxfWriteContext& ctx);
/// Takes every handle of the plan (layouts, blocks, generated blocks, OBJECTS) and
/// fills the context.
void build_write_plan(const doc::Drawing& d, DxfPairWriter& w, DxfWriteContext& ctx, WritePlanStart& start);
/// Chooses the kept objects written again and gives them new handles (plan step).
void plan_kept_objects(const doc::Drawing& d, DxfPairWriter& w, DxfWriteContext& ctx);
/// Points the references that kept pairs make to symbol records of the file read at the
/// records of those names among the TABLES, BLOCKS and OBJECTS written so far
/// (w.kept_record_refs); called as each of those sections is done.
void note_output_record_names(DxfPairWriter& w, const doc::Drawing& d, const ReferenceContent& refs);
/// The pairs of one standard cell style in a TABLESTYLE record: text style, height,
/// alignment, text colour, fill, then the six borders' widths, visibility and colours,
/// each in border order (top, inside horizontal, bottom, left, inside vertical, right).
std::vector<dxf::DxfPair> cell_style_to_dxf_pairs(const doc::CellStyle& c, std::string_view text_style);
/// Appends an Int pair 64 + i per border from `first` on, its colour as an ACI number
/// (ByLayer 256, ByBlock 0, a true colour its nearest index).
void border_color_pairs(const doc::CellBorder* const (&borders)[6], std::size_t first,
                        std::vector<dxf::DxfPair>& out);
/// The entities of one paper space as the file holds them, in draw order, walked one at
/// a time.
struct PaperSpaceWalk {
  std::vector<const doc::Entity*> entities;
  std::size_t at = 0;
};
PaperSpaceWalk paper_space_walk(const ReferenceContent& refs, const doc::EntityStore& store);
/// The next entity of the walk other than the layout's own sheet viewport (ID 1); null
/// after the last.
const doc::Entity* next_paper_space_entity(PaperSpaceWalk& walk);

/// Inserts each item under its name upper-cased in ASCII (nothing trimmed); of names
/// equal so, the last item's handle stays.
void build_name_handle_map(std::span<const NameHandle> items, std::unordered_map<std::string, std::string>& map);
void build_name_handle_map(std::span<const WrittenBlock> items, std::unordered_map<std::string, std::string>& map);
/// Each style in order with a new handle (consecutive in list order).
std::vector<NameHandle> assign_table_style_handles(std::span<const doc::TableStyle* const> styles, DxfPairWriter& w);
std::vector<NameHandle> assign_mleader_style_handles(std::span<const doc::MLeaderStyle* const> styles,
                                                     DxfPairWriter& w);
/// The image definitions of the image entities given, in their order (each entity once),
/// with handles from the writer's counter: for each image its definition's (when new)
/// and its reactor's, then the dictionary's and the raster variables'.
ImageDefinitions collect_image_definitions(std::span<const doc::Entity* const> entities, DxfPairWriter& w);
/// The image dictionary (owned by `owner`, the root dictionary), each definition with
/// its reactors, and the raster variables; nothing without definitions.
std::vector<dxf::DxfPair> write_image_definition_objects(const ImageDefinitions& images, std::string_view owner);
/// The block records of the paper layouts in writing order, handles not yet taken: the
/// first is *Paper_Space, the others *Paper_Space0, *Paper_Space1 and so on.
std::vector<LayoutBlock> paper_space_block_names(const std::vector<const doc::DrawingLayout*>& layouts);
/// The multiline styles written, each with a handle taken in list order; a style whose
/// name is blank is dropped and takes none.
std::vector<std::pair<std::string, std::string>> assign_mline_style_handles(
    const std::vector<const doc::MLineStyle*>& styles, DxfPairWriter& w);
/// The kept objects, references remapped (at the end of OBJECTS).
void write_kept_objects(DxfPairWriter& w, const doc::Drawing& d, const DxfWriteContext& ctx);
/// Notes the class numbers of the CLASSES section just written, for renumbering proxies.
void note_output_classes(const DxfPairWriter& w, DxfWriteContext& ctx);
/// The upper-case name a kept CLASS record gives (its first group 1), empty when none.
std::string kept_class_name(const doc::StoredObject& c);
/// The kept CLASS records that something written uses, in the order read, of classes
/// the writer does not write itself, with all their groups.
void write_kept_classes(DxfPairWriter& w, const doc::Drawing& d, const DxfWriteContext& ctx,
                        const std::vector<std::string>& own_classes);

/// The model space box the header gives: without what attached references brought in,
/// and with the blocks made for dimensions as their graphics, as the file read back
/// measures it.
geom::Extents saved_model_extents(const doc::Drawing& d, const DxfWriteContext& ctx);
/// The drawing's header variables, each as 9 with its name and then its value pairs; the
/// dimension variables the header lacks come from its current dimension style.
void write_header_variables(DxfPairWriter& w, const doc::Drawing& d, const DxfWriteContext& ctx);
/// HEADER; returns the position of the $HANDSEED value pair.
std::size_t write_header_section(DxfPairWriter& w, const doc::Drawing& d, const DxfWriteContext& ctx);
/// Puts the $EXTMIN and $EXTMAX rows of a model space box (none for an empty one) into a
/// header written with `extents_later`, where that header would have had them; returns
/// how many pairs went in.
std::size_t insert_header_extents(std::vector<dxf::DxfPair>& pairs, const geom::Extents& box);
/// The "*Active" viewport record written when the drawing keeps no tiled one: a view
/// of the model space box, or a fixed view of an empty drawing.
doc::VportTile default_active_tile(const geom::Extents& box);
/// Fills in the view of a computed "*Active" record written with `extents_later`;
/// `shift` is how many pairs went in before it since it was written.
void insert_active_view(std::vector<dxf::DxfPair>& pairs, const DxfWriteContext& ctx, std::size_t shift,
                        const geom::Extents& box);
void write_classes_section(DxfPairWriter& w, const doc::Drawing& d, const DxfWriteContext& ctx);
/// TABLES up to and including the BLOCK_RECORD table and ENDSEC; the APPID table
/// names the program's applications and those of kept extended data.
void write_tables_section(DxfPairWriter& w, const doc::Drawing& d, DxfWriteContext& ctx);
void write_blocks_section(DxfPairWriter& w, const doc::Drawing& d, DxfWriteContext& ctx);
void write_entities_section(DxfPairWriter& w, const doc::Drawing& d, const DxfWriteContext& ctx);
void write_objects_section(DxfPairWriter& w, const doc::Drawing& d, const DxfWriteContext& ctx);
/// Writes the kept ACDSDATA section back before EOF when the version holds one
/// (AC1027 and later), without the ACDSRECORDs of entities no longer written and, but
/// `for_dwg`, without a DWG file's data storage kept as read; nothing when no such
/// record remains.
void write_acds_section(std::vector<FilePiece>& pieces, const doc::Drawing& d, bool version_has_acds, bool for_dwg);
/// Whether write_acds_section has records to write back: it reads the handles of every
/// piece's pairs, so none may be made into bytes before it.
bool acds_section_kept(const doc::Drawing& d, bool version_has_acds);
/// Sets the group 91 instance counts that the CLASS records carry (from 2004 content on)
/// to the number of records of each class.
void fix_class_instance_counts(std::vector<FilePiece>& pieces);
/// The record types the CLASS records among the pairs name (code 1), as written.
std::vector<std::string> class_record_names(std::span<const dxf::DxfPair> pairs);
/// The records of each type among the pairs, by their code-0 names as written: what
/// fix_class_instance_counts counts in a piece made into bytes.
std::vector<std::pair<std::string, std::int64_t>> record_type_counts(std::span<const dxf::DxfPair> pairs);

/// A handle text a converted field value names a record by.
struct DxfHandleText {
  std::string text;
};
/// A dimension style field's value as a DXF value: a real, an integer, a text or a
/// record's handle.
using DxfFieldValue = std::variant<double, std::int64_t, std::string, DxfHandleText>;
/// Resolve a record name to its handle text in the file; none when not registered.
struct DxfNameLookups {
  std::function<std::optional<std::string>(std::string_view)> text_style, block, linetype;
};
/// The field value (its structured form) converted by the field's kind: a finite real;
/// an integer held as one; a flag as 1 or 0; a text; a colour as its number; a
/// character as the code point of the first one (46 for none); a text style, block or
/// linetype name as its record's handle (a blank block or linetype name as "0"); an
/// angle in degrees as radians. None for any other value or an unregistered name.
std::optional<DxfFieldValue> dxf_field_value(doc::DimFieldKind kind, const nlohmann::json& value,
                                             const DxfNameLookups& lookups);

/// A dimension style field as a value: real, integer, text, flag or colour.
using DimFieldValue = std::variant<double, std::int64_t, std::string, bool, doc::Color>;
/// The field of the given structured-form key; none for an unknown key.
std::optional<DimFieldValue> dim_field_value(const doc::DimStyle& s, std::string_view key);

}  // namespace quodra::io
