// Julian dates, drawing folder prefixes and routine file keys.
#include "engine/units/julian_date.h"

#include <filesystem>
#include <system_error>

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
