/*
 * Takes pictures of the program's window on request and writes them to files, through a queue that
 * is worked across frames. request_screenshot measures the window, refuses what exceeds the
 * budgets and queues the rest; issue_screenshots lets an entry settle and then hands its capture
 * callback to the command list; poll_screenshots collects the outcome, writes the file and
 * replies. They share the capture snapshot and two epoch counters in app.control, by which a
 * change of document, drawing, focus or window geometry is noticed.
 */
#include "ui/control/screenshot_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <utility>
#include <variant>

#include <fmt/format.h>
#include <imgui.h>
#include <nlohmann/json.hpp>

#include "assistant/picture_codecs.h"
#include "base/ascii.h"
#include "engine/files/guarded_files.h"
#include "render/raster_png.h"
#include "ui/control/control_answers.h"
#include "ui/look/startup_resources.h"
#include "ui/shell/app_state.h"

namespace quodra::ui {

namespace {

using Json = nlohmann::json;

// Names tried in the private folder before giving up; only a name that is already taken leads to a
// further attempt.
constexpr int kFileAttempts = 64;

std::expected<std::filesystem::path, std::string> screenshot_dir() {
  const std::expected<std::string, std::string>& folder = screenshot_folder();
  if (!folder) return std::unexpected(folder.error());
  return std::filesystem::path(*folder);
}

Json screenshot_failure(std::string text, std::uint64_t request) {
  return Json{{"error", std::move(text)}, {"ok", false}, {"request", request}};
}

Json success(const std::string& path, const CapturedPicture& p, std::uint64_t request) {
  return Json{{"ok", true}, {"request", request}, {"result", {{"height", p.height}, {"path", path}, {"width", p.width}}}};
}

// Packs each pixel as 0xFFRRGGBB, so the bytes 0x10, 0x20, 0x30 become 0xFF102030 and the
// picture's own alpha is dropped. The length of rgba is not checked here; write_control_screenshot
// does that first.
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
  // symlink_status does not follow links, so a link that points at a directory is not taken for
  // the folder itself.
  std::filesystem::file_status s = std::filesystem::symlink_status(dir, ec);
  return !ec && s.type() == std::filesystem::file_type::directory;
}

// The folder as this run made it: made again under the same name when it went away,
// refused when something else took its name.
std::expected<void, std::string> check_folder(const std::filesystem::path& dir) {
  std::error_code ec;
  if (is_plain_folder(dir, ec)) return {};
  // mkdir tests and creates in one step, and mode 0700 keeps the folder to its owner.
  if (::mkdir(dir.c_str(), 0700) == 0) return {};
  if (errno != EEXIST) return std::unexpected(std::string(std::strerror(errno)));
  // The name exists after all: a folder that appeared since the first look is accepted, anything
  // else holding the name is refused.
  if (is_plain_folder(dir, ec)) return {};
  if (ec) return std::unexpected(ec.message());
  return std::unexpected(std::string("the screenshot directory was replaced"));
}

std::expected<std::string, std::string> write_in_private_folder(const std::vector<std::uint8_t>& png,
                                                                std::uint64_t request) {
  const std::expected<std::filesystem::path, std::string> dir = screenshot_dir();
  if (!dir) return std::unexpected(dir.error());
  if (auto ok = check_folder(*dir); !ok) return std::unexpected(ok.error());
  for (int attempt = 0; attempt < kFileAttempts; ++attempt) {
    const std::uint64_t n = screenshot_counter().fetch_add(1);
    const std::filesystem::path file = *dir / fmt::format("vantel-shot-{}-{}.png", request, n);
    // O_EXCL makes the open fail rather than reuse an existing file or link. A taken name leads to
    // the next counter value; any other error ends the attempts.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return std::unexpected(std::string(std::strerror(errno)));
    std::size_t done = 0;
    while (done < png.size()) {
      // write may take only part of the data, so the loop goes on from done. EINTR is retried; any
      // other failure, or a write of nothing, leaves done short, which is tested below.
      ssize_t w = ::write(fd, png.data() + done, png.size() - done);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) break;
      done += std::size_t(w);
    }
    // Saved before close, which may set errno itself.
    const int write_errno = errno;
    const bool closed = ::close(fd) == 0;
    // An incomplete file is removed, and so is one whose close reported an error, since some write
    // errors show up only there.
    if (done < png.size() || !closed) {
      ::unlink(file.c_str());
      return std::unexpected(std::string(std::strerror(done < png.size() ? write_errno : errno)));
    }
    return file.string();
  }
  return std::unexpected(std::string("could not allocate a unique screenshot file"));
}

}  // namespace

