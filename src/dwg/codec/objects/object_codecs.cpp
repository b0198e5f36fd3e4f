// The list of codecs for table control objects, table records and the other
// non-entity objects, joined from one list per family.
#include "dwg/codec/object_codec.h"

namespace quodra::dwg {

std::span<const ObjectCodec> object_codecs() { return {}; }

}  // namespace quodra::dwg
