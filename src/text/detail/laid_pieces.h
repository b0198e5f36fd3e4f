// Text pieces that the multiline layout laid out while it measured them, kept for the
// drawing that follows, so that a word is set once and not measured and then set again.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "text/mtext_layout.h"
#include "text/text_outlines.h"

namespace quodra::text::detail {

struct LaidPieces {
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  GlyphContours contours = GlyphContours::All;
  /// Per code entry, where its first piece is in `outlines` (kNone for an entry that is
  /// not a word, or a layout that kept nothing).
  std::vector<std::size_t> first;
  /// Per piece of every word; none for a piece that was only measured.
  std::vector<std::optional<TextOutlines>> outlines;

  /// Takes the piece's outlines over; none when it was not laid out, or already taken.
  std::optional<TextOutlines> take(std::size_t entry, std::size_t piece) {
    if (entry >= first.size() || first[entry] == kNone) return std::nullopt;
    const std::size_t at = first[entry] + piece;
    if (at >= outlines.size() || !outlines[at]) return std::nullopt;
    std::optional<TextOutlines> out = std::move(outlines[at]);
    outlines[at].reset();
    return out;
  }
};

/// layout_mtext, keeping in `laid` (when given) the pieces it set while measuring them.
MTextLayout layout_mtext(std::string_view contents, const MTextLayoutInput& input, LaidPieces* laid);

}  // namespace quodra::text::detail
