// "ui.render": the active drawing's current space drawn into a PNG without the window,
// framed on its extents, the current view or a window in drawing units, answered as
// Base64 text and, for clients other than the assistant, written to a file as well.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/json_value.h"

namespace quodra::ui {

struct AppState;

/// No side of the picture is smaller or larger than these.
inline constexpr std::uint32_t kMinRenderSide = 16, kMaxRenderSide = 8192;

struct RenderedPicture {
  std::vector<std::uint8_t> png;
  std::uint32_t width = 0, height = 0;
};
/// The active drawing drawn as "ui.render" draws it for these parameters ("path" aside).
std::expected<RenderedPicture, std::string> render_drawing_png(AppState& app, const base::JsonValue& params);

std::expected<base::JsonValue, std::string> render_request(AppState& app, const base::JsonValue& params,
                                                           bool from_assistant);
/// {"bytes", "height", "path" (when written), "pngBase64", "width"}.
base::JsonValue render_reply_json(std::span<const std::uint8_t> png, std::uint32_t width, std::uint32_t height,
                                  const std::optional<std::string>& written_path);

}  // namespace quodra::ui