// Checks the sizes, encodes and writes the picture and builds the reply; failures come back as
// replies too. With a path the extension chooses the format, without one a PNG goes to the private
// folder.
base::JsonValue write_control_screenshot(const CapturedPicture& p, const std::optional<std::string>& path,
                                         std::uint64_t request) {
  std::uint64_t count = 0;
  // Below 2^62 pixels, the count times four bytes still fits in 64 bits, which the copies below
  // depend on.
  if (__builtin_mul_overflow(p.width, p.height, &count) || count >= (std::uint64_t(1) << 62))
    return screenshot_failure("screenshot dimensions overflow", request);
  // The sides are narrowed to 32 bits for the encoders, and each pixel needs four bytes of rgba.
  // Surplus bytes are accepted and left out.
  if (p.width > UINT32_MAX || p.height > UINT32_MAX || p.rgba.size() / 4 < count)
    return screenshot_failure("bad image", request);
  std::optional<std::vector<std::uint8_t>> png = encode_png(p);
  if (!png) return screenshot_failure("the picture could not be encoded as PNG", request);
  if (path) {
    // Lower case first, so Shot.JPG is written as JPEG. A name without an extension matches
    // nothing and is refused.
    const std::string ext = base::ascii_to_lower(std::filesystem::path(*path).extension().string());
    std::optional<std::string> other;  // a format other than PNG, chosen by the extension
    if (ext != ".png") {
      if (ext != ".jpg" && ext != ".jpeg" && ext != ".gif" && ext != ".webp" && ext != ".bmp")
        return screenshot_failure(fmt::format("no image format is written for the file name `{}` (use .png, .jpg, "
                                              ".gif, .webp or .bmp)",
                                              *path),
                                  request);
      const std::vector<std::uint8_t> rgba(p.rgba.begin(), p.rgba.begin() + std::ptrdiff_t(count * 4));
      const auto w = std::uint32_t(p.width), h = std::uint32_t(p.height);
      if (ext == ".gif") other = assistant::codecs::encode_gif_rgba(rgba, w, h);
      else if (ext == ".webp") other = assistant::codecs::encode_webp_rgba(rgba, w, h);
      else if (ext == ".bmp") other = assistant::codecs::encode_bmp_rgba(rgba, w, h);
      else {
        std::vector<std::uint8_t> rgb;
        rgb.reserve(count * 3);
        // Copies the first three bytes of each pixel and leaves out the alpha byte, because the
        // JPEG encoder takes RGB.
        for (std::size_t i = 0; i < count; ++i) rgb.insert(rgb.end(), &rgba[4 * i], &rgba[4 * i + 3]);
        other = assistant::codecs::encode_jpeg_rgb(rgb, w, h, 75);
      }
      if (!other) return screenshot_failure(fmt::format("the picture could not be encoded for `{}`", *path), request);
    }
    // Only a view: other and png own the bytes and have to outlive the write.
    std::string_view bytes = other ? std::string_view(*other)
                                   : std::string_view(reinterpret_cast<const char*>(png->data()), png->size());
    if (auto w = engine::write_file_atomic(*path, bytes); !w)
      return screenshot_failure(w.error().message, request);
    return success(*path, p, request);
  }
  auto written = write_in_private_folder(*png, request);
  if (!written) return screenshot_failure(written.error(), request);
  return success(*written, p, request);
}

