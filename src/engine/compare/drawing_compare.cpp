// Drawing comparison: fingerprints, the three matching passes, the regions of change,
// the compare handler and the stepping through regions.
#include "engine/compare/drawing_compare.h"

#include <cmath>
#include <limits>
#include <map>
#include <unordered_map>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/json_text.h"
#include "base/utf8.h"
#include "doc/drawing_lookup.h"
#include "doc/handle.h"
#include "engine/detail/numbers.h"
#include "engine/files/base64_text.h"
#include "engine/args/result_listings.h"
#include "engine/files/file_access.h"
#include "engine/files/file_hooks.h"
#include "engine/compare/compare_hash.h"
#include "engine/compare/compare_support.h"
#include "engine/forms/entity_names.h"
#include "engine/session/operations.h"
#include "render/entity_extents.h"

namespace quodra::engine {

namespace {

// From 2^52 up every double is a whole number, so six decimals change nothing; scaling such
// a value by a million could overflow to infinity and turn a finite number into null.
double round6(double x) {
  // The test is a negated less-than so that NaN, which fails every comparison, leaves here
  // unchanged together with the infinities and the huge values.
  if (!(std::fabs(x) < 4503599627370496.0)) return x;
  return std::round(x * 1000000.0) / 1000000.0;
}

// The ordering tests reject an inverted box and any NaN; the finiteness tests then reject infinite
// sides. A box of zero width or height, such as that of a vertical line, passes.
bool box_usable(const geom::Extents& b) {
  return b.min.x <= b.max.x && b.min.y <= b.max.y && std::isfinite(b.min.x) && std::isfinite(b.min.y) &&
         std::isfinite(b.max.x) && std::isfinite(b.max.y);
}

// The pointer is borrowed from the drawing and must not outlive the entity held there; null means
// the handle is not in the drawing.
const doc::Entity* find_entity(const doc::Drawing& d, doc::Handle h) {
  const doc::SharedEntity* e = doc::entity_by_handle(d, h);
  return e ? e->get() : nullptr;
}

// Gives nothing both for a handle that is not found and for an entity without a finite box, so
// such a change is still counted and listed but adds no region.
std::optional<geom::Extents> usable_entity_box(const doc::Drawing& d, doc::Handle h) {
  const doc::Entity* e = find_entity(d, h);
  if (!e) return std::nullopt;
  geom::Extents b = render::entity_extents(d, *e);
  if (!box_usable(b)) return std::nullopt;
  return b;
}

CommandError compare_error(std::string message) { return CommandError::invalid_params("compare", std::move(message)); }

struct Other {
  std::shared_ptr<const doc::Drawing> drawing;
  std::string name;
};

// Looks for the source in a fixed order: `document`, then `path`, then `data`; the first usable
// one decides and the rest are ignored. A null `document` counts as absent. Failures come back as
// a `compare` error, never as an empty drawing.
std::expected<Other, CommandError> obtain_other(Session& session, const Json& args) {
  if (args.is_object() && args.contains("document") && !args["document"].is_null()) {
    const Json& v = args["document"];
    std::optional<std::size_t> index;
    // The unsigned test comes first because the JSON library also reports unsigned numbers as
    // integers, and one above the signed range must not be read as signed. Negative numbers and
    // fractions set no index, so 1.5 ends as "no open drawing 1.5".
    if (v.is_number_unsigned()) {
      index = static_cast<std::size_t>(v.get<std::uint64_t>());
    } else if (v.is_number_integer() && v.get<std::int64_t>() >= 0) {
      index = static_cast<std::size_t>(v.get<std::int64_t>());
    } else if (v.is_string()) {
      // Only the requested title is trimmed, not the stored ones. Case is ignored for ASCII
      // letters, and the first open document that matches wins when titles repeat.
      std::string_view title = base::trim_unicode(v.get_ref<const std::string&>());
      for (std::size_t k = 0; k < session.documents.size() && !index; ++k)
        if (base::ascii_iequal(session.documents[k].title, title)) index = k;
    }
    if (!index || *index >= session.documents.size())
      return std::unexpected(compare_error("no open drawing " + base::json_text(v)));
    const DocumentSlot& slot = session.documents[*index];
    // Shares the slot's own drawing pointer instead of a copy; compare_handler relies on this to
    // notice a drawing compared with itself.
    return Other{slot.drawing, slot.title};
  }
  // The hooks are needed only from here on, so comparing with an open document works even when no
  // file formats are installed.
  const FileFormatHooks* hooks = file_hooks();
  if (!hooks || !hooks->read_drawing) return std::unexpected(compare_error(std::string(kNoFileFormats)));
  const std::string required = "`path`, `data` (base64) or `document` is required";
  if (!args.is_object()) return std::unexpected(compare_error(required));
  if (args.contains("path") && args["path"].is_string()) {
    const std::string& path = args["path"].get_ref<const std::string&>();
    // The size limit of drawings opened from a path keeps a huge file from exhausting memory.
    auto bytes = read_file_unless_assistant(path, kDrawingFileLimit);
    if (!bytes) return std::unexpected(compare_error(path + ": " + bytes.error().message));
    // A path typed with backslashes names its file after the last one, whatever the system.
    std::size_t cut = path.find_last_of("/\\");
    std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
    // A path that ends in a separator leaves nothing after the cut, so the whole path serves as
    // the name: "plans/a.dxf" gives "a.dxf", but "plans/" stays "plans/".
    if (name.empty()) name = path;
    auto d = hooks->read_drawing(*bytes, path);
    if (!d) return std::unexpected(compare_error(name + ": " + d.error()));
    return Other{std::make_shared<doc::Drawing>(std::move(*d)), name};
  }
  if (args.contains("data") && args["data"].is_string()) {
    auto bytes = decode_base64_lenient(args["data"].get_ref<const std::string&>());
    if (!bytes) return std::unexpected(compare_error("invalid base64"));
    // The name is handed to the reader where the branch above hands it the path, and it also
    // labels the result and the errors; a missing or non-string name falls back to the default.
    std::string name = args.contains("name") && args["name"].is_string() ? args["name"].get<std::string>()
                                                                          : std::string("Drawing.dxf");
    auto d = hooks->read_drawing(*bytes, name);
    if (!d) return std::unexpected(compare_error(name + ": " + d.error()));
    return Other{std::make_shared<doc::Drawing>(std::move(*d)), name};
  }
  return std::unexpected(compare_error(required));
}

// The comparison kept per session. The session record has no member for it, so it is
// held beside it, keyed by the session's address; a new session at a reused address
// finds a comparison whose document is not among its own and so cannot step it.
std::unordered_map<const Session*, std::optional<DrawingComparison>>& comparison_table() {
  // References to the elements of an unordered_map survive rehashing, so one obtained through
  // session_comparison stays valid while other sessions add their own entries.
  static std::unordered_map<const Session*, std::optional<DrawingComparison>> table;
  return table;
}

// A coordinate that is not finite is written as an explicit null.
Json point_json(double x, double y) {
  auto n = [](double v) { return std::isfinite(v) ? Json(v) : Json(nullptr); };
  return Json::array({n(x), n(y)});
}

}  // namespace

// Indexing creates an empty entry on first use, so a session that has never compared reads as
// having no comparison.
std::optional<DrawingComparison>& session_comparison(Session& session) { return comparison_table()[&session]; }

void round_json_floats(Json& value, int depth) {
  // Levels 0 to 64 are processed and anything nested deeper is left as it is, which bounds the
  // recursion.
  if (depth > 64) return;
  if (value.is_number_float()) {
    // Only floating-point numbers are touched, so integers keep their type. -0.0000001 rounds to
    // -0.0, which equals 0.0 and is therefore replaced by positive zero below.
    double r = round6(value.get<double>());
    if (!std::isfinite(r))
      value = nullptr;
    else
      value = r == 0.0 ? 0.0 : r;
  } else if (value.is_array() || value.is_object()) {
    for (Json& e : value) round_json_floats(e, depth + 1);
  }
}

// Flattens one space into entries in draw order, each with a geometry hash and a properties hash.
// No layout means model space; a layout name the drawing lacks gives an empty list, so everything
// on the opposite side then counts as added or removed.
std::vector<CompareEntry> collect_compare_entries(const doc::Drawing& drawing, const std::optional<std::string>& layout,
                                                  bool& truncated) {
  const doc::EntityStore* store = &drawing.model;
  if (layout) {
    store = nullptr;
    for (const doc::DrawingLayout& l : drawing.layouts)
      if (l.name == *layout) store = &l.entities;
  }
  std::vector<CompareEntry> out;
  if (!store) return out;
  CompareHashContext ctx{.drawing = &drawing};
  out.reserve(std::min(store->count(), kCompareEntityLimit));
  for (const doc::SharedChunk& chunk : store->chunks())
    for (const doc::SharedEntity& e : chunk->entities) {
      // Checked before each push, so the flag is set only when an entity is really left out:
      // exactly 200000 entities do not count as truncated. The flag is never cleared here, which
      // lets one variable collect the result of both drawings.
      if (out.size() >= kCompareEntityLimit) {
        truncated = true;
        return out;
      }
      out.push_back({e, entity_compare_hash(ctx, e->kind, 0), properties_compare_hash(*e)});
    }
  return out;
}

// Pairs the entities in three passes, from the strictest match to the loosest: same handle and
// same hashes, then same hashes under any handle, then same handle and same type with different
// hashes. What no pass claims is added or removed. Content is compared by hash alone.
CompareOutcome compare_drawings(const doc::Drawing& active, const doc::Drawing& other,
                                const std::optional<std::string>& layout) {
  CompareOutcome out;
  std::vector<CompareEntry> a = collect_compare_entries(active, layout, out.truncated);
  std::vector<CompareEntry> b = collect_compare_entries(other, layout, out.truncated);
  // An entry marked here is used up; each later pass skips it, so no entity is paired twice.
  std::vector<bool> a_done(a.size()), b_done(b.size());
  std::unordered_map<std::uint64_t, std::size_t> b_by_handle;
  // emplace keeps the first entry when a handle repeats; later ones can still be matched by
  // content or end up as removed.
  for (std::size_t k = 0; k < b.size(); ++k) b_by_handle.emplace(b[k].entity->handle.value, k);
  // Runs before the content pass so that an unchanged entity is paired with its own counterpart
  // and not with an identical one elsewhere.
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto it = b_by_handle.find(a[i].entity->handle.value);
    if (it == b_by_handle.end() || b_done[it->second]) continue;
    const CompareEntry& o = b[it->second];
    if (o.geometry == a[i].geometry && o.properties == a[i].properties) {
      a_done[i] = b_done[it->second] = true;
      ++out.common;
    }
  }
  // The standard library has no hash for pairs. Multiplying one half before the xor keeps pairs
  // with equal halves from all cancelling to zero.
  struct PairHash {
    std::size_t operator()(const std::pair<std::uint64_t, std::uint64_t>& p) const {
      return p.first ^ (p.second * 0x9e3779b97f4a7c15ull);
    }
  };
  std::unordered_map<std::pair<std::uint64_t, std::uint64_t>, std::vector<std::size_t>, PairHash> by_content;
  for (std::size_t k = 0; k < b.size(); ++k)
    if (!b_done[k]) by_content[{b[k].geometry, b[k].properties}].push_back(k);
  // Holds, for each content key, how many of the entries in by_content are already taken; a new
  // key starts at 0. With three identical lines in the active drawing and two in the other, two
  // are paired and the third finds the cursor at 2 and stays unmatched.
  std::unordered_map<std::pair<std::uint64_t, std::uint64_t>, std::size_t, PairHash> next_of;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a_done[i]) continue;
    auto key = std::pair{a[i].geometry, a[i].properties};
    auto it = by_content.find(key);
    if (it == by_content.end()) continue;
    std::size_t& next = next_of[key];
    if (next >= it->second.size()) continue;
    a_done[i] = b_done[it->second[next++]] = true;
    ++out.common;
  }
  // Comes after the content pass, so an entity whose twin exists under another handle is counted
  // as common and not as changed.
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a_done[i]) continue;
    auto it = b_by_handle.find(a[i].entity->handle.value);
    if (it == b_by_handle.end() || b_done[it->second]) continue;
    const CompareEntry& o = b[it->second];
    // A handle reused for another type is no change of one entity: both sides stay unmatched and
    // appear once as added and once as removed.
    if (entity_display_name(o.entity->kind) != entity_display_name(a[i].entity->kind)) continue;
    a_done[i] = b_done[it->second] = true;
    // At least one flag is set, because the first pass has already taken the pairs whose two
    // hashes agree.
    out.changed.push_back({a[i].entity->handle, o.entity->handle, o.geometry != a[i].geometry,
                           o.properties != a[i].properties});
  }
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!a_done[i]) out.added.push_back(a[i].entity->handle);
  for (std::size_t k = 0; k < b.size(); ++k)
    if (!b_done[k]) out.removed.push_back(b[k].entity->handle);
  return out;
}

