// Font catalogue: the folder scan, loading within limits, faces of a file, face names and
// the look-up of a font by family or file name.
#include "text/font_catalog.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <tuple>

#include "base/ascii.h"
#include "base/utf8.h"
#include "text/built_in_fonts.h"
#include "text/catalog_impl.h"
#include "text/font_settings.h"
#include "text/ft_face.h"
#include "text/stroke_font.h"
#include "text/system_font_files.h"
#include "text/unicode.h"

namespace quodra::text {
namespace fs = std::filesystem;

namespace {

// The program's fallback fonts. A row's bytes are the published file of that family and
// style, built into the program (text/fonts: the files the build found in the font
// packages, and the one kept in the source tree for the face no package has), so that a
// program copied to another machine draws as it did; they are copied out on first use
// and kept for the rest of the run. A program built without them (the unit tests of most
// libraries) reads the same files: from the system, found through fontconfig, or from
// the source tree. A row with no bytes stays out of the catalogue; the interface shows
// the `installed` family in its place.
struct EmbeddedRow {
  std::string_view family;
  std::string_view style;
  std::string_view scripts;
  std::string_view read_from;    // fontconfig's family of the installed file of the same bytes
  std::string_view source_file;  // or the file of text/fonts that holds them
  std::string_view installed;
};
constexpr std::array<EmbeddedRow, 12> EMBEDDED_FONTS{{
    {"Shippori Mincho", "Regular", "Jpan,Latn", "", "ShipporiMincho-Regular.ttf", "Noto Serif CJK JP"},
    {"BIZ UDPGothic", "Regular", "Jpan,Latn", "BIZ UDPGothic", "", "Noto Sans CJK JP"},
    {"BIZ UDPGothic", "Bold", "Jpan,Latn", "BIZ UDPGothic", "", "Noto Sans CJK JP"},
    {"BIZ UDMincho", "Regular", "Jpan,Latn", "BIZ UDMincho", "", "Noto Serif CJK JP"},
    {"Noto Sans Arabic", "Regular", "Arab", "Noto Sans Arabic", "", "Noto Sans Arabic"},
    {"Noto Sans Thai", "Regular", "Thai", "Noto Sans Thai", "", "Noto Sans Thai"},
    {"Noto Sans Georgian", "Regular", "Geor", "Noto Sans Georgian", "", "Noto Sans Georgian"},
    {"NanumGothic", "Regular", "Hang,Kore", "NanumGothic", "", "Noto Sans CJK KR"},
    {"Noto Sans Symbols", "Regular", "Zsym", "Noto Sans Symbols", "", "Noto Sans Symbols"},
    {"Noto Sans Symbols 2", "Regular", "Zsym", "Noto Sans Symbols2", "", "Noto Sans Symbols2"},
    {"Noto Sans Hebrew", "Regular", "Hebr", "Noto Sans Hebrew", "", "Noto Sans Hebrew"},
    {"Noto Sans Devanagari", "Regular", "Deva", "Noto Sans Devanagari", "", "Noto Sans Devanagari"},
}};

static_assert(kBuiltInFontRows == EMBEDDED_FONTS.size());

// The row's bytes built into the program; empty when it was built without them.
std::span<const std::uint8_t> built_in_bytes(std::size_t row) {
  if (!quodra_built_in_fonts) return {};
  const BuiltInFontFile& f = quodra_built_in_fonts[row];
  if (!f.begin || !f.end || f.end <= f.begin) return {};
  return {f.begin, static_cast<std::size_t>(f.end - f.begin)};
}

// What is known of a row's file, each part found once for the process: its built-in bytes
// or else where the installed file is (asked when a catalogue is filled), and its data
// (copied or read when a face of it is first needed).
struct EmbeddedRowFile {
  std::once_flag found_once;
  std::once_flag read_once;
  std::span<const std::uint8_t> built_in;
  std::optional<SystemFontFile> file;
  FontData data;
  std::uint32_t index = 0;  // of the row's face in the data
};

EmbeddedRowFile& embedded_row_file(std::size_t row) {
  static std::array<EmbeddedRowFile, EMBEDDED_FONTS.size()> files;
  EmbeddedRowFile& f = files[row];
  std::call_once(f.found_once, [&] {
    f.built_in = built_in_bytes(row);
    if (!f.built_in.empty()) return;
    const EmbeddedRow& r = EMBEDDED_FONTS[row];
    if (r.source_file.empty()) {
      f.file = installed_face(r.read_from, r.style);
    } else {
      std::error_code ec;
      const fs::path path = fs::path(QUODRA_SOURCE_FONTS_DIR) / r.source_file;
      if (fs::is_regular_file(path, ec)) f.file = SystemFontFile{path.string(), 0};
    }
  });
  return f;
}

bool embedded_row_available(std::size_t row) {
  const EmbeddedRowFile& f = embedded_row_file(row);
  return !f.built_in.empty() || f.file.has_value();
}

std::optional<std::vector<std::uint8_t>> read_font_file(const std::string& path) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec || size > kMaxFontFileBytes) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
  if (static_cast<std::uint64_t>(in.gcount()) != size) return std::nullopt;
  return bytes;
}

