// A byte output with a fixed ceiling: the DXF text of an opened DWG is written into it,
// so that a damaged file cannot make that text grow without bound.
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

namespace quodra::dwg {

/// The error text of a write refused by a SizeLimitedSink.
inline constexpr std::string_view kDxfSizeLimitReached = "DXF size limit reached";

/// Accepts bytes up to `limit`; the first write that would pass it sets a flag that is
/// never cleared, and every later non-empty write is refused as well.
class SizeLimitedSink {
 public:
  explicit SizeLimitedSink(std::size_t limit) : limit_(limit) {}

  /// Appends the bytes, or refuses them whole with kDxfSizeLimitReached.
  std::expected<void, std::string> write(std::string_view bytes);
  /// The bytes written so far; the buffer starts again empty, limit and flag stay.
  std::string take();
  /// Room for about `bytes` (never more than the limit), so that a text of a known size
  /// is not copied each time the buffer outgrows itself.
  void reserve(std::size_t bytes);
  bool limit_reached() const { return limit_reached_; }
  std::size_t limit() const { return limit_; }
  std::string_view view() const { return buffer_; }

 private:
  std::string buffer_;
  std::size_t limit_;
  bool limit_reached_ = false;
};

}  // namespace quodra::dwg
