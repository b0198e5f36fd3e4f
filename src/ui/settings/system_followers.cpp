// The system setting followers.
#include "ui/settings/system_followers.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/ascii.h"
#include "ui/settings/ui_state.h"

namespace quodra::ui {

namespace {

constexpr auto kQueryInterval = std::chrono::seconds(3);

// The key's value in the [Settings] file of one GTK version.
std::optional<bool> gtk_animations(const std::filesystem::path& file) {
  // A file that cannot be opened leaves the stream failed, so the loop is skipped and the result
  // is none.
  std::ifstream in(file);
  std::string line;
  std::optional<bool> found;
  while (in && std::getline(in, line)) {
    std::string_view t = base::trim_ascii(line);
    if (!t.starts_with("gtk-enable-animations")) continue;
    std::size_t eq = t.find('=');
    if (eq == std::string_view::npos) continue;
    std::string value = base::ascii_to_lower(base::trim_ascii(t.substr(eq + 1)));
    // A later line replaces an earlier one; a value that is none of these four words leaves what
    // was found before.
    if (value == "true" || value == "1") found = true;
    if (value == "false" || value == "0") found = false;
  }
  return found;
}

}  // namespace

std::optional<bool> desktop_animations_enabled() {
  std::filesystem::path config;
  // An empty variable counts as unset, for HOME as well.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
    config = xdg;
  else if (const char* home = std::getenv("HOME"); home && *home)
    config = std::filesystem::path(home) / ".config";
  else
    return std::nullopt;
  // The test is whether a value was found, not whether it is true: a GTK 4 file that says false
  // ends the search.
  for (const char* version : {"gtk-4.0", "gtk-3.0"})
    if (auto v = gtk_animations(config / version / "settings.ini")) return v;
  return std::nullopt;
}

std::optional<bool> AnimationFollower::system_animations_enabled(std::chrono::steady_clock::time_point now) {
  if (channel_) {
    // Takes what is waiting in the order sent, so the last real value wins; an empty one does not
    // erase what is known.
    for (std::optional<bool>& v : channel_->take_all())
      if (v) known_ = v;
    return known_;
  }
  // Whole seconds: a query 2.9 s ago is still fresh.
  if (last_query_ && std::chrono::duration_cast<std::chrono::seconds>(now - *last_query_) < kQueryInterval) return known_;
  // Noted before asking, so a query that gives nothing also waits the full interval before the
  // next one.
  last_query_ = now;
  if (query_)
    if (auto v = query_()) known_ = v;
  return known_;
}

std::optional<ColorScheme> ColorSchemeFollower::system_color_scheme() {
  if (channel_)
    for (std::optional<ColorScheme>& v : channel_->take_all())
      if (v) known_ = v;
  // Without a channel nothing ever sets this, and the answer stays none.
  return known_;
}

bool desktop_allows_animations() {
  // One follower for all callers, so they share the 3-second interval. It takes no lock around its
  // known value and query time, so the calls belong on one thread.
  static AnimationFollower follower;
  return follower.system_animations_enabled(std::chrono::steady_clock::now()).value_or(true);
}

// The desktop is asked only for the System choice; the other choices decide by themselves.
bool animations_shown(AnimationPref pref) {
  return pref == AnimationPref::System ? desktop_allows_animations() : pref != AnimationPref::Off;
}

}  // namespace quodra::ui