// Collects the boxes of all changes, lays a 32 by 32 grid over their union and merges the boxes
// whose centres share a cell.
std::vector<geom::Extents> compare_regions(const doc::Drawing& active, const doc::Drawing& other,
                                           const CompareOutcome& outcome) {
  std::vector<geom::Extents> boxes;
  auto take = [&](const doc::Drawing& d, doc::Handle h) {
    if (auto b = usable_entity_box(d, h)) boxes.push_back(*b);
  };
  for (doc::Handle h : outcome.added) take(active, h);
  for (doc::Handle h : outcome.removed) take(other, h);
  // A changed entity gives its box from both drawings, so a moved one marks the old place as well
  // as the new, possibly as two regions.
  for (const ChangedPair& p : outcome.changed) {
    take(active, p.handle);
    take(other, p.other);
  }
  // front() below needs at least one box.
  if (boxes.empty()) return {};
  geom::Extents u = boxes.front();
  for (const geom::Extents& b : boxes) {
    u.min = {std::fmin(u.min.x, b.min.x), std::fmin(u.min.y, b.min.y)};
    u.max = {std::fmax(u.max.x, b.max.x), std::fmax(u.max.y, b.max.y)};
  }
  // The lower bound prevents division by zero when all boxes lie on one vertical or horizontal
  // line; they then share column or row 0.
  double sx = std::fmax(saturating_span(u.min.x, u.max.x), 1e-9),
         sy = std::fmax(saturating_span(u.min.y, u.max.y), 1e-9);
  std::map<std::pair<int, int>, geom::Extents> cells;  // (-row, column): top row first, then left to right
  for (const geom::Extents& b : boxes) {
    double cx = midpoint(b.min.x, b.max.x), cy = midpoint(b.min.y, b.max.y);
    // With a union 320 wide, a centre 105 from its left edge gives 10.5 and so column 10. A centre
    // on the right edge gives 32, which the clamp brings back to 31.
    int col = static_cast<int>(std::clamp(std::floor((cx - u.min.x) / sx * 32), 0.0, 31.0));
    int row = static_cast<int>(std::clamp(std::floor((cy - u.min.y) / sy * 32), 0.0, 31.0));
    // The first box opens the cell and later ones enlarge it, so a region can reach beyond the
    // cell that its centres fall in.
    auto [it, fresh] = cells.try_emplace({-row, col}, b);
    if (!fresh) {
      it->second.min = {std::fmin(it->second.min.x, b.min.x), std::fmin(it->second.min.y, b.min.y)};
      it->second.max = {std::fmax(it->second.max.x, b.max.x), std::fmax(it->second.max.y, b.max.y)};
    }
  }
  std::vector<geom::Extents> out;
  for (auto& [key, box] : cells) out.push_back(box);
  return out;
}

