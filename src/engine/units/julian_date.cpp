// Julian dates, drawing folder prefixes and routine file keys.
#include "engine/units/julian_date.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "base/ascii.h"
#include "base/utf8.h"

namespace quodra::engine {

std::optional<double> julian_date_from_unix_seconds(std::uint64_t seconds) {
  if (seconds > 185480451503999ULL) return std::nullopt;
  const std::uint64_t days = seconds / 86400;
  const std::uint64_t s = seconds % 86400;
  // Day 1 is 0001-01-01 of the proleptic Gregorian calendar; 1970-01-01 is day 719163.
  const double day_number = static_cast<double>(719163 + days);
  return day_number + 1721425.0 + static_cast<double>(s) / 86400.0;
}

namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

bool has_drive(std::string_view p) {
  return p.size() >= 2 && p[1] == ':' && ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'));
}

// "." and ".." resolved by the text alone, as a full path is made: no link is followed,
// and ".." at the root stays there. Empty components go; a final separator stays, so a
// folder path still names that folder.
std::string without_dot_components(std::string_view path, char sep) {
  const std::size_t drive = has_drive(path) ? 2 : 0;
  const bool rooted = drive < path.size() && is_separator(path[drive]);
  std::vector<std::string_view> parts;
  std::size_t i = drive;
  while (i < path.size()) {
    std::size_t j = i;
    while (j < path.size() && !is_separator(path[j])) ++j;
    const std::string_view part = path.substr(i, j - i);
    if (part == "..") {
      if (!parts.empty() && parts.back() != "..")
        parts.pop_back();
      else if (!rooted)
        parts.push_back(part);
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string out(path.substr(0, drive));
  if (rooted) out += sep;
  for (std::size_t k = 0; k < parts.size(); ++k) {
    if (k > 0) out += sep;
    out += parts[k];
  }
  if (!parts.empty() && is_separator(path.back())) out += sep;
  return out;
}

}  // namespace

std::string drawing_folder_prefix(std::string_view path) {
  if (path.empty()) return {};
  std::string full(path);
  // Paths in either style are split at both separators; a relative one is taken from
  // the process's current folder.
  const bool windows_style = has_drive(path) || path.find('\\') != std::string_view::npos;
  if (!windows_style && path.front() != '/') {
    std::error_code ec;
    std::filesystem::path abs = std::filesystem::absolute(std::filesystem::path(full), ec);
    if (!ec) full = abs.string();
  }
  const char sep = windows_style ? '\\' : '/';
  full = without_dot_components(full, sep);
  std::size_t last = std::string::npos;
  for (std::size_t i = 0; i < full.size(); ++i)
    if (is_separator(full[i])) last = i;
  if (last == std::string::npos) return {};
  std::string folder = full.substr(0, last);
  // A bare root ("C:\", "/") has no folder part of its own.
  if (last + 1 == full.size()) {
    std::string_view rest(folder);
    if (rest.empty() || (rest.size() == 2 && has_drive(rest))) return {};
  }
  if (folder.empty() || (folder.size() == 2 && has_drive(folder))) return folder + sep;
  if (!is_separator(folder.back())) folder += sep;
  return folder;
}

std::string routine_file_key(std::string_view path) {
  std::string text(path);
  for (char& c : text)
    if (c == '\\') c = '/';
  std::size_t slash = text.rfind('/');
  std::string name = slash == std::string::npos ? text : text.substr(slash + 1);
  if (name.empty() || !base::is_valid_utf8(name)) name = text;
  name = base::ascii_to_lower(name);
  if (name.ends_with(".lsp")) name.resize(name.size() - 4);
  return name;
}

}  // namespace quodra::engine
