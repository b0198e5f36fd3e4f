// Writing one prepared sheet as one PDF page: page box and label, link annotations, and
// every display primitive as paths, fills, dots, squares or real text in PDF layers.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>

#include "io/export/pdf_sheet.h"
#include "io/export/pdf_writer.h"
#include "render/display_list.h"

namespace quodra::io {

/// Fonts one document embeds at most, and their total bytes.
inline constexpr std::uint32_t kMaxPdfFonts = 64;
inline constexpr std::uint64_t kMaxPdfFontBytes = 268435456;

/// Each font face embedded once per document; a refused face stays refused. A glyph
/// without a font is drawn as its fill.
struct PdfFontCache {
  bool enabled = true;
  std::map<std::tuple<const void*, std::size_t, std::uint32_t>, std::optional<std::uint32_t>> fonts;
  std::uint32_t count = 0;
  std::uint64_t bytes = 0;
};

/// Drawing layer index to PDF layer of one document.
using LayerGroupMap = std::unordered_map<std::uint32_t, std::uint32_t>;

/// The font of a glyph record of `list`, embedding it on first use; none draws the glyph
/// as a fill.
std::optional<std::uint32_t> lookup_pdf_font(PdfDocument& doc, PdfFontCache& cache, const render::DisplayList& list,
                                             const render::GlyphRecord& g);

/// Adds the page; fails with "the sheet has no area" or a marked-content error. A page of
/// more than `part_size` primitives (0: the usual size) is written in parts side by side,
/// into the same bytes as one pass would give.
std::expected<void, std::string> write_pdf_page(PdfDocument& doc, const PreparedSheet& sheet,
                                                const LayerGroupMap& layers, PdfFontCache& fonts,
                                                std::size_t part_size = 0);

/// The URI written for a link: none for an empty or over-long url and for the data,
/// vbscript and javascript schemes; bytes outside 0x21-0x7E percent-encoded.
std::optional<std::string> pdf_link_uri(std::string_view url);

/// The end points of the visible part of a line (both ways) or ray (forward only).
std::optional<std::pair<geom::Vec2, geom::Vec2>> clip_line_to_rect(geom::Vec2 base, geom::Vec2 dir, bool ray,
                                                                   geom::Vec2 lo, geom::Vec2 hi);

}  // namespace quodra::io
