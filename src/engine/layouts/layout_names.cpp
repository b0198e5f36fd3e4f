// Layout names, free names, default pages and tab order.
#include "engine/layouts/layout_names.h"

#include <algorithm>
#include <filesystem>
#include <limits>

#include <fmt/core.h>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "engine/args/call_args.h"
#include "render/paper_sizes.h"

namespace quodra::engine {

namespace {

// Checks and invents layout names, orders layouts by tab and pairs entities with the name of their
// space. Every name comparison goes through same_name, which folds ASCII letters only, so names
// differing in the case of an accented letter are different names. Tab orders are read through
// tab_of, so sorting and the choice of the next order agree on unsigned values. The functions
// return their results and leave the drawing unchanged, so storing a checked name or a new tab
// order is up to the caller.
bool same_name(std::string_view a, std::string_view b) { return a.size() == b.size() && base::ascii_iequal(a, b); }

bool refused_char(char32_t c) {
  return c == '"' || c == '*' || c == ',' || c == '/' || c == ':' || c == ';' || c == '<' || c == '=' || c == '>' ||
         c == '?' || c == '\\' || c == '`' || c == '|';
}
// Tests whole code points, not bytes: "Ä" is stored as C3 84 in UTF-8, and its second byte alone
// would fall in the refused range.
bool control_char(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

// A negative order such as -1 becomes 4294967295 and therefore sorts last.
std::uint32_t tab_of(const doc::DrawingLayout& l) { return std::uint32_t(l.tab_order); }

}  // namespace

std::expected<std::string, CommandError> validate_layout_name(std::string_view command,
                                                              const std::vector<doc::DrawingLayout>& layouts,
                                                              std::string_view name,
                                                              std::optional<std::string_view> except) {
  // Trimming comes before the checks, so " model " is refused as reserved and outer spaces do not
  // count towards the length.
  const std::string_view t = base::trim_unicode(name);
  if (t.empty()) return std::unexpected(invalid_params(command, "layout name is empty"));
  const std::u32string chars = base::utf8_to_u32(t);
  // The length is counted in code points, so 255 accented letters pass although they take more
  // bytes.
  if (chars.size() >= 256) return std::unexpected(invalid_params(command, "layout name is longer than 255 characters"));
  if (std::any_of(chars.begin(), chars.end(), refused_char) || std::any_of(chars.begin(), chars.end(), control_char))
    return std::unexpected(invalid_params(command, fmt::format("invalid layout name `{}`", t)));
  if (same_name(t, "model")) return std::unexpected(invalid_params(command, "`Model` is reserved"));
  for (const doc::DrawingLayout& l : layouts) {
    if (!same_name(l.name, t)) continue;
    // Skips the layout being renamed: "Plan" may become "PLAN", while a match with any other
    // layout still fails.
    if (except && same_name(l.name, *except)) continue;
    return std::unexpected(invalid_params(command, fmt::format("layout `{}` already exists", t)));
  }
  // This is the trimmed name, so callers should store the result and not their own argument.
  return std::string(t);
}

bool layout_name_taken(const doc::Drawing& drawing, std::string_view name) {
  return std::any_of(drawing.layouts.begin(), drawing.layouts.end(),
                     [&](const doc::DrawingLayout& l) { return same_name(l.name, name); });
}

std::string default_layout_name(const doc::Drawing& drawing) {
  for (int n = 1; n <= 10000; ++n) {
    std::string candidate = fmt::format("Layout{}", n);
    // Gaps are filled first: with Layout1 and Layout3 taken, the result is Layout2.
    if (!layout_name_taken(drawing, candidate)) return candidate;
  }
  return "Layout";
}

std::optional<std::string> copy_layout_name(const doc::Drawing& drawing, std::string_view source) {
  for (int n = 2; n <= 10000; ++n) {
    // A number already in the source is kept as part of the name, so a copy of "Plan (2)" starts
    // at "Plan (2) (2)".
    std::string candidate = fmt::format("{} ({})", source, n);
    if (!layout_name_taken(drawing, candidate)) return candidate;
  }
  return std::nullopt;
}

doc::PlotSettings default_paper_for_drawing(const doc::Drawing& drawing) {
  doc::PlotSettings p = doc::default_plot_settings();
  const doc::HeaderValue* m = doc::header_var(drawing.header, "MEASUREMENT");
  // A missing variable, any value other than 1 or a failed A4 lookup leaves the default page
  // untouched.
  if (m && doc::header_value_as_int(*m) == 1)
    if (auto a4 = render::paper_size_by_name("A4")) {
      p.paper = std::string(a4->name);
      p.width_mm = a4->width_mm;
      p.height_mm = a4->height_mm;
    }
  return p;
}

std::uint32_t next_tab_order(const doc::Drawing& drawing) {
  if (drawing.layouts.empty()) return 1;
  std::uint32_t largest = 0;
  for (const doc::DrawingLayout& l : drawing.layouts) largest = std::max(largest, tab_of(l));
  // Adding one to the largest value would wrap to 0 and put the new sheet first, so the order
  // stays at the maximum.
  return largest == std::numeric_limits<std::uint32_t>::max() ? largest : largest + 1;
}

std::vector<const doc::DrawingLayout*> sort_layouts_by_tab_order(std::vector<const doc::DrawingLayout*> layouts) {
  // Layouts with equal orders keep the sequence they came in, so the tabs do not change places
  // between calls.
  std::stable_sort(layouts.begin(), layouts.end(),
                   [](const doc::DrawingLayout* a, const doc::DrawingLayout* b) { return tab_of(*a) < tab_of(*b); });
  return layouts;
}

std::vector<const doc::DrawingLayout*> layouts_by_tab_order(const doc::Drawing& drawing) {
  std::vector<const doc::DrawingLayout*> all;
  // The pointers refer into drawing.layouts and become invalid when that vector grows or the
  // drawing goes away.
  for (const doc::DrawingLayout& l : drawing.layouts) all.push_back(&l);
  return sort_layouts_by_tab_order(std::move(all));
}

std::optional<std::string> current_or_first_layout_name(const doc::Drawing& drawing,
                                                        const std::optional<std::string>& current) {
  // The current name is returned as given, without looking it up in the drawing.
  if (current) return current;
  auto sorted = layouts_by_tab_order(drawing);
  if (sorted.empty()) return std::nullopt;
  return sorted.front()->name;
}

std::string default_layout_template_path(const std::optional<std::string>& drawing_path, std::string_view layout) {
  std::string file = std::string(layout) + ".dwt";
  if (!drawing_path) return base::utf8_lossy(file);
  std::filesystem::path p(*drawing_path);
  // Only the last path component is replaced: "/work/plan.dwg" with layout "A" gives
  // "/work/A.dwt".
  p.replace_filename(file);
  return base::utf8_lossy(p.string());
}

std::vector<std::pair<std::string, doc::SharedEntity>> space_entity_pairs(const std::optional<std::string>& layout,
                                                                          const doc::EntityStore& store) {
  const std::string name = layout ? *layout : std::string("Model");
  std::vector<std::pair<std::string, doc::SharedEntity>> out;
  // Reserving the store's count up front avoids regrowing the list while the chunks are walked.
  out.reserve(store.count());
  for (const doc::SharedChunk& chunk : store.chunks())
    for (const doc::SharedEntity& e : chunk->entities) out.emplace_back(name, e);
  return out;
}

std::optional<std::pair<std::string, doc::SharedEntity>> space_entity_by_handle(const doc::Drawing& drawing,
                                                                                doc::Handle handle) {
  // Finds the space, and so the name; the entity itself is fetched separately below, and both must
  // be found for a result.
  std::optional<doc::Space> space = doc::space_of_entity(drawing, handle);
  if (!space) return std::nullopt;
  const doc::SharedEntity* e = doc::store_entity_by_handle(drawing.model, handle);
  // The !e condition skips the layouts when model space already had the entity, and stops at the
  // first layout that holds it.
  for (auto it = drawing.layouts.begin(); !e && it != drawing.layouts.end(); ++it)
    e = doc::store_entity_by_handle(it->entities, handle);
  if (!e) return std::nullopt;
  const auto* paper = std::get_if<doc::Space::Paper>(&space->v);
  return std::pair{paper ? paper->layout : std::string("Model"), *e};
}

}  // namespace quodra::engine
