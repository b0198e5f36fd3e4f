// Fontconfig's sorted match list, filtered to files that can be read as outline fonts.
#include "text/system_font_files.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <mutex>

namespace quodra::text {
namespace {

// Fontconfig's default configuration is process-wide and not safe to build from two
// threads at once.
std::mutex& fontconfig_mutex() {
  // Built on first use, which the language makes thread-safe. Both lookups hold this one lock from
  // before FcInit until they return.
  static std::mutex m;
  return m;
}

bool is_regular_upright(FcPattern* font) {
  // These defaults stay in place when the font does not state a value, so such a font counts as
  // regular and upright.
  int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
  FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
  FcPatternGetInteger(font, FC_SLANT, 0, &slant);
  return slant == FC_SLANT_ROMAN && weight >= FC_WEIGHT_BOOK && weight <= FC_WEIGHT_MEDIUM;
}

bool has_all_chars(FcPattern* font, std::span<const char32_t> chars) {
  if (chars.empty()) return true;
  FcCharSet* set = nullptr;
  // The set still belongs to the font pattern and must not be destroyed here. A font without a
  // character map is refused once characters are asked for.
  if (FcPatternGetCharSet(font, FC_CHARSET, 0, &set) != FcResultMatch || set == nullptr) return false;
  return std::all_of(chars.begin(), chars.end(), [&](char32_t c) { return FcCharSetHasChar(set, c) == FcTrue; });
}

}  // namespace

std::vector<SystemFontFile> system_font_files(std::string_view family, std::string_view language,
                                              std::size_t limit, std::span<const char32_t> chars) {
  std::vector<SystemFontFile> out;
  if (limit == 0) return out;
  std::lock_guard lock(fontconfig_mutex());
  if (FcInit() != FcTrue) return out;
  FcPattern* pattern = FcPatternCreate();
  if (pattern == nullptr) return out;
  // The views need not end in a null byte, and fontconfig takes C strings, hence the copies.
  const std::string fam(family);
  const std::string lang(language);
  if (!fam.empty()) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(fam.c_str()));
  if (!lang.empty()) FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(lang.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  // Both substitutions have to come before FcFontSort, which expects a completed pattern; the
  // first also applies the configured aliases, such as those for generic family names.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  // FcFalse turns trimming off, so fonts that add no new characters over better matches stay in
  // the list.
  FcFontSet* set = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
  if (set != nullptr) {
    for (int i = 0; i < set->nfont && out.size() < limit; ++i) {
      FcPattern* font = set->fonts[i];
      FcChar8* file = nullptr;
      FcBool scalable = FcFalse;
      if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || file == nullptr) continue;
      if (FcPatternGetBool(font, FC_SCALABLE, 0, &scalable) == FcResultMatch && scalable != FcTrue) continue;
      // The weight and slant in the pattern only affect ranking, so unsuitable faces still appear
      // in the sorted list and have to be dropped here.
      if (!is_regular_upright(font) || !has_all_chars(font, chars)) continue;
      if (!lang.empty()) {
        FcLangSet* langs = nullptr;
        // Only a different language is refused; a face listed for the same language in another
        // territory passes.
        if (FcPatternGetLangSet(font, FC_LANG, 0, &langs) != FcResultMatch || langs == nullptr ||
            FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>(lang.c_str())) == FcLangDifferentLang)
          continue;
      }
      int index = 0;
      FcPatternGetInteger(font, FC_INDEX, 0, &index);
      // Keeps the low 16 bits, the face number within the file, since fontconfig can store a named
      // instance above them: 0x20001 becomes 1. The path is copied because the set that owns it is
      // destroyed below.
      SystemFontFile f{reinterpret_cast<const char*>(file), static_cast<std::uint32_t>(std::max(index, 0) & 0xFFFF)};
      // Compares paths only, so a collection file appears once, with its best-ranked accepted
      // face.
      if (std::none_of(out.begin(), out.end(), [&](const SystemFontFile& o) { return o.path == f.path; }))
        out.push_back(std::move(f));
    }
    FcFontSetDestroy(set);
  }
  FcPatternDestroy(pattern);
  return out;
}

std::optional<SystemFontFile> installed_face(std::string_view family, std::string_view style) {
  if (family.empty() || style.empty()) return std::nullopt;
  std::lock_guard lock(fontconfig_mutex());
  if (FcInit() != FcTrue) return std::nullopt;
  FcPattern* pattern = FcPatternCreate();
  // FcFontList returns only the properties named here, so one that is read below must be listed.
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FAMILY, FC_STYLE, nullptr);
  std::optional<SystemFontFile> found;
  if (pattern != nullptr && objects != nullptr) {
    const std::string fam(family), sty(style);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(fam.c_str()));
    FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8*>(sty.c_str()));
    // Unlike the sorted search above, this lists only fonts that match the pattern, with no
    // substitutes, so a missing family gives an empty set.
    if (FcFontSet* set = FcFontList(nullptr, pattern, objects)) {
      // Listed in no fixed order: the first file by name, so every run picks the same.
      for (int i = 0; i < set->nfont; ++i) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch || file == nullptr) continue;
        int index = 0;
        FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
        SystemFontFile f{reinterpret_cast<const char*>(file), static_cast<std::uint32_t>(std::max(index, 0) & 0xFFFF)};
        if (!found || f.path < found->path) found = std::move(f);
      }
      FcFontSetDestroy(set);
    }
  }
  // Also reached when just one of the two objects could be created, hence the separate null
  // checks.
  if (objects != nullptr) FcObjectSetDestroy(objects);
  if (pattern != nullptr) FcPatternDestroy(pattern);
  return found;
}

}  // namespace quodra::text