std::optional<Json> changed_item_json(const doc::Drawing& active, const ChangedPair& pair) {
  const doc::Entity* e = find_entity(active, pair.handle);
  if (!e) return std::nullopt;
  // The last case relies on the pair having at least one flag set.
  const char* what = pair.geometry_differs && pair.properties_differs ? "geometry and properties"
                     : pair.geometry_differs                          ? "geometry"
                                                                      : "properties";
  return Json{{"handle", doc::handle_hex(pair.handle)},
              {"other", doc::handle_hex(pair.other)},
              {"type", std::string(entity_display_name(e->kind))},
              {"what", what}};
}

// Refuses first and stores last: each early return comes before the session's comparison is
// replaced, so a failed compare leaves the previous one in place.
HandlerResult compare_handler(Session& session, const Json& args) {
  auto other = obtain_other(session, args);
  if (!other) return std::unexpected(other.error());
  const std::optional<std::string> other_path = compare_source_path(session, args, *other->drawing);
  DocumentSlot* doc = session.current_document();
  if (!doc) return std::unexpected(CommandError::no_active_document());
  // Tests for the same drawing object, not for equal content; two separately loaded drawings with
  // the same content are compared normally.
  if (doc->drawing == other->drawing) return std::unexpected(compare_error("a drawing can't be compared with itself"));
  const doc::Drawing& active = *doc->drawing;
  CompareOutcome outcome = compare_drawings(active, *other->drawing, doc->current_layout);

  DrawingComparison c;
  c.document_id = doc->id;
  c.other_name = other->name;
  c.other_path = other_path;
  // Shared ownership keeps the other drawing available after its document is closed.
  c.other = other->drawing;
  c.layout = doc->current_layout;
  c.added = outcome.added;
  c.removed = outcome.removed;
  for (const ChangedPair& p : outcome.changed) c.changed.push_back({p.handle, p.other});
  c.regions = compare_regions(active, *other->drawing, outcome);
  c.common = outcome.common;
  c.truncated = outcome.truncated;

  // Caps only the listed items; the counts below use the full lists.
  auto listed = [](const std::vector<doc::Handle>& hs) {
    return std::span(hs).first(std::min<std::size_t>(hs.size(), kCompareListLimit));
  };
  Json added = compare_entity_json(listed(outcome.added), active);
  Json removed = compare_entity_json(listed(outcome.removed), *other->drawing);
  Json changed = Json::array();
  for (std::size_t k = 0; k < outcome.changed.size() && k < kCompareListLimit; ++k)
    if (auto item = changed_item_json(active, outcome.changed[k])) changed.push_back(*item);
  Json regions = compare_boxes_json(c.regions);
  // The 200000 in the text repeats kCompareEntityLimit by hand, so both have to change together.
  std::string message = fmt::format("Compared with {}: {} only in this drawing, {} only in {}, {} changed, {} the same{}.",
                                    other->name, outcome.added.size(), outcome.removed.size(), other->name,
                                    outcome.changed.size(), outcome.common,
                                    outcome.truncated ? " (only the first 200000 objects of each were compared)" : "");
  Json result = {{"other", other->name},
                 {"added", added},
                 {"removed", removed},
                 {"changed", changed},
                 {"counts",
                  {{"added", outcome.added.size()},
                   {"removed", outcome.removed.size()},
                   {"changed", outcome.changed.size()},
                   {"common", outcome.common}}},
                 {"regions", regions},
                 {"truncated", outcome.truncated},
                 {"message", message}};
  // The move empties c, so the regions have to be turned into JSON before it.
  session_comparison(session) = std::move(c);
  ++doc->display_generation;
  return result;
}