// Converts the window size from points to pixels and works out the bytes the picture takes: 1280
// by 800 points at 2 pixels per point gives 2560 by 1600 pixels and 16384000 bytes. The texture
// limit caps each side on its own, so a capped size may have other proportions than the window.
std::expected<ScreenshotSize, ScreenshotSizeError> screenshot_size(const CaptureGeometry& g) {
  const auto pixels = [&](float points) -> std::optional<std::uint64_t> {
    const double v = std::round(static_cast<double>(points) * static_cast<double>(g.pixels_per_point));
    // Negated so that NaN ends up here together with zero and negative sizes.
    if (!(v > 0)) return 0;
    // The bound is 2^64. Converting a double that large to a 64-bit integer is undefined, so it is
    // reported before the texture limit could apply.
    if (v >= 18446744073709551616.0) return std::nullopt;
    std::uint64_t n = static_cast<std::uint64_t>(v);
    if (g.max_texture_side != 0) n = std::min(n, g.max_texture_side);
    return n;
  };
  const std::optional<std::uint64_t> w = pixels(g.width), h = pixels(g.height);
  if (!w || !h) return std::unexpected(ScreenshotSizeError::SideTooLong);
  constexpr std::uint64_t kMostPixels = (std::uint64_t{1} << 62) - 1;
  // Dividing avoids a product that might wrap. For a width of 2^32 the quotient is 2^30 - 1, so a
  // height of 2^30 is refused.
  if (*w != 0 && *h > kMostPixels / *w) return std::unexpected(ScreenshotSizeError::Overflows);
  const std::uint64_t count = *w * *h;
  // Four bytes a pixel; a count this large is over every budget anyway.
  const std::uint64_t bytes = count > UINT64_MAX / 4 ? UINT64_MAX : count * 4;
  return ScreenshotSize{*w, *h, bytes};
}

// Replaces the stored snapshot and advances the epoch of each part that differs, so that a queued
// screenshot sees a change by comparing two numbers. A recorded change that is later undone still
// leaves its epoch advanced.
void refresh_capture_state(AppState& app, std::optional<CaptureSnapshot> now, bool content_only) {
  ControlLinks& c = app.control;
  // The geometry is carried over from the stored snapshot here, so its epoch stays put. When
  // either snapshot is missing, nothing changes.
  if (content_only) {
    if (!c.capture_snapshot) return;
    if (now) now->geometry = c.capture_snapshot->geometry;
    else return;
  }
  // A snapshot that appears or disappears counts as a change of both parts, since there is nothing
  // to compare with.
  if (now.has_value() != c.capture_snapshot.has_value()) {
    ++c.capture_content_epoch;
    ++c.capture_geometry_epoch;
  } else if (now) {
    if (now->content != c.capture_snapshot->content) ++c.capture_content_epoch;
    if (now->geometry != c.capture_snapshot->geometry) ++c.capture_geometry_epoch;
  }
  c.capture_snapshot = std::move(now);
}

