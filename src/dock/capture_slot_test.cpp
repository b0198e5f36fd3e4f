/*
 * Tests the image checks, the error messages and the life of a slot from request to delivery. The
 * slot tests go through request_capture() and call the returned callback by hand, in place of the
 * toolkit. Counters in the repaint functions show whether a delivery was stored.
 */
#include "dock/capture_slot.h"

#include <thread>

#include <gtest/gtest.h>

namespace quodra::dock {
namespace {

// The pixel count is independent of the width and height, so a test can claim huge dimensions
// without allocating them.
std::shared_ptr<const CaptureImage> image(std::uint64_t w, std::uint64_t h, std::size_t pixels) {
  auto img = std::make_shared<CaptureImage>();
  img->width = w;
  img->height = h;
  img->rgba.assign(pixels * 4, 7);
  return img;
}

std::optional<CaptureError> capture_error_of(const CaptureOutcome& o) {
  if (auto* e = std::get_if<CaptureError>(&o)) return *e;
  return std::nullopt;
}

TEST(CaptureSlot, ChecksTheDeliveredImage) {
  using K = CaptureError::Kind;
  EXPECT_EQ(capture_error_of(check_capture(image(0, 100, 3), 1000)), (CaptureError{K::PixelCountMismatch, 0, 100, 3}));
  EXPECT_EQ(capture_error_of(check_capture(image(2, 2, 3), 1000)), (CaptureError{K::PixelCountMismatch, 2, 2, 3}));
  // The product is exactly 2^62, which still fits 64 bits and is refused by the bound alone; the
  // next case really overflows.
  EXPECT_EQ(capture_error_of(check_capture(image(1ULL << 31, 1ULL << 31, 0), kScreenshotBudget)),
            (CaptureError{K::DimensionsOverflow, 1ULL << 31, 1ULL << 31}));
  EXPECT_EQ(capture_error_of(check_capture(image(~0ULL, 2, 0), kScreenshotBudget)),
            (CaptureError{K::DimensionsOverflow, ~0ULL, 2}));
  // Four pixels need 16 bytes: a budget of 15 fails and one of 16 passes, so the limit itself is
  // allowed.
  EXPECT_EQ(capture_error_of(check_capture(image(2, 2, 4), 15)), (CaptureError{K::OverBudget, 16, 15}));
  EXPECT_FALSE(capture_error_of(check_capture(image(2, 2, 4), 16)));

  EXPECT_EQ((CaptureError{K::OverBudget, 67125248, kScreenshotBudget}).message(),
            "screenshot uses 67125248 bytes, over the 67108864-byte per-image limit");
  EXPECT_EQ((CaptureError{K::PixelCountMismatch, 0, 100, 3}).message(), "screenshot has 3 pixels for its 0\u00d7100 dimensions");
  EXPECT_EQ((CaptureError{K::DimensionsOverflow, 4, 5}).message(),
            "screenshot dimensions 4\u00d75 overflow the checked pixel or byte count");
}

TEST(CaptureSlot, TakenOnceAndRepaintedOnce) {
  int repaints = 0;
  auto req = request_capture([&](std::uint64_t vp) { repaints += vp == 9; }, 9, 1000);
  EXPECT_FALSE(req.handle.slot().take());
  // Joining before repaints is read lets a plain int serve as the counter.
  std::thread([&] { req.callback(image(2, 2, 4)); }).join();
  req.callback(image(3, 3, 9));  // a second call is ignored
  EXPECT_EQ(repaints, 1);
  auto first = req.handle.slot().take();
  ASSERT_TRUE(first);
  EXPECT_EQ(std::get<0>(*first)->width, 2u);
  EXPECT_FALSE(req.handle.slot().take());
}

TEST(CaptureSlot, CancelledOrDroppedSlotsDiscardTheImage) {
  int repaints = 0;
  auto cancelled = request_capture([&](std::uint64_t) { ++repaints; }, 1, 1000);
  cancelled.handle.slot().cancel();
  auto img = image(2, 2, 4);
  cancelled.callback(img);
  EXPECT_FALSE(cancelled.handle.slot().take());
  EXPECT_EQ(repaints, 0);

  std::function<void(std::shared_ptr<const CaptureImage>)> callback;
  {
    auto dropped = request_capture([&](std::uint64_t) { ++repaints; }, 1, 1000);
    // This copy outlives the request, whose handle cancels the slot at the end of the block.
    callback = dropped.callback;
  }
  callback(img);
  EXPECT_EQ(repaints, 0);
  EXPECT_EQ(img.use_count(), 1);  // nothing kept the image
}

}  // namespace
}  // namespace quodra::dock
