// Names typed or passed as one comma-separated text: each piece trimmed, empty pieces
// skipped, at most `limit` pieces kept.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/utf8.h"

namespace quodra::engine {

inline std::vector<std::string> comma_pieces(std::string_view text, std::size_t limit) {
  std::vector<std::string> out;
  for (std::size_t start = 0; out.size() < limit;) {
    std::size_t comma = text.find(',', start);
    std::string_view piece =
        base::trim_unicode(text.substr(start, comma == std::string_view::npos ? text.npos : comma - start));
    if (!piece.empty()) out.emplace_back(piece);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return out;
}

}  // namespace quodra::engine
