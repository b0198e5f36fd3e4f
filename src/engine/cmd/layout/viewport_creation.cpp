// Creating rectangular floating viewports.
#include "engine/cmd/layout/viewport_creation.h"

#include <cmath>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/drawing.h"
#include "engine/args/call_args.h"
#include "engine/cmd/layout/layout_internal.h"
#include "engine/cmd/layout/mview_options.h"
#include "engine/layouts/floating_viewports.h"
#include "engine/layouts/sheet_result_rows.h"
#include "engine/session/current_properties.h"
#include "engine/session/session.h"
#include "render/paper_sizes.h"

namespace quodra::engine {

namespace {

using layout_detail::kMaxSide;

// Turns a request for one to four viewports into records on a layout. The call entries settle the
// layout, the rectangle and the count, create_viewports checks them, tile_viewport_rects splits
// the rectangle, and one viewport is added to the paper space for each tile. Without two corners
// the printable area of the sheet is used. A vports call that names no layout while the Model tab
// is current goes to the tiled command instead.
constexpr double kMinSide = 1e-6;

PaperRect normalised(double ax, double ay, double bx, double by) {
  return {std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)};
}

// The corners are copied as they stand, without sorting, so a rectangle given the wrong way round
// keeps its negative extent and is caught by the order test in create_viewports.
geom::Extents extents_of(PaperRect r) {
  geom::Extents e;
  e.min = {r.x0, r.y0};
  e.max = {r.x1, r.y1};
  return e;
}

// Hands the call to the Model tab's tiled viewports (option "single", "2", "3" or "4").
HandlerResult tile_model_view(Session& session, const Json& args, std::uint64_t count) {
  const CommandSpec* tiled = find_command(*session.catalog, "-vports");
  if (!tiled || !tiled->handler) return std::unexpected(CommandError::unknown_command("-vports"));
  // Works on a copy, so the caller's arguments keep their form; other keys are passed along and an
  // existing "option" is overwritten. Arguments that are not an object are replaced by an empty
  // one.
  Json call = args.is_object() ? args : Json::object();
  call["option"] = count <= 1 ? std::string("single") : std::to_string(count);
  return tiled->handler(session, call);
}

}  // namespace

// A layout named in the arguments wins over the current one, which lets a call work while the
// Model tab is shown. A "layout" value that is not a string is passed over.
std::expected<std::string, CommandError> target_layout(const Session& session, std::string_view command,
                                                               const Json& args) {
  const DocumentSlot* doc = session.current_document();
  if (args.is_object())
    if (auto it = args.find("layout"); it != args.end() && it->is_string()) {
      if (!doc || !doc->drawing) return std::unexpected(CommandError::no_active_document());
      const std::string& name = it->get_ref<const std::string&>();
      for (const doc::DrawingLayout& l : doc->drawing->layouts)
        if (base::ascii_iequal(l.name, name)) return l.name;
      return std::unexpected(invalid_params(command, fmt::format("no layout `{}`", name)));
    }
  if (!doc || !doc->drawing || !doc->current_layout)
    return std::unexpected(
        invalid_params(command, "** Command not allowed in Model Tab ** (switch to a layout or pass `layout`)"));
  return *doc->current_layout;
}

std::expected<PaperRect, CommandError> layout_printable_area(const Session& session, std::string_view layout) {
  const DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return std::unexpected(CommandError::no_active_document());
  auto sheet = render::layout_sheet_size(*doc->drawing, layout);
  if (!sheet) return std::unexpected(invalid_params("mview", fmt::format("no layout `{}`", layout)));
  return PaperRect{sheet->area_min.x, sheet->area_min.y, sheet->area_max.x, sheet->area_max.y};
}

// Gives a layout a single viewport that fills its printable area, which is the same result as Fit
// with a count of one.
std::expected<void, CommandError> make_first_viewport(Session& session, const std::string& layout) {
  auto area = layout_printable_area(session, layout);
  if (!area) return std::unexpected(area.error());
  auto made = create_viewports(session, layout, *area, 1, std::nullopt);
  if (!made) return std::unexpected(made.error());
  return {};
}

// Splits a rectangle at its middle or at thirds, using the same computed edge for neighbouring
// tiles so that they meet without a gap. Unknown arrangements are not refused: two falls back to
// vertical, three to right, and a count outside 2 to 4 gives the whole rectangle.
std::vector<PaperRect> tile_viewport_rects(PaperRect r, unsigned count, std::optional<std::string_view> arrangement) {
  const std::string a = arrangement ? base::ascii_to_lower(*arrangement) : std::string();
  const double x0 = r.x0, y0 = r.y0, x1 = r.x1, y1 = r.y1;
  const double xm = (x0 + x1) * 0.5, ym = (y0 + y1) * 0.5;
  std::vector<PaperRect> out;
  auto tile = [&](double ax, double ay, double bx, double by) { out.push_back(normalised(ax, ay, bx, by)); };
  if (count == 2) {
    // Only the first letter matters for two. With y from 0 to 10, "h" gives the tile from 5 to 10
    // first and then the one from 0 to 5.
    if (!a.empty() && a[0] == 'h') {
      tile(x0, ym, x1, y1);
      tile(x0, y0, x1, ym);
    } else {
      tile(x0, y0, xm, y1);
      tile(xm, y0, x1, y1);
    }
  } else if (count == 3) {
    // Accepts the full word or its first letter alone. "a" and "above" match, while "ab" does not
    // and ends in the last branch.
    auto is = [&](std::string_view word) { return a == word || (a.size() == 1 && a[0] == word[0]); };
    if (is("above")) {
      tile(x0, ym, x1, y1); tile(x0, y0, xm, ym); tile(xm, y0, x1, ym);
    } else if (is("below")) {
      tile(x0, y0, x1, ym); tile(x0, ym, xm, y1); tile(xm, ym, x1, y1);
    } else if (is("left")) {
      tile(x0, y0, xm, y1); tile(xm, ym, x1, y1); tile(xm, y0, x1, ym);
    } else if (is("vertical")) {
      // For x from 0 to 9 the cuts fall at 3 and 6, and the tiles run from left to right. The
      // horizontal case cuts at two thirds first, so its tiles run from top to bottom.
      const double xa = x0 + ((x1 - x0) * 1) / 3, xb = x0 + ((x1 - x0) * 2) / 3;
      tile(x0, y0, xa, y1); tile(xa, y0, xb, y1); tile(xb, y0, x1, y1);
    } else if (is("horizontal")) {
      const double ya = y0 + ((y1 - y0) * 2) / 3, yb = y0 + ((y1 - y0) * 1) / 3;
      tile(x0, ya, x1, y1); tile(x0, yb, x1, ya); tile(x0, y0, x1, yb);
    } else {
      tile(x0, ym, xm, y1); tile(x0, y0, xm, ym); tile(xm, y0, x1, y1);
    }
  } else if (count == 4) {
    tile(x0, ym, xm, y1); tile(xm, ym, x1, y1); tile(x0, y0, xm, ym); tile(xm, y0, x1, ym);
  } else {
    tile(x0, y0, x1, y1);
  }
  return out;
}

