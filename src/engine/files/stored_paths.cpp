// Resolving stored and typed file paths.
#include "engine/files/stored_paths.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "base/ascii.h"
#include "base/utf8.h"

namespace quodra::engine {

namespace fs = std::filesystem;

namespace {

// Turns path text from a drawing or from typing into an absolute path, or into a reason for
// refusing it. The two public entry points differ only in the folder they start from, and both end
// in resolve_file_path. That function first sorts out links, devices and network paths on the raw
// text, then joins and reduces the segments. The work is on text alone: no file is opened and
// symbolic links are not followed.
bool is_slash(char c) { return c == '/' || c == '\\'; }

// CON, PRN, AUX, NUL, COM1..9 and LPT1..9, with or without an extension.
bool is_device_name(std::string_view segment) {
  // Cutting at the first dot makes "nul.txt" compare as "nul".
  segment = segment.substr(0, segment.find('.'));
  for (std::string_view d : {"con", "prn", "aux", "nul"})
    if (base::ascii_iequal(segment, d)) return true;
  return segment.size() == 4 && (base::ascii_iequal(segment.substr(0, 3), "com") || base::ascii_iequal(segment.substr(0, 3), "lpt")) &&
         segment[3] >= '1' && segment[3] <= '9';
}

std::optional<fs::path> absolute_or_same(const fs::path& p) {
  std::error_code ec;
  fs::path a = fs::absolute(p, ec);
  // On failure the path stays as given; if it is relative, resolve_file_path then refuses it as
  // invalid.
  return ec ? p : a;
}

}  // namespace

std::string_view path_refusal_text(PathRefusal r) {
  switch (r) {
    case PathRefusal::OtherComputer: return "the path is on another computer";
    case PathRefusal::Device: return "the path names a device, not a file";
    case PathRefusal::NotFilePath: return "the link is not a file path";
    case PathRefusal::Invalid: break;
  }
  return "the path is not valid";
}

std::expected<fs::path, PathRefusal> resolve_file_path(std::string_view text,
                                                       const std::optional<fs::path>& base_folder) {
  text = base::trim_unicode(text);
  if (text.empty() || base::has_ascii_control(text)) return std::unexpected(PathRefusal::Invalid);
  std::string path(text);
  // A link: only file:// with no host (or localhost) names a local file.
  if (const std::size_t colon = path.find("://"); colon != std::string::npos && colon > 1) {
    if (!base::ascii_iequal(path.substr(0, colon), "file")) return std::unexpected(PathRefusal::NotFilePath);
    path.erase(0, colon + 3);
    if (base::ascii_iequal(std::string_view(path).substr(0, 9), "localhost")) path.erase(0, 9);
    if (!path.empty() && !is_slash(path[0])) return std::unexpected(PathRefusal::OtherComputer);
  }
  // Must come before the network test, since these device prefixes also begin with two slashes.
  if (path.size() >= 4 && is_slash(path[0]) && is_slash(path[1]) && (path[2] == '.' || path[2] == '?') &&
      is_slash(path[3]))
    return std::unexpected(PathRefusal::Device);
  if (path.size() >= 2 && is_slash(path[0]) && is_slash(path[1])) return std::unexpected(PathRefusal::OtherComputer);
  if (path.starts_with("/dev/")) return std::unexpected(PathRefusal::Device);

  // Drawings written on Windows keep "\" between folders; here it separates them too, so
  // that ..\lib\part.dwg beside a drawing still names lib/part.dwg.
  if constexpr (fs::path::preferred_separator == '/') std::replace(path.begin(), path.end(), '\\', '/');
  fs::path given(path);
  fs::path joined = given;
  if (given.is_relative()) {
    if (!base_folder || base_folder->empty()) return std::unexpected(PathRefusal::Invalid);
    joined = *base_folder / given;
  }
  // Catches a base folder that is itself relative.
  if (!joined.is_absolute()) return std::unexpected(PathRefusal::Invalid);
  std::vector<std::string> kept;
  for (const fs::path& part : joined.relative_path()) {
    const std::string s = part.string();
    if (s.empty() || s == ".") continue;
    if (s == "..") {
      // Climbing above the root is refused, not ignored. From /d/draw, "../lib/part.dwg" drops
      // "draw" and gives /d/lib/part.dwg.
      if (kept.empty()) return std::unexpected(PathRefusal::Invalid);
      kept.pop_back();
      continue;
    }
    // Applies to every kept segment, those of the base folder included.
    if (is_device_name(s)) return std::unexpected(PathRefusal::Device);
    kept.push_back(s);
  }
  fs::path out = joined.root_path();
  for (const std::string& s : kept) out /= s;
  return out;
}

std::expected<fs::path, PathRefusal> resolve_stored_path(std::string_view text,
                                                         const std::optional<fs::path>& drawing_file) {
  std::optional<fs::path> folder;
  // Made absolute before the parent is taken, because a bare "a.dwg" has an empty parent, which
  // would refuse every relative path.
  if (drawing_file && !drawing_file->empty()) folder = absolute_or_same(*drawing_file)->parent_path();
  return resolve_file_path(text, folder);
}

std::expected<fs::path, PathRefusal> resolve_typed_path(std::string_view text,
                                                        const std::optional<fs::path>& base_folder) {
  std::optional<fs::path> folder;
  // Here the base is already a folder, so it is used whole and not its parent.
  if (base_folder && !base_folder->empty()) folder = absolute_or_same(*base_folder);
  return resolve_file_path(base::trim_unicode(text), folder);
}

}  // namespace quodra::engine
