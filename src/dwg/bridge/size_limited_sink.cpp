// The size-limited byte output of the DWG open.
#include "dwg/bridge/size_limited_sink.h"

#include <algorithm>
#include <utility>

namespace quodra::dwg {

std::expected<void, std::string> SizeLimitedSink::write(std::string_view bytes) {
  if (bytes.empty()) return {};
  // Compared as "limit - size < n", so that a huge run cannot wrap the sum.
  if (bytes.size() > limit_ - buffer_.size()) {
    limit_reached_ = true;
    return std::unexpected(std::string(kDxfSizeLimitReached));
  }
  if (limit_reached_) return std::unexpected(std::string(kDxfSizeLimitReached));
  buffer_.append(bytes);
  return {};
}

std::string SizeLimitedSink::take() { return std::exchange(buffer_, std::string()); }

void SizeLimitedSink::reserve(std::size_t bytes) { buffer_.reserve(std::min(bytes, limit_)); }

}  // namespace quodra::dwg
