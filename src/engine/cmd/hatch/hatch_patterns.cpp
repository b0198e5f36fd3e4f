// The process-wide list of user hatch patterns, its loaders and `hatch.patterns`.
#include "engine/cmd/hatch/hatch_patterns.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

constexpr std::size_t kMaxTextBytes = 8388608;  // 8 MB

// Every read or change of the list holds this lock for its whole duration and hands out
// copies; no other lock is taken while it is held.
struct LoadedPatterns {
  std::mutex mu;
  std::vector<doc::HatchPattern> list;
};
LoadedPatterns& loaded() {
  static LoadedPatterns patterns;
  return patterns;
}

bool is_builtin(std::string_view name) { return doc::find_hatch_pattern(doc::standard_hatch_patterns(), name); }

// Invalid sequences become U+FFFD, one per offending byte, so no file is refused for
// its encoding.
std::string decode_utf8_lossy(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  std::size_t i = 0;
  while (i < in.size()) {
    unsigned char c = static_cast<unsigned char>(in[i]);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    std::size_t len = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c <= 0xDF ? 2 : 0;
    if (c > 0xF4) len = 0;
    char32_t cp = len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
    bool ok = len != 0 && i + len <= in.size();
    for (std::size_t k = 1; ok && k < len; ++k) {
      unsigned char cc = static_cast<unsigned char>(in[i + k]);
      if ((cc & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (ok && ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF))))
      ok = false;
    if (!ok) {
      base::append_utf8(out, 0xFFFD);
      ++i;
      continue;
    }
    out.append(in.substr(i, len));
    i += len;
  }
  return out;
}

// Only regular files are read, opened without blocking, so that a path naming a pipe
// or a device can neither hang the command nor feed it without end.
std::expected<std::string, std::string> read_file_capped(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::unexpected(std::strerror(errno));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::unexpected(std::strerror(errno));
  if (!S_ISREG(st.st_mode)) return std::unexpected(std::string("not a regular file"));
  std::string bytes;
  char buf[65536];
  while (bytes.size() <= kMaxTextBytes) {
    std::size_t want = std::min(sizeof buf, kMaxTextBytes + 1 - bytes.size());
    ssize_t got = ::read(fd, buf, want);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(std::strerror(errno));
    }
    if (got == 0) break;
    bytes.append(buf, static_cast<std::size_t>(got));
  }
  return bytes;
}

}  // namespace

std::expected<std::optional<HatchTextSource>, CommandError> hatch_text_arg_or_file(std::string_view command,
                                                                                   const nlohmann::json& args,
                                                                                   std::string_view text_key,
                                                                                   std::string_view path_key) {
  if (!args.is_object()) return std::nullopt;
  if (auto it = args.find(text_key); it != args.end() && it->is_string()) {
    const std::string& text = it->get_ref<const std::string&>();
    if (text.size() > kMaxTextBytes)
      return std::unexpected(CommandError::invalid_params(std::string(command), fmt::format("`{}` is larger than 8 MB", text_key)));
    return HatchTextSource{text, "the given text"};
  }
  auto it = args.find(path_key);
  if (it == args.end() || it->is_null()) return std::nullopt;
  if (!it->is_string())
    return std::unexpected(CommandError::invalid_params(std::string(command), fmt::format("`{}` must be a file path", path_key)));
  const std::string& path = it->get_ref<const std::string&>();
  auto fail = [&](std::string_view why) {
    return std::unexpected(CommandError::invalid_params(std::string(command), fmt::format("{}: {}", path, why)));
  };
  if (assistant_flag()) return fail("Scrivel can't open or save files; ask the user.");
  auto bytes = read_file_capped(path);
  if (!bytes) return fail(bytes.error());
  if (bytes->size() > kMaxTextBytes)
    return std::unexpected(CommandError::invalid_params(std::string(command), path + ": larger than 8 MB"));
  return HatchTextSource{decode_utf8_lossy(*bytes), path};
}

std::expected<PatternLoadReport, CommandError> load_hatch_patterns(std::string_view text) {
  if (assistant_flag()) return std::unexpected(CommandError::not_available("hatch", "Scrivel can't do that; ask the user."));
  doc::PatFileContents parsed = doc::parse_pat_file(text);
  PatternLoadReport report;
  report.warnings = std::move(parsed.warnings);
  LoadedPatterns& lp = loaded();
  std::lock_guard lock(lp.mu);
  for (doc::HatchPattern& p : parsed.patterns) {
    if (is_builtin(p.name)) {
      report.warnings.push_back(fmt::format("{} is a built-in pattern; the built-in definition is kept", p.name));
      continue;
    }
    auto same = std::find_if(lp.list.begin(), lp.list.end(),
                             [&](const doc::HatchPattern& q) { return base::ascii_iequal(q.name, p.name); });
    if (same != lp.list.end()) {
      report.added.push_back(p.name);
      *same = std::move(p);
      continue;
    }
    if (lp.list.size() >= kMaxUserPatterns) {
      report.warnings.push_back(fmt::format("more than 4096 user patterns; {} not loaded", p.name));
      continue;
    }
    report.added.push_back(p.name);
    lp.list.push_back(std::move(p));
  }
  return report;
}