std::optional<CaptureSnapshot> current_capture_snapshot(const AppState& app) {
  CaptureSnapshot s;
  if (const engine::DocumentSlot* slot = app.session.current_document()) {
    s.content.document = slot->id;
    // Noted by address: another drawing object counts as a change, an edit inside the same object
    // does not.
    s.content.drawing = slot->drawing.get();
  }
  s.content.focus = app.control.focused_id;
  if (!ImGui::GetCurrentContext()) return std::nullopt;
  const ImGuiIO& io = ImGui::GetIO();
  const float scale = io.DisplayFramebufferScale.x;
  // Points cannot be turned into pixels without a usable scale, so there is no snapshot at all. An
  // unknown size is milder: it falls back to the earlier one below, if there is one.
  if (!(scale > 0) || !std::isfinite(scale)) return std::nullopt;
  s.geometry.pixels_per_point = scale;
  s.geometry.size_known = io.DisplaySize.x > 0 && io.DisplaySize.y > 0 && std::isfinite(io.DisplaySize.x) &&
                          std::isfinite(io.DisplaySize.y);
  if (s.geometry.size_known) {
    s.geometry.width = io.DisplaySize.x, s.geometry.height = io.DisplaySize.y;
  } else if (const std::optional<CaptureSnapshot>& before = app.control.capture_snapshot) {
    // A minimised or hidden window shows the toolkit no size: it keeps the one it had, so
    // that a picture asked for meanwhile waits for the window instead of being refused.
    s.geometry.size_known = before->geometry.size_known;
    s.geometry.width = before->geometry.width, s.geometry.height = before->geometry.height;
  }
  // A missing callback counts as not minimised here, and as focused on the next line.
  s.geometry.minimized = app.window.minimized_or_hidden && app.window.minimized_or_hidden();
  s.geometry.focused = !app.window.has_input_focus || app.window.has_input_focus();
  return s;
}

namespace {

void answer_shot(AppState& app, PendingScreenshot& shot, Json reply) {
  shot.reply.send(with_session_state(base::JsonValue(std::move(reply)), app.session));
}

// A request refused before it was queued: its only answer is the failure.
void send_screenshot_failure(AppState& app, PendingScreenshot& shot, std::string text) {
  answer_shot(app, shot, screenshot_failure(std::move(text), shot.request));
}

// A screenshot leaving the queue: a picture still on its way finds its slot closed.
void close_and_answer(AppState& app, PendingScreenshot& shot, Json reply) {
  shot.slot.reset();
  shot.callback = nullptr;
  answer_shot(app, shot, std::move(reply));
}

void repaint_while_queued(AppState& app) {
  if (app.control.screenshots.empty()) return;
  // Waiting screenshots keep the frames coming, also while the window is hidden.
  if (app.window.request_repaint_after) app.window.request_repaint_after(std::chrono::milliseconds(16));
  else request_repaint(app);
}

// Sums the bytes held by the queued screenshots, stopping at UINT64_MAX instead of wrapping, so
// that a huge total still exceeds the limit. The default index matches no entry; geometry_refusal
// passes its own, so that an entry's old reservation is not counted beside its new size.
std::uint64_t reserved_total(const std::vector<PendingScreenshot>& queue, std::uint64_t except_index = UINT64_MAX) {
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < queue.size(); ++i)
    if (i != except_index) sum = queue[i].reserved_bytes > UINT64_MAX - sum ? UINT64_MAX : sum + queue[i].reserved_bytes;
  return sum;
}

std::string per_image_budget_text(const ScreenshotSize& size) {
  return fmt::format("screenshot budget exceeded: {} bytes for one {}\xC3\x97{} image, over the {}-byte per-image limit",
                     size.bytes, size.width, size.height, kScreenshotByteLimit);
}

std::string outstanding_bytes_text(std::uint64_t bytes) {
  return fmt::format("screenshot budget exceeded: {} bytes reserved by outstanding requests, over the {}-byte limit",
                     bytes, kScreenshotByteLimit);
}

// What changed since the request, for the one that must not be taken now.
std::string content_change_text(const CaptureContent& then, const std::optional<CaptureSnapshot>& now) {
  // A missing snapshot compares as empty content. The last sentence is for a change that was
  // undone: after going from document A to B and back, the contents match again although the epoch
  // has moved.
  const CaptureContent current = now ? now->content : CaptureContent{};
  if (current.document != then.document) return "the document changed while the capture was queued";
  if (current.focus != then.focus) return "the keyboard focus changed while the capture was queued";
  if (current.drawing != then.drawing) return "the drawing changed while the capture was queued";
  return "the drawing or keyboard focus changed while the capture was queued";
}

