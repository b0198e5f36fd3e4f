// Installed font files by role, as fontconfig ranks them: the desktop interface asks for
// its own font and for fonts that can show a given language.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quodra::text {

/// One face of an installed font file.
struct SystemFontFile {
  std::string path;
  std::uint32_t index = 0;
  friend bool operator==(const SystemFontFile&, const SystemFontFile&) = default;
};

/// Regular upright scalable faces for a family name (a generic name such as "sans-serif"
/// works), best match first, each file once, at most `limit`. With a language tag
/// ("ja", "zh-cn", "ar" …) only faces that fontconfig says cover that language are given.
/// With `chars`, only faces whose character map holds every one of them.
/// Empty when fontconfig is unavailable or nothing matches.
std::vector<SystemFontFile> system_font_files(std::string_view family, std::string_view language,
                                              std::size_t limit, std::span<const char32_t> chars = {});

/// The installed face whose family and style are exactly these (fontconfig's names, such
/// as "Noto Sans CJK KR" and "Bold"); none when no such face is installed.
std::optional<SystemFontFile> installed_face(std::string_view family, std::string_view style);

}  // namespace quodra::text
