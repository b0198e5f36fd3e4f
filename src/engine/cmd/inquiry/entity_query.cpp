// The entity query and the argument readers it shares with the text query.
#include "engine/cmd/inquiry/entity_query.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/args/call_args.h"
#include "engine/cmd/inquiry/drawing_summary.h"
#include "engine/forms/json_helpers.h"
#include "engine/forms/entity_names.h"
#include "engine/pick/area_select.h"
#include "engine/session/operations.h"
#include "text/unicode.h"

namespace quodra::engine {

namespace {

// Answers a filtered, paged query over the entities of the current space. Each argument goes
// through a typed reader built on one lookup that treats null like a missing key: absent gives the
// fallback, and a wrong type gives an error naming the key. The accepted values become one filter,
// with the window already resolved to a set of handles. A single pass over the store then counts
// the matches and summarises those on the requested page.
const Json* present(const Json& args, std::string_view key) {
  if (!args.is_object()) return nullptr;
  auto it = args.find(key);
  if (it == args.end() || it->is_null()) return nullptr;
  return &*it;
}

std::string key_message(std::string_view key, std::string_view rest) {
  return "`" + std::string(key) + "` " + std::string(rest);
}

}  // namespace

std::expected<std::uint64_t, CommandError> read_count_arg(const Json& args, std::string_view key,
                                                          std::uint64_t fallback, std::string_view command) {
  const Json* v = present(args, key);
  if (!v) return fallback;
  // Only an integer written as one: 3.0 and 1e2 are refused like texts and negatives.
  if (v->is_number_unsigned()) return v->get<std::uint64_t>();
  // A number built in C++ from a signed int is held as signed even when it is positive, so it
  // needs this second test. Large unsigned values have returned above and do not pass through the
  // signed read.
  if (v->is_number_integer() && v->get<std::int64_t>() >= 0) return static_cast<std::uint64_t>(v->get<std::int64_t>());
  return std::unexpected(invalid_params(command, key_message(key, "must be a whole number, 0 or more")));
}

// Two layers of result: an error means the value is not a string, while an empty optional means
// the argument was not given. The ascii flag selects which lower-casing is applied.
std::expected<std::optional<std::string>, CommandError> read_lower_text_arg(const Json& args, std::string_view key,
                                                                            std::string_view command, bool ascii) {
  const Json* v = present(args, key);
  if (!v) return std::optional<std::string>();
  if (!v->is_string()) return std::unexpected(invalid_params(command, key_message(key, "must be a string")));
  const std::string& s = v->get_ref<const std::string&>();
  return std::optional<std::string>(ascii ? base::ascii_to_lower(s) : text::unicode_lower(s));
}

std::expected<std::optional<geom::Extents>, CommandError> read_window_arg(const Json& args, std::string_view command) {
  const Json* v = present(args, "window");
  if (!v) return std::optional<geom::Extents>();
  std::optional<std::vector<geom::Vec2>> pts;
  // The size is tested first because both points are read by index below. A wrong shape and
  // unreadable points both leave pts empty and share one message.
  if (v->is_array() && v->size() == 2) pts = collect_json_points(base::JsonValue(*v));
  if (!pts) return std::unexpected(invalid_params(command, "`window` must be two corner points [[x0, y0], [x1, y1]]"));
  // The corners may come in any order: [[5, 1], [2, 8]] becomes min (2, 1) and max (5, 8).
  const geom::Vec2 a = (*pts)[0], b = (*pts)[1];
  return std::optional<geom::Extents>(
      geom::Extents{{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}});
}

// Stricter than the flags of drawing.inspect: 0 or "yes" is refused here instead of being passed
// over.
std::expected<bool, CommandError> read_flag_arg(const Json& args, std::string_view key, bool fallback,
                                                std::string_view command) {
  const Json* v = present(args, key);
  if (!v) return fallback;
  if (!v->is_boolean()) return std::unexpected(invalid_params(command, key_message(key, "must be true or false")));
  return v->get<bool>();
}

// The box search runs once, up front, so testing an entity against the window during the scan is a
// single hash lookup.
EntityQueryFilter entity_scan_filter(const doc::Drawing& d, SpaceRef space, std::optional<std::string> type,
                                     std::optional<std::string> layer, const std::optional<geom::Extents>& window,
                                     bool crossing) {
  EntityQueryFilter filter;
  filter.type = std::move(type);
  filter.layer = std::move(layer);
  if (window) {
    // The box tests of a window or crossing selection, but not its visibility rule: an
    // entity on a layer that is off or frozen is counted with a window as without one.
    auto inside = std::make_shared<std::unordered_set<doc::Handle>>();
    for (doc::Handle h : entities_in_box(d, space, *window, crossing)) inside->insert(h);
    // The lambda holds the shared pointer by value, which keeps the handle set alive after this
    // function returns, also in copies of the filter. It ignores the box passed to it because the
    // set was already built for that box and crossing mode.
    filter.window = EntityQueryWindow{window->min, window->max, crossing,
                                      [inside](const doc::Entity& e, geom::Vec2, geom::Vec2, bool) {
                                        return inside->contains(e.handle);
                                      }};
  }
  return filter;
}

// Repeated handles collapse into one, and the order of the selection is lost; the listing follows
// the store's order instead.
std::unordered_set<doc::Handle> selected_handle_set(std::span<const doc::Handle> handles) {
  return {handles.begin(), handles.end()};
}

// Arguments are read before the document is looked up, so a malformed call reports its bad
// argument even with no document open.
HandlerResult entities_api(Session& session, const Json& args) {
  constexpr std::string_view kName = "entities";
  auto type = read_lower_text_arg(args, "type", kName, true);
  if (!type) return std::unexpected(type.error());
  auto layer = read_lower_text_arg(args, "layer", kName, true);
  if (!layer) return std::unexpected(layer.error());
  auto window = read_window_arg(args, kName);
  if (!window) return std::unexpected(window.error());
  auto crossing = read_flag_arg(args, "crossing", true, kName);
  if (!crossing) return std::unexpected(crossing.error());
  auto selected = read_flag_arg(args, "selected", false, kName);
  if (!selected) return std::unexpected(selected.error());
  auto limit = read_count_arg(args, "limit", 500);
  if (!limit) return std::unexpected(limit.error());
  auto offset = read_count_arg(args, "offset", 0);
  if (!offset) return std::unexpected(offset.error());
  // The flag caps the page at 500, but count below still covers all matches. Without the flag the
  // requested limit stands.
  const std::uint64_t page = assistant_file_flag() ? std::min<std::uint64_t>(*limit, 500) : *limit;

  const DocumentSlot* slot = session.current_document();
  if (!slot) return std::unexpected(CommandError::no_active_document());
  const doc::Drawing& d = *slot->drawing;
  SpaceRef space;
  // The space holds a view into the slot's own layout name, so that name must stay unchanged while
  // the query runs.
  if (slot->current_layout) space = std::string_view(*slot->current_layout);
  const doc::EntityStore* store = doc::space_entities(d, space);
  // A layout without a store is answered as an empty result, not an error, and this reply carries
  // no "offset" key.
  if (!store) return Json{{"count", 0}, {"entities", Json::array()}, {"returned", 0}};

  EntityQueryFilter filter = entity_scan_filter(d, space, *type, *layer, *window, *crossing);
  if (*selected) filter.selected = selected_handle_set(slot->selection);

  std::uint64_t count = 0;
  Json listed = Json::array();
  for (const doc::SharedChunk& chunk : store->chunks())
    for (const doc::SharedEntity& e : chunk->entities) {
      if (!entity_query_matches(filter, *e)) continue;
      // count is the index of this match before it is increased. With offset 2 and limit 3, the
      // matches at 2, 3 and 4 are listed. The first test stops the unsigned subtraction from
      // wrapping, and subtracting instead of adding offset and page avoids overflow for huge
      // values.
      if (count >= *offset && count - *offset < page) listed.push_back(entity_summary(*e));
      ++count;
    }
  // Taken before the reply is built, because listed is moved from inside the initializer list and
  // its size could not be relied on after that.
  const std::size_t returned = listed.size();
  return Json{{"count", count}, {"entities", std::move(listed)}, {"offset", *offset}, {"returned", returned}};
}

QUODRA_CATALOG_LIST CommandSpec entities_entry() {
  CommandSpec s;
  s.id = "entities";
  s.title = "Query Entities";
  // The defaults given in this text, selected false and crossing true, repeat the fallbacks in
  // entities_api and have to change along with them.
  s.argument_text =
      "{type?, layer?, selected?: bool (default false; true = current selection in active space), window?: "
      "[[x,y],[x,y]], crossing?: bool (default true; false = entirely inside), limit?, offset?} \u2192 {count (all "
      "matches), returned, offset, entities}";
  s.precondition = &require_document;
  s.handler = &entities_api;
  return s;
}

}  // namespace quodra::engine
