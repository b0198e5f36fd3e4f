// Followers of two settings of the desktop: whether the user prefers animations, and
// the colour scheme (dark or light). Each either drains a channel that another thread
// feeds, or asks the system itself, at most once in 3 seconds however many frames run.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace quodra::ui {

/// Values sent by another thread to a follower; never blocks the receiver long.
template <class T>
class FollowerChannel {
 public:
  void send(std::optional<T> value) {
    std::lock_guard lock(mutex_);
    waiting_.push_back(std::move(value));
  }
  std::vector<std::optional<T>> take_all() {
    std::lock_guard lock(mutex_);
    return std::exchange(waiting_, {});
  }

 private:
  std::mutex mutex_;
  std::vector<std::optional<T>> waiting_;
};

/// Asks the system whether animations are preferred; none when it cannot tell.
using AnimationQuery = std::function<std::optional<bool>()>;

/// The desktop's animation setting: GTK's gtk-enable-animations in the user's
/// settings.ini (GTK 4, then GTK 3); none when neither says.
std::optional<bool> desktop_animations_enabled();

class AnimationFollower {
 public:
  explicit AnimationFollower(AnimationQuery query = desktop_animations_enabled) : query_(std::move(query)) {}
  explicit AnimationFollower(std::shared_ptr<FollowerChannel<bool>> channel) : channel_(std::move(channel)) {}

  /// The current value (none before anything is known); called at the start of each
  /// frame's logic.
  std::optional<bool> system_animations_enabled(std::chrono::steady_clock::time_point now);

 private:
  std::shared_ptr<FollowerChannel<bool>> channel_;
  AnimationQuery query_;
  std::optional<bool> known_;
  std::optional<std::chrono::steady_clock::time_point> last_query_;
};

enum class ColorScheme : unsigned char { Dark, Light };

class ColorSchemeFollower {
 public:
  ColorSchemeFollower() = default;
  explicit ColorSchemeFollower(std::shared_ptr<FollowerChannel<ColorScheme>> channel) : channel_(std::move(channel)) {}
  /// Dark or light when known; none leaves the toolkit's own scheme.
  std::optional<ColorScheme> system_color_scheme();

 private:
  std::shared_ptr<FollowerChannel<ColorScheme>> channel_;
  std::optional<ColorScheme> known_;
};

/// The desktop's own animation setting as last read (asked at most once in 3 seconds); a
/// desktop that says nothing counts as allowing them.
bool desktop_allows_animations();

enum class AnimationPref : std::uint8_t;
/// Whether animations play under a choice: for the system's, what the system allows.
bool animations_shown(AnimationPref pref);

}  // namespace quodra::ui
