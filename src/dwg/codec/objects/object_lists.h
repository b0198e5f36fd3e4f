// The families of object codecs that object_codecs() joins into one list.
#pragma once

#include <vector>

#include "dwg/codec/object_codec.h"

namespace quodra::dwg::obj {

/// Table control objects and table records.
void add_table_codecs(std::vector<ObjectCodec>& list);
/// Dictionaries, extension records, dictionary variables and placeholders.
void add_dictionary_codecs(std::vector<ObjectCodec>& list);
/// Layouts and page setups.
void add_layout_codecs(std::vector<ObjectCodec>& list);
/// Multileader styles, table styles and colour-book colours.
void add_style_codecs(std::vector<ObjectCodec>& list);
/// Groups, multiline styles, scales, draw order, image and clip objects.
void add_misc_object_codecs(std::vector<ObjectCodec>& list);
/// Dimension associativity.
void add_dim_assoc_codecs(std::vector<ObjectCodec>& list);
/// PDF, DWF and DGN underlay definitions.
void add_underlay_definition_codecs(std::vector<ObjectCodec>& list);
/// Visual styles.
void add_visual_style_codecs(std::vector<ObjectCodec>& list);
/// Detail and section view styles.
void add_view_style_codecs(std::vector<ObjectCodec>& list);
/// Materials.
void add_material_codecs(std::vector<ObjectCodec>& list);
/// The evaluation graph of dynamic blocks, its parameters, grips and actions.
void add_dynamic_block_codecs(std::vector<ObjectCodec>& list);
/// The context data of annotative objects, one per annotation scale.
void add_context_data_codecs(std::vector<ObjectCodec>& list);
/// The cell style maps of table styles.
void add_cell_style_map_codecs(std::vector<ObjectCodec>& list);
/// The history of solids and the persistent names of their parts.
void add_solid_history_codecs(std::vector<ObjectCodec>& list);
/// The geometry of tables' cells and data tables.
void add_table_data_codecs(std::vector<ObjectCodec>& list);

}  // namespace quodra::dwg::obj
