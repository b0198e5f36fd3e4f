// Font file reads and face coverage for the interface fonts.
#include "ui/look/font_faces.h"

#include "text/system_font_files.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <utility>

namespace quodra::ui {
namespace fs = std::filesystem;
namespace {

// U+1EA0 to U+1EF9 are 90 characters and the six letters after them make 96, which fills the array
// exactly. One more would write past its end, which stops the build because this runs at compile
// time; a larger array would leave U+0000 in the set.
constexpr std::array<char32_t, 96> kVietnamese = [] {
  std::array<char32_t, 96> a{};
  std::size_t n = 0;
  for (char32_t c = 0x1EA0; c <= 0x1EF9; ++c) a[n++] = c;
  for (char32_t c : {U'\u01A1', U'\u01A0', U'\u01B0', U'\u01AF', U'\u0111', U'\u0110'}) a[n++] = c;
  return a;
}();

// An empty set is covered by any face.
bool covers_all(const text::FontFace& face, std::span<const char32_t> chars) {
  return std::all_of(chars.begin(), chars.end(), [&](char32_t c) { return text::face_covers_char(face, c); });
}

}  // namespace

std::optional<text::FontData> read_file_limited(const std::string& path, std::uint64_t limit) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(path, ec);
  // The cap is tested before memory is taken for the bytes, so an oversized file costs no
  // allocation.
  if (ec || size == 0 || size > limit) return std::nullopt;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
  // Fewer bytes than the size asked for means the file shrank or the read failed; a partial font
  // is not handed on.
  if (static_cast<std::uintmax_t>(in.gcount()) != size) return std::nullopt;
  // A file that grew since its size was asked is read no further than the cap.
  if (in.peek() != std::ifstream::traits_type::eof()) return std::nullopt;
  return text::make_font_data(std::move(bytes));
}

std::optional<text::FontFace> font_first_face(const text::FontData& data) {
  const std::vector<text::FontFace> faces = text::font_file_faces(data);
  if (faces.empty()) return std::nullopt;
  return faces.front();
}

std::optional<text::FontFace> first_covering_face(std::vector<text::FontFace> candidates,
                                                  std::span<const char32_t> required) {
  for (text::FontFace& candidate : candidates) {
    const std::vector<text::FontFace> faces = text::font_file_faces(candidate.data);
    // The candidate's index is looked up among the faces its bytes really hold before its
    // character map is asked.
    const bool listed = std::any_of(faces.begin(), faces.end(),
                                    [&](const text::FontFace& f) { return f.index == candidate.index; });
    if (!listed) continue;
    if (covers_all(candidate, required)) return std::move(candidate);
  }
  return std::nullopt;
}

std::span<const char32_t> vietnamese_check_set() { return kVietnamese; }

bool covers_vietnamese(const text::FontFace& face) { return covers_all(face, kVietnamese); }

std::optional<std::string> find_font_file(std::span<const std::string> candidates, bool check_vietnamese) {
  for (const std::string& path : candidates) {
    // With an error code, a path that is missing or cannot be queried throws nothing, and the
    // search goes on to the next one.
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    if (ec || !fs::is_regular_file(st)) continue;
    // Without the Vietnamese check the file is not opened, so the path returned may still turn out
    // to hold no font.
    if (!check_vietnamese) return path;
    const auto data = read_file_limited(path, kFontReadLimit);
    if (!data) continue;
    const auto face = font_first_face(*data);
    if (face && covers_vietnamese(*face)) return path;
  }
  return std::nullopt;
}

// Rows for which no usable bytes are found are left out silently, so a position in the result need
// not match the row's position in the table. Fonts installed after the first call are not noticed
// until the next run.
std::vector<text::EmbeddedFont> usable_embedded_faces() {
  // A row without bytes of its own takes its installed stand-in, read once and kept for
  // the rest of the run, as built-in bytes would be.
  static const std::vector<text::EmbeddedFont> faces = [] {
    std::vector<text::EmbeddedFont> out;
    std::vector<std::pair<std::string, text::FontData>> files;  // each file read once
    for (text::EmbeddedFont f : text::embedded_fonts()) {
      if (f.bytes.empty() && !f.installed.empty()) {
        const auto found = text::installed_face(f.installed, f.style);
        if (!found) continue;
        // Several rows may be served by one installed file, as with a collection; the search by
        // path lets them share its bytes.
        auto it = std::find_if(files.begin(), files.end(), [&](const auto& e) { return e.first == found->path; });
        if (it == files.end()) {
          auto data = read_file_limited(found->path, kFontReadLimit);
          if (!data) continue;
          files.emplace_back(found->path, *data);
          // Adding an entry can move the whole vector, so the iterator has to be taken again.
          it = files.end() - 1;
        }
        const auto in_file = text::font_file_faces(it->second);
        if (std::none_of(in_file.begin(), in_file.end(), [&](const text::FontFace& face) { return face.index == found->index; }))
          continue;
        // The span only refers to the bytes held by the entry in files, which is why files is
        // moved to a static below instead of ending with this function.
        f.bytes = std::span<const std::uint8_t>(*it->second);
        f.index = found->index;
      }
      // The cap holds for built-in bytes too. A row that has neither bytes nor an installed name
      // also ends here.
      if (!f.bytes.empty() && f.bytes.size() <= kFontReadLimit) out.push_back(f);
    }
    // The files stay for the whole run: the faces refer to their bytes.
    static std::vector<std::pair<std::string, text::FontData>> kept;
    kept = std::move(files);
    return out;
  }();
  // The caller gets a copy of the list, whose spans refer to the same bytes as before.
  return faces;
}

std::optional<text::FontFace> embedded_face(const text::EmbeddedFont& face) {
  auto data = text::make_font_data(std::vector<std::uint8_t>(face.bytes.begin(), face.bytes.end()));
  // Matched by index because the bytes may be a collection, whose first face need not be the one
  // meant.
  for (const text::FontFace& f : text::font_file_faces(data))
    if (f.index == face.index) return f;
  return std::nullopt;
}

bool face_has_any_script(const text::EmbeddedFont& face, std::initializer_list<std::string_view> scripts) {
  std::string_view rest = face.scripts;
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    // When no comma is left, substr takes all of the rest, so the last tag is tested before the
    // loop ends. Tags are compared whole and blanks count: "Jpan, Hans" would give "Jpan" and "
    // Hans", and the second would not match "Hans".
    const std::string_view tag = rest.substr(0, comma);
    if (std::find(scripts.begin(), scripts.end(), tag) != scripts.end()) return true;
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return false;
}

bool is_regular_cjk_face(const text::EmbeddedFont& face) {
  return face.style == "Regular" && face_has_any_script(face, {"Jpan", "Hans", "Hant"});
}

std::string embedded_face_font_name(std::string_view family, std::string_view style) {
  return "velder-" + text::embedded_font_key(family, style);
}

// The entries get no owner, so the bytes behind the faces must outlast them. The index goes along
// to pick the right face of a collection.
void register_embedded_faces(std::span<const text::EmbeddedFont> faces, std::vector<FontEntry>& out) {
  for (const text::EmbeddedFont& f : faces) {
    // The embedded bytes live as long as the program: referred to, never copied.
    out.push_back(FontEntry{embedded_face_font_name(f.family, f.style), f.bytes, {}, f.index});
  }
}

}  // namespace quodra::ui
