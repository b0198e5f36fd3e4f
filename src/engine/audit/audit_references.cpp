// Audit passes 7 to 10: block references without a definition, layers in use that do
// not exist, and the references of every entity to layers, linetypes, styles, blocks,
// associated objects and clip boundaries.
#include <map>
#include <unordered_set>

#include <fmt/format.h>

#include "base/ascii.h"
#include "doc/all_entities.h"
#include "doc/drawing_lookup.h"
#include "base/utf8.h"
#include "engine/audit/audit_passes.h"

namespace quodra::engine::audit_detail {

namespace {

// A name made up of white space alone is as good as empty.
bool blank(std::string_view name) { return base::trim_unicode(name).empty(); }

struct Missing {
  std::size_t count = 0;
  std::string location;
};
using MissingMap = std::map<std::pair<std::string, std::string>, Missing>;

// Counts one more object that refers to a missing record of the kind; the location kept
// is the first referring object's.
void tally_missing_reference(MissingMap& tally, const std::string& location, std::string_view kind,
                             std::string_view name) {
  // The key is the kind with the name as spelled, so "Notes" and "NOTES" are tallied apart.
  // Looking up a new key creates a record with count 0, which is how the next line recognises the
  // first object.
  Missing& m = tally[{std::string(kind), std::string(name)}];
  if (m.count++ == 0) m.location = location;
}

// A style name that matches no record (ASCII case ignored) is counted and becomes Standard.
void check_style_name(const std::unordered_set<std::string>& known, MissingMap& tally, const std::string& location,
                      std::string_view kind, std::string& name) {
  if (known.contains(base::ascii_to_lower(name))) return;
  // The tally has to come before the assignment, since `name` is the entity's own field and would
  // otherwise be recorded as "Standard".
  tally_missing_reference(tally, location, kind, name);
  name = "Standard";
}

// Fixes the kind to "text style", so texts, attributes and multileaders that name the same missing
// style share one tally entry.
void check_text_style_name(const std::unordered_set<std::string>& text_styles, MissingMap& tally,
                           const std::string& location, std::string& name) {
  check_style_name(text_styles, tally, location, "text style", name);
}

}  // namespace

// Counts the references first and creates the definitions afterwards, so the block map doesn't
// change during the walk over the entities. Just block references are looked at; a dimension whose
// block is missing is dealt with in `references`.
void missing_blocks(doc::Drawing& d, std::vector<AuditIssue>& out) {
  std::map<std::string, std::size_t> missing;
  for (const doc::SharedEntity& e : doc::all_entities_iter(d))
    if (const doc::Insert* ins = e->kind.get_if<doc::Insert>())
      if (!doc::block_by_name(d, ins->block)) ++missing[ins->block];
  for (const auto& [name, n] : missing) {
    out.push_back(new_issue("missingBlock", "tables", std::nullopt,
                            fmt::format("{} block reference{} to \"{}\", which has no definition", n, n == 1 ? "" : "s", name),
                            "created an empty block definition"));
    d.blocks[name] = std::make_shared<const doc::BlockDefinition>(doc::new_block_definition(name));
  }
}

// Three passes share state here: pass 8 completes the set of layer names that pass 9 tests
// viewports against, and pass 9 fills the tally that pass 10 reports. The set of existing handles
// is taken once at the start and stays right throughout, because these passes neither add nor
// remove entities.
void references(doc::Drawing& d, std::vector<AuditIssue>& out) {
  // Pass 8: layers in use that do not exist.
  const std::unordered_set<std::uint64_t> handles = audit_handles(d);
  std::unordered_set<std::string> layer_names = folded_names(d.layers);
  std::vector<std::string> new_layers;
  for (const doc::SharedEntity& e : doc::all_entities_iter(d)) {
    const std::string& layer = e->common.layer;
    // The insert both tests and records the name, so the first spelling met wins: "Walls" followed
    // by "WALLS" creates one layer, "Walls". Blank names are left to pass 9, which moves their
    // objects to layer 0.
    if (!blank(layer) && layer_names.insert(base::ascii_to_lower(layer)).second) new_layers.push_back(layer);
  }
  for (const std::string& name : new_layers) {
    out.push_back(new_issue("missingLayer", "tables", std::nullopt,
                            fmt::format("layer \"{}\" is used by objects but doesn't exist", name), "created with default properties"));
    d.layers.push_back(doc::new_layer(name));
  }

  // Pass 9: the references of each entity, on a copy put back only when it changed.
  const auto linetypes = folded_names(d.linetypes);
  const auto text_styles = folded_names(d.text_styles);
  const auto dim_styles = folded_names(d.dim_styles);
  const auto mleader_styles = folded_names(d.mleader_styles);
  const auto table_styles = folded_names(d.table_styles);
  // One tally serves every space: a linetype missing in model space and in three blocks gives a
  // single issue, located in "Model".
  MissingMap missing;
  for (const AuditSpace& space : audit_spaces(d)) {
    const doc::EntityStore* store = space_store(d, space);
    if (!store) continue;
    const std::string location = space_location_text(space, d.layouts);
    auto note = [&](std::string_view what, std::string_view name) { tally_missing_reference(missing, location, what, name); };
    auto check_style = [&](const std::unordered_set<std::string>& known, std::string_view what, std::string& style) {
      check_style_name(known, missing, location, what, style);
    };
    auto check_text_style = [&](std::string& style) { check_text_style_name(text_styles, missing, location, style); };
    std::vector<AuditEdit> edits;
    store->for_each([&](const doc::Entity& stored) {
      doc::Entity e = stored;
      if (blank(e.common.layer)) {
        // Blank names are noted under the empty name, so a layer of one space and a layer of three
        // end up in the same issue.
        note("layer", "");
        e.common.layer = "0";
      }
      // ByBlock and ByLayer are accepted whether or not the linetype table lists them. Any other
      // name must be in the table, ignoring ASCII case.
      if (!base::ascii_iequal(e.common.linetype, "ByBlock") && !base::ascii_iequal(e.common.linetype, "ByLayer") &&
          !linetypes.contains(base::ascii_to_lower(e.common.linetype))) {
        note("linetype", e.common.linetype);
        e.common.linetype = "ByLayer";
      }
      if (doc::Text* t = e.kind.get_if<doc::Text>()) check_text_style(t->style);
      if (doc::MText* t = e.kind.get_if<doc::MText>()) check_text_style(t->style);
      if (doc::AttDef* t = e.kind.get_if<doc::AttDef>()) check_text_style(t->text.style);
      // Attributes attached to a block reference carry text styles of their own, so each one is
      // checked along with its owner.
      if (doc::Insert* ins = e.kind.get_if<doc::Insert>())
        for (doc::Attrib& a : ins->attribs) check_text_style(a.text.style);
      if (doc::Dimension* dim = e.kind.get_if<doc::Dimension>()) {
        check_style(dim_styles, "dimension style", dim->style);
        // A dimension without a block name is left alone. A name with no definition is cleared and
        // reported at once with the dimension's handle, unlike styles, which go through the tally.
        if (dim->block && !doc::block_by_name(d, *dim->block)) {
          out.push_back(new_issue_with_handle("missingBlock", location, e.handle,
                                              fmt::format("dimension's block \"{}\" doesn't exist", *dim->block),
                                              "the dimension draws itself again"));
          dim->block.reset();
        }
        std::size_t before = dim->assoc.size();
        // Associations to existing objects stay. However many are dropped, the dimension gets one
        // issue.
        std::erase_if(dim->assoc, [&](const doc::DimAssoc& a) { return !handles.contains(a.handle.value); });
        if (dim->assoc.size() != before)
          out.push_back(new_issue_with_handle("danglingReference", location, e.handle,
                                              "dimension is associated with an object that doesn't exist", "association removed"));
      }
      if (doc::Leader* l = e.kind.get_if<doc::Leader>()) check_style(dim_styles, "dimension style", l->style);
      if (doc::MLeader* ml = e.kind.get_if<doc::MLeader>()) {
        if (ml->text) check_text_style(ml->text->style);
        check_style(mleader_styles, "multileader style", ml->style);
      }
      if (doc::Viewport* vp = e.kind.get_if<doc::Viewport>()) {
        // The set already holds the layers created in pass 8, so a viewport's settings for those
        // survive.
        auto layer_gone = [&](const std::string& name) { return !layer_names.contains(base::ascii_to_lower(name)); };
        // Erasing can only shrink the three lists, so their summed size changes exactly when some
        // entry went. That gives one issue per viewport, even if all three lists lost entries.
        std::size_t before = vp->frozen_layers.size() + vp->layer_colors.size() + vp->layer_plot_styles.size();
        std::erase_if(vp->frozen_layers, layer_gone);
        std::erase_if(vp->layer_colors, [&](const auto& p) { return layer_gone(p.first); });
        std::erase_if(vp->layer_plot_styles, [&](const auto& p) { return layer_gone(p.first); });
        if (vp->frozen_layers.size() + vp->layer_colors.size() + vp->layer_plot_styles.size() != before)
          out.push_back(new_issue_with_handle("danglingReference", location, e.handle, "viewport lists layer settings for layers that don't exist",
                                              "those entries removed"));
        // A viewport clipped by itself needs its own test, since its handle does exist and would
        // pass the lookup.
        if (vp->clip && (*vp->clip == e.handle || !handles.contains(vp->clip->value))) {
          out.push_back(new_issue_with_handle("danglingReference", location, e.handle, "viewport's clip boundary doesn't exist",
                                              "the viewport is rectangular again"));
          vp->clip.reset();
        }
      }
      if (doc::Table* t = e.kind.get_if<doc::Table>()) check_style(table_styles, "table style", t->style);
      if (!(e == stored)) edits.push_back({AuditEdit::Replace{std::move(e)}});
    });
    // Applying the edits can replace a block's definition, so this comes after the last use of
    // `store` for the space.
    if (!edits.empty()) apply_audit_edits(d, space, edits);
  }

  // Pass 10: one issue per missing name.
  for (const auto& [key, m] : missing) {
    // Issues come out sorted by kind, then name. Three objects with an unknown linetype "DASHED"
    // read: 3 objects use linetype "DASHED", which doesn't exist.
    const auto& [what, name] = key;
    std::string shown = what == "layer" ? std::string("no name") : fmt::format("\"{}\"", name);
    std::string fix = what == "layer" ? "put on layer 0" : what == "linetype" ? "set to ByLayer" : "set to Standard";
    out.push_back(new_issue("missingReference", m.location, std::nullopt,
                            fmt::format("{} object{} {} {}, which doesn't exist", m.count, m.count == 1 ? " uses" : "s use", what,
                                        shown),
                            fix));
  }
}

}  // namespace quodra::engine::audit_detail
