// Tiled viewports of the Model tab: the live tiling is the drawing's "*Active"
// configuration; the document keeps which tile is current and the views of the others,
// and the current tile shows the document's model view. Saved configurations sit beside
// the live tiling in the same table.
#include "engine/cmd/view/vports.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/drawing.h"
#include "engine/args/call_args.h"
#include "engine/args/result_listings.h"
#include "engine/cmd/view/view_commands.h"
#include "engine/cmd/view/vports_command.h"
#include "engine/layouts/viewport_configurations.h"
#include "engine/names/wildcard.h"
#include "engine/session/operations.h"
#include "engine/session/tool_errors.h"

namespace quodra::engine {

namespace {

using Tiles = std::vector<doc::VportTile>;

// The live tiling shares one table with the saved configurations, so matching, deleting and
// listing test this first to keep the live entry out of what the user sees as saved.
bool is_active(const doc::ViewportConfig& c) { return is_live_tiling(c); }

CommandError vports_error(std::string message) { return invalid_params("-vports", std::move(message)); }

// Makes the tiles live with tile k current (moved to the front).
std::expected<void, CommandError> apply_tiles(Session& session, Tiles tiles, std::size_t k) {
  // Must precede the clamp below: with no tiles, `size() - 1` would wrap round to a huge number
  // and the rotation would run past the end.
  if (tiles.empty()) return std::unexpected(CommandError::message("A viewport configuration needs a viewport."));
  k = std::min(k, tiles.size() - 1);
  // Only the range up to and including k is rotated, so the other tiles keep their relative order:
  // tiles A, B, C, D with k = 2 become C, A, B, D.
  std::rotate(tiles.begin(), tiles.begin() + static_cast<std::ptrdiff_t>(k), tiles.begin() + static_cast<std::ptrdiff_t>(k) + 1);
  DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return std::unexpected(CommandError::no_active_document());
  doc::Drawing& d = doc::drawing_make_mut(doc->drawing);
  // The old live entry goes before the new one is added, so the table holds no more than one.
  // Saved configurations are untouched.
  std::erase_if(d.vports, is_active);
  // A single tile is not stored: an undivided Model tab is a table without a live entry. `tiles`
  // is copied here, since the steps below still read it.
  if (tiles.size() >= 2) d.vports.insert(d.vports.begin(), doc::ViewportConfig{"*Active", tiles});
  // The current tile is number 0 because of the rotation above, whatever k the caller gave.
  keep_tile_state(*doc, tiles, 0);
  // The tile's view becomes the document's view only in the Model tab, and only when it is usable:
  // a center that is not finite, or a height that is not finite or hardly above zero, leaves the
  // stored view as it was.
  if (!doc->current_layout && std::isfinite(tiles[0].center.x) && std::isfinite(tiles[0].center.y) &&
      std::isfinite(tiles[0].height) && tiles[0].height > 1e-12)
    store_layout_view(*doc, tiles[0].center, tiles[0].height);
  ++doc->change_counter;
  return {};
}

// Reads the tiles afresh from the document, so a handler that calls this after a change answers
// with the new tiling and not with the `LiveTiles` it was handed before.
HandlerResult tiles_result(Session& session) {
  const DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return std::unexpected(CommandError::no_active_document());
  const LiveTiles live = tiled_viewports(*doc, session.canvas_width, session.canvas_height);
  return Json{{"tiles", tiled_viewports_json(live.tiles, 0, live.current)}};
}

}  // namespace

// Passes when there is no document or drawing at all, so a caller that goes on to use them has to
// check for them itself.
std::expected<void, CommandError> require_model_tab(const Session& session) {
  const DocumentSlot* doc = session.current_document();
  if (doc && doc->drawing && doc->current_layout)
    return std::unexpected(CommandError::message("Tiled viewports are for the Model tab; use MVIEW in a layout."));
  return {};
}

// Turns a tile number counted from 1 into an index counted from 0. There are three outcomes to
// tell apart: an error for a bad number, an empty optional when the key is absent or null, and the
// index. A caller that needs the number must handle the empty case, as `join` does.
std::expected<std::optional<std::size_t>, CommandError> vports_tile_number(const Json& args, std::string_view key,
                                                                          std::size_t n) {
  if (!args.is_object()) return std::nullopt;
  auto it = args.find(key);
  if (it == args.end() || it->is_null()) return std::nullopt;
  // Zero stands for "not a number we accept": a fraction, a boolean or an array leaves it as it is
  // and is then refused by the range test below.
  std::int64_t v = 0;
  if (it->is_number_integer()) v = it->get<std::int64_t>();
  else if (it->is_string()) {
    std::string_view t = base::trim_unicode(it->get_ref<const std::string&>());
    // One leading plus is allowed, so "+3" reads as 3, while "++3" keeps a plus and fails the
    // digit test.
    if (t.starts_with('+')) t.remove_prefix(1);
    // Nine digits at most, so `std::stoll` cannot overflow and throw. "-1", "2.5" and the empty
    // text all fail here and become 0.
    const bool digits = !t.empty() && t.size() < 10 && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
    v = digits ? std::stoll(std::string(t)) : 0;
  }
  // With n = 0 this refuses every number, since nothing lies between 1 and 0.
  if (v < 1 || static_cast<std::uint64_t>(v) > n)
    return std::unexpected(vports_error(fmt::format("`{}` must be a viewport number from 1 to {}", key, n)));
  return static_cast<std::size_t>(v - 1);
}

namespace {

using Rect = std::pair<geom::Vec2, geom::Vec2>;

// Cuts r, given as lower left and upper right corner, into n tiles; none for an unknown
// arrangement. The order matters, because `divide` makes the first rectangle the current tile. Any
// n other than 2 and 4 is cut as three. Neighbours take their shared edge from the same variable,
// so they meet exactly.
std::optional<std::vector<Rect>> split_tile(Rect r, int n, std::string arrangement) {
  const double x0 = r.first.x, y0 = r.first.y, x1 = r.second.x, y1 = r.second.y;
  // Midlines serve the halves and quarters, the a and b lines the thirds: for x from 0 to 1, xm is
  // 0.5, xa is 1/3 and xb is 2/3.
  const double xm = (x0 + x1) / 2, ym = (y0 + y1) / 2, xa = x0 + (x1 - x0) / 3, xb = x0 + 2 * (x1 - x0) / 3,
               ya = y0 + (y1 - y0) / 3, yb = y0 + 2 * (y1 - y0) / 3;
  auto R = [](double a, double b, double c, double d) { return Rect{{a, b}, {c, d}}; };
  auto is = [&](const char* full, const char* shortcut) { return arrangement == full || arrangement == shortcut; };
  // Upper left, upper right, lower left, lower right. The arrangement is not looked at, so even an
  // unknown word is accepted with four tiles.
  if (n == 4) return std::vector<Rect>{R(x0, ym, xm, y1), R(xm, ym, x1, y1), R(x0, y0, xm, ym), R(xm, y0, x1, ym)};
  if (n == 2) {
    if (arrangement.empty() || is("vertical", "v")) return std::vector<Rect>{R(x0, y0, xm, y1), R(xm, y0, x1, y1)};
    if (is("horizontal", "h")) return std::vector<Rect>{R(x0, ym, x1, y1), R(x0, y0, x1, ym)};
    return std::nullopt;
  }
  // The word says where the large tile lies, and that tile comes first. On the unit square "right"
  // gives (0.5,0)-(1,1), then (0,0.5)-(0.5,1) and (0,0)-(0.5,0.5).
  if (arrangement.empty() || is("right", "r")) return std::vector<Rect>{R(xm, y0, x1, y1), R(x0, ym, xm, y1), R(x0, y0, xm, ym)};
  if (is("left", "l")) return std::vector<Rect>{R(x0, y0, xm, y1), R(xm, ym, x1, y1), R(xm, y0, x1, ym)};
  if (is("above", "a")) return std::vector<Rect>{R(x0, ym, x1, y1), R(x0, y0, xm, ym), R(xm, y0, x1, ym)};
  if (is("below", "b")) return std::vector<Rect>{R(x0, y0, x1, ym), R(x0, ym, xm, y1), R(xm, ym, x1, y1)};
  if (is("vertical", "v")) return std::vector<Rect>{R(x0, y0, xa, y1), R(xa, y0, xb, y1), R(xb, y0, x1, y1)};
  // Rows run from the top down, so the top third is first.
  if (is("horizontal", "h")) return std::vector<Rect>{R(x0, yb, x1, y1), R(x0, ya, x1, yb), R(x0, y0, x1, ya)};
  return std::nullopt;
}

// The tiles in order, less the one at position k (or those at k1 and k2).
Tiles tiles_without(const Tiles& tiles, std::size_t k) {
  Tiles out;
  out.reserve(tiles.size());
  for (std::size_t i = 0; i < tiles.size(); ++i)
    if (i != k) out.push_back(tiles[i]);
  return out;
}

Tiles tiles_without_two(const Tiles& tiles, std::size_t k1, std::size_t k2) {
  Tiles out;
  out.reserve(tiles.size());
  for (std::size_t i = 0; i < tiles.size(); ++i)
    if (i != k1 && i != k2) out.push_back(tiles[i]);
  return out;
}

// Replaces the current tile, or the whole display, with n pieces that all show the current tile's
// view. Every check comes before `apply_tiles`, so a refused division changes nothing.
HandlerResult divide(Session& session, const Json& args, const LiveTiles& live, int n) {
  const Tiles& tiles = live.tiles;
  const doc::VportTile current = tiles[live.current];
  const bool display = is_display_word(arg_str(args, "applyTo").value_or(""));
  const std::string given(arg_str(args, "arrangement").value_or(""));
  // Corners are fractions of the drawing area, so the whole display is the square from 0,0 to 1,1.
  const Rect region = display ? Rect{{0, 0}, {1, 1}} : Rect{current.lower_left, current.upper_right};
  // The comparison is done on trimmed lower case, while `given` stays as typed for the error
  // message.
  auto rects = split_tile(region, n, base::ascii_to_lower(base::trim_unicode(given)));
  if (!rects) return std::unexpected(unknown_arrangement_error(given, n));
  // The limit lies just under 1/64 (0.015625): halving the full width six times gives exactly 1/64
  // and passes, a seventh halving gives 1/128 and is refused.
  for (const Rect& r : *rects)
    if (r.second.x - r.first.x < 0.015624 || r.second.y - r.first.y < 0.015624)
      return std::unexpected(CommandError::message("The current viewport is too small to divide."));
  // Splitting the display drops all the old tiles; splitting one tile keeps the others in order
  // ahead of the new pieces.
  Tiles out = display ? Tiles{} : tiles_without(tiles, live.current);
  // Counts the tiles after the split: with 62 tiles, cutting one in three gives 61 + 3 = 64 and
  // passes, cutting it in four gives 65 and is refused.
  if (out.size() + rects->size() > 64) return std::unexpected(CommandError::message("At most 64 viewports can be shown."));
  // Taken before the pieces are appended, so it is the index of the first piece, which
  // `apply_tiles` then moves to the front as viewport 1.
  const std::size_t first_new = out.size();
  for (const Rect& r : *rects) out.push_back({r.first, r.second, current.center, current.height, current.aspect});
  if (auto a = apply_tiles(session, std::move(out), first_new); !a) return std::unexpected(a.error());
  return tiles_result(session);
}

// Merges two tiles into one that keeps the dominant tile's view. They must share a full edge,
// since the outcome has to be a rectangle again.
HandlerResult join(Session& session, const Json& args, const LiveTiles& live) {
  const Tiles& tiles = live.tiles;
  auto d = vports_tile_number(args, "dominant", tiles.size());
  if (!d) return std::unexpected(d.error());
  auto j = vports_tile_number(args, "join", tiles.size());
  if (!j) return std::unexpected(j.error());
  // `join` has no default, whereas an absent `dominant` falls back to the current tile.
  if (!*j) return std::unexpected(vports_error("`join` (the viewport to join) is required"));
  const std::size_t dom = d->value_or(live.current), other = **j;
  if (dom == other) return std::unexpected(CommandError::message("Select a different viewport to join."));
  const doc::VportTile &a = tiles[dom], &b = tiles[other];
  // Corners that come from divisions such as thirds may differ in their last digits, so edges are
  // compared with a tolerance.
  auto near = [](double x, double y) { return std::abs(x - y) <= 1e-6; };
  // Side by side: same bottom, same top, and the right edge of one on the left edge of the other,
  // in either order. (0,0)-(0.5,1) and (0.5,0)-(1,1) qualify; a full-height tile next to a
  // half-height one does not.
  const bool side = near(a.lower_left.y, b.lower_left.y) && near(a.upper_right.y, b.upper_right.y) &&
                    (near(a.upper_right.x, b.lower_left.x) || near(b.upper_right.x, a.lower_left.x));
  // The same test turned by a quarter: equal left and right edges, with the top of one on the
  // bottom of the other.
  const bool stack = near(a.lower_left.x, b.lower_left.x) && near(a.upper_right.x, b.upper_right.x) &&
                     (near(a.upper_right.y, b.lower_left.y) || near(b.upper_right.y, a.lower_left.y));
  if (!side && !stack) return std::unexpected(viewports_not_rectangle_error());
  Tiles out = tiles_without_two(tiles, dom, other);
  // Starting from a copy of the dominant tile carries over its center, height and aspect; only the
  // corners are then widened to enclose both tiles.
  doc::VportTile u = a;
  u.lower_left = {std::min(a.lower_left.x, b.lower_left.x), std::min(a.lower_left.y, b.lower_left.y)};
  u.upper_right = {std::max(a.upper_right.x, b.upper_right.x), std::max(a.upper_right.y, b.upper_right.y)};
  out.push_back(u);
  // `out` holds the `size() - 2` remaining tiles and then the merged one, so that number is the
  // merged tile's index: of four tiles, three are left and the merged one is at 2. Two different
  // indices were found above, so the subtraction cannot go below zero.
  if (auto r = apply_tiles(session, std::move(out), tiles.size() - 2); !r) return std::unexpected(r.error());
  return tiles_result(session);
}

const doc::ViewportConfig* saved_by_name(const doc::Drawing& d, std::string_view name) {
  return saved_viewport_configuration(d, name);
}

// The `names` patterns (or `name` when `names` is absent): a text split at commas or an
// array of texts, each trimmed, empty ones dropped, at most 1000.
std::vector<std::string> name_patterns(const Json& args) {
  std::vector<std::string> out;
  if (!args.is_object()) return out;
  // `name` is read only if the key `names` is absent. A `names` that is present but null, or of
  // another type, gives no patterns.
  auto it = args.find("names");
  if (it == args.end()) it = args.find("name");
  if (it == args.end()) return out;
  auto keep = [&](std::string_view piece) {
    if (auto p = base::trim_unicode(piece); !p.empty() && out.size() < 1000) out.emplace_back(p);
  };
  if (it->is_string()) {
    std::string_view s = it->get_ref<const std::string&>();
    // "A, B,,C" yields A, B and C. The loop breaks at the last piece before its step runs, so
    // `comma + 1` is not computed from `npos`, which would wrap to 0 and loop forever.
    for (std::size_t comma; ; s.remove_prefix(comma + 1)) {
      comma = s.find(',');
      keep(s.substr(0, comma));
      if (comma == std::string_view::npos) break;
    }
  } else if (it->is_array()) {
    // Array elements are kept whole, commas included; elements that are not texts are skipped.
    for (const Json& e : *it)
      if (e.is_string()) keep(e.get_ref<const std::string&>());
  }
  return out;
}

// The live tiling is ruled out before any pattern is tried, so "*" means every saved configuration
// and cannot delete or list the live one.
bool matches(const std::vector<std::string>& patterns, const doc::ViewportConfig& c) {
  return !is_active(c) &&
         std::any_of(patterns.begin(), patterns.end(), [&](const std::string& p) { return wildcard_match(p, c.name); });
}

// Stores a copy of the live tiles under the trimmed name, replacing a configuration of the same
// name. The live tiling itself is not changed. Relies on `vports_api` having checked that there is
// a document with a drawing.
HandlerResult save(Session& session, const Json& args, const LiveTiles& live) {
  const std::string name(base::trim_unicode(arg_str(args, "name").value_or("")));
  if (!is_valid_vports_name(name))
    return std::unexpected(CommandError::message(fmt::format("\"{}\" is not a valid viewport configuration name.", name)));
  doc::Drawing& d = doc::drawing_make_mut(session.current_document()->drawing);
  // The old entry is removed and the new one appended, so saving under an existing name moves that
  // configuration to the end of the table.
  std::erase_if(d.vports, [&](const doc::ViewportConfig& c) { return same_saved_name(c, name); });
  // A saved configuration begins with the tile that was current.
  Tiles tiles = live.tiles;
  // `restore` depends on this order: it takes tile 0 as the current one.
  std::rotate(tiles.begin(), tiles.begin() + static_cast<std::ptrdiff_t>(live.current),
              tiles.begin() + static_cast<std::ptrdiff_t>(live.current) + 1);
  d.vports.push_back({name, std::move(tiles)});
  ++session.current_document()->change_counter;
  return Json{{"name", name}, {"message", fmt::format("Viewport configuration \"{}\" saved.", name)}};
}

HandlerResult restore(Session& session, const Json& args) {
  const std::string name(base::trim_unicode(arg_str(args, "name").value_or("")));
  const doc::ViewportConfig* found = saved_by_name(*session.current_document()->drawing, name);
  if (!found)
    return std::unexpected(CommandError::message(fmt::format("Could not find viewport configuration \"{}\".", name)));
  // The tiles are passed by value and so copied before `apply_tiles` alters the table that `found`
  // points into. Index 0 is the tile that was current when the configuration was saved.
  if (auto r = apply_tiles(session, found->tiles, 0); !r) return std::unexpected(r.error());
  return tiles_result(session);
}

// Works in two passes: collect the matching names, then erase them. The drawing is opened for
// change only when there is something to delete, and the names remain for the answer.
HandlerResult remove(Session& session, const Json& args) {
  const auto patterns = name_patterns(args);
  if (patterns.empty()) return std::unexpected(vports_error("`names` is required"));
  std::vector<std::string> names;
  for (const doc::ViewportConfig& c : session.current_document()->drawing->vports)
    if (matches(patterns, c)) names.push_back(c.name);
  if (names.empty()) return std::unexpected(CommandError::message("No matching viewport configurations found."));
  std::erase_if(doc::drawing_make_mut(session.current_document()->drawing).vports, [&](const doc::ViewportConfig& c) {
    return !is_active(c) && std::find(names.begin(), names.end(), c.name) != names.end();
  });
  ++session.current_document()->change_counter;
  // Counted first, because the list below moves `names` away before the message is built.
  const std::size_t n = names.size();
  return Json{{"deleted", std::move(names)}, {"message", fmt::format("{} viewport configuration(s) deleted.", n)}};
}

// Adds the saved configurations and a readable message to the plain tile answer. The patterns
// filter only the saved ones; the live tiles are all listed.
HandlerResult list(Session& session, const Json& args) {
  auto r = tiles_result(session);
  if (!r) return r;
  auto patterns = name_patterns(args);
  if (patterns.empty()) patterns.push_back("*");
  std::string message = "Current configuration:";
  const LiveTiles live = tiled_viewports(*session.current_document(), session.canvas_width, session.canvas_height);
  const Tiles& tiles = live.tiles;
  // One line for each tile, with a star at the current one, for example "1*  0.0000,0.0000
  // 0.5000,1.0000": the number, the lower left corner, the upper right corner.
  for (std::size_t i = 0; i < tiles.size(); ++i)
    message += fmt::format("\n  {}{}  {:.4f},{:.4f}  {:.4f},{:.4f}", i + 1, i == live.current ? '*' : ' ', tiles[i].lower_left.x,
                           tiles[i].lower_left.y, tiles[i].upper_right.x, tiles[i].upper_right.y);
  message += "\nSaved configurations:";
  // These point into the drawing's table, which must not change until they have been turned into
  // JSON at the end of this method.
  std::vector<const doc::ViewportConfig*> configurations;
  for (const doc::ViewportConfig& c : session.current_document()->drawing->vports)
    if (matches(patterns, c)) {
      configurations.push_back(&c);
      message += fmt::format("\n  {}: {} viewport(s)", c.name, c.tiles.size());
    }
  if (configurations.empty()) message += "\n  (none)";
  (*r)["configurations"] = picked_viewport_configs_json(configurations);
  (*r)["message"] = message;
  return r;
}

// The layout viewport command's structured handler, which takes over in a layout.
HandlerResult call_mview(Session& session, const Json& args) {
  // Looked up in the catalog by name, so the registered handler runs; a catalog without it, or an
  // entry without a handler, gives an error.
  const CommandSpec* mview = find_command(command_catalog(), "mview");
  if (!mview || !mview->handler) return std::unexpected(mview_unknown_error());
  return mview->handler(session, args);
}

// A tile-count option goes to the layout viewport command while a paper layout shows or
// when a layout is named.
std::optional<HandlerResult> hand_tile_count_to_mview(Session& session, const Json& args, std::string_view option) {
  // Only the tile counts are handed on. An empty result tells `vports_api` to carry on by itself,
  // as it does for join, save, restore, delete and list.
  const bool count = option == "single" || option == "si" || option == "1" || option == "2" || option == "3" ||
                     option == "4";
  const DocumentSlot* doc = session.current_document();
  const bool paper = doc && doc->drawing && doc->current_layout;
  // The presence of the `layout` key is enough, even while the Model tab shows.
  if (!count || !(paper || (args.is_object() && args.contains("layout")))) return std::nullopt;
  Json call = args.is_object() ? args : Json::object();
  // The count replaces `option`, which must not travel on: `vports_named_api` passes an `option`
  // of its own to the same handler.
  call.erase("option");
  // The digit itself gives 2, 3 or 4; "1", "si" and "single" all fall to 1.
  call["count"] = option[0] >= '2' && option[0] <= '4' ? option[0] - '0' : 1;
  return call_mview(session, call);
}

}  // namespace

// The length is counted in characters, not bytes, so an accented letter counts once. Barring the
// comma, "*" and "?" keeps a saved name from being split or read as a wildcard by delete and list.
// Blanks are not trimmed here; `save` does that first.
bool is_valid_vports_name(std::string_view name) {
  const std::size_t chars = base::utf8_to_u32(name).size();
  if (chars < 1 || chars > 255 || name.front() == '*') return false;
  return name.find_first_of("<>/\\\":;?*|,=`") == std::string_view::npos;
}

// Settles the option word, then hands over to one method for each option. The order of the tests
// decides which options work in a layout: tile counts go to the layout command, list and delete
// run anywhere, and the rest need the Model tab.
HandlerResult vports_api(Session& session, const Json& args) {
  std::string option = "list";
  if (args.is_object())
    if (auto it = args.find("option"); it != args.end()) {
      if (it->is_string()) option = base::ascii_to_lower(base::trim_unicode(it->get_ref<const std::string&>()));
      else if (it->is_number()) option = it->is_number_integer() ? std::to_string(it->get<std::int64_t>()) : it->dump();
    }
  // Has to come before the Model tab test, which would refuse a tile count in a layout.
  if (auto handed = hand_tile_count_to_mview(session, args, option)) return std::move(*handed);
  DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return std::unexpected(CommandError::no_active_document());
  const LiveTiles live = tiled_viewports(*doc, session.canvas_width, session.canvas_height);
  if (option == "list" || option == "?") return list(session, args);
  if (option == "delete" || option == "d") return remove(session, args);
  // Tested ahead of the tab, so a misspelt option is reported as such even in a layout. The final
  // `restore` call relies on this too, as it takes whatever is left over.
  const bool known = option == "single" || option == "si" || option == "1" || option == "2" || option == "3" ||
                     option == "4" || option == "join" || option == "j" || option == "save" || option == "s" ||
                     option == "restore" || option == "r";
  if (!known) return std::unexpected(vports_error("option must be single, 2, 3, 4, join, save, restore, delete or list"));
  if (auto m = require_model_tab(session); !m) return std::unexpected(m.error());
  if (option == "single" || option == "si" || option == "1") {
    // The current tile keeps its view and grows over the whole display; the other tiles are
    // dropped.
    doc::VportTile one = live.tiles[live.current];
    one.lower_left = {0, 0};
    one.upper_right = {1, 1};
    if (auto r = apply_tiles(session, {one}, 0); !r) return std::unexpected(r.error());
    return tiles_result(session);
  }
  if (option == "2" || option == "3" || option == "4") return divide(session, args, live, option[0] - '0');
  if (option == "join" || option == "j") return join(session, args, live);
  if (option == "save" || option == "s") return save(session, args, live);
  return restore(session, args);
}

HandlerResult vports_activate_api(Session& session, const Json& args) {
  DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return std::unexpected(CommandError::no_active_document());
  // Ruling out a missing or null index here is what allows `**i` below, since `vports_tile_number`
  // returns an empty optional for just those cases.
  if (!args.is_object() || !args.contains("index") || args["index"].is_null())
    return std::unexpected(invalid_params("vports.activate", "`index` is required"));
  auto i = vports_tile_number(args, "index", tiled_viewports(*doc, session.canvas_width, session.canvas_height).tiles.size());
  if (!i) return std::unexpected(i.error());
  if (auto r = activate_vport(session, **i); !r) return std::unexpected(r.error());
  return tiles_result(session);
}

// Empty without a drawing, in a layout, and also for a single tile, so a caller sees tiles only
// when the display is really divided.
std::vector<TiledViewport> active_vports(const Session& session) {
  const DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing || doc->current_layout) return {};
  const LiveTiles live = tiled_viewports(*doc, session.canvas_width, session.canvas_height);
  const Tiles& tiles = live.tiles;
  if (tiles.size() < 2) return {};
  std::vector<TiledViewport> out;
  for (std::size_t i = 0; i < tiles.size(); ++i)
    out.push_back({tiles[i].lower_left, tiles[i].upper_right, tiles[i].center, tiles[i].height, i == live.current});
  return out;
}