// Null when the row has no bytes (none built in, no installed file, or one that cannot be
// read), or when they lack the row's face.
FontData embedded_row_data(std::size_t row) {
  EmbeddedRowFile& f = embedded_row_file(row);
  std::call_once(f.read_once, [&] {
    std::optional<std::vector<std::uint8_t>> bytes;
    if (!f.built_in.empty()) bytes.emplace(f.built_in.begin(), f.built_in.end());
    else if (f.file) bytes = read_font_file(f.file->path);
    if (!bytes) return;
    const std::uint32_t index = f.built_in.empty() ? f.file->index : 0;
    FontData data = make_font_data(std::move(*bytes));
    const std::vector<FontFace> faces = font_file_faces(data);
    if (std::none_of(faces.begin(), faces.end(), [&](const FontFace& face) { return face.index == index; })) return;
    f.data = std::move(data);
    f.index = index;
  });
  return f.data;
}

constexpr std::array<std::string_view, 11> STYLE_WORDS{
    "thin", "light", "medium", "semibold", "bold", "black",
    "heavy", "italic", "oblique", "mono", "condensed"};

constexpr std::size_t kMaxLookupCache = 4095;

// Drawings name the common office faces, which free systems rarely have; the Liberation
// faces are drawn to the same advance widths, so a text keeps its length and its line
// breaks. Names as the look-up sees them (lower case, extension gone): family names with
// their style words, the usual file names, and the PostScript names.
struct StandIn {
  std::string_view name;
  std::string_view stand_in;
};
constexpr std::array<StandIn, 36> kMetricStandIns{{
    {"arial", "liberation sans"},
    {"arial bold", "liberation sans bold"},
    {"arial italic", "liberation sans italic"},
    {"arial bold italic", "liberation sans bold italic"},
    {"arialbd", "liberation sans bold"},
    {"ariali", "liberation sans italic"},
    {"arialbi", "liberation sans bold italic"},
    {"arialmt", "liberation sans"},
    {"arial-boldmt", "liberation sans bold"},
    {"arial-italicmt", "liberation sans italic"},
    {"arial-bolditalicmt", "liberation sans bold italic"},
    {"times new roman", "liberation serif"},
    {"times new roman bold", "liberation serif bold"},
    {"times new roman italic", "liberation serif italic"},
    {"times new roman bold italic", "liberation serif bold italic"},
    {"times", "liberation serif"},
    {"timesbd", "liberation serif bold"},
    {"timesi", "liberation serif italic"},
    {"timesbi", "liberation serif bold italic"},
    {"timesnewromanpsmt", "liberation serif"},
    {"timesnewromanps-boldmt", "liberation serif bold"},
    {"timesnewromanps-italicmt", "liberation serif italic"},
    {"timesnewromanps-bolditalicmt", "liberation serif bold italic"},
    {"courier new", "liberation mono"},
    {"courier new bold", "liberation mono bold"},
    {"courier new italic", "liberation mono italic"},
    {"courier new bold italic", "liberation mono bold italic"},
    {"cour", "liberation mono"},
    {"courbd", "liberation mono bold"},
    {"couri", "liberation mono italic"},
    {"courbi", "liberation mono bold italic"},
    {"couriernewpsmt", "liberation mono"},
    {"couriernewps-boldmt", "liberation mono bold"},
    {"couriernewps-italicmt", "liberation mono italic"},
    {"couriernewps-bolditalicmt", "liberation mono bold italic"},
    {"arial regular", "liberation sans"},
}};

