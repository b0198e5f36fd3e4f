#include "dock/native_place.h"

#include <limits>

#include <gtest/gtest.h>

#include "dock/dock_test_models.h"

namespace quodra::dock {
namespace {

using testing::NaN;

const Monitor kLeft{"left", {0, 0, 1920, 1080}, 1};
const Monitor kRight{"right", {1920, 0, 1920, 1080}, 1};

TEST(NativePlace, SanitizeReplacesAndClamps) {
  EXPECT_EQ(sanitize_window_rect({NaN, 50, 10, 5000000}), (DockRect{0, 50, 160, 16384}));
  EXPECT_EQ(sanitize_window_rect({NaN, NaN, NaN, NaN}), kDefaultNativeRect);
  EXPECT_EQ(sanitize_window_rect({-1e9f, 1e9f, 5000, 50}), (DockRect{-100000, 100000, 5000, 100}));
}

TEST(NativePlace, KeepVisibleTable) {
  struct Case {
    DockRect given, expected;
  };
  const Case cases[] = {
      {{1890, 100, 300, 200}, {1620, 100, 300, 200}},  // 30 points on the monitor: pulled in
      {{1880, 100, 300, 200}, {1880, 100, 300, 200}},  // 40 points: stays
      {{100, -10, 300, 200}, {100, 0, 300, 200}},      // 8 points of the top strip: moved down
      {{100, -9, 300, 200}, {100, -9, 300, 200}},      // 9 points: stays
      {{5000, 5000, 300, 200}, {1620, 880, 300, 200}},  // off every monitor
  };
  for (const Case& c : cases) EXPECT_EQ(keep_window_visible(c.given, {kLeft}), c.expected) << c.given.x;
  // Without monitors nothing is known to be off screen.
  EXPECT_EQ(keep_window_visible({5000, 5000, 300, 200}, {}), (DockRect{5000, 5000, 300, 200}));
}

TEST(NativePlace, MonitorForRect) {
  EXPECT_EQ(monitor_for_rect({kLeft, kRight}, {2000, 10, 100, 100})->name, "right");
  // Centre between and below both: the nearest, the earlier on ties.
  EXPECT_EQ(monitor_for_rect({kLeft, kRight}, {1900, 2000, 40, 40})->name, "left");
  EXPECT_EQ(monitor_for_rect({kLeft, kRight}, {5000, 100, 40, 40})->name, "right");
  const Monitor broken{"x", {NaN, 0, 100, 100}, 1};
  EXPECT_FALSE(monitor_for_rect({broken}, {0, 0, 200, 200}));
}

TEST(NativePlace, RestoreOnRememberedMonitor) {
  const std::optional<ScreenRect> main_window = ScreenRect{0, 0, 1200, 800};
  const DockRect r{2020, 100, 300, 200};
  // Unchanged monitor, window visible: where it was.
  EXPECT_EQ(place_native_window(r, kRight, {kLeft, kRight}, main_window, {}), r);
  // Found by name 1920 points further right: it moves along.
  Monitor moved = kRight;
  moved.rect.x = 3840;
  EXPECT_EQ(place_native_window(r, kRight, {kLeft, moved}, main_window, {}), (DockRect{3940, 100, 300, 200}));
  // Resolution doubled: the offset from the monitor's corner doubles.
  Monitor bigger = kRight;
  bigger.rect = {1920, 0, 3840, 2160};
  EXPECT_EQ(place_native_window(r, kRight, {kLeft, bigger}, main_window, {}), (DockRect{2120, 200, 300, 200}));
  // Remembered with no usable size, found by name elsewhere: the offset is kept unscaled.
  Monitor sizeless = kRight;
  sizeless.rect.width = 0;
  EXPECT_EQ(place_native_window(r, sizeless, {kLeft, moved}, main_window, {}), (DockRect{3940, 100, 300, 200}));
  // Gone: the main window's monitor, same offset.
  EXPECT_EQ(place_native_window(r, kRight, {kLeft}, main_window, {}), (DockRect{100, 100, 300, 200}));
  // No monitors reported: the tile of the remembered size holding the main window's centre.
  const std::optional<ScreenRect> far_main = ScreenRect{2000, 0, 3000, 800};
  EXPECT_EQ(place_native_window({10, 10, 300, 200}, std::nullopt, {}, far_main, MonitorSize{1920, 1080}),
            (DockRect{1920, 10, 300, 200}));
  // A stored monitor gone and the window far away: on a current monitor, top strip reachable.
  const DockRect restored = place_native_window({9000, -500, 300, 200}, kRight, {kLeft}, main_window, {});
  EXPECT_TRUE(visible_enough(restored, kLeft.rect));
}

TEST(NativePlace, AreaAtPoint) {
  const std::vector<NativeArea> areas{{7, {0, 0, 100, 100}}, {8, {50, 50, 150, 150}}, {9, {0, 0, 500, 500}}};
  const std::optional<ScreenRect> main_area = ScreenRect{0, 0, 400, 400};
  EXPECT_EQ(area_at_point({60, 60}, areas, 2, main_area, std::nullopt), (AreaHit{7, {60, 60}}));
  // The dragged window is skipped even when it is in front.
  EXPECT_EQ(area_at_point({60, 60}, areas, 2, main_area, 7), (AreaHit{8, {10, 10}}));
  // Below the main window only where the main window is not.
  EXPECT_EQ(area_at_point({200, 200}, areas, 2, main_area, std::nullopt), (AreaHit{std::nullopt, {200, 200}}));
  EXPECT_EQ(area_at_point({450, 450}, areas, 2, main_area, std::nullopt), (AreaHit{9, {450, 450}}));
  EXPECT_FALSE(area_at_point({NaN, 1}, areas, 2, main_area, std::nullopt));
  EXPECT_FALSE(area_at_point({900, 900}, areas, 2, main_area, std::nullopt));
}

}  // namespace
}  // namespace quodra::dock
