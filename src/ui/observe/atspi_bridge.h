// The controls of the last frame handed to the desktop's assistive technology (screen
// readers, over AT-SPI): the same record the control channel lists, as an accessibility
// tree, and the requests the readers make of its controls, back to the next frame.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/observe/observe_ui.h"

namespace quodra::ui {

/// What one frame hands to assistive technology: the window, its controls as the frame
/// recorded them (in interface points from the window's corner), the windows and groups
/// that hold them, and the keyboard focus.
struct AccessSnapshot {
  std::string title;
  int window_x = 0, window_y = 0;  ///< the window's corner on the screen, in pixels
  double zoom = 1;                 ///< pixels per interface point
  std::vector<ObservedElement> controls;
  std::vector<ObservedElement> regions;
  std::optional<std::uint64_t> focused;
  friend bool operator==(const AccessSnapshot&, const AccessSnapshot&) = default;
};

/// The keyboard focus a screen reader follows: the text field being typed into, else
/// the control the keyboard navigation is on.
std::optional<std::uint64_t> access_focus(const ObservedControls& controls);

/// Runs on a thread of its own, which alone touches the accessibility toolkit. It joins
/// the desktop's accessibility bus only once the desktop says assistive technology is on
/// (and follows it going on later); until then the frame pays one atomic read.
class AtspiBridge {
 public:
  /// `wake` is called from the bridge's thread when the frame has work: the bridge went
  /// active, or a request arrived. Nothing is started without a session bus.
  static std::unique_ptr<AtspiBridge> start(std::function<void()> wake);
  ~AtspiBridge();
  AtspiBridge(const AtspiBridge&) = delete;
  AtspiBridge& operator=(const AtspiBridge&) = delete;

  /// Whether assistive technology listens, so that frames should publish.
  bool active() const;
  /// Hands the frame's tree over; a tree equal to the last one costs a comparison.
  void publish(AccessSnapshot snapshot);
  /// The requests that arrived since the last call, in order.
  std::vector<AccessRequest> take_requests();

  struct Impl;

 private:
  explicit AtspiBridge(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace quodra::ui