std::expected<void, CommandError> activate_vport(Session& session, std::size_t index) {
  DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return std::unexpected(CommandError::no_active_document());
  // Taken before anything is stored, so it still describes the tile that is being left when
  // `keep_tile_state` receives it.
  const LiveTiles live = tiled_viewports(*doc, session.canvas_width, session.canvas_height);
  if (live.tiles.size() < 2 || index >= live.tiles.size())
    return std::unexpected(CommandError::message("No such viewport."));
  // Choosing the current tile again succeeds without counting as a change.
  if (index == live.current) return {};
  // The tiles keep their numbers and the drawing is left alone; the document remembers
  // the view of the tile it leaves and shows the chosen one's.
  keep_tile_state(*doc, live.tiles, index);
  const doc::VportTile& t = live.tiles[index];
  if (std::isfinite(t.center.x) && std::isfinite(t.center.y) && std::isfinite(t.height) && t.height > 1e-12)
    store_layout_view(*doc, t.center, t.height);
  ++doc->change_counter;
  return {};
}

// Reads the answer to a viewport prompt and returns an index counted from 0. Enter and a picked
// point both mean the current tile; the point's position is not examined.
std::expected<std::size_t, CommandError> vports_pick_input(Session& session, const CommandInput& input) {
  const DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return std::unexpected(CommandError::no_active_document());
  if (std::holds_alternative<CommandInput::Enter>(input.v) || std::holds_alternative<CommandInput::Point>(input.v))
    return tiled_viewports(*doc, session.canvas_width, session.canvas_height).current;
  const auto* t = std::get_if<CommandInput::Text>(&input.v);
  if (!t) return std::unexpected(CommandError::message("Requires a viewport."));
  // The text is wrapped as an argument so that typed numbers follow the same rules and limits as
  // those in a call. The key is present and holds a text, so a result without an error does hold
  // an index, as the last line requires.
  auto n = vports_tile_number(Json{{"tile", t->text}}, "tile", vports_tile_count(session));
  if (!n) return std::unexpected(n.error());
  return **n;
}

