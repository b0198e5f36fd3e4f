/*
 * Converts a workspace to and from JSON and repairs rectangles stored in an older form. Text goes
 * through parsing, field reading, the version check and then the soundness check of each layout,
 * and the first failure returns its message. The JSON reader alone does neither of the last two,
 * so a caller that starts from a parsed value gets an unchecked workspace. The rectangle repair is
 * a separate step that neither reader runs.
 */
#include "dock/workspace_json.h"

#include <limits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/json_parse.h"
#include "dock/dock_check.h"
#include "dock/json_fields.h"
#include "dock/layout_json.h"

namespace quodra::dock {

using namespace json_fields;

namespace {

constexpr std::uint32_t kWrittenVersion = 2;

Read<HiddenPanel> read_hidden(const Json& v) {
  HiddenPanel h;
  auto r = read_pair(
      v, [&](const Json& x) { return put(h.panel, panel_from_json(x)); },
      [&](const Json& x) { return put(h.location, dock_location_from_json(x)); });
  if (!r) return std::unexpected(r.error());
  return h;
}

Read<std::uint32_t> read_u32(const Json& v) {
  auto n = read_unsigned(v, "u32");
  if (!n) return std::unexpected(n.error());
  // Compared while still in the wider type: 4294967296 would become 0 after the cast.
  if (*n > std::numeric_limits<std::uint32_t>::max())
    return std::unexpected(fmt::format("invalid value: integer `{}`, expected u32", *n));
  return static_cast<std::uint32_t>(*n);
}

// Read as corners [x, y, width, height] gave width - x and height - y.
bool restore_sized_rect(DockRect& r) {
  // Undoes the subtraction: [900, 500, 320, 400] read as corners has width -580 and height -100,
  // and adding x and y gives 320 and 400 back.
  const float width = r.x + r.width, height = r.y + r.height;
  // A rectangle that already has extent is left alone, which also makes a second run change
  // nothing; one whose sums are not positive fits neither form.
  if ((r.width > 0 && r.height > 0) || !(width > 0 && height > 0)) return false;
  r.width = width;
  r.height = height;
  return true;
}

bool restore_sized_rects(DockModel& m) {
  bool changed = false;
  for (DockWindow& w : m.floating) {
    changed |= restore_sized_rect(w.rect);
    if (w.native) changed |= restore_sized_rect(*w.native);
    if (w.monitor) changed |= restore_sized_rect(w.monitor->rect);
  }
  return changed;
}

}  // namespace

bool restore_sized_rects(Workspace& w) {
  bool changed = restore_sized_rects(w.layout);
  if (w.saved) changed |= restore_sized_rects(*w.saved);
  for (HiddenPanel& h : w.hidden)
    if (h.location.floating) changed |= restore_sized_rect(*h.location.floating);
  return changed;
}

Json dock_workspace_to_json(const Workspace& w) {
  Json hidden = Json::array();
  for (const auto& h : w.hidden) hidden.push_back(Json::array({panel_to_json(h.panel), dock_location_to_json(h.location)}));
  // Writes the constant, not w.version, so a workspace read as version 1 is saved as 2.
  return Json{{"version", kWrittenVersion},
              {"layout", dock_layout_to_json(w.layout)},
              {"hidden", std::move(hidden)},
              {"saved", w.saved ? dock_layout_to_json(*w.saved) : Json(nullptr)},
              {"locked", w.locked}};
}

std::expected<Workspace, std::string> dock_workspace_from_json(const Json& v) {
  static constexpr FieldRule fields[] = {{"version", Missing::Default},
                                         {"layout", Missing::Default},
                                         {"hidden", Missing::Default},
                                         {"saved", Missing::Default},
                                         {"locked", Missing::Default}};
  Workspace w;
  // The index i is the position in fields, so the cases have to follow the order of that table.
  auto r = read_record(v, fields, "Workspace", [&](std::size_t i, const Json& x) -> Read<void> {
    switch (i) {
      case 0: return put(w.version, read_u32(x));
      case 1: return put(w.layout, dock_layout_from_json(x));
      case 2: return put(w.hidden, read_list<HiddenPanel>(x, read_hidden));
      // Null is what the writer stores for no saved layout, so it has to read back as none.
      case 3:
        if (x.is_null()) {
          w.saved.reset();
          return {};
        }
        return put(w.saved, dock_layout_from_json(x));
      default: return put(w.locked, read_bool(x));
    }
  });
  if (!r) return std::unexpected(r.error());
  return w;
}

std::expected<Workspace, std::string> read_dock_workspace_text(std::string_view text) {
  auto json = base::parse_json_as<Json>(text);
  if (!json) return std::unexpected(json.error());
  auto w = dock_workspace_from_json(*json);
  if (!w) return std::unexpected(w.error());
  // Comes before the layout checks, so a newer file is reported as newer and not as unsound.
  if (w->version > kWrittenVersion) return std::unexpected(std::string(dock_error_message(DockError::NewerVersion)));
  for (const DockModel* m : {&w->layout, w->saved ? &*w->saved : nullptr}) {
    if (!m) continue;
    if (DockError e = validate_dock_model(*m); e != DockError::None) return std::unexpected(std::string(dock_error_message(e)));
  }
  return w;
}

}  // namespace quodra::dock
