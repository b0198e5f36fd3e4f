// The font subsetter's functions, each a call of the library's own that loads it on
// first use: only a PDF that embeds a face calls them.
#include <hb-subset.h>

#include "base/system_library.h"

namespace {
constexpr const char* kSubset = "libharfbuzz-subset.so.0";
}  // namespace

QUODRA_CALL_ON_DEMAND(kSubset, hb_subset_input_create_or_fail, (void), ())
QUODRA_CALL_ON_DEMAND(kSubset, hb_subset_input_destroy, (hb_subset_input_t * input), (input))
QUODRA_CALL_ON_DEMAND(kSubset, hb_subset_input_glyph_set, (hb_subset_input_t * input), (input))
QUODRA_CALL_ON_DEMAND(kSubset, hb_subset_input_set_flags, (hb_subset_input_t * input, unsigned value), (input, value))
QUODRA_CALL_ON_DEMAND(kSubset, hb_subset_or_fail, (hb_face_t * source, const hb_subset_input_t* input),
                      (source, input))
