#include "ui/control/screenshot_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "engine/files/guarded_files.h"
#include "render/raster_png.h"
#include "ui/control/control_answers.h"
#include "ui/shell/app_state.h"

namespace quodra::ui {

namespace {

using Json = nlohmann::json;

constexpr int kDirAttempts = 32;
constexpr int kFileAttempts = 64;

std::atomic<std::uint64_t> g_shot_counter{0};

std::expected<std::filesystem::path, std::string>& screenshot_dir() {
  static std::once_flag once;
  static std::expected<std::filesystem::path, std::string> dir = std::unexpected(std::string());
  std::call_once(once, [] { dir = private_screenshot_dir(); });
  return dir;
}

Json failure(std::string text, std::uint64_t request) {
  return Json{{"error", std::move(text)}, {"ok", false}, {"request", request}};
}

Json success(const std::string& path, const CapturedPicture& p, std::uint64_t request) {
  return Json{{"ok", true}, {"request", request}, {"result", {{"height", p.height}, {"path", path}, {"width", p.width}}}};
}

std::optional<std::vector<std::uint8_t>> encode_png(const CapturedPicture& p) {
  const std::size_t count = std::size_t(p.width * p.height);
  std::vector<std::uint32_t> words;
  words.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* c = p.rgba.data() + 4 * i;
    words.push_back(0xFF000000u | std::uint32_t(c[0]) << 16 | std::uint32_t(c[1]) << 8 | c[2]);
  }
  return render::encode_png_xrgb(words.data(), std::uint32_t(p.width), std::uint32_t(p.height));
}

bool is_plain_folder(const std::filesystem::path& dir, std::error_code& ec) {
  std::filesystem::file_status s = std::filesystem::symlink_status(dir, ec);
  return !ec && s.type() == std::filesystem::file_type::directory;
}

// The folder as this run made it: made again under the same name when it went away,
// refused when something else took its name.
std::expected<void, std::string> check_folder(const std::filesystem::path& dir) {
  std::error_code ec;
  if (is_plain_folder(dir, ec)) return {};
  if (::mkdir(dir.c_str(), 0700) == 0) return {};
  if (errno != EEXIST) return std::unexpected(std::string(std::strerror(errno)));
  if (is_plain_folder(dir, ec)) return {};
  if (ec) return std::unexpected(ec.message());
  return std::unexpected(std::string("the screenshot directory was replaced"));
}

std::expected<std::string, std::string> write_in_private_folder(const std::vector<std::uint8_t>& png,
                                                                std::uint64_t request) {
  auto& dir = screenshot_dir();
  if (!dir) return std::unexpected(dir.error());
  if (auto ok = check_folder(*dir); !ok) return std::unexpected(ok.error());
  for (int attempt = 0; attempt < kFileAttempts; ++attempt) {
    const std::uint64_t n = g_shot_counter.fetch_add(1);
    const std::filesystem::path file = *dir / fmt::format("vantel-shot-{}-{}.png", request, n);
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return std::unexpected(std::string(std::strerror(errno)));
    std::size_t done = 0;
    while (done < png.size()) {
      ssize_t w = ::write(fd, png.data() + done, png.size() - done);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) break;
      done += std::size_t(w);
    }
    const int write_errno = errno;
    const bool closed = ::close(fd) == 0;
    if (done < png.size() || !closed) {
      ::unlink(file.c_str());
      return std::unexpected(std::string(std::strerror(done < png.size() ? write_errno : errno)));
    }
    return file.string();
  }
  return std::unexpected(std::string("could not allocate a unique screenshot file"));
}

}  // namespace

std::expected<std::filesystem::path, std::string> private_screenshot_dir() {
  std::error_code ec;
  std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  if (ec) return std::unexpected(ec.message());
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const double stamp = since.count() < 0 ? 0.0 : std::chrono::duration<double, std::milli>(since).count();
  for (int attempt = 0; attempt < kDirAttempts; ++attempt) {
    const std::uint64_t n = g_shot_counter.fetch_add(1);
    std::filesystem::path dir =
        base / fmt::format("vantel-shots-{}-{:x}-{}", ::getpid(), std::bit_cast<std::uint64_t>(stamp), n);
    if (::mkdir(dir.c_str(), 0700) == 0) return dir;
    if (errno != EEXIST) return std::unexpected(std::string(std::strerror(errno)));
  }
  return std::unexpected(std::string("could not create a private screenshot directory"));
}

base::JsonValue write_control_screenshot(const CapturedPicture& p, const std::optional<std::string>& path,
                                         std::uint64_t request) {
  std::uint64_t count = 0;
  if (__builtin_mul_overflow(p.width, p.height, &count) || count >= (std::uint64_t(1) << 62))
    return failure("screenshot dimensions overflow", request);
  if (p.width > UINT32_MAX || p.height > UINT32_MAX || p.rgba.size() / 4 < count) return failure("bad image", request);
  std::optional<std::vector<std::uint8_t>> png = encode_png(p);
  if (!png) return failure("the picture could not be encoded as PNG", request);
  if (path) {
    const std::string ext = base::ascii_to_lower(std::filesystem::path(*path).extension().string());
    if (ext != ".png")
      return failure(fmt::format("no image format is written for the file name `{}` (use .png)", *path), request);
    std::string_view bytes(reinterpret_cast<const char*>(png->data()), png->size());
    if (auto w = engine::write_file_atomic(*path, bytes); !w)
      return failure(w.error().message, request);
    return success(*path, p, request);
  }
  auto written = write_in_private_folder(*png, request);
  if (!written) return failure(written.error(), request);
  return success(*written, p, request);
}

void answer_screenshots(AppState& app, const std::function<std::optional<CapturedPicture>()>& capture) {
  if (app.control.screenshots.empty()) return;
  std::vector<PendingScreenshot> pending = std::move(app.control.screenshots);
  app.control.screenshots.clear();
  std::optional<CapturedPicture> picture = capture ? capture() : std::nullopt;
  for (PendingScreenshot& shot : pending) {
    base::JsonValue reply = picture ? write_control_screenshot(*picture, shot.path, shot.request)
                                    : base::JsonValue(failure("the window could not be captured", shot.request));
    shot.reply.send(with_session_state(std::move(reply), app.session));
  }
}

}  // namespace quodra::ui