// A positive direction goes forward and any other value, zero included, goes back; both wrap
// around at the ends.
HandlerResult step_compare_region(Session& session, int direction) {
  DocumentSlot* doc = session.current_document();
  if (!doc) return std::unexpected(CommandError::no_active_document());
  std::optional<DrawingComparison>& c = session_comparison(session);
  // The comparison belongs to one document, so stepping is refused while another one is current.
  if (!c || c->document_id != doc->id) return std::unexpected(compare_error("no comparison: run COMPARE first"));
  std::size_t n = c->regions.size();
  // Having no regions is a normal answer, and returning here also keeps the modulo below from
  // dividing by zero.
  if (n == 0) return Json{{"region", nullptr}, {"of", 0}, {"message", "No differences."}};
  std::size_t index;
  if (!c->current_region)
    index = direction > 0 ? 0 : n - 1;
  else
    index = direction > 0 ? (*c->current_region + 1) % n : (*c->current_region + n - 1) % n;
  // Recorded before the zoom, so the position has moved on even when the zoom fails.
  c->current_region = index;
  const geom::Extents& r = c->regions[index];
  // The margin on each side is the box's longer side, at least 0.001 so that a point still gets a
  // window: a 10 by 4 box is shown in a 30 by 24 window.
  double m = std::fmax(std::fmax(saturating_span(r.min.x, r.max.x), saturating_span(r.min.y, r.max.y)), 0.001);
  Json zoom_args = {{"mode", "window"}, {"p1", point_json(r.min.x - m, r.min.y - m)},
                    {"p2", point_json(r.max.x + m, r.max.y + m)}};
  if (find_command(*session.catalog, "zoom")) {
    auto z = run_command_handler(session, "zoom", zoom_args);
    if (!z) return std::unexpected(z.error());
  } else {
    // Without the view family's zoom the window is shown directly.
    double h = std::fmax(r.max.y - r.min.y + 2 * m,
                         (r.max.x - r.min.x + 2 * m) * session.canvas_height / std::fmax(session.canvas_width, 1.0));
    // h is the larger of the padded height and the padded width scaled by the canvas proportions,
    // so the region fits both ways: 30 by 24 on a 1000 by 500 canvas needs 15 for its width, and
    // 24 is used.
    store_layout_view(*doc, {midpoint(r.min.x, r.max.x), midpoint(r.min.y, r.max.y)}, h);
  }
  // `region` counts from 0 but the message counts from 1: index 3 of 5 reads "Change area 4 of 5."
  return Json{{"region", index}, {"of", n}, {"message", fmt::format("Change area {} of {}.", index + 1, n)}};
}

Json close_comparison(Session& session) {
  std::optional<DrawingComparison>& c = session_comparison(session);
  // Read before the reset, since the answer tells whether anything was open. Closing twice is no
  // error.
  bool existed = c.has_value();
  c.reset();
  if (DocumentSlot* doc = session.current_document()) ++doc->display_generation;
  return Json{{"closed", existed}};
}

}  // namespace quodra::engine