// Why a settled screenshot cannot be taken with the window as it is now; none when it can.
std::optional<std::string> geometry_refusal(const AppState& app, std::size_t index, ScreenshotSize& size) {
  const std::optional<CaptureSnapshot>& now = app.control.capture_snapshot;
  if (!now) return "screenshot failed: the window geometry is no longer known";
  const CaptureGeometry& g = now->geometry;
  if (!g.size_known || !(g.width > 0) || !(g.height > 0) || !std::isfinite(g.width) || !std::isfinite(g.height))
    return "screenshot failed: the window has no capturable size";
  const std::expected<ScreenshotSize, ScreenshotSizeError> s = screenshot_size(g);
  if (!s) return "screenshot failed: the window size overflows the screenshot budget";
  if (s->bytes > kScreenshotByteLimit) return per_image_budget_text(*s);
  const std::uint64_t others = reserved_total(app.control.screenshots, index);
  const std::uint64_t total = s->bytes > UINT64_MAX - others ? UINT64_MAX : s->bytes + others;
  if (total > kScreenshotByteLimit) return outstanding_bytes_text(total);
  // Written only when nothing refuses; otherwise the caller's size is left as it was.
  size = *s;
  return std::nullopt;
}

}  // namespace

// Measures the window, checks the limits and queues the request. A refusal is answered at once and
// leaves the queue as it was. The bytes reserved here are provisional: issue_screenshots sets them
// again from the size at that time.
void request_screenshot(AppState& app, std::optional<std::string> path, ReplySender reply,
                        std::chrono::steady_clock::time_point now) {
  // Only the content is brought up to date, so the geometry is the one last recorded in full.
  // While no snapshot is stored this does nothing, and the request is refused below.
  refresh_capture_state(app, current_capture_snapshot(app), true);
  ControlLinks& c = app.control;
  // Every request is numbered, the refused ones too; never 0.
  c.screenshot_requests = c.screenshot_requests + 1 == 0 ? 1 : c.screenshot_requests + 1;
  PendingScreenshot shot{std::move(path), c.screenshot_requests, std::move(reply)};
  const auto refuse = [&](std::string text) { send_screenshot_failure(app, shot, std::move(text)); };
  if (!c.capture_snapshot) return refuse("screenshot failed: the window geometry is not known yet");
  const CaptureGeometry& g = c.capture_snapshot->geometry;
  const std::expected<ScreenshotSize, ScreenshotSizeError> size = screenshot_size(g);
  if (!g.size_known || !(g.width > 0) || !(g.height > 0) || !std::isfinite(g.width) || !std::isfinite(g.height) ||
      (!size && size.error() == ScreenshotSizeError::SideTooLong))
    return refuse("screenshot failed: the window has no capturable size yet");
  if (!size) return refuse("screenshot failed: the window size overflows the screenshot budget");
  if (size->bytes > kScreenshotByteLimit) return refuse(per_image_budget_text(*size));
  if (c.screenshots.size() >= kScreenshotQueueLimit)
    return refuse(fmt::format("screenshot budget exceeded: {} requests are already outstanding", kScreenshotQueueLimit));
  const std::uint64_t queued = reserved_total(c.screenshots);
  const std::uint64_t total = size->bytes > UINT64_MAX - queued ? UINT64_MAX : size->bytes + queued;
  if (total > kScreenshotByteLimit) return refuse(outstanding_bytes_text(total));
  // The program captures its one main window. The slot's repaint may come from another
  // thread: it wakes the window's loop and does not touch the app.
  constexpr std::uint64_t kMainWindow = 0;
  // The request has two ends: the handle stays in the slot, where poll_screenshots looks for the
  // outcome, and the callback waits until issue_screenshots passes it on.
  dock::CaptureRequest capture = dock::request_capture(
      [wake = app.window.request_repaint](std::uint64_t) {
        if (wake) wake();
      },
      kMainWindow, kScreenshotByteLimit);
  shot.slot.emplace(std::move(capture.handle));
  shot.callback = std::move(capture.callback);
  // The content epoch noted here has to hold until the picture is collected, while the geometry is
  // replaced when the capture is issued.
  shot.content = c.capture_snapshot->content;
  shot.content_epoch = c.capture_content_epoch;
  shot.geometry = g;
  shot.geometry_epoch = c.capture_geometry_epoch;
  shot.width = size->width, shot.height = size->height;
  // Both times count from the request, so the settling uses up part of the deadline.
  shot.settle_at = now + kScreenshotSettle;
  shot.deadline = now + kScreenshotDeadline;
  shot.reserved_bytes = size->bytes;
  c.screenshots.push_back(std::move(shot));
  // Set along with a queued screenshot unless something is there already, so that whoever holds
  // app.control can have the waiting requests answered.
  if (!c.answer_waiting_screenshots) c.answer_waiting_screenshots = cancel_screenshots;
  request_repaint(app);
}