std::optional<std::string_view> metric_stand_in(std::string_view lookup) {
  for (const StandIn& s : kMetricStandIns)
    if (s.name == lookup) return s.stand_in;
  return std::nullopt;
}

std::string strip_suffix_repeated(std::string s, std::string_view suffix) {
  while (s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0)
    s.resize(s.size() - suffix.size());
  return s;
}

std::size_t shared_prefix_chars(const std::u32string& a, const std::u32string& b) {
  std::size_t n = 0;
  while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
  return n;
}

std::string decode_name_record(const FT_SfntName& rec) {
  std::string out;
  const bool utf16 = rec.platform_id == TT_PLATFORM_APPLE_UNICODE ||
                     (rec.platform_id == TT_PLATFORM_MICROSOFT &&
                      (rec.encoding_id == TT_MS_ID_UNICODE_CS || rec.encoding_id == TT_MS_ID_UCS_4 ||
                       rec.encoding_id == TT_MS_ID_SYMBOL_CS));
  if (utf16) {
    for (FT_UInt i = 0; i + 1 < rec.string_len; i += 2) {
      char32_t c = (char32_t(rec.string[i]) << 8) | rec.string[i + 1];
      if (c >= 0xD800 && c <= 0xDBFF && i + 3 < rec.string_len) {
        const char32_t lo = (char32_t(rec.string[i + 2]) << 8) | rec.string[i + 3];
        if (lo >= 0xDC00 && lo <= 0xDFFF) {
          c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
          i += 2;
        }
      }
      base::append_utf8(out, c);
    }
    return out;
  }
  if (rec.platform_id == TT_PLATFORM_MACINTOSH && rec.encoding_id == TT_MAC_ID_ROMAN) {
    // Names of Macintosh records are ASCII in practice; other bytes are taken as Latin-1.
    for (FT_UInt i = 0; i < rec.string_len; ++i) base::append_utf8(out, rec.string[i]);
    return out;
  }
  return {};
}

void push_unique_folder(std::vector<std::string>& out, const std::string& folder) {
  if (folder.empty()) return;
  std::error_code ec;
  fs::path p = fs::weakly_canonical(fs::path(folder), ec);
  if (ec) p = fs::path(folder);
  const std::string s = p.lexically_normal().string();
  for (const std::string& have : out) {
    // A folder inside one already listed is scanned with it.
    if (s == have || (s.size() > have.size() && s.compare(0, have.size(), have) == 0 &&
                      s[have.size()] == '/'))
      return;
  }
  out.push_back(s);
}

}  // namespace

std::span<const EmbeddedFont> embedded_fonts() {
  static const std::array<EmbeddedFont, EMBEDDED_FONTS.size()> fonts = [] {
    std::array<EmbeddedFont, EMBEDDED_FONTS.size()> out;
    for (std::size_t i = 0; i < EMBEDDED_FONTS.size(); ++i) {
      const EmbeddedRow& r = EMBEDDED_FONTS[i];
      out[i] = EmbeddedFont{r.family, r.style, r.scripts, {}, r.installed, 0};
      // The data is kept by the row's file record for the whole run.
      if (const FontData data = embedded_row_data(i)) {
        out[i].bytes = std::span<const std::uint8_t>(*data);
        out[i].index = embedded_row_file(i).index;
      }
    }
    return out;
  }();
  return fonts;
}

std::string compact_font_key(std::string_view name) {
  std::string out;
  for (char c : unicode_lower(name))
    if (c != ' ') out.push_back(c);
  return out;
}

std::string squash_font_key(std::string_view name) {
  std::string out;
  for (char c : unicode_lower(name))
    if (c != ' ' && c != '-' && c != '_') out.push_back(c);
  return out;
}

std::string embedded_font_key(std::string_view family, std::string_view style) {
  std::string joined(family);
  joined += '-';
  joined += style;
  return compact_font_key(joined);
}

bool is_embedded_font_key(std::string_view key) {
  for (const EmbeddedRow& f : EMBEDDED_FONTS)
    if (embedded_font_key(f.family, f.style) == key) return true;
  return false;
}

