// The list of entity codecs: every entity kind the DWG reader-writer decodes and encodes.
#include <vector>

#include "dwg/codec/entities/entity_fields.h"

namespace quodra::dwg {

// Builds the codec list once, on the first call, by letting each add function append its kinds,
// and hands out a view of it. The vector is static and const, so the view stays valid for later
// callers until the program ends.
std::span<const ObjectCodec> entity_codecs() {
  static const std::vector<ObjectCodec> list = [] {
    std::vector<ObjectCodec> l;
    entities::add_basic_codecs(l);
    entities::add_text_codecs(l);
    entities::add_block_codecs(l);
    entities::add_polyline_codecs(l);
    entities::add_dimension_codecs(l);
    entities::add_hatch_codecs(l);
    entities::add_spline_codecs(l);
    entities::add_annotation_codecs(l);
    entities::add_viewport_codecs(l);
    entities::add_image_codecs(l);
    entities::add_modeler_codecs(l);
    entities::add_multileader_codecs(l);
    entities::add_mesh_codecs(l);
    entities::add_underlay_codecs(l);
    entities::add_table_codecs(l);
    return l;
  }();
  return list;
}

}  // namespace quodra::dwg
