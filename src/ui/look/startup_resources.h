// Values the desktop interface computes once, by their first user, and then shares with
// every thread: which installed fonts serve the scripts of the interface languages,
// whether Hangul can be drawn, the update descriptor, the private screenshot folder and
// the origin of the interface clock. Every accessor is safe from any thread; the first
// callers of one value wait for its one computation.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text/font_face.h"
#include "text/system_font_files.h"

namespace quodra::ui {

/// The interface font candidates, best first: the regular faces fontconfig ranks first
/// for "sans-serif" (at most two files).
const std::vector<std::string>& interface_font_files();
/// The first interface font candidate that covers Vietnamese.
const std::optional<std::string>& vietnamese_font_file();
/// The best installed face that fontconfig says covers Japanese / Simplified Chinese /
/// Arabic / Korean.
const std::optional<text::SystemFontFile>& japanese_font_file();
const std::optional<text::SystemFontFile>& chinese_font_file();
const std::optional<text::SystemFontFile>& first_fallback_font_file();
/// The symbols of the interface's own texts that common interface fonts lack: ↩ and ⌘
/// (the macOS finish hint).
inline constexpr char32_t kInterfaceSymbols[] = {U'\u21A9', U'\u2318'};
/// The best installed regular "sans-serif" face that has every one of kInterfaceSymbols.
const std::optional<text::SystemFontFile>& symbol_font_file();
/// The Korean interface font: the first built-in face of the scripts Hang or Kore that
/// parses, else the installed Korean face that reads within the cap and parses.
const std::optional<text::FontFace>& korean_interface_font();
/// The distinct Hangul characters, in code-point order, of "한국어" and the Korean catalogue.
const std::vector<char32_t>& hangul_characters();
/// Whether the Chinese font, or else the first built-in Regular face of the scripts
/// Jpan, Hans or Hant, has a glyph for every character of `hangul_characters`.
bool hangul_covered_by_cjk_fallback();

/// What the update check and the updater window are told about this program.
struct UpdateDescriptor {
  std::string program_id;
  std::string display_name;
  std::string description;
  std::string repository;  // owner/name
  std::vector<std::string> extra_assets;
  std::vector<std::string> extra_channels;
  std::string publisher;
  std::string trusted_keys;  // '#' comment lines and one public key per line
  std::span<const std::uint8_t> icon_png;
  std::optional<std::array<std::uint8_t, 3>> accent;
};
/// The descriptor as built, before any override.
UpdateDescriptor default_update_descriptor();
/// The number of public keys the updater reads from a trusted-keys text; 0 when any
/// line that is neither blank nor a '#' comment is not a key.
std::size_t trusted_key_count(std::string_view keys);
/// Whether a text is an owner/name repository: at most 100 characters, exactly one '/',
/// both parts non-empty ASCII letters, digits, '-', '.' and '_', neither "." nor "..".
bool is_repository_name(std::string_view text);
/// A copy whose repository is the override, when the descriptor has at least one trusted
/// key and the override is a repository name; otherwise an unchanged copy.
UpdateDescriptor apply_repository_override(const UpdateDescriptor& base, const std::optional<std::string>& override_text);
/// QUODRA_UPDATE_REPO when it is set, whatever its bytes.
const std::optional<std::string>& update_repository_override();
/// The default descriptor with the override applied (logged under "vantel_ui::update").
const UpdateDescriptor& update_descriptor();

/// The one counter that numbers screenshot folders and files alike.
std::atomic<std::uint64_t>& screenshot_counter();
/// A stamp of milliseconds as the folder name writes it: the bits of the double in hex.
std::string screenshot_stamp_text(double ms);
/// A new private (0700) folder "vantel-shots-<pid>-<stamp>-<n>" for screenshots under
/// the system's temporary folder; after 32 names that were all taken, the error "could
/// not create a private screenshot directory".
std::expected<std::string, std::string> create_screenshot_folder();
/// `create_screenshot_folder`, once per run.
const std::expected<std::string, std::string>& screenshot_folder();

/// The monotonic instant of the first use; notices and fault streaks count their times
/// from it.
std::chrono::steady_clock::time_point interface_clock_origin();
/// Milliseconds since `interface_clock_origin` (0 when the clock reads earlier).
double interface_clock_ms();

/// Whether family `a` sorts before `b` among fallback fonts: `a`'s name contains "Gothic" or
/// "Sans" (case matters) and `b`'s contains neither.
bool prefers_sans_family(std::string_view a, std::string_view b);

/// Stable orders of font lists: names containing "Gothic" or "Sans" first; faces with the
/// script "Hans" first.
template <class T, class Name>
void order_fonts_gothic_sans_first(std::vector<T>& fonts, Name name);
template <class T, class Scripts>
void order_fonts_hans_first(std::vector<T>& fonts, Scripts has_hans);

}  // namespace quodra::ui

#include <algorithm>

template <class T, class Name>
void quodra::ui::order_fonts_gothic_sans_first(std::vector<T>& fonts, Name name) {
  std::stable_sort(fonts.begin(), fonts.end(),
                   [&](const T& a, const T& b) { return prefers_sans_family(name(a), name(b)); });
}

template <class T, class Scripts>
void quodra::ui::order_fonts_hans_first(std::vector<T>& fonts, Scripts has_hans) {
  std::stable_partition(fonts.begin(), fonts.end(), [&](const T& f) { return has_hans(f); });
}
