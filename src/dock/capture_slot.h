// The meeting point of a screenshot request and the image the GUI toolkit delivers for
// it later, possibly on another thread. The requester keeps the slot and polls it each
// frame; the one-shot callback holds only a weak reference, checks the image against the
// slot's byte budget and stores the outcome. Dropping the requester's handle cancels.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quodra::dock {

/// The budget of the desktop program's screenshots: 64 MiB.
inline constexpr std::uint64_t kScreenshotBudget = 67'108'864;

struct CaptureImage {
  std::uint64_t width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  ///< four bytes a pixel, red, green, blue, alpha
  std::uint64_t pixel_count() const { return rgba.size() / 4; }
};

struct CaptureError {
  enum class Kind : std::uint8_t { DimensionsOverflow, PixelCountMismatch, OverBudget };
  Kind kind;
  std::uint64_t a = 0, b = 0, c = 0;  ///< as the message names them
  std::string message() const;
  friend bool operator==(const CaptureError&, const CaptureError&) = default;
};

using CaptureOutcome = std::variant<std::shared_ptr<const CaptureImage>, CaptureError>;

/// The checks of a delivered image against a budget, in order: no area, a product that
/// overflows (or reaches 2^62), a pixel list of another length, more bytes than allowed.
CaptureOutcome check_capture(std::shared_ptr<const CaptureImage> image, std::uint64_t budget);

class CaptureSlot {
 public:
  using Repaint = std::function<void(std::uint64_t viewport)>;
  CaptureSlot(Repaint repaint, std::uint64_t viewport, std::uint64_t budget)
      : repaint_(std::move(repaint)), viewport_(viewport), budget_(budget) {}

  /// The outcome once it arrived, then never again.
  std::optional<CaptureOutcome> take();
  /// Drops what the slot holds; a later delivery is discarded without a repaint.
  void cancel();

  std::uint64_t viewport() const { return viewport_; }

 private:
  friend void deliver_capture(const std::weak_ptr<CaptureSlot>& slot, std::shared_ptr<const CaptureImage> image);
  enum class State : std::uint8_t { Pending, Ready, Taken, Cancelled };
  Repaint repaint_;
  std::uint64_t viewport_;
  std::uint64_t budget_;
  std::mutex lock_;
  State state_ = State::Pending;
  std::optional<CaptureOutcome> outcome_;
};

/// The body of the toolkit's callback, called at most once.
void deliver_capture(const std::weak_ptr<CaptureSlot>& slot, std::shared_ptr<const CaptureImage> image);

/// The requester's handle: cancels the slot when dropped.
class CaptureHandle {
 public:
  explicit CaptureHandle(std::shared_ptr<CaptureSlot> slot) : slot_(std::move(slot)) {}
  CaptureHandle(CaptureHandle&&) noexcept = default;
  CaptureHandle& operator=(CaptureHandle&&) noexcept = default;
  ~CaptureHandle() {
    if (slot_) slot_->cancel();
  }
  CaptureSlot& slot() { return *slot_; }

 private:
  std::shared_ptr<CaptureSlot> slot_;
};

using CaptureCallback = std::function<void(std::shared_ptr<const CaptureImage>)>;

struct CaptureRequest {
  CaptureHandle handle;
  CaptureCallback callback;  ///< one-shot
};

CaptureRequest request_capture(CaptureSlot::Repaint repaint, std::uint64_t viewport, std::uint64_t budget);

}  // namespace quodra::dock