std::expected<void, CommandError> pick_tiled_viewport(Session& session, std::size_t index) {
  // While one of these two prompts is open, picking a tile answers the prompt instead of switching
  // tiles: index 2 is sent as the typed text "3". The comparison is by exact prompt text, so
  // rewording a prompt must be done here as well.
  if (const std::optional<Prompt> p = active_prompt(session);
      p && (p->text == "Select viewport to join" || p->text == "Select dominant viewport"))
    return submit_input(session, CommandInput::text(std::to_string(index + 1)));
  return activate_vport(session, index);
}

namespace {

// The first saved configuration whose tiles each have a live tile with the same corners.
const doc::ViewportConfig* matching_vports(const doc::Drawing& d, const Tiles& live) {
  auto near = [](geom::Vec2 a, geom::Vec2 b) { return std::abs(a.x - b.x) < 1e-6 && std::abs(a.y - b.y) < 1e-6; };
  for (const doc::ViewportConfig& c : d.vports) {
    // With equal counts, finding a live partner for each saved tile is enough. Neither the order
    // of the tiles nor their views matter, so a configuration still matches after zooming or after
    // another tile is made current.
    if (is_active(c) || c.tiles.size() != live.size()) continue;
    const bool same = std::all_of(c.tiles.begin(), c.tiles.end(), [&](const doc::VportTile& t) {
      return std::any_of(live.begin(), live.end(), [&](const doc::VportTile& l) {
        return near(t.lower_left, l.lower_left) && near(t.upper_right, l.upper_right);
      });
    });
    if (same) return &c;
  }
  return nullptr;
}

Json matching_vports_name(const doc::Drawing& d, const Tiles& live) {
  const doc::ViewportConfig* c = matching_vports(d, live);
  return c ? Json(c->name) : Json(nullptr);
}

}  // namespace

