// The drawing status report.
#include "engine/cmd/inquiry/drawing_status.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "doc/color_names.h"
#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "engine/session/operations.h"
#include "engine/session/space_access.h"
#include "engine/units/unit_format.h"

namespace quodra::engine {

namespace {

// A current colour stored as a number: its low 16 bits, 0 by block, 1..255 an index,
// anything else by layer.
doc::Color current_color(const doc::HeaderMap& header) {
  const doc::HeaderValue* v = doc::header_var(header, "CECOLOR");
  // A missing variable and one that does not read as an integer both end up as an empty optional,
  // hence by layer.
  const std::optional<std::int64_t> n = v ? doc::header_value_as_int(*v) : std::nullopt;
  if (!n) return {doc::Color::ByLayer{}};
  // Going through the unsigned type first keeps the mask well defined for negatives: -1 becomes
  // 65535 and so by layer, while 0x10007 keeps its low 7 and gives index 7.
  const auto low = static_cast<std::uint16_t>(static_cast<std::uint64_t>(*n) & 0xFFFF);
  if (low == 0) return {doc::Color::ByBlock{}};
  if (low <= 255) return {doc::Color::Index{static_cast<std::uint8_t>(low)}};
  return {doc::Color::ByLayer{}};
}

// A variable stored with another type than text gives the fallback, just like a missing one; an
// empty text is returned as it is.
std::string header_text(const doc::HeaderMap& header, std::string_view name, std::string_view fallback) {
  const doc::HeaderValue* v = doc::header_var(header, name);
  const std::string* s = v ? std::get_if<std::string>(v) : nullptr;
  return s ? *s : std::string(fallback);
}

}  // namespace

HandlerResult status_api(Session& session, const Json&) {
  const DocumentSlot* slot = session.current_document();
  if (!slot) return std::unexpected(CommandError::no_active_document());
  const doc::Drawing& d = *slot->drawing;
  // The extents come from model space even when a layout is current, to match the "Model space
  // uses" line.
  const geom::Extents box = shown_extents(*slot, d.model);
  // The total spans model space and all layouts; entities inside block definitions are not added.
  std::uint64_t count = d.model.count();
  for (const doc::DrawingLayout& l : d.layouts) count += l.entities.count();
  // Units and precision are read from the header at each call, so the coordinates follow the
  // drawing's own LUNITS and LUPREC, with 2 and 4 as fallbacks.
  auto dist = [&](double v) {
    return format_distance(v, doc::header_int_or(d.header, "LUNITS", 2), doc::header_int_or(d.header, "LUPREC", 4));
  };
  const doc::HeaderValue* limmin = doc::header_var(d.header, "LIMMIN");
  // Stays null when LIMMIN is missing or is not a point, and the limits then print as 0.
  const geom::Vec3* lim = limmin ? std::get_if<geom::Vec3>(limmin) : nullptr;
  // "Model space uses " is 17 characters long, so the empty argument padded by {:17} puts the
  // maximum corner right under the minimum. That empty text is a positional argument and must stay
  // between the two corners.
  const std::string message = fmt::format(
      "{} objects in {}\nModel space limits are X: {}  Y: {}  (Off)\nModel space uses X: {}  Y: {}\n{:17}X: {}  Y: {}\n"
      "Current layer: {}\nCurrent color: {}\nCurrent linetype: {}",
      count, slot->title, dist(lim ? lim->x : 0), dist(lim ? lim->y : 0), dist(box.min.x), dist(box.min.y), "",
      dist(box.max.x), dist(box.max.y), header_text(d.header, "CLAYER", "0"),
      doc::color_display_name(current_color(d.header)), header_text(d.header, "CELTYPE", "ByLayer"));
  return Json{{"message", message}};
}

QUODRA_CATALOG_LIST CommandSpec status_entry() {
  CommandSpec s;
  s.id = "status";
  s.title = "Status";
  s.menu_path = {"Tools", "Inquiry", "Status"};
  s.precondition = &require_document;
  s.handler = &status_api;
  return s;
}

}  // namespace quodra::engine
