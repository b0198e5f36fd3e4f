// GL errors and context loss, kept for the shell's notice.
#include "ui/gpu/gpu_monitor.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <spdlog/spdlog.h>

namespace quodra::ui::gpu {

std::string gl_error_text(std::uint32_t error, std::string_view where) {
  // Running out of memory is one condition wherever it showed, so it reads the same.
  if (error == GL_OUT_OF_MEMORY) return "Out of Memory";
  // A code the switch doesn't list keeps the name "error". An invalid value found at "upload"
  // reads "GL invalid value upload".
  const char* name = "error";
  switch (error) {
    case GL_INVALID_ENUM: name = "invalid enum"; break;
    case GL_INVALID_VALUE: name = "invalid value"; break;
    case GL_INVALID_OPERATION: name = "invalid operation"; break;
    case GL_INVALID_FRAMEBUFFER_OPERATION: name = "invalid framebuffer operation"; break;
    default: break;
  }
  return std::string("GL ") + name + " " + std::string(where);
}

namespace {

// Finds the logger by name, or clones the default one so that it writes to the same sinks. The
// result can be null, so callers test it.
std::shared_ptr<spdlog::logger> gpu_logger() {
  static constexpr const char* kTarget = "vantel_ui::gpu";
  auto logger = spdlog::get(kTarget);
  if (!logger) {
    try {
      logger = spdlog::default_logger()->clone(kTarget);
      // Registering throws when the name is already taken, which is the case the catch below
      // handles.
      spdlog::register_logger(logger);
    } catch (const spdlog::spdlog_ex&) {
      logger = spdlog::get(kTarget);  // another thread registered it first
    }
  }
  return logger;
}

}  // namespace

void on_gpu_error(GpuDeviceMonitor& monitor, std::uint32_t error, std::string_view where) {
  monitor.record_gpu_error(gl_error_text(error, where));
}

void log_gpu_info(std::string_view line) {
  if (auto log = gpu_logger()) log->info("{}", line);
}

void GpuDeviceMonitor::record_gpu_error(std::string_view message) {
  std::lock_guard lock(mutex_);
  ++error_count_;
  // The count is raised first, so errors 1 to 10, 1000, 2000 and so on are logged.
  if (error_count_ < 11 || error_count_ % 1000 == 0)
    if (auto log = gpu_logger()) log->error("gpu error {}: {}", error_count_, message);
  // Kept for unlogged errors too, so a notice carries the latest text.
  message_ = message;
}

// Leaves the error count alone; the changed flag is enough to produce a notice.
void GpuDeviceMonitor::record_device_lost(std::string_view reason, std::string_view message) {
  if (reason == "destroyed") return;
  if (auto log = gpu_logger()) log->error("gpu device lost ({}): {}", reason, message);
  std::lock_guard lock(mutex_);
  lost_ = true;
  message_ = message;
}

// Three errors between two polls give one notice with the last message and count 3; the next poll
// gives none.
std::optional<GpuNotice> GpuDeviceMonitor::take_gpu_notice() {
  std::lock_guard lock(mutex_);
  if (error_count_ == reported_count_ && lost_ == reported_lost_) return std::nullopt;
  reported_count_ = error_count_;
  reported_lost_ = lost_;
  return GpuNotice{message_, error_count_, lost_};
}

// Leaves the reported values untouched, so reading it doesn't use up a pending notice.
GpuNotice GpuDeviceMonitor::snapshot() const {
  std::lock_guard lock(mutex_);
  return {message_, error_count_, lost_};
}

}  // namespace quodra::ui::gpu
