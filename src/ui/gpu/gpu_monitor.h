// The record GL errors and context loss are kept in between the renderer, which
// reports them from wherever it finds them, and the shell, which polls it once a frame
// and shows a notice. Nothing here stops the program.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace quodra::ui::gpu {

/// What changed since the last notice: the latest message, the errors so far and
/// whether the context was lost.
struct GpuNotice {
  std::string message;
  std::uint64_t error_count = 0;
  bool lost = false;
};

/// The recorded text of a GL error code and where it was found: "Out of Memory" alone
/// for running out of memory, else "GL invalid enum before the canvas draw" and the like.
std::string gl_error_text(std::uint32_t error, std::string_view where);

/// An info line under the renderer's log target.
void log_gpu_info(std::string_view line);

/// Shared by the renderer and the shell; every operation takes the one lock.
class GpuDeviceMonitor {
 public:
  /// Counts the error and keeps its text; the first ten errors and every thousandth
  /// are logged, the others only counted, so a broken driver cannot flood the log.
  void record_gpu_error(std::string_view message);
  /// The context was lost; "destroyed" (the program released it) is ignored.
  void record_device_lost(std::string_view reason, std::string_view message);
  /// None when nothing changed since the last notice that was given.
  std::optional<GpuNotice> take_gpu_notice();

  /// The current record, for the inspection report.
  GpuNotice snapshot() const;

 private:
  mutable std::mutex mutex_;
  std::string message_;
  std::uint64_t error_count_ = 0, reported_count_ = 0;
  bool lost_ = false, reported_lost_ = false;
};

/// The renderer's handler of a GL error found at `where`: the error's text
/// (`gl_error_text`) goes to the monitor's record.
void on_gpu_error(GpuDeviceMonitor& monitor, std::uint32_t error, std::string_view where);

}  // namespace quodra::ui::gpu
