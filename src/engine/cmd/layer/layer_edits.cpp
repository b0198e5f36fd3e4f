// Layer records by structured call: new, set (with rename), delete of one empty layer,
// delete and merge with their objects, and the layer listing.
#include "engine/cmd/layer/layer_edits.h"

#include <algorithm>
#include <unordered_set>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/color_names.h"
#include "doc/header_vars.h"
#include "engine/args/call_args.h"
#include "engine/cmd/layer/layer_rules.h"
#include "engine/session/operations.h"
#include "engine/sysvars/drawing_helpers.h"

namespace quodra::engine {

namespace {

// Creates, changes, deletes, merges and lists layers for structured calls. Objects, viewports and
// the CLAYER header variable refer to a layer by name, so each change to a record has to be
// carried through to those names as well. The editing handlers first check the arguments against
// the drawing as read-only, and only then call `drawing_make_mut` and write, so a refused call
// leaves the drawing unchanged. Names and pointers follow that split: what is needed after the
// switch is kept as a string and looked up again. Deletion and merging share the helpers that
// resolve names and drop records.
constexpr std::size_t kMaxNames = 10000;


// Stops at the first match, so only an unused layer costs a full walk through the store.
bool any_entity_on(const doc::EntityStore& store, std::string_view name) {
  for (const auto& chunk : store.chunks())
    for (const auto& e : chunk->entities)
      if (layer_name_equal(e->common.layer, name)) return true;
  return false;
}

// Rewrites the layer name in the per-viewport lists of each layout. The handles are gathered first
// and edited afterwards, so the store isn't changed while its chunks are being walked.
void rename_in_viewports(doc::Drawing& d, std::string_view from, std::string_view to) {
  // A plot-style override left under the old name would belong to no layer, and the
  // audit removes such entries: the override would be lost. So a viewport naming the
  // layer only there is renamed too.
  auto names_in_plot_styles = [&](const doc::Entity& e) {
    const auto* vp = e.kind.get_if<doc::Viewport>();
    return vp && std::ranges::any_of(vp->layer_plot_styles, [&](const auto& p) { return layer_name_equal(p.first, from); });
  };
  for (doc::DrawingLayout& layout : d.layouts) {
    std::vector<doc::Handle> hs;
    for (const auto& chunk : layout.entities.chunks())
      for (const auto& e : chunk->entities)
        if (viewport_mentions_layer(*e, from) || names_in_plot_styles(*e)) hs.push_back(e->handle);
    for (doc::Handle h : hs)
      doc::store_edit_entity(layout.entities, h, [&](doc::Entity& e) {
        auto* vp = e.kind.get_if<doc::Viewport>();
        if (!vp) return;
        // Each entry that matches without regard to case is replaced. Renaming "Walls" to "A-Wall"
        // turns a frozen entry "WALLS" into "A-Wall"; in the colour and plot-style lists only the
        // name of the pair changes, and the override stays.
        for (std::string& n : vp->frozen_layers)
          if (layer_name_equal(n, from)) n = std::string(to);
        for (auto& [n, c] : vp->layer_colors)
          if (layer_name_equal(n, from)) n = std::string(to);
        for (auto& [n, ps] : vp->layer_plot_styles)
          if (layer_name_equal(n, from)) n = std::string(to);
      });
  }
}

// The names of `key`: one string, or an array's strings (at most 10000).
void arg_name_list(const Json& args, std::string_view key, std::vector<std::string>& out) {
  // Appends to `out` and never clears it, so a caller can gather names from two keys in turn. A
  // missing key adds nothing, and array elements that aren't strings are skipped: ["A", 3, "B"]
  // gives A and B.
  if (!args.is_object()) return;
  auto it = args.find(key);
  if (it == args.end()) return;
  if (it->is_string()) out.push_back(it->get<std::string>());
  else if (it->is_array())
    for (const Json& e : *it)
      if (e.is_string() && out.size() < kMaxNames) out.push_back(e.get<std::string>());
}

// Chooses the verb in refusals, whether the current layer may go, and which argument is reported
// as missing.
enum class Removal { Delete, Merge };

// Returns the reason a layer can't be removed, or nullopt if it can. `name` should be the stored
// spelling, since it is quoted in the message.
std::optional<std::string> removal_refusal(const doc::Drawing& d, std::string_view name, Removal mode) {
  const char* verb = mode == Removal::Delete ? "delete" : "merge";
  if (is_protected_layer_name(name))
    return fmt::format("Cannot {} layer \"{}\" (layer 0 and Defpoints always stay).", verb, name);
  // In a drawing with xrefs, "Site|Walls" is the layer Walls that belongs to the xref Site, so its
  // record isn't this drawing's to remove.
  if (name.find('|') != std::string_view::npos) return fmt::format("Cannot {} xref-dependent layer \"{}\".", verb, name);
  // Merging the current layer is allowed, because `layer_merge_api` makes the target layer current
  // afterwards. Deletion has no such successor.
  if (mode == Removal::Delete && layer_name_equal(name, current_layer_of(d)))
    return fmt::format("Cannot delete the current layer \"{}\".", name);
  return std::nullopt;
}

// Turns the names as given into the stored spellings, without duplicates. With a record "Walls",
// the input " walls ", "WALLS" becomes the single name "Walls". One unknown or protected name
// refuses the whole call, so a list is never carried out in part.
std::expected<std::vector<std::string>, CommandError> resolve_layer_names(const doc::Drawing& d,
                                                                          const std::vector<std::string>& given,
                                                                          std::string_view id, Removal mode) {
  std::vector<std::string> out;
  for (const std::string& g : given) {
    const std::string_view t = base::trim_unicode(g);
    const doc::Layer* l = find_layer(d, t);
    if (!l) return std::unexpected(invalid_params(id, "no layer `" + std::string(t) + "`"));
    if (auto refusal = removal_refusal(d, l->name, mode)) return std::unexpected(invalid_params(id, *refusal));
    if (std::none_of(out.begin(), out.end(), [&](const std::string& n) { return layer_name_equal(n, l->name); }))
      out.push_back(l->name);
  }
  // Every given name has either returned an error or left its layer in `out`, so `out` is empty
  // only if no names were given at all.
  if (out.empty())
    return std::unexpected(invalid_params(id, mode == Removal::Delete ? "`names` is required" : "`from` is required"));
  return out;
}

// `folded` holds the removed names in lower case. The test is the negation of "outside the set",
// so a record goes when its name is in the set.
void drop_layer_records(doc::Drawing& d, const LayerNameSet& folded) {
  std::erase_if(d.layers, [&](const doc::Layer& l) {
    return !name_outside_removed_set(l.name, folded);
  });
}

// Collects the handles before removing anything, since removal changes the store being walked.
// Returns how many objects were on the layers.
std::uint64_t erase_on_layers(doc::EntityStore& store, const LayerNameSet& folded) {
  std::vector<doc::Handle> hs;
  for (const auto& chunk : store.chunks())
    for (const auto& e : chunk->entities)
      if (!name_outside_removed_set(e->common.layer, folded))
        hs.push_back(e->handle);
  for (doc::Handle h : hs) doc::store_remove_entity(store, h);
  return hs.size();
}

// A read-only look that lets `layer_delete_api` leave alone the blocks with nothing to erase.
bool store_has_folded(const doc::EntityStore& store, const LayerNameSet& folded) {
  for (const auto& chunk : store.chunks())
    for (const auto& e : chunk->entities)
      if (!name_outside_removed_set(e->common.layer, folded)) return true;
  return false;
}

}  // namespace

std::string quoted_layer_list_text(const std::vector<std::string>& names) {
  return (names.size() == 1 ? "layer " : "layers ") + joined_names(quote_names(names));
}

std::string object_count_text(std::uint64_t n) { return n == 1 ? "1 object" : fmt::format("{} objects", n); }

// Builds the new layer as a local and adds it once everything has passed, so a bad colour or
// linetype leaves no half-made record behind.
HandlerResult layer_new_api(Session& session, const Json& args) {
  const auto name = arg_str(args, "name");
  if (!name) return std::unexpected(invalid_params("layer.new", "`name` is required"));
  if (!is_valid_layer_name(*name)) return std::unexpected(invalid_params("layer.new", "invalid layer name"));
  DocumentSlot* doc = open_document(session);
  if (!doc) return std::unexpected(CommandError::no_active_document());
  if (find_layer(*doc->drawing, *name))
    return std::unexpected(invalid_params("layer.new", "layer `" + std::string(*name) + "` already exists"));
  // The result has two levels: the outer one holds an error, the inner one is empty if the call
  // gave no linetype. That is why it is tested twice and dereferenced twice before being stored.
  auto linetype = layer_linetype_arg(*doc->drawing, "layer.new", args);
  if (!linetype) return std::unexpected(linetype.error());
  doc::Layer layer = doc::new_layer(std::string(*name));
  if (auto r = apply_layer_properties(layer, args); !r) return std::unexpected(r.error());
  if (*linetype) layer.linetype = **linetype;
  doc::Drawing& d = doc::drawing_make_mut(doc->drawing);
  d.layers.push_back(std::move(layer));
  if (arg_bool(args, "current", false)) doc::set_header_text(d.header, "CLAYER", *name);
  return Json(nullptr);
}

// Applies the properties to a copy of the record and writes the copy back at the end. A rename
// goes on to fix the names kept in objects, viewports and CLAYER.
HandlerResult layer_set_api(Session& session, const Json& args) {
  const auto name = arg_str(args, "name");
  if (!name) return std::unexpected(invalid_params("layer.set", "`name` is required"));
  const auto new_name = arg_str(args, "newName");
  DocumentSlot* doc = open_document(session);
  if (!doc) return std::unexpected(CommandError::no_active_document());
  const doc::Drawing& d0 = *doc->drawing;
  const std::string current = current_layer_of(d0);
  const doc::Layer* found = find_layer(d0, *name);
  if (!found) return std::unexpected(invalid_params("layer.set", "no layer `" + std::string(*name) + "`"));
  // The old name is kept as a string because it is still needed after the record has been
  // overwritten with the new one.
  const std::string stored = found->name;
  doc::Layer copy = *found;
  auto linetype = layer_linetype_arg(d0, "layer.set", args);
  if (!linetype) return std::unexpected(linetype.error());
  if (auto r = apply_layer_properties(copy, args); !r) return std::unexpected(r.error());
  // The refusal needs all three conditions: the style really changes, the new one isn't "Normal",
  // and the drawing prints by colour. Sending the present style again, in other case or with
  // spaces around it, or going back to "Normal", is therefore accepted.
  const std::string_view old_style = base::trim_unicode(found->plot_style), new_style = base::trim_unicode(copy.plot_style);
  if (!layer_name_equal(old_style, new_style) && !base::ascii_iequal(new_style, "Normal") &&
      plot_style_mode(d0) == PlotStyleMode::ColorDependent)
    return std::unexpected(invalid_params(
        "layer.set", "this drawing uses colour-dependent plot styles, so objects print by their colour "
                     "(CONVERTPSTYLES converts it to named plot styles)"));
  if (*linetype) copy.linetype = **linetype;
  // Keeps the rule that the current layer is never frozen; `layer_merge_api` keeps it too, by
  // thawing its target.
  if (arg_bool(args, "frozen", false) && layer_name_equal(stored, current))
    return std::unexpected(invalid_params("layer.set", "cannot freeze the current layer"));
  if (new_name) {
    if (is_protected_layer_name(stored))
      return std::unexpected(invalid_params("layer.set", "cannot rename layer 0 or Defpoints"));
    if (!is_valid_layer_name(*new_name)) return std::unexpected(invalid_params("layer.set", "invalid layer name"));
    // A change of case alone, "walls" to "Walls", must pass. The lookup would find the layer
    // itself and report a clash, so the names are compared first.
    if (!layer_name_equal(*new_name, stored) && find_layer(d0, *new_name))
      return std::unexpected(invalid_params("layer.set", "layer `" + std::string(*new_name) + "` already exists"));
    copy.name = std::string(*new_name);
  }
  doc::Drawing& d = doc::drawing_make_mut(doc->drawing);
  // Looks the layer up again in the editable drawing, since `found` points into the one that was
  // read for the checks.
  doc::Layer* target = find_layer(d, stored);
  if (!target) return std::unexpected(invalid_params("layer.set", "no layer `" + stored + "`"));
  *target = copy;
  if (new_name) {
    const std::string to(*new_name);
    // The set passed in is lower case, the form the removal helpers also use. Without this step
    // the objects would still carry the old name, which no longer has a record.
    move_entities_to_layer(d, {base::ascii_to_lower(stored)}, to, true);
    rename_in_viewports(d, stored, to);
    // `current` was read before the edit and still holds the old name, so it can be compared with
    // `stored` here.
    if (layer_name_equal(stored, current)) doc::set_header_text(d.header, "CLAYER", to);
  }
  return Json(nullptr);
}

// Deletes one layer only if no object uses it. Compare `layer_delete_api`, which erases the
// objects too.
HandlerResult single_layer_delete_api(Session& session, const Json& args) {
  const auto name = arg_str(args, "name");
  if (!name) return std::unexpected(invalid_params("layer.delete", "`name` is required"));
  DocumentSlot* doc = open_document(session);
  if (!doc) return std::unexpected(CommandError::no_active_document());
  const doc::Drawing& d0 = *doc->drawing;
  if (is_protected_layer_name(*name) || layer_name_equal(*name, current_layer_of(d0)))
    return std::unexpected(invalid_params("layer.delete", "cannot delete layer 0, Defpoints or the current layer"));
  // A name that matches no layer is refused rather than answered as if it were deleted.
  if (!find_layer(d0, *name))
    return std::unexpected(invalid_params("layer.delete", "no layer `" + std::string(*name) + "`"));
  bool used = false;
  // Layouts and model space aren't enough: an object inside a block definition also keeps the
  // layer in use, so the blocks are searched next. Once `used` is true, the remaining stores
  // aren't walked.
  for_each_space_store(d0, [&](const doc::EntityStore& s) { used = used || any_entity_on(s, *name); });
  for (const auto& [n, b] : d0.blocks) used = used || (b && any_entity_on(b->entities, *name));
  if (used) return std::unexpected(invalid_params("layer.delete", "layer has objects on it"));
  doc::Drawing& d = doc::drawing_make_mut(doc->drawing);
  const LayerNameSet folded = removed_layer_set({std::string(*name)});
  drop_layer_records(d, folded);
  remove_layers_from_viewports(d, folded);
  return Json(nullptr);
}

// Takes names from both `names` and `name`, then erases the objects on those layers before
// dropping the records.
HandlerResult layer_delete_api(Session& session, const Json& args) {
  std::vector<std::string> given;
  arg_name_list(args, "names", given);
  arg_name_list(args, "name", given);
  DocumentSlot* doc = open_document(session);
  if (!doc) return std::unexpected(CommandError::no_active_document());
  auto names = resolve_layer_names(*doc->drawing, given, "laydel", Removal::Delete);
  if (!names) return std::unexpected(names.error());
  const LayerNameSet folded = removed_layer_set(*names);
  doc::Drawing& d = doc::drawing_make_mut(doc->drawing);
  std::uint64_t erased = 0;
  for_each_space_store(d, [&](doc::EntityStore& s) { erased += erase_on_layers(s, folded); });
  // Skips null definitions and those with an `xref_path`, whose contents come from another
  // drawing. Definitions may be shared, so `make_block_unique` comes before the write, and only
  // for blocks that hold something to erase.
  for (auto& [n, block] : d.blocks)
    if (block && !block->xref_path && store_has_folded(block->entities, folded))
      erased += erase_on_layers(doc::make_block_unique(block).entities, folded);
  remove_layers_from_viewports(d, folded);
  drop_layer_records(d, folded);
  // The selection could still name objects that have just been erased.
  set_selection(session, {});
  // `deleted` lists the stored spellings. An object in a block counts once for its definition,
  // however often the block is inserted: two objects in model space and one in a block give "3
  // objects".
  return Json{{"deleted", *names},
              {"erased", erased},
              {"message", fmt::format("Deleted {} and {}.", quoted_layer_list_text(*names), object_count_text(erased))}};
}

// Moves the objects of the `from` layers to `to`, then removes those layers. Layer 0 may be the
// target, though it can't be merged away itself.
HandlerResult layer_merge_api(Session& session, const Json& args) {
  const auto to_arg = arg_str(args, "to");
  if (!to_arg) return std::unexpected(invalid_params("laymrg", "`to` is required"));
  const std::string_view to = base::trim_unicode(*to_arg);
  DocumentSlot* doc = open_document(session);
  if (!doc) return std::unexpected(CommandError::no_active_document());
  const doc::Layer* target = find_layer(*doc->drawing, to);
  if (!target) return std::unexpected(invalid_params("laymrg", "no layer `" + std::string(to) + "`"));
  const std::string into = target->name;
  if (into.find('|') != std::string::npos)
    return std::unexpected(invalid_params("laymrg", "cannot merge into xref-dependent layer \"" + into + "\""));
  std::vector<std::string> given;
  arg_name_list(args, "from", given);
  auto names = resolve_layer_names(*doc->drawing, given, "laymrg", Removal::Merge);
  if (!names) return std::unexpected(names.error());
  // Both sides are stored spellings by now, so " walls " given for "Walls" is caught as well.
  // Without this check the target's own record would be dropped.
  for (const std::string& n : *names)
    if (layer_name_equal(n, into))
      return std::unexpected(invalid_params("laymrg", "cannot merge layer \"" + into + "\" into itself"));
  const LayerNameSet folded = removed_layer_set(*names);
  doc::Drawing& d = doc::drawing_make_mut(doc->drawing);
  // Objects get the new name before the old records go, so none is left on a layer that has been
  // removed.
  const std::uint64_t moved = move_entities_to_layer(d, folded, into, false);
  remove_layers_from_viewports(d, folded);
  drop_layer_records(d, folded);
  std::string message =
      fmt::format("Merged {} into \"{}\": {} moved.", quoted_layer_list_text(*names), into, object_count_text(moved));
  // CLAYER is stored as text and has to be pointed at the target if its layer was merged away. The
  // name is lowered to match the folded set.
  const std::string current = base::ascii_to_lower(current_layer_of(d));
  if (!name_outside_removed_set(current, folded)) {
    // The target may have been frozen until now, and the current layer must not be.
    if (doc::Layer* t = find_layer(d, into)) t->frozen = false;
    doc::set_header_text(d.header, "CLAYER", into);
    message += "\nLayer \"" + into + "\" is now current.";
  }
  return Json{{"merged", *names}, {"into", into}, {"moved", moved}, {"message", message}};
}

// The count runs on across all stores. The object met with `seen` at 4,999,999 is still read; the
// next one ends the scan of its store, and each later store then stops at its first object.
std::unordered_set<std::string> used_layer_names(const doc::Drawing& d) {
  std::unordered_set<std::string> used;
  std::uint64_t seen = 0;
  auto scan = [&](const doc::EntityStore& s) {
    for (const auto& chunk : s.chunks())
      for (const auto& e : chunk->entities) {
        if (seen++ >= 5'000'000) return;
        used.insert(base::ascii_to_lower(e->common.layer));
      }
  };
  scan(d.model);
  for (const doc::DrawingLayout& l : d.layouts) scan(l.entities);
  for (const auto& [n, b] : d.blocks)
    if (b) scan(b->entities);
  return used;
}

// Collects the used names once for all layers, so the objects aren't walked again for each record.
// States are given by name only, and a drawing without any yields an empty array, not null.
HandlerResult layer_list_api(Session& session, const Json&) {
  DocumentSlot* doc = open_document(session);
  if (!doc) return std::unexpected(CommandError::no_active_document());
  const doc::Drawing& d = *doc->drawing;
  const std::string current = current_layer_of(d);
  const auto used = used_layer_names(d);
  Json layers = Json::array();
  for (const doc::Layer& l : d.layers) layers.push_back(layer_json_with_use(l, current, used));
  Json states = Json::array();
  for (const doc::LayerState& s : d.layer_states) states.push_back(s.name);
  return Json{{"layers", std::move(layers)}, {"states", std::move(states)}};
}

}  // namespace quodra::engine
