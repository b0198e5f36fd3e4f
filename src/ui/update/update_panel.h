// The desktop program's update panel: "Check for Updates…", the updater driven once a
// frame (with one automatic check per run), the startup prompt of an offer and the
// check-result window.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace quodra::update {
struct AppDescriptor;
}

namespace quodra::ui {

struct AppState;

using Rgb3 = std::array<std::uint8_t, 3>;

/// The colours of the update windows: the interface theme's dark or light set and the
/// app's accent, with black or white text on the accent, whichever contrasts more.
struct PromptPalette {
  Rgb3 background, border, text, weak_text, accent, on_accent;
  bool dark = true;
};
PromptPalette prompt_palette(bool dark, const std::optional<Rgb3>& accent);

/// A program's picture as the update windows show it: rows from the top, 8-bit RGBA.
struct IconImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};
/// Decodes the PNG picture of a program; none when it does not decode.
using IconDecoder = std::function<std::optional<IconImage>(std::span<const std::uint8_t> png)>;

/// Plugs the panel into the shell's interface commands and prompts; the panel lives as
/// long as those services. `program` is the program kept up to date, `version_text` its
/// version ("1.0.12 (revision)": the revision is not compared) and `decode_icon` shows its
/// picture. The automatic check runs once, at the first frame, when the program has a
/// settings folder and the updater holds a key to verify releases with (without one
/// nothing could be offered, so no request is made).
void install_update_panel(AppState& app, const update::AppDescriptor& program, std::string_view version_text,
                          IconDecoder decode_icon);

}  // namespace quodra::ui