// Collects copies of the saved configurations, so the result does not depend on later changes to
// the drawing. `current` is filled in only in the Model tab, and stays unset when no saved
// configuration has the live corners.
NamedVportsView named_vports_view(const Session& session) {
  NamedVportsView view;
  const DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return view;
  view.model_space = !doc->current_layout;
  for (const doc::ViewportConfig& c : doc->drawing->vports)
    if (!is_active(c)) view.saved.push_back(c);
  if (view.model_space)
    if (const doc::ViewportConfig* c = matching_vports(*doc->drawing, tiled_viewports(*doc, session.canvas_width, session.canvas_height).tiles))
      view.current = c->name;
  return view;
}

// Without a name it lists, with `delete` it erases, and otherwise it restores: as tiles in the
// Model tab, or through the layout command when a layout shows or is named.
HandlerResult vports_named_api(Session& session, const Json& args) {
  bool remove = false;
  if (args.is_object())
    if (auto it = args.find("delete"); it != args.end() && !it->is_null()) {
      if (!it->is_boolean()) return std::unexpected(invalid_params("vports.named", "`delete` must be true or false"));
      remove = it->get<bool>();
    }
  const std::string name(base::trim_unicode(arg_str(args, "name").value_or("")));
  DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return std::unexpected(CommandError::no_active_document());
  const doc::Drawing& d = *doc->drawing;
  // Comes before `delete` is considered, so a deletion without a name only returns the list.
  if (name.empty()) {
    return Json{{"current", matching_vports_name(d, tiled_viewports(*doc, session.canvas_width, session.canvas_height).tiles)},
                {"configurations", viewport_configs_json(d.vports)}};
  }
  const doc::ViewportConfig* found = saved_by_name(d, name);
  if (!found)
    return std::unexpected(CommandError::message(
        fmt::format("Could not find viewport configuration \"{}\".", base::first_chars(name, 64))));
  // A copy, because erasing the entry below would leave `found` dangling. It also carries the name
  // as stored, which the later steps use in place of the typed one.
  const std::string stored = found->name;
  if (remove) {
    std::erase_if(doc::drawing_make_mut(doc->drawing).vports,
                  [&](const doc::ViewportConfig& c) { return !is_active(c) && c.name == stored; });
    ++doc->change_counter;
    return Json{{"deleted", stored}, {"message", fmt::format("Viewport configuration \"{}\" deleted.", stored)}};
  }
  if (!doc->current_layout && !args.contains("layout")) return vports_api(session, Json{{"option", "restore"}, {"name", stored}});
  // The remaining arguments, such as p1, p2 and layout, pass through to the layout command
  // unchanged.
  Json call = args;
  call.erase("delete");
  call["option"] = "restore";
  call["name"] = stored;
  return call_mview(session, call);
}