std::optional<doc::HatchPattern> loaded_hatch_pattern(std::string_view name) {
  LoadedPatterns& lp = loaded();
  std::lock_guard lock(lp.mu);
  if (const doc::HatchPattern* p = doc::find_hatch_pattern(lp.list, name)) return *p;
  return std::nullopt;
}

std::vector<doc::PatternLine> user_pattern_lines(std::string_view name) {
  if (is_builtin(name)) return {};
  if (auto p = loaded_hatch_pattern(name)) return std::move(p->lines);
  return {};
}

std::vector<std::string> hatch_pattern_names() {
  std::vector<std::string> names;
  for (const doc::HatchPattern& p : doc::standard_hatch_patterns()) names.push_back(p.name);
  LoadedPatterns& lp = loaded();
  std::lock_guard lock(lp.mu);
  for (const doc::HatchPattern& p : lp.list) names.push_back(p.name);
  return names;
}

std::vector<doc::HatchPattern> all_hatch_patterns() {
  auto builtin = doc::standard_hatch_patterns();
  std::vector<doc::HatchPattern> all(builtin.begin(), builtin.end());
  LoadedPatterns& lp = loaded();
  std::lock_guard lock(lp.mu);
  all.insert(all.end(), lp.list.begin(), lp.list.end());
  return all;
}

void clear_hatch_patterns() {
  LoadedPatterns& lp = loaded();
  std::lock_guard lock(lp.mu);
  lp.list.clear();
}

std::expected<void, CommandError> load_hatch_pattern_args(const nlohmann::json& args) {
  auto source = hatch_text_arg_or_file("hatch", args, "patternText", "patternFile");
  if (!source) return std::unexpected(source.error());
  if (!*source) return {};
  auto report = load_hatch_patterns((*source)->text);
  if (!report) return std::unexpected(report.error());
  if (!report->added.empty()) return {};
  std::string warnings;
  for (std::size_t i = 0; i < report->warnings.size(); ++i) {
    if (i) warnings += "; ";
    warnings += report->warnings[i];
  }
  return std::unexpected(CommandError::invalid_params(
      "hatch", fmt::format("no hatch pattern could be read from {}: {}", (*source)->label, warnings)));
}

std::optional<std::string> hatch_pattern_from_pat_path(Session& session, std::string_view value) {
  if (value.size() < 4 || !base::ascii_iequal(value.substr(value.size() - 4), ".pat")) return std::nullopt;
  nlohmann::json args = {{"file", std::string(value)}};
  auto source = hatch_text_arg_or_file("hatch", args, "text", "file");
  if (!source || !*source) {
    if (!source) session_echo(session, source.error().text());
    return std::string();
  }
  auto report = load_hatch_patterns((*source)->text);
  if (!report) {
    session_echo(session, report.error().text());
    return std::string();
  }
  for (const std::string& w : report->warnings) session_echo(session, w);
  std::string names;
  for (std::size_t i = 0; i < report->added.size(); ++i) {
    if (i) names += ", ";
    names += report->added[i];
  }
  session_echo(session, fmt::format("{} pattern(s) loaded from {}: {}", report->added.size(), value, names));
  std::size_t cut = value.find_last_of("/\\");
  std::string_view file = cut == std::string_view::npos ? value : value.substr(cut + 1);
  std::string_view stem = file.substr(0, file.size() - 4);
  for (const std::string& n : report->added)
    if (base::ascii_iequal(n, stem)) return n;
  return report->added.empty() ? std::string() : report->added.front();
}

std::expected<nlohmann::json, CommandError> hatch_patterns_handler(Session&, const nlohmann::json& args) {
  if (args.is_object()) {
    if (auto it = args.find("clear"); it != args.end() && it->is_boolean() && it->get<bool>()) clear_hatch_patterns();
  }
  auto source = hatch_text_arg_or_file("hatch.patterns", args, "text", "file");
  if (!source) return std::unexpected(source.error());
  PatternLoadReport report;
  if (*source) {
    auto loaded_report = load_hatch_patterns((*source)->text);
    if (!loaded_report) return std::unexpected(loaded_report.error());
    report = std::move(*loaded_report);
  }
  nlohmann::json standard = nlohmann::json::array();
  for (const doc::HatchPattern& p : doc::standard_hatch_patterns()) standard.push_back(p.name);
  nlohmann::json user = nlohmann::json::array();
  {
    LoadedPatterns& lp = loaded();
    std::lock_guard lock(lp.mu);
    for (const doc::HatchPattern& p : lp.list)
      user.push_back({{"name", p.name}, {"description", p.description}, {"families", p.lines.size()}});
  }
  return nlohmann::json{{"standard", std::move(standard)},
                        {"user", std::move(user)},
                        {"added", report.added},
                        {"warnings", report.warnings}};
}

}  // namespace quodra::engine
