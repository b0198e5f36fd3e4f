// Look-ups by name and by handle over a drawing.
#include "doc/drawing_lookup.h"

#include <algorithm>

#include <fmt/format.h>

#include "base/ascii.h"
#include "doc/header_vars.h"
#include "base/utf8.h"

namespace quodra::doc {

namespace {
// Finds a drawing's records by name and its entities by handle, and edits or removes what it
// finds. The record look-ups share first_named, a linear scan that ignores ASCII case, so the
// first of several equal names wins; the space look-ups compare layout names exactly. Handle
// look-ups try the model first, then the layouts in list order. Returned raw pointers lead into
// the drawing and hold only until the list or store behind them changes.
template <class T>
const T* first_named(const std::vector<T>& list, std::string_view name) {
  for (const T& r : list)
    if (base::ascii_iequal(r.name, name)) return &r;
  return nullptr;
}
}  // namespace

const Layer* layer_by_name(const Drawing& d, std::string_view name) { return first_named(d.layers, name); }
const Linetype* linetype_by_name(const Drawing& d, std::string_view name) { return first_named(d.linetypes, name); }
const TextStyle* text_style_by_name(const Drawing& d, std::string_view name) { return first_named(d.text_styles, name); }
const DimStyle* dim_style_by_name(const Drawing& d, std::string_view name) { return first_named(d.dim_styles, name); }
const MLeaderStyle* mleader_style_by_name(const Drawing& d, std::string_view name) {
  return first_named(d.mleader_styles, name);
}
const TableStyle* table_style_by_name(const Drawing& d, std::string_view name) {
  return first_named(d.table_styles, name);
}
const DrawingLayout* layout_by_name(const Drawing& d, std::string_view name) { return first_named(d.layouts, name); }

SharedBlock block_by_name(const Drawing& d, std::string_view name) {
  // An exact key wins over one that differs in case. With "DOOR" and "Door" stored, "Door" finds
  // "Door", while "door" falls through to the scan and finds "DOOR", the first in byte order.
  if (auto it = d.blocks.find(std::string(name)); it != d.blocks.end()) return it->second;
  for (const auto& [key, block] : d.blocks)
    if (base::ascii_iequal(key, name)) return block;
  return nullptr;
}

std::optional<std::string> block_name_of(const Drawing& d, std::string_view name) {
  const SharedBlock b = block_by_name(d, name);
  // Returns the name kept in the definition, not the spelling that was asked for.
  return b ? std::optional<std::string>(b->name) : std::nullopt;
}

const AnnoScale* anno_scale_by_name(const Drawing& d, std::string_view name) {
  // Blanks around the requested name are dropped, so " 1:50 " finds "1:50"; the stored names are
  // compared as they are.
  return first_named(d.scales, base::trim_unicode(name));
}
const PageSetup* page_setup_by_name(const Drawing& d, std::string_view name) {
  return first_named(d.page_setups, base::trim_unicode(name));
}
const MLineStyle* find_mline_style(const Drawing& d, std::string_view name) {
  return first_named(d.mline_styles, base::trim_unicode(name));
}

const EntityStore* space_entities(const Drawing& d, std::optional<std::string_view> layout) {
  // No layout means model space. A layout must match exactly: "layout1" does not find "Layout1"
  // here, though layout_by_name does.
  if (!layout) return &d.model;
  for (const DrawingLayout& l : d.layouts)
    if (l.name == *layout) return &l.entities;
  return nullptr;
}

EntityStore* space_entities_mut(Drawing& d, const Space& space) {
  if (space.is_model()) return &d.model;
  const std::string& name = std::get<Space::Paper>(space.v).layout;
  for (DrawingLayout& l : d.layouts)
    if (l.name == name) return &l.entities;
  return nullptr;
}

const SharedEntity* entity_by_handle(const Drawing& d, Handle h) {
  if (const SharedEntity* e = store_entity_by_handle(d.model, h)) return e;
  for (const DrawingLayout& l : d.layouts)
    if (const SharedEntity* e = store_entity_by_handle(l.entities, h)) return e;
  return nullptr;
}

std::optional<Space> space_of_entity(const Drawing& d, Handle h) {
  // The answer carries only the layout's name, so where names repeat, space_entities_mut turns it
  // into the first layout of that name.
  if (d.model.indexes(h)) return Space::model();
  for (const DrawingLayout& l : d.layouts)
    if (l.entities.indexes(h)) return Space::paper(l.name);
  return std::nullopt;
}

bool remove_block_definition(std::map<std::string, SharedBlock>& blocks, std::string_view name) {
  // Takes the exact key only, unlike block_by_name, and does not look at inserts that still use
  // the block.
  const auto it = blocks.find(std::string(name));
  if (it == blocks.end()) return false;
  blocks.erase(it);
  return true;
}

SharedEntity remove_entity_by_handle(Drawing& d, Handle h) {
  // Only the first store that indexes the handle loses it; the same handle in a later layout
  // stays.
  if (d.model.indexes(h)) return store_remove_entity(d.model, h);
  for (DrawingLayout& l : d.layouts)
    if (l.entities.indexes(h)) return store_remove_entity(l.entities, h);
  return nullptr;
}

std::expected<void, DocError> modify_entity_by_handle(Drawing& d, Handle h, const std::function<void(Entity&)>& edit) {
  // The search stops at the first store that reports an edit; the error means that none did.
  if (store_edit_entity(d.model, h, edit)) return {};
  for (DrawingLayout& l : d.layouts)
    if (store_edit_entity(l.entities, h, edit)) return {};
  return std::unexpected(DocError::no_such_entity(h));
}

std::vector<const DrawingLayout*> layouts_in_tab_order(const Drawing& d) {
  std::vector<const DrawingLayout*> out;
  out.reserve(d.layouts.size());
  for (const DrawingLayout& l : d.layouts) out.push_back(&l);
  // Equal tab orders keep their list order. The current layout then moves to the front and the
  // rest keep their sequence: A, B, C with C current becomes C, A, B.
  std::stable_sort(out.begin(), out.end(), [](const DrawingLayout* a, const DrawingLayout* b) { return a->tab_order < b->tab_order; });
  if (d.current_layout) {
    auto it = std::find_if(out.begin(), out.end(), [&](const DrawingLayout* l) { return base::ascii_iequal(l->name, *d.current_layout); });
    if (it != out.end()) std::rotate(out.begin(), it, it + 1);
  }
  return out;
}

PlotSettings model_page_setup(const Drawing& d) {
  if (d.model_page_setup) return *d.model_page_setup;
  const HeaderValue* m = header_var(d.header, "MEASUREMENT");
  // A missing MEASUREMENT counts as not metric, as does a value other than 1.
  bool metric = m && header_value_as_int(*m) == 1;
  return default_model_plot_settings(metric);
}

std::optional<PlotSettings> page_setup_of(const Drawing& d, std::optional<std::string_view> layout) {
  // Model space always has a result, stored or default; none is returned only for an unknown
  // layout.
  if (!layout) return model_page_setup(d);
  if (const DrawingLayout* l = layout_by_name(d, *layout)) return l->plot_settings;
  return std::nullopt;
}

std::expected<void, DocError> apply_named_page_setup(Drawing& d, std::string_view space, std::string_view page_setup) {
  const PageSetup* ps = page_setup_by_name(d, page_setup);
  if (!ps) return std::unexpected(DocError::message_of(fmt::format("no page setup `{}`", page_setup)));
  // Copies are taken because ps points into d.page_setups: they can be moved into the target while
  // the named setup stays whole for later use.
  std::string name = ps->name;
  PlotSettings settings = ps->settings;
  bool for_model = ps->model;
  // "model" in any case, with or without blanks around it, means model space before the layouts
  // are searched, so a layout of that name is not reached here.
  if (base::ascii_iequal(base::trim_unicode(space), "model")) {
    if (!for_model)
      return std::unexpected(DocError::message_of(
          fmt::format("`{}` is a layout page setup; the Model tab takes model space page setups", name)));
    d.model_page_setup = std::move(settings);
    d.model_page_setup_name = std::move(name);
    return {};
  }
  // The kind is checked before the layout is sought, so a model setup gives this error even when
  // the layout does not exist. Each refusal leaves the drawing unchanged.
  if (for_model)
    return std::unexpected(
        DocError::message_of(fmt::format("`{}` is a model space page setup; layouts take layout page setups", name)));
  for (DrawingLayout& l : d.layouts)
    if (base::ascii_iequal(l.name, space)) {
      l.plot_settings = std::move(settings);
      l.page_setup_name = std::move(name);
      return {};
    }
  return std::unexpected(DocError::message_of(fmt::format("no layout `{}`", space)));
}

}  // namespace quodra::doc
