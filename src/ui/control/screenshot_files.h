// Screenshot files of the control channel: the window's picture written to the path the
// client gave, or without one to a fresh file in a private folder that the program makes
// once per run in the temporary folder, so that no existing file is ever overwritten.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "base/json_value.h"

namespace quodra::ui {

struct AppState;
struct CaptureGeometry;
struct CaptureSnapshot;
class ReplySender;

/// Pixels row by row from the top, four bytes each: red, green, blue, alpha.
struct CapturedPicture {
  std::uint64_t width = 0, height = 0;
  std::span<const std::uint8_t> rgba;
};

/// {"ok": true, "request": n, "result": {"height", "path", "width"}} or
/// {"error": text, "ok": false, "request": n}.
base::JsonValue write_control_screenshot(const CapturedPicture& picture, const std::optional<std::string>& path,
                                         std::uint64_t request);

/// A picture may take at most this many bytes, and so may all queued pictures together.
inline constexpr std::uint64_t kScreenshotByteLimit = 67108864;
inline constexpr std::size_t kScreenshotQueueLimit = 4;
inline constexpr std::chrono::milliseconds kScreenshotSettle{120};
inline constexpr std::chrono::seconds kScreenshotDeadline{8};
inline constexpr std::uint32_t kScreenshotSettleFrames = 3;
/// How much longer past the settle time a screenshot waits for the canvas's background
/// rebuild, so that it shows the drawing as the request's view has it.
inline constexpr std::chrono::seconds kScreenshotRebuildWait{6};

/// The pixel size of a picture of the window and the bytes it takes, or why there is
/// none: a side too long to count, or a pixel count past 2^62 - 1.
struct ScreenshotSize {
  std::uint64_t width = 0, height = 0, bytes = 0;
  friend bool operator==(const ScreenshotSize&, const ScreenshotSize&) = default;
};
enum class ScreenshotSizeError : std::uint8_t { SideTooLong, Overflows };
std::expected<ScreenshotSize, ScreenshotSizeError> screenshot_size(const CaptureGeometry& geometry);

/// Takes `now` as the capture state: a change of the content or of the geometry counts
/// in its epoch, a snapshot coming or going in both. `content_only` keeps the stored
/// geometry.
void refresh_capture_state(AppState& app, std::optional<CaptureSnapshot> now, bool content_only);
/// The state as the interface shows it now: the open document, its drawing, the focused
/// control and the toolkit's display size and scale.
std::optional<CaptureSnapshot> current_capture_snapshot(const AppState& app);

/// Numbers a screenshot request and queues it, or answers it at once with why it cannot
/// be taken (the window's size is not known, or the picture is over the budget).
void request_screenshot(AppState& app, std::optional<std::string> path, ReplySender reply,
                        std::chrono::steady_clock::time_point now);
/// At the end of a drawn frame: the queued screenshots that waited their three frames
/// and 120 ms, and whose document, drawing and focus are as asked for, are issued: their callbacks
/// go to `capture_commands` for the window shell to fill from the frame it presents.
void issue_screenshots(AppState& app, std::chrono::steady_clock::time_point now);
/// In the logic frame: answers each screenshot whose picture arrived, or whose deadline
/// passed, or whose document, drawing, focus or window changed since it was asked for.
void poll_screenshots(AppState& app, std::chrono::steady_clock::time_point now);
/// The window's geometry as this frame has it, taken before the frame's requests and
/// polls: a window resized after a picture was issued fails that picture.
void refresh_capture_geometry(AppState& app);
/// Last in the logic frame: while a screenshot waits to be issued the loop keeps painting,
/// also while the window is minimised or hidden.
void keep_painting_for_captures(AppState& app);
/// At exit: every queued screenshot is answered as cancelled.
void cancel_screenshots(AppState& app);

}  // namespace quodra::ui