// A count of 1 or less means a single tile. The count overrides any `option` in the arguments,
// while others such as `arrangement` stay; a count above 4 ends in the error for an unknown
// option.
HandlerResult vports_count_api(Session& session, const Json& args, int count) {
  Json call = args.is_object() ? args : Json::object();
  call["option"] = count <= 1 ? std::string("single") : std::to_string(count);
  return vports_api(session, call);
}

// Zero without a drawing, which makes `vports_tile_number` refuse any number.
std::size_t vports_tile_count(Session& session) {
  const DocumentSlot* doc = session.current_document();
  return doc && doc->drawing ? tiled_viewports(*doc, session.canvas_width, session.canvas_height).tiles.size() : 0;
}

}  // namespace quodra::engine

namespace quodra::engine {

QUODRA_CATALOG_LIST std::vector<CommandSpec> vports_command_specs() {
  CommandSpec tile = view_entry(
      "-vports", "Viewports", {}, {},
      "{option: single|2|3|4|join|save|restore|delete|list, arrangement?: horizontal|vertical (2) | "
      "horizontal|vertical|above|below|left|right (3; default right), applyTo?: current|display (default current: "
      "split the current tile), name? (save/restore), names? (delete/list; wildcards), dominant?, join? (tile numbers "
      "from 1; dominant defaults to the current tile)} (model space; in a layout: MVIEW)",
      &vports_api, false, &vports_factory);
  // Set for the command as a whole, though its list option changes nothing. `vports.activate`
  // below goes without it, in keeping with `activate_vport`, which leaves the drawing alone.
  tile.edits_drawing = true;
  CommandSpec named = view_entry(
      "vports.named", "Named Viewports...", {"View", "Viewports", "Named Viewports..."}, {},
      "{name?: a saved viewport configuration, delete?: bool, p1?, p2?, layout?} (no name: → {current, "
      "configurations: [{name, viewports}]}; the Model tab shows the configuration's tiles, a layout gets one "
      "viewport per tile over p1-p2 or the printable area; typed or from the menu: the Named Viewports dialog)",
      &vports_named_api, false, &vports_named_factory);
  named.edits_drawing = true;
  std::vector<CommandSpec> out;
  out.push_back(std::move(tile));
  out.push_back(view_entry("vports.activate", "Set Current Viewport", {}, {}, "{index: tile number from 1}",
                           &vports_activate_api, false));
  out.push_back(std::move(named));
  return out;
}

}  // namespace quodra::engine