std::expected<std::vector<doc::Handle>, CommandError> create_viewports(Session& session, const std::string& layout,
                                                                       PaperRect r, std::uint64_t count,
                                                                       std::optional<std::string> arrangement) {
  // The range is checked on the full 64-bit value before the narrowing below; otherwise 4294967297
  // would become 1 where unsigned has 32 bits.
  if (count < 1 || count > 4) return std::unexpected(invalid_params("mview", "count must be 1, 2, 3 or 4"));
  const bool finite = std::isfinite(r.x0) && std::isfinite(r.y0) && std::isfinite(r.x1) && std::isfinite(r.y1);
  const geom::Extents box = extents_of(r);
  // Finiteness needs its own test because comparisons with NaN are false and would let such a
  // rectangle through. The smallest side applies to the whole rectangle, before it is split.
  if (!finite || r.x1 < r.x0 || r.y1 < r.y0 || box_width(box) < kMinSide || box_height(box) < kMinSide)
    return std::unexpected(invalid_params("mview", "the viewport has no area"));
  if (box_width(box) > kMaxSide || box_height(box) > kMaxSide)
    return std::unexpected(invalid_params("mview", "the viewport is too large"));
  DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return std::unexpected(CommandError::no_active_document());
  const doc::Common common = current_properties(session);
  // The mutable drawing is taken only after the checks, so a refused count or rectangle leaves the
  // drawing unchanged.
  doc::Drawing& d = doc::drawing_make_mut(doc->drawing);
  std::vector<doc::Handle> out;
  for (const PaperRect& t : tile_viewport_rects(r, unsigned(count), arrangement)) {
    // The id is asked for inside the loop, after the previous viewport has been added, so each
    // request sees the drawing with the earlier tiles in it.
    doc::Viewport v = new_viewport_record(d, extents_of(t), next_viewport_id(d));
    auto added = doc::add_entity(d, doc::Space::paper(layout), common, std::move(v));
    if (!added) return std::unexpected(command_error_from_display(added.error()));
    out.push_back(*added);
  }
  return out;
}

HandlerResult create_viewports_api(Session& session, const Json& args, std::uint64_t count, std::string_view command) {
  const DocumentSlot* doc = session.current_document();
  const bool names_layout = args.is_object() && args.contains("layout");
  if (command == "vports" && !names_layout && (!doc || !doc->drawing || !doc->current_layout))
    return tile_model_view(session, args, count);
  auto layout = target_layout(session, command, args);
  if (!layout) return std::unexpected(layout.error());
  std::optional<geom::Vec2> p1, p2;
  if (args.is_object()) {
    p1 = arg_point(args, "p1");
    p2 = arg_point(args, "p2");
  }
  PaperRect rect;
  // Both corners are needed. If only one is present it is dropped and the printable area is used,
  // as if neither had been given.
  if (p1 && p2) {
    rect = normalised(p1->x, p1->y, p2->x, p2->y);
  } else {
    auto area = layout_printable_area(session, *layout);
    if (!area) return std::unexpected(area.error());
    rect = *area;
  }
  std::optional<std::string> arrangement;
  if (auto a = arg_str(args, "arrangement")) arrangement = std::string(*a);
  auto made = create_viewports(session, *layout, rect, count, arrangement);
  if (!made) return std::unexpected(made.error());
  return Json{{"viewports", handles_as_hex_json(*made)}};
}

HandlerResult mview_api(Session& session, const Json& args) {
  // Option calls are tried first; when one is handled, its result is final and the count is not
  // read.
  if (auto handled = mview_option_api(session, args)) return std::move(*handled);
  std::uint64_t count = 1;
  if (args.is_object())
    if (auto it = args.find("count"); it != args.end() && !it->is_null()) {
      // A missing or null count means 1. Whole numbers from 0 up pass here, whichever integer form
      // the JSON holds, and 0 or 5 is then refused in create_viewports; 2.0 and "2" are refused at
      // once.
      if (!it->is_number_unsigned() && !(it->is_number_integer() && it->get<std::int64_t>() >= 0))
        return std::unexpected(invalid_params("mview", "count must be 1, 2, 3 or 4"));
      count = it->get<std::uint64_t>();
    }
  return create_viewports_api(session, args, count, "mview");
}

}  // namespace quodra::engine
