// The list of entity codecs: every entity kind the DWG reader-writer decodes and encodes.
#include "dwg/codec/object_codec.h"

namespace quodra::dwg {

std::span<const ObjectCodec> entity_codecs() { return {}; }

}  // namespace quodra::dwg
