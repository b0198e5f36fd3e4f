// The list of codecs for table control objects, table records and the other
// non-entity objects, joined from one list per family.
#include "dwg/codec/object_codec.h"
#include "dwg/codec/objects/object_lists.h"

namespace quodra::dwg {

std::span<const ObjectCodec> object_codecs() {
  static const std::vector<ObjectCodec> list = [] {
    std::vector<ObjectCodec> l;
    obj::add_table_codecs(l);
    obj::add_dictionary_codecs(l);
    obj::add_layout_codecs(l);
    obj::add_misc_object_codecs(l);
    obj::add_dim_assoc_codecs(l);
    obj::add_style_codecs(l);
    obj::add_underlay_definition_codecs(l);
    obj::add_visual_style_codecs(l);
    obj::add_view_style_codecs(l);
    obj::add_material_codecs(l);
    obj::add_dynamic_block_codecs(l);
    obj::add_context_data_codecs(l);
    obj::add_cell_style_map_codecs(l);
    obj::add_solid_history_codecs(l);
    obj::add_table_data_codecs(l);
    return l;
  }();
  return list;
}

}  // namespace quodra::dwg
