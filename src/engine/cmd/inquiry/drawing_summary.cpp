// Drawing inspection and entity summaries.
#include "engine/cmd/inquiry/drawing_summary.h"

#include <array>
#include <cmath>
#include <map>
#include <vector>

#include <tbb/parallel_for.h>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/color_names.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/handle.h"
#include "doc/header_vars.h"
#include "engine/args/call_args.h"
#include "engine/cmd/inquiry/inquiry_helpers.h"
#include "engine/forms/entity_json.h"
#include "engine/forms/entity_names.h"
#include "engine/session/block_editor_state.h"
#include "engine/session/operations.h"
#include "engine/session/space_access.h"

namespace quodra::engine {

namespace {

// Turns the active document into one JSON object for inspection, without editing it. The handler
// picks the store of the current space, counts its entities by kind in parallel, then adds
// document-wide facts such as tables, selection, undo labels and skipped content. Last comes an
// optional listing, capped by a limit, in which each entity goes through the summary function. The
// layer, entity and file-name helpers are declared in the header too, so other code can produce
// the same records.
std::string hex_handle(doc::Handle h) { return doc::handle_hex(h); }

}  // namespace

Json layer_rows(std::span<const doc::Layer> layers) {
  Json rows = Json::array();
  for (const doc::Layer& l : layers)
    rows.push_back({{"color", doc::color_display_name(l.color)},
                    {"frozen", l.frozen},
                    {"linetype", l.linetype},
                    {"locked", l.locked},
                    {"name", l.name},
                    {"on", l.on}});
  return rows;
}

Json entity_summary(const doc::Entity& e) {
  Json out = Json::object();
  out["color"] = doc::color_display_name(e.common.color);
  // An entity whose geometry cannot be converted gets null here, so it keeps its place in the
  // listing instead of failing the whole reply.
  auto geometry = entity_kind_to_json_value(e.kind);
  out["geometry"] = geometry ? geometry->get() : Json(nullptr);
  out["handle"] = hex_handle(e.handle);
  out["layer"] = e.common.layer;
  // "ByLayer" and "ByBlock" are texts; an explicit transparency is its number.
  const auto& t = e.common.transparency.v;
  if (std::holds_alternative<doc::Transparency::ByLayer>(t))
    out["transparency"] = "ByLayer";
  else if (std::holds_alternative<doc::Transparency::ByBlock>(t))
    out["transparency"] = "ByBlock";
  else
    out["transparency"] = std::get<doc::Transparency::Percent>(t).value;
  out["type"] = std::string(entity_display_name(e.kind));
  return out;
}

// Works in a fixed order: trailing separators, last component, drive prefix, blanks, dot names. A
// path made of separators alone gives an empty text.
std::string path_file_name(std::string_view path) {
  // Doubled separators name the same folder as single ones, so every trailing one goes:
  // "C:\Work\\" is still the folder Work.
  std::string_view t = path;
  while (!t.empty() && (t.back() == '/' || t.back() == '\\')) t.remove_suffix(1);
  if (t.size() < path.size() && t.empty()) t = path.substr(0, 0);
  // Without a separator the whole text is the component, as for "plain" or "C:plan.dwg".
  auto sep = t.find_last_of("/\\");
  std::string_view piece = sep == std::string_view::npos ? t : t.substr(sep + 1);
  // The cut above already drops the drive from "C:\Work\plan.dwg". This step serves paths with
  // nothing between drive and name: "C:plan.dwg" becomes "plan.dwg", and "C:\", by now "C:",
  // becomes empty. The size test guards the read of piece[1].
  if (piece.size() >= 2 && piece[1] == ':' && base::ascii_lower(piece[0]) >= 'a' && base::ascii_lower(piece[0]) <= 'z')
    piece.remove_prefix(2);
  std::string out(base::trim_ascii(piece));
  // Compared after trimming, so a dot name with blanks around it gives an empty text as well.
  if (out == "." || out == "..") return {};
  return out;
}

HandlerResult drawing_inspect_api(Session& session, const Json& args) {
  const DocumentSlot* doc = session.current_document();
  if (!doc) return std::unexpected(CommandError::no_active_document());
  // When this flag is set, the listing stops at 500 entities, and title and path are cut down to
  // their file names below.
  const bool assistant = assistant_file_flag();
  // A limit that arg_unsigned does not accept is replaced by 200 instead of being refused; 0 is
  // valid and lists nothing.
  std::size_t limit = arg_unsigned(args, "limit").value_or(200);
  if (assistant && limit > 500) limit = 500;
  const doc::Drawing& d = *doc->drawing;
  std::optional<std::string> layout = doc->current_layout;
  // The current layout is matched exactly; a name that matches none has no store.
  const doc::EntityStore* store = &d.model;
  if (layout) {
    // If no layout matches, the store stays null: counts come out as an empty object and the
    // "entities" key is left out.
    store = nullptr;
    for (const doc::DrawingLayout& l : d.layouts)
      if (l.name == *layout) store = &l.entities;
  }
  // Counted by kind, then named: kinds of one name add up.
  std::map<std::string_view, std::uint64_t> counts;
  geom::Extents box;
  if (store) {
    // Each chunk counted on its own worker: a million entities are a million visits.
    using KindCounts = std::array<std::uint64_t, doc::kKindCount>;
    const auto& chunks = store->chunks();
    // One slot per chunk, sized before the loop, lets each iteration write to its own array
    // without a lock or a reallocation.
    std::vector<KindCounts> per_chunk(chunks.size(), KindCounts{});
    tbb::parallel_for(std::size_t(0), chunks.size(), [&](std::size_t i) {
      for (const doc::SharedEntity& e : chunks[i]->entities)
        ++per_chunk[i][static_cast<std::size_t>(e->kind.tag())];
    });
    // parallel_for returns when all iterations are done, so this sum can run plainly.
    // ENTITY_TYPE_NAMES must follow the order of the kind tags, since k indexes both. Skipping
    // zeros keeps absent kinds out of the reply.
    for (const KindCounts& c : per_chunk)
      for (std::size_t k = 0; k < c.size(); ++k)
        if (c[k]) counts[ENTITY_TYPE_NAMES[k]] += c[k];
    box = inquiry_extents(*doc, *store);
  }

  Json out = Json::object();
  out["title"] = assistant ? path_file_name(doc->title) : doc->title;
  out["path"] = doc->path ? Json(assistant ? path_file_name(*doc->path) : *doc->path) : Json(nullptr);
  // Opening the Block Editor swaps in a working drawing; that alone is no change.
  out["dirty"] = document_has_unsaved_changes(*doc);
  const std::optional<std::string> edited = block_editor_block_name(session);
  out["blockEditor"] = edited ? Json(*edited) : Json(nullptr);
  out["space"] = layout ? *layout : std::string("Model");
  // Every stored entity counts, a layout's own sheet viewport too: the listing beside
  // it names that viewport, and the counts must agree with it.
  std::uint64_t total = d.model.count();
  for (const doc::DrawingLayout& l : d.layouts) total += l.entities.count();
  // This total covers the whole drawing, while counts covers the current space. One line in the
  // model and three entities on the current layout give 4 here and 3 there.
  out["entityCount"] = total;
  Json c = Json::object();
  for (auto& [k, v] : counts) c[std::string(k)] = v;
  out["counts"] = c;
  // Extents with min above max enclose nothing, as in an empty drawing, and are reported as null
  // rather than as an inverted box.
  if (box.min.x > box.max.x || box.min.y > box.max.y)
    out["extents"] = nullptr;
  else
    out["extents"] = Json::array({Json::array({finite_or_null(box.min.x), finite_or_null(box.min.y)}),
                                  Json::array({finite_or_null(box.max.x), finite_or_null(box.max.y)})});
  out["layers"] = layer_rows(d.layers);
  const doc::HeaderValue* clayer = doc::header_var(d.header, "CLAYER");
  const std::string* clayer_text = clayer ? std::get_if<std::string>(clayer) : nullptr;
  out["currentLayer"] = clayer_text ? *clayer_text : std::string("0");
  Json names = Json::array();
  for (const doc::Linetype& l : d.linetypes) names.push_back(l.name);
  out["linetypes"] = names;
  names = Json::array();
  for (const doc::TextStyle& s : d.text_styles) names.push_back(s.name);
  out["textStyles"] = names;
  names = Json::array();
  for (const doc::DimStyle& s : d.dim_styles) names.push_back(s.name);
  out["dimStyles"] = names;
  names = Json::array();
  // Names starting with an asterisk mark anonymous and layout blocks in DWG drawings, so they are
  // kept out of the list.
  for (const auto& [name, block] : d.blocks)
    if (!name.starts_with("*")) names.push_back(name);
  out["blocks"] = names;
  names = Json::array();
  for (const doc::DrawingLayout& l : d.layouts) names.push_back(l.name);
  out["layouts"] = names;
  names = Json::array();
  for (doc::Handle h : doc->selection) names.push_back(hex_handle(h));
  out["selection"] = names;
  names = Json::array();
  const auto& steps = doc->undo.steps;
  // Runs from the end of the list and stops after 20 labels: with 25 steps it takes indexes 24
  // down to 5. Because k is below size(), the unsigned subtraction cannot wrap.
  for (std::size_t k = 0; k < steps.size() && k < 20; ++k) names.push_back(steps[steps.size() - 1 - k].label);
  out["undo"] = names;
  SpaceView view = current_view(*doc);
  out["view"] = {{"center", Json::array({finite_or_null(view.center.x), finite_or_null(view.center.y)})},
                 {"height", finite_or_null(view.height)}};
  std::uint64_t skipped = 0;
  Json sections = Json::object();
  for (const auto& [name, n] : d.left_out_counts) {
    // An unsigned sum that wraps comes out smaller than before, and the total then sticks at the
    // largest value instead of restarting near zero.
    skipped = skipped + n < skipped ? ~0ull : skipped + n;
    sections[name] = n;
  }
  out["skipped"] = {{"count", skipped}, {"sections", sections}};
  // The listing is dropped for an explicit boolean false; {"entities": 0} still lists. contains()
  // has to come first because operator[] on a const object requires the key to exist.
  bool list = !(args.is_object() && args.contains("entities") && args["entities"].is_boolean() &&
                !args["entities"].get<bool>());
  if (list && store) {
    Json entities = Json::array();
    std::size_t n = 0;
    for (const doc::SharedChunk& chunk : store->chunks()) {
      for (const doc::SharedEntity& e : chunk->entities) {
        if (n >= limit) break;
        entities.push_back(entity_summary(*e));
        ++n;
      }
      // The break inside leaves just the inner loop, so the test is repeated here to stop walking
      // further chunks.
      if (n >= limit) break;
    }
    out["entities"] = entities;
  }
  return out;
}

QUODRA_CATALOG_LIST CommandSpec drawing_inspect_entry() {
  CommandSpec s;
  s.id = "drawing.inspect";
  s.title = "Inspect Drawing";
  s.argument_text = "{entities?: bool, limit?: n}";
  s.precondition = &require_document;
  s.handler = &drawing_inspect_api;
  return s;
}

}  // namespace quodra::engine