unsigned style_mismatch_count(std::string_view key, std::string_view wanted) {
  const std::string k = squash_font_key(key);
  unsigned n = 0;
  for (std::string_view w : STYLE_WORDS)
    if (k.find(w) != std::string::npos && wanted.find(w) == std::string_view::npos) ++n;
  return n;
}

std::vector<FontFace> font_file_faces(const FontData& data) {
  std::vector<FontFace> faces;
  if (!data || data->size() < 12) return faces;
  const auto* b = data->data();
  const std::string_view tag(reinterpret_cast<const char*>(b), 4);
  if ((b[0] == 0 && b[1] == 1 && b[2] == 0 && b[3] == 0) || tag == "OTTO" || tag == "true") {
    faces.push_back({data, 0});
    return faces;
  }
  if (tag == "ttcf") {
    const std::uint64_t count = (std::uint64_t(b[8]) << 24) | (std::uint64_t(b[9]) << 16) |
                                (std::uint64_t(b[10]) << 8) | std::uint64_t(b[11]);
    if (data->size() < 12 + 4 * count) return faces;
    const std::uint64_t n = std::min<std::uint64_t>(count, kMaxCollectionFaces);
    for (std::uint32_t i = 0; i < n; ++i) {
      FontFace f{data, i};
      if (detail::open_ft_face(f)) faces.push_back(f);
    }
  }
  return faces;
}

std::vector<std::string> face_names(const FontFace& face) {
  std::vector<std::string> names;
  detail::FtFace ft = detail::open_ft_face(face);
  if (!ft) return names;
  const FT_UInt count = FT_Get_Sfnt_Name_Count(ft.get());
  for (FT_UShort id : {FT_UShort{1}, FT_UShort{16}, FT_UShort{4}}) {
    for (FT_UInt i = 0; i < count; ++i) {
      FT_SfntName rec;
      if (FT_Get_Sfnt_Name(ft.get(), i, &rec) != 0 || rec.name_id != id) continue;
      std::string text = decode_name_record(rec);
      if (!text.empty()) names.push_back(squash_font_key(text));
    }
  }
  return names;
}

bool face_covers_char(const FontFace& face, char32_t c) {
  detail::FtFace ft = detail::open_ft_face(face);
  return ft && detail::ft_char_index(ft, c) != 0;
}

std::vector<std::string> system_font_folders() {
  std::vector<std::string> out;
  std::string home;
  if (const char* h = std::getenv("HOME"); h != nullptr && *h != '\0') home = h;
  if (const char* x = std::getenv("XDG_DATA_HOME"); x != nullptr && *x == '/')
    push_unique_folder(out, std::string(x) + "/fonts");
  else if (!home.empty())
    push_unique_folder(out, home + "/.local/share/fonts");
  if (!home.empty()) push_unique_folder(out, home + "/.fonts");
  if (FcConfig* config = FcInitLoadConfig(); config != nullptr) {
    if (FcStrList* dirs = FcConfigGetFontDirs(config); dirs != nullptr) {
      while (FcChar8* d = FcStrListNext(dirs)) push_unique_folder(out, reinterpret_cast<const char*>(d));
      FcStrListDone(dirs);
    }
    FcConfigDestroy(config);
  }
  push_unique_folder(out, "/usr/share/fonts");
  push_unique_folder(out, "/usr/local/share/fonts");
  return out;
}

// ---------------------------------------------------------------------------------------

