// Screenshot files of the control channel: the window's picture written to the path the
// client gave, or without one to a fresh file in a private folder that the program makes
// once per run in the temporary folder, so that no existing file is ever overwritten.
#pragma once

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

/// Pixels row by row from the top, four bytes each: red, green, blue, alpha.
struct CapturedPicture {
  std::uint64_t width = 0, height = 0;
  std::span<const std::uint8_t> rgba;
};

/// {"ok": true, "request": n, "result": {"height", "path", "width"}} or
/// {"error": text, "ok": false, "request": n}.
base::JsonValue write_control_screenshot(const CapturedPicture& picture, const std::optional<std::string>& path,
                                         std::uint64_t request);
/// A new folder "vantel-shots-<pid>-<stamp>-<n>" in the temporary folder, readable by
/// its owner only.
std::expected<std::filesystem::path, std::string> private_screenshot_dir();

/// Answers the screenshots asked for in this frame with the picture `capture` takes of
/// it (none when the window could not be read).
void answer_screenshots(AppState& app, const std::function<std::optional<CapturedPicture>()>& capture);

}  // namespace quodra::ui
