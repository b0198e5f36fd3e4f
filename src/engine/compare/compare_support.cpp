/*
 * Independent helpers for the comparison: they find and rename the block an entity names, make
 * relative file paths absolute, and write property values as text. The path functions build on
 * each other, from a whole block through one entity down to resolve_relative_path, and
 * is_relative_path alone decides which paths are touched. The text functions feed fingerprints, so
 * values that should count as different must not come out as the same text.
 */
#include "engine/compare/compare_support.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "engine/files/drawing_file_block.h"
#include "engine/session/session.h"

namespace quodra::engine {

// At most one name comes back, spelled as the entity stores it; nested blocks are not followed.
std::vector<std::string> entity_block_names(const doc::EntityKind& kind) {
  if (const auto* ins = kind.get_if<doc::Insert>()) return {ins->block};
  if (const auto* dim = kind.get_if<doc::Dimension>(); dim && dim->block) return {*dim->block};
  if (const auto* ml = kind.get_if<doc::MLeader>(); ml && ml->block) return {ml->block->block};
  return {};
}

// The entity's name is upper-cased for the lookup, so "Door" finds the key "DOOR" and a key in
// lower case would not match. Each name is replaced once: with A to B and B to C, A ends as B.
void rename_entity_block(doc::EntityKind& kind, const BlockRenameMap& renames) {
  if (renames.empty()) return;
  auto rename = [&](std::string& name) {
    if (auto it = renames.find(base::ascii_to_upper(name)); it != renames.end()) name = it->second;
  };
  if (auto* ins = kind.get_if<doc::Insert>()) rename(ins->block);
  if (auto* dim = kind.get_if<doc::Dimension>(); dim && dim->block) rename(*dim->block);
  if (auto* ml = kind.get_if<doc::MLeader>(); ml && ml->block) rename(ml->block->block);
}

bool is_relative_path(std::string_view p) {
  // Besides rejecting blank paths, this test guards the access to p[0] below.
  if (base::trim_ascii(p).empty()) return false;
  if (p[0] == '/' || p[0] == '\\') return false;  // rooted, UNC and device prefixes begin so
  // "C:" alone is relative to a drive's own folder: not ours to resolve either.
  const bool drive = p.size() >= 2 && p[1] == ':' && ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'));
  return !drive;
}

void resolve_relative_path(std::string& path, const std::optional<std::string>& base_folder) {
  if (!base_folder || !is_relative_path(path)) return;
  std::string relative = path;
  std::replace(relative.begin(), relative.end(), '\\', '/');  // a drawing from another system
  // On a POSIX system "..\img\a.png" with the base folder "/jobs/plan" becomes "/jobs/img/a.png".
  // Normalising works on the text alone and does not need the file to exist.
  const std::filesystem::path joined = std::filesystem::path(*base_folder) / relative;
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(joined, ec);
  // If no absolute form can be had, the plain joined path is used instead of reporting an error.
  path = (ec ? joined : absolute.lexically_normal()).string();
}

doc::Handle next_copy_handle(doc::Drawing& d) {
  const doc::Handle h{d.handle_seed};
  // Without this test the unsigned seed would wrap round to 0.
  if (d.handle_seed < std::numeric_limits<std::uint64_t>::max()) ++d.handle_seed;
  return h;
}

void detach_from_sources(doc::EntityKind& kind) {
  if (auto* hatch = kind.get_if<doc::Hatch>()) {
    hatch->associative = false;
    for (doc::HatchLoop& loop : hatch->loops) loop.sources.clear();
  }
  if (auto* dim = kind.get_if<doc::Dimension>()) dim->assoc.clear();
}

void resolve_entity_paths(doc::EntityKind& kind, const std::optional<std::string>& base_folder) {
  if (auto* image = kind.get_if<doc::Image>()) resolve_relative_path(image->path, base_folder);
  if (auto* table = kind.get_if<doc::Table>(); table && table->data_link)
    resolve_relative_path(table->data_link->path, base_folder);
}

doc::BlockDefinition absolutize_block_paths(doc::BlockDefinition block, const std::optional<std::string>& base_folder) {
  if (block.xref_path) resolve_relative_path(*block.xref_path, base_folder);
  // for_each hands out constant entities, so changed copies go into a new store. They keep their
  // handles, unlike the copies made for recolouring.
  doc::EntityStore fresh;
  block.entities.for_each([&](const doc::Entity& e) {
    doc::Entity copy = e;
    resolve_entity_paths(copy.kind, base_folder);
    fresh.upsert(std::move(copy));
  });
  block.entities = std::move(fresh);
  return block;
}

std::optional<std::string> compare_source_path(const Session& session, const Json& args,
                                               const doc::Drawing& compared) {
  // A path counts only if no document is named beside it. The contains() tests must come first,
  // because reading a missing key of a constant JSON object is undefined.
  if (args.is_object() && args.contains("path") && args["path"].is_string() &&
      (!args.contains("document") || args["document"].is_null()))
    return args["path"].get<std::string>();
  for (const DocumentSlot& slot : session.documents)
    if (slot.drawing.get() == &compared) return slot.path;
  return std::nullopt;
}

std::string file_stem_or_text(std::string_view text) {
  const std::size_t cut = text.find_last_of("/\\");
  const std::string_view name = cut == std::string_view::npos ? text : text.substr(cut + 1);
  // "plans/" leaves an empty name after the cut, so the whole text is returned. Both separators
  // are recognised on every platform.
  if (name.empty() || name == "..") return std::string(text);
  const std::string stem = path_file_stem(name);
  return stem.empty() ? std::string(text) : stem;
}

std::optional<std::string> absolute_folder_of(const std::optional<std::string>& path) {
  if (!path || path->empty()) return std::nullopt;
  const std::filesystem::path p(*path);
  // A path that ends in a separator names no file, so it has no folder to report.
  if (!p.has_filename()) return std::nullopt;
  std::filesystem::path folder = p.parent_path();
  if (folder.empty()) folder = ".";
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(folder, ec);
  if (ec) return folder.string();
  // "." and ".." leave a trailing separator after normalising; a folder is named without one.
  std::filesystem::path normal = absolute.lexically_normal();
  // For a bare file name in "/work" the text goes from "/work/." to "/work/" and then to "/work".
  // The second test leaves a root such as "/" alone.
  if (!normal.has_filename() && normal.has_relative_path()) normal = normal.parent_path();
  return normal.string();
}

std::string real_compare_text(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  // The shortest digits that read back to the same number: fixed in [1e-4, 1e16),
  // else with an exponent; always with a fraction or an exponent.
  const double m = std::abs(v);
  // Zero is excluded so that it is written as "0.0" and not with an exponent.
  const bool scientific = m != 0 && (m < 1e-4 || m >= 1e16);
  char buf[64];
  // The split by size keeps either form to about two dozen characters, well within the buffer.
  const auto r = std::to_chars(buf, buf + sizeof buf, v, scientific ? std::chars_format::scientific : std::chars_format::fixed);
  std::string s(buf, r.ptr);
  if (!scientific) return s.find('.') == std::string::npos ? s + ".0" : s;
  const std::size_t e = s.find('e');
  std::string exponent = s.substr(e + 1);  // "-05", "+16"
  const bool negative = exponent[0] == '-';
  exponent.erase(0, 1);
  // Leading zeros go but one digit always stays: 0.00001 is first "1e-05" and ends as "1e-5", and
  // 1e16 turns from "1e+16" into "1e16".
  exponent.erase(0, std::min(exponent.find_first_not_of('0'), exponent.size() - 1));
  return s.substr(0, e) + "e" + (negative ? "-" : "") + exponent;
}

std::string vec3_compare_text(const geom::Vec3& p) {
  return "Vec3 { x: " + real_compare_text(p.x) + ", y: " + real_compare_text(p.y) + ", z: " + real_compare_text(p.z) +
         " }";
}

// The inherited settings are written as words and a set value as a number, so they cannot
// coincide: 25 gives "Mm100(25)".
std::string lineweight_compare_text(const doc::Lineweight& w) {
  return std::visit(
      [](const auto& v) -> std::string {
        using W = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<W, doc::Lineweight::ByLayer>) return "ByLayer";
        else if constexpr (std::is_same_v<W, doc::Lineweight::ByBlock>) return "ByBlock";
        else if constexpr (std::is_same_v<W, doc::Lineweight::Default>) return "Default";
        else return fmt::format("Mm100({})", std::int32_t{v.value});
      },
      w.v);
}

// Built like the lineweight text: a value of 50 gives "Percent(50)".
std::string transparency_compare_text(const doc::Transparency& t) {
  return std::visit(
      [](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, doc::Transparency::ByLayer>) return "ByLayer";
        else if constexpr (std::is_same_v<T, doc::Transparency::ByBlock>) return "ByBlock";
        else return fmt::format("Percent({})", unsigned{v.value});
      },
      t.v);
}

}  // namespace quodra::engine