void FontCatalog::Impl::scan_font_folders() {
  if (scanned) return;
  scanned = true;
  std::vector<fs::path> stack;
  for (auto it = options.folders.rbegin(); it != options.folders.rend(); ++it) stack.emplace_back(*it);
  bool stop = false;
  while (!stack.empty() && !stop) {
    const fs::path folder = stack.back();
    stack.pop_back();
    std::error_code ec;
    fs::directory_iterator dir(folder, fs::directory_options::skip_permission_denied, ec);
    if (ec) continue;
    std::vector<fs::path> entries;
    for (auto it = dir; it != fs::directory_iterator(); it.increment(ec)) {
      if (ec) break;
      if (++scanned_entries > kMaxScanEntries) {
        stop = true;
        break;
      }
      entries.push_back(it->path());
    }
    // Listing order is the file system's; sorting keeps "first file wins" reproducible.
    std::sort(entries.begin(), entries.end());
    std::vector<fs::path> subfolders;
    for (const fs::path& p : entries) {
      std::error_code sec;
      if (fs::is_directory(p, sec)) {
        subfolders.push_back(p);
        continue;
      }
      const std::string name = p.filename().string();
      const std::size_t dot = name.rfind('.');
      if (name == ".." || dot == std::string::npos || dot == 0) continue;
      const std::string ext = base::ascii_to_lower(std::string_view(name).substr(dot + 1));
      if (ext != "ttf" && ext != "otf" && ext != "ttc" && ext != "otc") continue;
      const std::string key = base::ascii_to_lower(std::string_view(name).substr(0, dot));
      sources.try_emplace(key, p.string());
    }
    // Pushed in reverse so they are taken in name order, each after the current folder.
    for (auto it = subfolders.rbegin(); it != subfolders.rend(); ++it) stack.push_back(*it);
  }
  if (options.include_embedded) {
    for (std::size_t i = 0; i < EMBEDDED_FONTS.size(); ++i) {
      if (!embedded_row_available(i)) continue;
      sources[embedded_font_key(EMBEDDED_FONTS[i].family, EMBEDDED_FONTS[i].style)] = i;
    }
  }
}

std::optional<FontData> FontCatalog::Impl::load_font_data(const std::string& key) {
  if (auto it = loaded.find(key); it != loaded.end()) return it->second;
  if (loaded_bytes > kMaxLoadedFontBytes || sources.empty()) return std::nullopt;
  const auto src = sources.find(key);
  if (src == sources.end()) return std::nullopt;
  FontData data;
  if (const auto* path = std::get_if<std::string>(&src->second)) {
    auto bytes = read_font_file(*path);
    if (!bytes) return std::nullopt;
    data = make_font_data(std::move(*bytes));
  } else {
    // The row's bytes are read-only and kept for the run, so they are shared, not copied.
    data = embedded_row_data(std::get<std::size_t>(src->second));
    if (!data) return std::nullopt;
  }
  loaded_bytes += data->size();
  loaded.emplace(key, data);
  return data;
}

std::vector<std::string> FontCatalog::Impl::all_keys() const {
  std::vector<std::string> keys;
  keys.reserve(sources.size() + loaded.size());
  for (const auto& [k, v] : sources) keys.push_back(k);
  for (const auto& [k, v] : loaded) keys.push_back(k);
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  return keys;
}

