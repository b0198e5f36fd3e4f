/*
 * Carries a screenshot from the toolkit's callback to the polling requester through a state
 * guarded by a mutex. A delivery is checked first and stored only while the slot is Pending, which
 * makes it Ready; take() turns Ready into Taken, and cancel() ends in Cancelled from any state. An
 * image arriving after a cancel is therefore dropped.
 */
#include "dock/capture_slot.h"

#include <atomic>

#include <fmt/format.h>

namespace quodra::dock {

std::string CaptureError::message() const {
  switch (kind) {
    case Kind::DimensionsOverflow:
      return fmt::format("screenshot dimensions {}\u00d7{} overflow the checked pixel or byte count", a, b);
    case Kind::PixelCountMismatch: return fmt::format("screenshot has {} pixels for its {}\u00d7{} dimensions", c, a, b);
    case Kind::OverBudget: return fmt::format("screenshot uses {} bytes, over the {}-byte per-image limit", a, b);
  }
  return {};
}

CaptureOutcome check_capture(std::shared_ptr<const CaptureImage> image, std::uint64_t budget) {
  const std::uint64_t w = image ? image->width : 0, h = image ? image->height : 0;
  const std::uint64_t n = image ? image->pixel_count() : 0;
  using K = CaptureError::Kind;
  if (w == 0 || h == 0) return CaptureError{K::PixelCountMismatch, w, h, n};
  std::uint64_t pixels = 0;
  // The bound of 2^62 keeps 4 * pixels below from wrapping: 2^62 pixels would come out as 0 bytes
  // and pass any budget.
  if (__builtin_mul_overflow(w, h, &pixels) || pixels >= (std::uint64_t{1} << 62))
    return CaptureError{K::DimensionsOverflow, w, h};
  // pixel_count() rounds down, so 17 bytes would count as 4 pixels; the remainder test catches the
  // stray byte.
  if (n != pixels || image->rgba.size() % 4 != 0) return CaptureError{K::PixelCountMismatch, w, h, n};
  if (4 * pixels > budget) return CaptureError{K::OverBudget, 4 * pixels, budget};
  return image;
}

std::optional<CaptureOutcome> CaptureSlot::take() {
  std::lock_guard guard(lock_);
  if (state_ != State::Ready) return std::nullopt;
  state_ = State::Taken;
  auto out = std::move(outcome_);
  outcome_.reset();
  return out;
}

void CaptureSlot::cancel() {
  std::optional<CaptureOutcome> held;
  {
    std::lock_guard guard(lock_);
    held = std::move(outcome_);
    outcome_.reset();
    state_ = State::Cancelled;
  }
  // `held` releases its image here, outside the lock.
}

void deliver_capture(const std::weak_ptr<CaptureSlot>& weak, std::shared_ptr<const CaptureImage> image) {
  std::shared_ptr<CaptureSlot> slot = weak.lock();
  if (!slot) return;
  CaptureOutcome outcome = check_capture(std::move(image), slot->budget_);
  bool stored = false;
  {
    std::lock_guard guard(slot->lock_);
    if (slot->state_ == CaptureSlot::State::Pending) {
      slot->outcome_ = std::move(outcome);
      slot->state_ = CaptureSlot::State::Ready;
      stored = true;
    }
  }
  // Called after the lock is released, so a repaint that calls take() at once does not deadlock.
  if (stored && slot->repaint_) slot->repaint_(slot->viewport_);
}

CaptureRequest request_capture(CaptureSlot::Repaint repaint, std::uint64_t viewport, std::uint64_t budget) {
  auto slot = std::make_shared<CaptureSlot>(std::move(repaint), viewport, budget);
  std::weak_ptr<CaptureSlot> weak = slot;
  // Shared, because copies of a std::function copy its captures; all copies of the callback must
  // use up the same single shot.
  auto once = std::make_shared<std::atomic<bool>>(false);
  auto callback = [weak, once](std::shared_ptr<const CaptureImage> image) {
    if (once->exchange(true)) return;
    deliver_capture(weak, std::move(image));
  };
  return {CaptureHandle(std::move(slot)), std::move(callback)};
}

}  // namespace quodra::dock