void issue_screenshots(AppState& app, std::chrono::steady_clock::time_point now) {
  // The window as this frame showed it, also when nothing waits: a request that comes
  // before the next frame is measured against it.
  refresh_capture_geometry(app);
  ControlLinks& c = app.control;
  if (c.screenshots.empty()) return;
  std::vector<std::pair<std::size_t, std::string>> failed;
  for (std::size_t i = 0; i < c.screenshots.size(); ++i) {
    PendingScreenshot& shot = c.screenshots[i];
    if (shot.issued) continue;
    // Counted for each screenshot and held at the maximum instead of wrapping to 0. Both the frame
    // count and the settling time have to be reached.
    if (shot.frames < UINT32_MAX) ++shot.frames;
    if (shot.frames < kScreenshotSettleFrames || now < shot.settle_at) continue;
    // A canvas that is still rebuilding holds the picture back, but only for
    // kScreenshotRebuildWait after the settling time; then it is taken regardless.
    if (c.canvas_rebuilding && c.canvas_rebuilding() && now < shot.settle_at + kScreenshotRebuildWait) continue;
    if (c.capture_content_epoch != shot.content_epoch) {
      // Failures are collected and removed after the loop, because erasing here would shift the
      // entries still to be visited.
      failed.emplace_back(i, content_change_text(shot.content, c.capture_snapshot));
      continue;
    }
    ScreenshotSize size;
    if (std::optional<std::string> why = geometry_refusal(app, i, size)) {
      failed.emplace_back(i, std::move(*why));
      continue;
    }
    if (!shot.callback) {
      failed.emplace_back(i, "screenshot failed: the capture callback was already consumed");
      continue;
    }
    // The exchange leaves a null callback behind, so a capture is handed over only once.
    c.capture_commands.push_back(std::exchange(shot.callback, nullptr));
    shot.issued = true;
    // Taken anew, since a resize before this point is allowed; one after it makes poll_screenshots
    // refuse the picture. The snapshot exists here, as geometry_refusal returns a reason when it
    // does not.
    shot.content = c.capture_snapshot->content;
    shot.geometry = c.capture_snapshot->geometry;
    shot.geometry_epoch = c.capture_geometry_epoch;
    shot.width = size.width, shot.height = size.height;
    shot.reserved_bytes = size.bytes;
  }
  // From the last to the first, so that the positions still name the same screenshots.
  for (auto it = failed.rbegin(); it != failed.rend(); ++it) {
    PendingScreenshot shot = std::move(c.screenshots[it->first]);
    c.screenshots.erase(c.screenshots.begin() + std::ptrdiff_t(it->first));
    close_and_answer(app, shot, screenshot_failure(std::move(it->second), shot.request));
  }
  repaint_while_queued(app);
}