std::optional<FontFace> FontCatalog::Impl::find_locked(const std::string& lookup) {
  scan_font_folders();
  if (auto it = lookup_cache.find(lookup); it != lookup_cache.end()) return it->second;

  std::optional<FontFace> answer;
  std::string no_blanks;
  for (char c : lookup)
    if (c != ' ') no_blanks.push_back(c);
  for (const std::string& key : {lookup, no_blanks, lookup + " regular", no_blanks + "-regular"}) {
    if (auto data = load_font_data(key)) {
      auto faces = font_file_faces(*data);
      if (!faces.empty()) {
        answer = faces.front();
        break;
      }
    }
  }

  const std::string wanted = squash_font_key(lookup);
  if (!answer && wanted.size() > 4) {
    const std::u32string wanted32 = base::utf8_to_u32(wanted);
    const std::vector<std::string> keys = all_keys();
    struct Ranked { unsigned mismatch; std::size_t score; std::string key; };
    std::vector<Ranked> one;
    for (const std::string& k : keys) {
      const std::size_t shared = shared_prefix_chars(base::utf8_to_u32(squash_font_key(k)), wanted32);
      if (shared > 4) one.push_back({style_mismatch_count(k, wanted), shared, k});
    }
    std::sort(one.begin(), one.end(), [](const Ranked& a, const Ranked& b) {
      return std::tie(a.mismatch, b.score, a.key) < std::tie(b.mismatch, a.score, b.key);
    });
    std::vector<std::string> order;
    for (const Ranked& r : one) {
      if (order.size() >= 6) break;
      if (std::find(order.begin(), order.end(), r.key) == order.end()) order.push_back(r.key);
    }
    std::string first_word;
    {
      const std::u32string l32 = base::utf8_to_u32(lookup);
      std::u32string w;
      for (char32_t c : l32) {
        if (base::is_unicode_space(c)) {
          if (!w.empty()) break;
          continue;
        }
        w.push_back(c);
      }
      first_word = squash_font_key(base::u32_to_utf8(w));
    }
    if (base::utf8_to_u32(first_word).size() >= 4) {
      std::vector<Ranked> two;
      for (const std::string& k : keys) {
        if (std::find(order.begin(), order.end(), k) != order.end()) continue;
        if (squash_font_key(k).starts_with(first_word))
          two.push_back({style_mismatch_count(k, wanted), k.size(), k});
      }
      std::sort(two.begin(), two.end(), [](const Ranked& a, const Ranked& b) {
        return std::tie(a.mismatch, a.score, a.key) < std::tie(b.mismatch, b.score, b.key);
      });
      std::size_t taken = 0;
      for (const Ranked& r : two) {
        if (taken >= 24) break;
        order.push_back(r.key);
        ++taken;
      }
    }
    const std::string wanted_regular = wanted + "regular";
    for (const std::string& key : order) {
      auto data = load_font_data(key);
      if (!data) continue;
      for (const FontFace& f : font_file_faces(*data)) {
        for (const std::string& n : face_names(f)) {
          if (n == wanted || n == wanted_regular) {
            answer = f;
            break;
          }
        }
        if (answer) break;
      }
      if (answer) break;
    }
  }

  // Only when the named face itself is missing: an installed Arial is Arial.
  if (!answer)
    if (const auto stand_in = metric_stand_in(lookup)) answer = find_locked(std::string(*stand_in));

  if (lookup_cache.size() > kMaxLookupCache) lookup_cache.clear();
  lookup_cache.emplace(lookup, answer);
  return answer;
}

// ---------------------------------------------------------------------------------------

FontData make_font_data(std::vector<std::uint8_t> bytes) {
  return std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
}

FontCatalog::FontCatalog(FontCatalogOptions options) : impl_(std::make_unique<Impl>()) {
  impl_->options = std::move(options);
}

FontCatalog::~FontCatalog() = default;

FontCatalog& FontCatalog::process() {
  static FontCatalog FONT_CATALOG(FontCatalogOptions{system_font_folders(), true});
  return FONT_CATALOG;
}

std::optional<FontFace> FontCatalog::find_font(std::string_view name) {
  std::string lookup = base::ascii_to_lower(base::trim_unicode(name));
  for (std::string_view suffix : {".ttf", ".otf", ".ttc", ".otc"})
    lookup = strip_suffix_repeated(std::move(lookup), suffix);
  if (lookup.empty() || lookup.ends_with(".shx") || is_stroke_font_name(lookup) ||
      lookup == "simplex" || lookup == "romans" || lookup == "txt")
    return std::nullopt;
  std::lock_guard lock(impl_->mutex);
  return impl_->find_locked(lookup);
}

FontCatalog::Stats FontCatalog::stats() {
  std::lock_guard lock(impl_->mutex);
  impl_->scan_font_folders();
  return {impl_->sources.size(), impl_->scanned_entries, impl_->loaded.size(), impl_->loaded_bytes,
          impl_->fallback_files_loaded};
}

std::optional<std::string> FontCatalog::source_of(std::string_view key) {
  std::lock_guard lock(impl_->mutex);
  impl_->scan_font_folders();
  const auto it = impl_->sources.find(std::string(key));
  if (it == impl_->sources.end()) return std::nullopt;
  if (const auto* p = std::get_if<std::string>(&it->second)) return *p;
  return "embedded:" + it->first;
}

std::optional<FontFace> find_font(std::string_view name) { return FontCatalog::process().find_font(name); }

std::optional<FontFace> resolve_font(std::string_view name) {
  if (auto f = find_font(name)) return f;
  const std::string alt = font_alt_setting();
  if (alt.empty()) return std::nullopt;
  return find_font(alt);
}

std::optional<FontFace> fallback_face_for_char(char32_t c) {
  return FontCatalog::process().fallback_face_for_char(c);
}

}  // namespace quodra::text
