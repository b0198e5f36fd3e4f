// The layer commands' shared rules: names, look-ups, property keys, the stores a layer
// edit reaches and the layer tables kept in the header.
#include "engine/cmd/layer/layer_rules.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/color_names.h"
#include "doc/header_vars.h"
#include "engine/args/call_args.h"
#include "engine/forms/style_json.h"
#include "engine/session/operations.h"
#include "io/payloads/layer_states.h"

namespace quodra::engine {

// Holds the look-ups and edits that layer commands build on, with this comparison as the base for
// finding layers and linetypes by name. Property calls are written into one layer record, while
// moves and viewport clean-up work on sets of folded names across the drawing's entity stores.
// Those edits collect handles first and change entities afterwards, because an edit may copy a
// shared chunk. Whole layer tables can also be kept as text in the header, read back and put in
// place. The last helpers reach the open document and run catalog handlers.
bool layer_name_equal(std::string_view a, std::string_view b) { return base::ascii_iequal(a, b); }

bool is_protected_layer_name(std::string_view name) {
  return name == "0" || base::ascii_iequal(name, "Defpoints");
}

// The result points into the drawing's layer table, so adding, removing or replacing layers can
// leave it dangling. Look the layer up again after such a change.
doc::Layer* find_layer(doc::Drawing& d, std::string_view name) {
  for (doc::Layer& l : d.layers)
    if (layer_name_equal(l.name, name)) return &l;
  return nullptr;
}

const doc::Layer* find_layer(const doc::Drawing& d, std::string_view name) {
  // The cast only reuses the search above, which changes nothing, and the result is const again
  // for the caller.
  return find_layer(const_cast<doc::Drawing&>(d), name);
}

std::string current_layer_of(const doc::Drawing& d) {
  const doc::HeaderValue* v = doc::header_var(d.header, "CLAYER");
  // The stored text is returned as it is, without checking that a layer of that name exists.
  if (const auto* t = v ? std::get_if<std::string>(v) : nullptr) return *t;
  return "0";
}

namespace {

CommandError layer_error(std::string message) { return CommandError::invalid_params("layer", std::move(message)); }

}  // namespace

// Writes straight into the record, so keys handled before a refusal stay applied: with "locked"
// true and "color" 300, the layer is locked and the call then fails with "bad colour". A caller
// that needs all or nothing should pass a copy.
std::expected<void, CommandError> apply_layer_properties(doc::Layer& l, const Json& args) {
  if (!args.is_object()) return {};
  auto flag = [&](const char* key, bool& field) {
    // A missing key or a value that is not a boolean leaves the field alone and is not an error.
    if (auto it = args.find(key); it != args.end() && it->is_boolean()) field = it->get<bool>();
  };
  flag("on", l.on);
  flag("frozen", l.frozen);
  flag("locked", l.locked);
  flag("plot", l.plot);
  if (auto ps = arg_str(args, "plotStyle")) {
    const std::string_view t = base::trim_unicode(*ps);
    if (t.empty() || base::ascii_iequal(t, "ByLayer") || base::ascii_iequal(t, "ByBlock"))
      return std::unexpected(layer_error("a layer's plot style is a style name (such as Normal)"));
    l.plot_style = std::string(base::first_chars(t, 255));
  }
  if (auto it = args.find("color"); it != args.end()) {
    std::optional<doc::Color> c;
    // The range is tested on the 64-bit value before the cast to eight bits, since 257 would
    // otherwise wrap to colour 1. A number outside 1 to 255 leaves c empty and is refused below.
    if (it->is_string()) c = doc::parse_color(it->get_ref<const std::string&>());
    else if (it->is_number_integer() && it->get<std::int64_t>() >= 1 && it->get<std::int64_t>() <= 255)
      c = doc::Color::index(static_cast<std::uint8_t>(it->get<std::int64_t>()));
    if (!c) return std::unexpected(layer_error("bad colour"));
    // Colour text can also parse to ByLayer or ByBlock. A layer cannot take these, because they
    // refer to a colour held elsewhere.
    if (c->is_by_layer() || c->is_by_block())
      return std::unexpected(layer_error("a layer colour must be an index or true colour"));
    l.color = *c;
  }
  // Stored as given, with no check that the linetype is loaded; layer_linetype_arg is the function
  // that looks it up.
  if (auto lt = arg_str(args, "linetype")) l.linetype = std::string(*lt);
  if (auto it = args.find("lineweight"); it != args.end()) {
    auto w = parse_lineweight_arg(*it);
    if (!w) return std::unexpected(layer_error("bad lineweight"));
    l.lineweight = *w;
  }
  // Values above 90 are cut to 90, so 120 is stored as 90. Negative and non-integer values are
  // ignored, not refused.
  if (auto it = args.find("transparency"); it != args.end() && it->is_number_integer() && it->get<std::int64_t>() >= 0)
    l.transparency = static_cast<std::uint8_t>(std::min<std::int64_t>(it->get<std::int64_t>(), 90));
  flag("newVpFreeze", l.vp_freeze_new);
  if (auto d = arg_str(args, "description")) l.description = std::string(*d);
  return {};
}

std::expected<std::optional<std::string>, CommandError> layer_linetype_arg(const doc::Drawing& d,
                                                                          std::string_view command,
                                                                          const Json& args) {
  const auto text = arg_str(args, "linetype");
  if (!text) return std::nullopt;
  if (base::ascii_iequal(*text, "ByLayer") || base::ascii_iequal(*text, "ByBlock"))
    return std::unexpected(invalid_params(command, "a layer linetype cannot be ByLayer or ByBlock"));
  // Returns the table's spelling, so that the layer refers to the linetype by its stored name
  // however the caller typed the case.
  for (const doc::Linetype& lt : d.linetypes)
    if (layer_name_equal(lt.name, *text)) return lt.name;
  return std::unexpected(
      invalid_params(command, "linetype `" + std::string(*text) + "` is not loaded (load it with LINETYPE)"));
}

namespace {

// name_outside_removed_set answers the opposite question, hence the negation: true means that the
// name is in the set.
bool in_folded(const LayerNameSet& folded, std::string_view name) { return !name_outside_removed_set(name, folded); }

std::vector<doc::Handle> handles_on(const doc::EntityStore& store, const LayerNameSet& folded) {
  std::vector<doc::Handle> out;
  for (const auto& chunk : store.chunks())
    for (const auto& e : chunk->entities)
      if (in_folded(folded, e->common.layer)) out.push_back(e->handle);
  return out;
}

// Puts the entity on the layer, its chunk copied first when shared; false when the
// handle is not in the store.
bool store_set_entity_layer(doc::EntityStore& store, doc::Handle h, std::string_view layer) {
  return doc::store_edit_entity(store, h, [&](doc::Entity& e) { e.common.layer = std::string(layer); });
}

std::uint64_t relayer_store(doc::EntityStore& store, const LayerNameSet& folded, std::string_view to) {
  // The handles are gathered before the first edit, because store_set_entity_layer may replace a
  // shared chunk while a loop over the chunks would still be using it.
  const std::vector<doc::Handle> hs = handles_on(store, folded);
  for (doc::Handle h : hs) store_set_entity_layer(store, h, to);
  return hs.size();
}

}  // namespace

std::uint64_t move_entities_to_layer(doc::Drawing& d, const LayerNameSet& folded, std::string_view to,
                                     bool xrefs) {
  std::uint64_t moved = 0;
  for_each_space_store(d, [&](doc::EntityStore& s) { moved += relayer_store(s, folded, to); });
  for (auto& [name, block] : d.blocks) {
    // The search for a matching entity comes before make_block_unique, so a block is detached from
    // its other holders only when something in it will change.
    if (!block || (block->xref_path && !xrefs) || handles_on(block->entities, folded).empty()) continue;
    moved += relayer_store(doc::make_block_unique(block).entities, folded, to);
  }
  return moved;
}

void remove_layers_from_viewports(doc::Drawing& d, const LayerNameSet& folded) {
  for (doc::DrawingLayout& layout : d.layouts) {
    std::vector<doc::Handle> hs;
    for (const auto& chunk : layout.entities.chunks())
      for (const auto& e : chunk->entities)
        if (viewport_mentions_any_layer(*e, folded)) hs.push_back(e->handle);
    auto keep = [&](std::string_view n) { return name_outside_removed_set(n, folded); };
    // Only viewports that mention one of the names are edited, so other chunks stay shared. The
    // three lists are cleaned together, leaving no override behind for a removed layer.
    for (doc::Handle h : hs)
      doc::store_edit_entity(layout.entities, h, [&](doc::Entity& e) {
        auto* vp = e.kind.get_if<doc::Viewport>();
        if (!vp) return;
        std::erase_if(vp->frozen_layers, [&](const std::string& n) { return !keep(n); });
        std::erase_if(vp->layer_colors, [&](const auto& p) { return !keep(p.first); });
        std::erase_if(vp->layer_plot_styles, [&](const auto& p) { return !keep(p.first); });
      });
  }
}

void save_previous_layer_state(doc::Drawing& d) {
  // Each call overwrites the last snapshot, so one earlier table is kept. It has to run before the
  // layer edit that it is meant to undo.
  doc::set_header_text(d.header, "VANTEL_LAYERP", layer_list_json(d.layers));
}

std::optional<std::vector<doc::Layer>> layer_table_from_header(const doc::Drawing& d, std::string_view var) {
  const doc::HeaderValue* v = doc::header_var(d.header, var);
  const auto* t = v ? std::get_if<std::string>(v) : nullptr;
  if (!t || t->empty()) return std::nullopt;
  auto layers = io::parse_layer_list_json(*t);
  if (!layers) return std::nullopt;
  return std::move(*layers);
}

void restore_layer_table(doc::Drawing& d, std::vector<doc::Layer> layers) {
  const auto is_zero = [](const doc::Layer& l) { return l.name == "0"; };
  if (std::none_of(layers.begin(), layers.end(), is_zero)) {
    const auto own = std::find_if(d.layers.begin(), d.layers.end(), is_zero);
    // The drawing's own layer 0 is copied here, before the assignment below replaces the table it
    // lives in. If the drawing has none either, a default record is used.
    layers.insert(layers.begin(), own != d.layers.end() ? *own : doc::default_layer_zero());
  }
  d.layers = std::move(layers);
}

DocumentSlot* open_document(Session& session) {
  DocumentSlot* doc = session.current_document();
  return doc && doc->drawing ? doc : nullptr;
}

std::string joined_names(const std::vector<std::string>& names) {
  std::string out;
  // The separator goes before each name but the first: A and B give "A, B", and an empty list
  // gives empty text.
  for (std::size_t i = 0; i < names.size(); ++i) out += (i ? ", " : "") + names[i];
  return out;
}

HandlerResult run_catalog_handler(Session& session, std::string_view id, const Json& args) {
  const CommandSpec* entry = find_command(command_catalog(), id);
  // An entry without a handler is reported just like an id that is not in the catalog.
  if (!entry || !entry->handler) return std::unexpected(CommandError::unknown_command(std::string(id)));
  return entry->handler(session, args);
}

std::string step_error_text(const CommandError& error) { return error.typed_text(); }

}  // namespace quodra::engine
