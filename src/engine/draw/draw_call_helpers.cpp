// The shared helpers of the draw commands' structured calls and prompts.
#include "engine/draw/draw_call_helpers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cerrno>
#include <cstring>
#include <fstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/utf8.h"
#include "engine/session/session.h"
#include "engine/state/command_messages.h"

namespace quodra::engine {

// The handle travels as text under `handle`; the plural form below uses the key `handles`.
nlohmann::json created_handle_json(doc::Handle handle) { return {{"handle", doc::handle_hex(handle)}}; }

nlohmann::json created_handles_json(std::span<const doc::Handle> handles) {
  return {{"handles", doc::handles_as_text(handles)}};
}

// Has three outcomes: a source, an error, or none when neither argument is given, which leaves the
// decision to the caller. Text wins over a path when both are present.
std::expected<std::optional<TextSource>, CommandError> text_arg_or_file(std::string_view command,
                                                                        const nlohmann::json& args,
                                                                        std::string_view text_key,
                                                                        std::string_view path_key) {
  auto fail = [&](std::string message) {
    return std::unexpected(CommandError::invalid_params(std::string(command), std::move(message)));
  };
  if (!args.is_object()) return std::nullopt;
  // A text argument that is not a string is passed over without an error, and the path is tried
  // instead.
  if (auto it = args.find(text_key); it != args.end() && it->is_string()) {
    const std::string& text = it->get_ref<const std::string&>();
    if (text.size() > kMaxTextArgBytes) return fail(fmt::format("`{}` is larger than 8 MB", text_key));
    return TextSource{text, "the given text"};
  }
  auto it = args.find(path_key);
  if (it == args.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) return fail(fmt::format("`{}` must be a file path", path_key));
  const std::string& path = it->get_ref<const std::string&>();
  // Checked before the path is opened. Text given directly has already returned above, so the flag
  // blocks only files.
  if (assistant_file_flag()) return fail(path + ": Scrivel can't open or save files; ask the user.");
  // Only a regular file, opened without blocking: a path naming a pipe or a device must
  // neither hang the command nor feed it without end.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fail(path + ": " + std::strerror(errno));
  // Closes the descriptor on every return below, including the error returns inside the read loop.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  // Asks about the open descriptor rather than the path, so the file checked is the very one that
  // is read.
  if (::fstat(fd, &st) != 0) return fail(path + ": " + std::strerror(errno));
  if (!S_ISREG(st.st_mode)) return fail(path + ": not a regular file");
  // Read one byte past the limit so an oversized file is refused without reading it whole.
  std::string bytes;
  char buf[65536];
  while (bytes.size() <= kMaxTextArgBytes) {
    // Caps the last read so that `bytes` never exceeds the limit by more than one. With 10 bytes
    // left to the limit, at most 11 are requested.
    const std::size_t want = std::min(sizeof buf, kMaxTextArgBytes + 1 - bytes.size());
    const ssize_t got = ::read(fd, buf, want);
    if (got < 0) {
      // A read interrupted by a signal has delivered nothing and is simply repeated.
      if (errno == EINTR) continue;
      return fail(path + ": " + std::strerror(errno));
    }
    if (got == 0) break;
    bytes.append(buf, static_cast<std::size_t>(got));
  }
  // The loop also ends at the end of the file, so the size tells the two cases apart: a file of
  // exactly the limit passes, one byte more is refused.
  if (bytes.size() > kMaxTextArgBytes) return fail(path + ": larger than 8 MB");
  return TextSource{base::utf8_lossy(bytes), path};
}

// None means no Z was given, which differs from a Z of 0. `[1, 2]` and `[1, 2, null]` give none,
// `[1, 2, 3]` gives 3, and `[1, 2, "3"]` is an error.
std::expected<std::optional<double>, CommandError> json_point_z(std::string_view command, std::string_view key,
                                                                const nlohmann::json& point) {
  const nlohmann::json* z = nullptr;
  if (point.is_array() && point.size() > 2) z = &point[2];
  else if (point.is_object()) {
    if (auto it = point.find("z"); it != point.end()) z = &*it;
  }
  if (!z || z->is_null()) return std::nullopt;
  if (z->is_number()) {
    double v = z->get<double>();
    if (std::isfinite(v)) return v;
  }
  return std::unexpected(CommandError::invalid_params(std::string(command),
                                                      fmt::format("`{}`: its Z must be a number", key)));
}

// Each point is compared with the last one kept, not with all of them: A, A, B, A becomes A, B, A,
// so a path that returns to its start keeps its closing point. Comparing with the kept point also
// lets many tiny steps add up until one counts.
std::vector<geom::Vec2> dedupe_points(std::span<const geom::Vec2> points) {
  std::vector<geom::Vec2> kept;
  for (geom::Vec2 p : points)
    if (kept.empty() || std::hypot(p.x - kept.back().x, p.y - kept.back().y) > 1e-12) kept.push_back(p);
  return kept;
}

Prompt prompt_with_default_string(Prompt prompt, std::string text) {
  prompt.default_keyword = std::move(text);
  return prompt;
}

// The result is the reason to refuse; an empty optional means the command can go on. The drawing
// is tested first because the selection belongs to it.
std::optional<std::string> require_selection(const Session& session) {
  const DocumentSlot* doc = session.current_document();
  if (!doc) return std::string("no drawing open");
  if (doc->selection.empty()) return std::string("nothing selected");
  return std::nullopt;
}

CommandError locked_layer_message(std::uint64_t count) {
  if (count == 1) return CommandError::message("The object is on a locked layer.");
  return CommandError::message(fmt::format("All {} objects are on a locked layer.", count));
}

std::string command_error_text(const CommandError& error) { return error.text(); }

// With no points at all, the box is returned as it was constructed.
geom::Extents points_bbox(std::span<const std::span<const geom::Vec2>> sources) {
  geom::Extents box;
  for (std::span<const geom::Vec2> s : sources)
    for (geom::Vec2 p : s) box.add(p);
  return box;
}

geom::Vec2 closest_point_on_line(geom::Vec2 p1, geom::Vec2 p2, geom::Vec2 q) {
  geom::Vec2 d = p2 - p1;
  double dd = d.x * d.x + d.y * d.y;
  // `dd` is the squared length, so points up to 1e-9 apart count as one, and the division below is
  // avoided.
  if (dd <= 1e-18) return p1;
  // Not limited to 0..1, so the line runs on past both points: for (0,0), (10,0) and q = (15,3), t
  // is 150 / 100 = 1.5 and the result is (15,0).
  double t = ((q.x - p1.x) * d.x + (q.y - p1.y) * d.y) / dd;
  return p1 + d * t;
}

// The fixed step failures below go through here, so each one is a plain message error.
StepResult step_error(std::string text) { return std::unexpected(CommandError::message(std::move(text))); }

StepResult numeric_distance_error() { return step_error(std::string(distance_or_point_required())); }

StepResult angle_step_failure() { return step_error(std::string(valid_angle_required())); }

StepResult distance_step_failure() { return step_error("Requires numeric distance or a point."); }

StepResult no_area_step_failure() { return step_error("The object has no area."); }

}  // namespace quodra::engine
