// Reading and subsetting TrueType faces with HarfBuzz for PDF embedding.
#include "io/export/font_embedding.h"

#include <cmath>
#include <memory>

#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>

namespace quodra::io {

namespace {

// Reads a TrueType face from font bytes in memory and gives PDF export its embedding permission,
// metrics, glyph advances and a subset file. Each public function opens the face afresh through
// open_face and shares no state with the others, so they can be called in any order. An unreadable
// face shows in the function's own kind of result: false, nullopt, zero advances or an error text.
struct BlobDel {
  void operator()(hb_blob_t* b) const { hb_blob_destroy(b); }
};
struct FaceDel {
  void operator()(hb_face_t* f) const { hb_face_destroy(f); }
};
struct FontDel {
  void operator()(hb_font_t* f) const { hb_font_destroy(f); }
};
using Blob = std::unique_ptr<hb_blob_t, BlobDel>;
using Face = std::unique_ptr<hb_face_t, FaceDel>;
using Font = std::unique_ptr<hb_font_t, FontDel>;

// HarfBuzz reads the caller's bytes in place; the FontData outlives every face made here.
Face open_face(const text::FontData& data, std::uint32_t index) {
  // HarfBuzz takes a blob's length as an unsigned int, so the size limit keeps the cast below from
  // losing bits.
  if (!data || data->empty() || data->size() > 0x7FFFFFFFu) return nullptr;
  Blob blob(hb_blob_create(reinterpret_cast<const char*>(data->data()), static_cast<unsigned>(data->size()),
                           HB_MEMORY_MODE_READONLY, nullptr, nullptr));
  if (index >= hb_face_count(blob.get())) return nullptr;
  Face face(hb_face_create(blob.get(), index));
  // HarfBuzz reports failure with an empty face rather than null, so the glyph count is what
  // catches it. The face holds its own reference to the blob, which can therefore be released on
  // return.
  if (!face || hb_face_get_glyph_count(face.get()) == 0) return nullptr;
  return face;
}

bool has_table(hb_face_t* face, hb_tag_t tag) {
  Blob t(hb_face_reference_table(face, tag));
  return hb_blob_get_length(t.get()) > 0;
}

std::uint16_t be16(const char* p) {
  // Plain char may be signed, so both bytes pass through unsigned char first; 0x01 0x90 gives 400.
  return static_cast<std::uint16_t>((static_cast<unsigned char>(p[0]) << 8) | static_cast<unsigned char>(p[1]));
}

}  // namespace

bool font_embedding_check(const text::FontData& data, std::uint32_t face_index) {
  Face face = open_face(data, face_index);
  if (!face) return false;
  if (!has_table(face.get(), HB_TAG('g', 'l', 'y', 'f')) || !has_table(face.get(), HB_TAG('l', 'o', 'c', 'a')) ||
      !has_table(face.get(), HB_TAG('h', 'e', 'a', 'd')))
    return false;
  Blob os2(hb_face_reference_table(face.get(), HB_TAG('O', 'S', '/', '2')));
  unsigned len = 0;
  const char* p = hb_blob_get_data(os2.get(), &len);
  if (len >= 10) {
    // The low four bits must equal 2 exactly to refuse the face: 0x0002 is refused, while 0x0006
    // also carries a less strict permission and passes.
    std::uint16_t fs_type = be16(p + 8);
    // Bit 1: restricted licence; bit 8: no subsetting; bit 9: bitmap embedding only.
    if ((fs_type & 0x000F) == 0x0002 || (fs_type & 0x0100) || (fs_type & 0x0200)) return false;
  }
  return true;
}

std::optional<FontMetrics> font_metrics(const text::FontData& data, std::uint32_t face_index) {
  Face face = open_face(data, face_index);
  if (!face) return std::nullopt;
  FontMetrics m;
  m.units_per_em = hb_face_get_upem(face.get());
  if (!(m.units_per_em > 0)) m.units_per_em = 1000;
  char name[128];
  // Goes in as the buffer size and comes back as the number of bytes written, which bounds the
  // loop below. A missing name gives 0 and ends in the default name.
  unsigned size = sizeof name;
  hb_ot_name_get_utf8(face.get(), HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &size, name);
  for (unsigned i = 0; i < size && m.postscript_name.size() < 100; ++i) {
    char c = name[i];
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-') m.postscript_name += c;
  }
  if (m.postscript_name.empty()) m.postscript_name = "Font";
  Blob head(hb_face_reference_table(face.get(), HB_TAG('h', 'e', 'a', 'd')));
  unsigned len = 0;
  const char* p = hb_blob_get_data(head.get(), &len);
  // The box is four signed 16-bit values in bytes 36 to 43, in the order xMin, yMin, xMax, yMax.
  // The cast restores the sign: 0xFF38 reads as 65336 and becomes -200.
  if (len >= 44)
    for (int i = 0; i < 4; ++i) m.bbox[i] = static_cast<std::int16_t>(be16(p + 36 + 2 * i));
  // A new font's scale equals the face's units per em, so positions arrive in font units without
  // conversion.
  Font font(hb_font_create(face.get()));
  hb_font_extents_t ext{};
  if (hb_font_get_h_extents(font.get(), &ext)) {
    m.ascent = ext.ascender;
    m.descent = ext.descender;
  } else {
    m.ascent = m.bbox[3];
    m.descent = m.bbox[1];
  }
  hb_position_t cap = 0;
  m.cap_height = hb_ot_metrics_get_position(font.get(), HB_OT_METRICS_TAG_CAP_HEIGHT, &cap) ? cap : m.ascent;
  m.italic_angle = hb_style_get_value(font.get(), HB_STYLE_TAG_SLANT_ANGLE);
  if (!std::isfinite(m.italic_angle)) m.italic_angle = 0;
  return m;
}

std::vector<double> glyph_advances(const text::FontData& data, std::uint32_t face_index,
                                   std::span<const std::uint16_t> glyphs) {
  std::vector<double> out(glyphs.size(), 0.0);
  Face face = open_face(data, face_index);
  if (!face) return out;
  Font font(hb_font_create(face.get()));
  for (std::size_t i = 0; i < glyphs.size(); ++i) out[i] = hb_font_get_glyph_h_advance(font.get(), glyphs[i]);
  return out;
}

std::expected<std::vector<std::uint8_t>, std::string> subset_font(const text::FontData& data,
                                                                   std::uint32_t face_index,
                                                                   std::span<const std::uint16_t> glyphs) {
  Face face = open_face(data, face_index);
  if (!face) return std::unexpected(std::string("the font could not be read"));
  hb_subset_input_t* input = hb_subset_input_create_or_fail();
  if (!input) return std::unexpected(std::string("the font subsetter could not start"));
  hb_set_t* set = hb_subset_input_glyph_set(input);
  hb_set_add(set, 0);
  for (std::uint16_t g : glyphs) hb_set_add(set, g);
  // Content streams name glyphs by their original index, so the subset keeps them.
  hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NO_HINTING);
  Face sub(hb_subset_or_fail(face.get(), input));
  // The input has no deleter, so it is released before the next return can leave it behind; the
  // glyph set belongs to it and goes with it.
  hb_subset_input_destroy(input);
  if (!sub) return std::unexpected(std::string("the font could not be subset"));
  Blob blob(hb_face_reference_blob(sub.get()));
  unsigned len = 0;
  const char* p = hb_blob_get_data(blob.get(), &len);
  if (!p || len == 0) return std::unexpected(std::string("the font subset is empty"));
  // Copied because p points into the blob, which is released on return.
  return std::vector<std::uint8_t>(p, p + len);
}

}  // namespace quodra::io
