// The shaping library's functions the program calls, each a call of the library's own
// that loads it on first use: most runs (an open, a conversion of a drawing without text
// in outline faces) shape nothing, and the library with those it brings in (glib among
// them) cost every start a millisecond and more than a megabyte.
#include <hb-ot.h>
#include <hb.h>

#include "base/system_library.h"

namespace {
// Offers the program HarfBuzz's functions for blobs, faces, fonts, buffers, shaping and OpenType
// tables without loading the library at start. Each entry below ties one function to this library
// name, and arguments are handed on in the order they came. The entries state no checks or
// ownership of their own, so HarfBuzz's rules hold for callers as if they were linked to it: what
// a create or reference function returns is released with the matching destroy function. The name
// ends in the ABI number because the runtime library is installed under it; the plain .so link
// usually comes only with development packages.
constexpr const char* kHarfbuzz = "libharfbuzz.so.0";
}  // namespace

// An entry gives the library, the function, its parameter list, then the parameter names again as
// the arguments to pass on. Both lists stand in parentheses so that their commas do not split them
// into further macro arguments; hb_buffer_create, which takes nothing, therefore has (void) and
// then (). The second list must repeat the first one's names in the same order: codepoint and
// cluster of hb_buffer_add are both unsigned integers, so swapping them would still compile and
// shape the wrong text. Parameter types have to agree with the declarations in the HarfBuzz
// headers included above, which callers compile against.
QUODRA_CALL_ON_DEMAND(kHarfbuzz, hb_blob_create,
                      (const char* data, unsigned int length, hb_memory_mode_t mode, void* user_data,
                       hb_destroy_func_t destroy),
                      (data, length, mode, user_data, destroy))
QUODRA_CALL_ON_DEMAND(kHarfbuzz, hb_blob_destroy, (hb_blob_t * blob), (blob))
QUODRA_CALL_ON_DEMAND(kHarfbuzz, hb_blob_get_data, (hb_blob_t * blob, unsigned int* length), (blob, length))
QUODRA_CALL_ON_DEMAND(kHarfbuzz, hb_blob_get_length, (hb_blob_t * blob), (blob))
QUODRA_CALL_ON_DEMAND(kHarfbuzz, hb_buffer_add, (hb_buffer_t * buffer, hb_codepoint_t codepoint, unsigned int cluster),
                      (buffer, codepoint, cluster))
QUODRA_CALL_ON_DEMAND(kHarfbuzz, hb_buffer_create, (void), ())
QUODRA_CALL_ON_DEMAND(kHarfbuzz, hb_buffer_destroy, (hb_buffer_t * buffer), (buffer))
QUODRA_CALL_ON_DEMAND(kHarfbuzz, hb_buffer_get_glyph_infos, (hb_buffer_t * buffer, unsigned int* length),
                      (buffer, length))
QUODRA_CALL_ON_DEMAND(kHarfbuzz, hb_buffer_get_glyph_positions, (hb_buffer_t * buffer, unsigned int* length),
                      (buffer, length))
QUODRA_CALL_ON_DEMAND(kHarfbuzz, hb_buffer_guess_segment_properties, (hb_buffer_t * buffer), (buffer))
QUODRA_CALL_ON_DEMAND(kHarfbuzz, hb_buffer_set_content_type,
                      (hb_buffer_t * buffer, hb_buffer_content_type_t content_type), (buffer, content_type))
QUODRA_CALL_ON_DEMAND(kHarfbuzz, hb_buffer_set_direction, (hb_buffer_t * buffer, hb_direction_t direction),
                      (buffer, direction))
QUODRA_CALL_ON_DEMAND(kHarfbuzz, hb_face_count, (hb_blob_t * blob), (blob))
QUODRA_CALL_ON_DEMAND(kHarfbuzz, hb_face_create, (hb_blob_t * blob, unsigned int index), (blob, index))
QUODRA_CALL_ON_DEMAND(kHarfbuzz, hb_face_destroy, (hb_face_t * face), (face))
QUODRA_CALL_ON_DEMAND(kHarfbuzz, hb_face_get_glyph_count, (const hb_face_t* face), (face))
QUODRA_CALL_ON_DEMAND(kHarfbuzz, hb_face_get_upem, (const hb_face_t* face), (face))
QUODRA_CALL_ON_DEMAND(kHarfbuzz, hb_face_reference_blob, (hb_face_t * face), (face))
QUODRA_CALL_ON_DEMAND(kHarfbuzz, hb_face_reference_table, (const hb_face_t* face, hb_tag_t tag), (face, tag))
QUODRA_CALL_ON_DEMAND(kHarfbuzz, hb_font_create, (hb_face_t * face), (face))
QUODRA_CALL_ON_DEMAND(kHarfbuzz, hb_font_destroy, (hb_font_t * font), (font))
QUODRA_CALL_ON_DEMAND(kHarfbuzz, hb_font_get_glyph_h_advance, (hb_font_t * font, hb_codepoint_t glyph), (font, glyph))
QUODRA_CALL_ON_DEMAND(kHarfbuzz, hb_font_get_h_extents, (hb_font_t * font, hb_font_extents_t* extents),
                      (font, extents))
QUODRA_CALL_ON_DEMAND(kHarfbuzz, hb_ot_layout_table_get_feature_tags,
                      (hb_face_t * face, hb_tag_t table_tag, unsigned int start_offset, unsigned int* feature_count,
                       hb_tag_t* feature_tags),
                      (face, table_tag, start_offset, feature_count, feature_tags))
QUODRA_CALL_ON_DEMAND(kHarfbuzz, hb_ot_metrics_get_position,
                      (hb_font_t * font, hb_ot_metrics_tag_t metrics_tag, hb_position_t* position),
                      (font, metrics_tag, position))
QUODRA_CALL_ON_DEMAND(kHarfbuzz, hb_ot_name_get_utf8,
                      (hb_face_t * face, hb_ot_name_id_t name_id, hb_language_t language, unsigned int* text_size,
                       char* text),
                      (face, name_id, language, text_size, text))
QUODRA_CALL_ON_DEMAND(kHarfbuzz, hb_set_add, (hb_set_t * set, hb_codepoint_t codepoint), (set, codepoint))
QUODRA_CALL_ON_DEMAND(kHarfbuzz, hb_shape,
                      (hb_font_t * font, hb_buffer_t* buffer, const hb_feature_t* features, unsigned int num_features),
                      (font, buffer, features, num_features))
QUODRA_CALL_ON_DEMAND(kHarfbuzz, hb_style_get_value, (hb_font_t * font, hb_style_tag_t style_tag), (font, style_tag))