void refresh_capture_geometry(AppState& app) { refresh_capture_state(app, current_capture_snapshot(app), false); }

void keep_painting_for_captures(AppState& app) {
  // Issued screenshots do not count: their capture has been handed over and only the outcome is
  // awaited.
  const auto waiting = [](const PendingScreenshot& shot) { return !shot.issued; };
  if (std::ranges::none_of(app.control.screenshots, waiting)) return;
  // The loop must not sleep on a hidden window while a picture of it waits for its frames.
  app.keep_painting = true;
  request_repaint(app);
}

// Goes through the queue in order, answers what is finished or has failed and keeps the rest in
// the same order. The deadline is tested first, so a picture that is ready but not collected by
// then is still answered as timed out.
void poll_screenshots(AppState& app, std::chrono::steady_clock::time_point now) {
  refresh_capture_state(app, current_capture_snapshot(app), true);
  ControlLinks& c = app.control;
  if (c.screenshots.empty()) return;
  std::vector<PendingScreenshot> queue = std::move(c.screenshots);
  c.screenshots.clear();
  std::vector<PendingScreenshot> waiting;
  for (PendingScreenshot& shot : queue) {
    const auto finish = [&](Json reply) { close_and_answer(app, shot, std::move(reply)); };
    if (now >= shot.deadline) {
      finish(screenshot_failure("no frame was presented before the screenshot timeout", shot.request));
      continue;
    }
    // Tested for issued screenshots too: a picture already taken is given up when the document,
    // drawing or focus changed before it was collected.
    if (c.capture_content_epoch != shot.content_epoch) {
      finish(screenshot_failure("screenshot failed: " + content_change_text(shot.content, c.capture_snapshot),
                                shot.request));
      continue;
    }
    if (!shot.issued) {
      waiting.push_back(std::move(shot));
      continue;
    }
    // Only issued screenshots get this far. Comparing the epoch as well catches a window that was
    // resized and put back between two full refreshes.
    if (c.capture_geometry_epoch != shot.geometry_epoch || !c.capture_snapshot ||
        c.capture_snapshot->geometry != shot.geometry) {
      finish(screenshot_failure("screenshot failed: the window geometry changed while the capture was queued",
                                shot.request));
      continue;
    }
    // Nothing to take means that the capture has not finished, and the entry stays for a later
    // poll.
    std::optional<dock::CaptureOutcome> outcome = shot.slot ? shot.slot->slot().take() : std::nullopt;
    if (!outcome) {
      waiting.push_back(std::move(shot));
      continue;
    }
    if (const auto* error = std::get_if<dock::CaptureError>(&*outcome)) {
      finish(screenshot_failure(error->message(), shot.request));
      continue;
    }
    const dock::CaptureImage& image = *std::get<std::shared_ptr<const dock::CaptureImage>>(*outcome);
    // The picture's own size is the last word, as the window may have changed without any snapshot
    // showing it.
    if (image.width != shot.width || image.height != shot.height) {
      finish(screenshot_failure(fmt::format("screenshot is {}\xC3\x97{} pixels, expected {}\xC3\x97{}: the window "
                                            "changed size while it was captured",
                                            image.width, image.height, shot.width, shot.height),
                                shot.request));
      continue;
    }
    finish(write_control_screenshot(CapturedPicture{image.width, image.height, image.rgba}, shot.path, shot.request)
               .get());
  }
  c.screenshots = std::move(waiting);
  repaint_while_queued(app);
}

void cancel_screenshots(AppState& app) {
  // Moved out first, so the entries are no longer in app.control while their replies are sent.
  // Issued screenshots are cancelled along with those still settling.
  std::vector<PendingScreenshot> queue = std::move(app.control.screenshots);
  app.control.screenshots.clear();
  for (PendingScreenshot& shot : queue)
    close_and_answer(app, shot, screenshot_failure("screenshot cancelled: the app is closing", shot.request));
}

}  // namespace quodra::ui
