// The handle plan of one save: which layouts, blocks and generated blocks are written
// under which handles, the OBJECTS handles, and the records entities name but the
// tables lack (added to the file's tables, so that every reference in the file resolves).
#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "doc/linetype.h"
#include "doc/store_walks.h"
#include "io/dxf_read/arrowhead_blocks.h"
#include "io/dxf_write/dxf_writer.h"
#include "io/dxf_write/entity_writer.h"
#include "io/dxf_write/entity_writer.h"
#include "io/dxf_write/generated_blocks.h"
#include "io/payloads/annotation_payload.h"
#include "io/payloads/cell_styles_payload.h"
#include "io/payloads/constraints_payload.h"
#include "io/payloads/json_payload.h"
#include "io/payloads/layer_states.h"
#include "io/payloads/plot_styles_payload.h"
#include "io/dxf_write/section_writers.h"
#include "render/explode.h"

namespace quodra::io {

namespace {

// Past this many plot style names a file is not a drawing anyone made by hand.
constexpr std::size_t kMaxPlotStyleNames = 100000;

// A list of names without repeats; the last name is remembered because entities in a
// row mostly share their layer and linetype.
struct NameList {
  std::vector<std::string> names;
  std::unordered_set<std::string> seen;
  std::string last;
  void push_back(std::string_view n) {
    if (!names.empty() && n == last) return;
    last.assign(n);
    if (seen.insert(last).second) names.push_back(last);
  }
  auto begin() const { return names.begin(); }
  auto end() const { return names.end(); }
};

struct Used {
  NameList linetypes, text_styles, dim_styles, blocks, mleader_styles, table_styles;
  const std::string* last_linetype = nullptr;  // the shared name of the entity noted last
  std::vector<std::string> mline_styles;
  std::vector<const doc::MLineStyle*> mline_defs;
  std::vector<std::pair<std::uint64_t, std::vector<doc::Handle>>> hatch_sources;
  std::vector<const doc::Entity*> dimensions, tables, images;
};

void note_linetype(Used& u, const std::string& name) {
  const std::string_view t = base::trim_ascii(name);
  if (!t.empty() && !base::ascii_iequal(t, "ByLayer") && !base::ascii_iequal(t, "ByBlock")) u.linetypes.push_back(name);
}

void note_common(Used& u, const doc::Common& c) {
  // Names are shared objects, and entities in a row mostly carry the same one: that of
  // the entity before is known already.
  if (u.last_linetype == &c.linetype.str()) return;
  u.last_linetype = &c.linetype.str();
  note_linetype(u, c.linetype);
}

void scan(Used& u, DxfWriteContext& ctx, const doc::EntityStore& store, bool dims_and_tables) {
  ctx.references.for_each_written(store, [&](const doc::Entity& e) {
    note_common(u, e.common);
    // A multileader written as its parts (before 2007) carries no extended data there, so
    // its applications would be names that reading the file back drops.
    const bool as_parts = e.kind.is<doc::MLeader>() && ctx.content_version < 2;
    if (!as_parts)
      for (auto& app : xdata_application_names(e.common.xdata())) ctx.xdata_apps.push_back(std::move(app));
    e.kind.visit([&](const auto& k) {
      using T = std::decay_t<decltype(k)>;
      if constexpr (std::is_same_v<T, doc::Text>) {
        u.text_styles.push_back(k.style);
      } else if constexpr (std::is_same_v<T, doc::MText>) {
        u.text_styles.push_back(k.style);
      } else if constexpr (std::is_same_v<T, doc::AttDef>) {
        u.text_styles.push_back(k.text.style);
      } else if constexpr (std::is_same_v<T, doc::Insert>) {
        u.blocks.push_back(k.block);
        for (const doc::Attrib& a : k.attribs) {
          u.text_styles.push_back(a.text.style);
          if (a.props.linetype && !base::ascii_iequal(*a.props.linetype, "ByLayer") &&
              !base::ascii_iequal(*a.props.linetype, "ByBlock") && !a.props.linetype->empty())
            u.linetypes.push_back(*a.props.linetype);
        }
      } else if constexpr (std::is_same_v<T, doc::Dimension>) {
        u.dim_styles.push_back(k.style);
        if (dims_and_tables) u.dimensions.push_back(&e);
      } else if constexpr (std::is_same_v<T, doc::Leader> || std::is_same_v<T, doc::Tolerance>) {
        u.dim_styles.push_back(k.style);
      } else if constexpr (std::is_same_v<T, doc::MLeader>) {
        ctx.has_mleader = true;
        u.mleader_styles.push_back(k.style);
        if (k.text) u.text_styles.push_back(k.text->style);
        if (k.block) u.blocks.push_back(k.block->block);
      } else if constexpr (std::is_same_v<T, doc::Table>) {
        u.table_styles.push_back(k.style);
        if (dims_and_tables) u.tables.push_back(&e);
      } else if constexpr (std::is_same_v<T, doc::Helix>) {
        ctx.has_helix = true;
      } else if constexpr (std::is_same_v<T, doc::Wipeout>) {
        ctx.has_wipeout = true;
      } else if constexpr (std::is_same_v<T, doc::Unknown>) {
        ctx.raw_entity_classes.insert(base::ascii_to_upper(base::trim_ascii(k.dxf_type)));
        if (auto name = doc::proxy_class_name(ctx.read_class_names, k.tags)) ctx.raw_entity_classes.insert(*name);
      } else if constexpr (std::is_same_v<T, doc::Image>) {
        u.images.push_back(&e);
      } else if constexpr (std::is_same_v<T, doc::MLine>) {
        u.mline_styles.push_back(k.style);
        u.mline_defs.push_back(&k.def);
        for (const doc::MLineElement& el : k.def.elements) note_linetype(u, el.linetype);
      } else if constexpr (std::is_same_v<T, doc::Hatch>) {
        if (k.associative) {
          std::vector<doc::Handle> src;
          // A hatch is bounded by objects of its own space or block only, and never by
          // itself; in a space, only by one the file holds (an open reference edit's
          // copies are not written).
          for (const doc::HatchLoop& l : k.loops)
            for (doc::Handle h : l.sources)
              if (h.value != e.handle.value)
                if (const doc::SharedEntity* s = store.find(h); s && *s && ctx.references.written(store, **s))
                  src.push_back(h);
          if (!src.empty()) u.hatch_sources.emplace_back(e.handle.value, std::move(src));
        }
      }
    });
  });
}

template <class T, class Name>
bool has_named(const std::vector<T>& v, std::string_view n, Name name) {
  return std::any_of(v.begin(), v.end(), [&](const T& x) { return base::ascii_iequal(name(x), n); });
}

bool is_layout_block_name(std::string_view n) {
  std::string u = base::ascii_to_upper(n);
  return u == "*MODEL_SPACE" || u.starts_with("*PAPER_SPACE");
}

// The symbols of attached references that the file still holds: those that something
// written names (an own object, a layer, a style written), which the file would
// otherwise lack or hold only as a plain record made up under that name.
void keep_named_symbols(const doc::Drawing& d, const Used& u, ReferenceContent& refs) {
  using Symbol = ReferenceContent::Symbol;
  for (const std::string& n : u.linetypes) refs.keep(Symbol::Linetype, n);
  for (const doc::Layer& l : d.layers) refs.keep(Symbol::Linetype, l.linetype);
  for (const doc::MLineStyle& s : d.mline_styles)
    for (const doc::MLineElement& el : s.elements) refs.keep(Symbol::Linetype, el.linetype);
  for (const std::string& n : u.dim_styles) refs.keep(Symbol::DimStyle, n);
  for (const std::string& n : u.mleader_styles) refs.keep(Symbol::MLeaderStyle, n);
  for (const std::string& n : u.table_styles) refs.keep(Symbol::TableStyle, n);
  for (const std::string& n : u.text_styles) refs.keep(Symbol::TextStyle, n);
  for (const doc::DimStyle& s : d.dim_styles)
    if (refs.written(Symbol::DimStyle, s.name)) refs.keep(Symbol::TextStyle, s.text_style);
  for (const doc::MLeaderStyle& s : d.mleader_styles)
    if (refs.written(Symbol::MLeaderStyle, s.name)) refs.keep(Symbol::TextStyle, s.text_style);
  for (const doc::TableStyle& s : d.table_styles)
    if (refs.written(Symbol::TableStyle, s.name))
      for (const doc::CellStyle& c : s.cell_styles) refs.keep(Symbol::TextStyle, c.text_style);
}

// The table styles the file holds, in their order.
std::vector<doc::TableStyle> written_table_styles(const FileRecords& records, const ReferenceContent& refs) {
  std::vector<doc::TableStyle> out;
  for (const doc::TableStyle* s : records.table_styles())
    if (refs.written(ReferenceContent::Symbol::TableStyle, s->name)) out.push_back(*s);
  return out;
}

// Records that entities name but the drawing lacks: other readers strip an entity's
// linetype or text style, or fail on its dimension style, when the file has no such
// record, so the file gets a plain record of each. Layers and the standard records
// are written only as the drawing holds them: readers take a missing one as its default.
// The graphics made from the drawing (of dimensions and tables) and its extents take a
// missing style as the standard one, which is what an added style holds, and a missing
// block as an empty one: they come out the same without the added records.
FileRecords::Added missing_records(const doc::Drawing& d, Used& u) {
  FileRecords::Added a;
  auto name_of = [](const auto& x) -> std::string_view { return x.name; };
  auto named = [&](const auto& own, const auto& added, std::string_view n) {
    return has_named(own, n, name_of) || has_named(added, n, name_of);
  };
  for (const doc::MLineStyle& s : d.mline_styles)
    for (const doc::MLineElement& el : s.elements) note_linetype(u, el.linetype);
  // A missing built-in linetype gets its built-in dashes, so that it draws as it did.
  std::optional<std::vector<doc::Linetype>> builtin;
  for (const std::string& n : u.linetypes)
    if (!named(d.linetypes, a.linetypes, n)) {
      if (!builtin) builtin = doc::standard_linetypes_for(d);
      auto it = std::find_if(builtin->begin(), builtin->end(), [&](const doc::Linetype& l) { return base::ascii_iequal(l.name, n); });
      a.linetypes.push_back(it != builtin->end() ? *it : doc::Linetype{n, "", {}});
    }
  for (const std::string& n : u.text_styles)
    if (!n.empty() && !named(d.text_styles, a.text_styles, n)) {
      doc::TextStyle s = doc::standard_text_style();
      s.name = n;
      a.text_styles.push_back(s);
    }
  for (const std::string& n : u.dim_styles)
    if (!n.empty() && !named(d.dim_styles, a.dim_styles, n)) {
      doc::DimStyle s = doc::standard_dim_style();
      s.name = n;
      a.dim_styles.push_back(s);
    }
  std::set<std::string> added_blocks;  // upper-cased: one spelling of a name gets the block
  for (const std::string& n : u.blocks)
    if (!n.empty() && !is_layout_block_name(n) && !doc::block_by_name(d, n) &&
        added_blocks.insert(base::ascii_to_upper(n)).second)
      a.blocks.emplace(n, std::make_shared<doc::BlockDefinition>(doc::new_block_definition(n)));
  if (!has_named(d.mleader_styles, "Standard", name_of)) a.mleader_standard = doc::standard_mleader_style();
  if (!has_named(d.table_styles, "Standard", name_of)) a.table_standard = doc::standard_table_style();
  if (!has_named(d.mline_styles, "Standard", name_of)) a.mline_standard = doc::standard_mline_style();
  // A multiline names its style without the blanks around the name, as its record's
  // lookup of the style does.
  for (std::size_t i = 0; i < u.mline_styles.size(); ++i) {
    const std::string_view name = base::trim_unicode(u.mline_styles[i]);
    if (named(d.mline_styles, a.mline_styles, name) || (a.mline_standard && base::ascii_iequal(name, "Standard")))
      continue;
    doc::MLineStyle s = *u.mline_defs[i];
    s.name = std::string(name);
    a.mline_styles.push_back(s);
  }
  return a;
}

// The sort table of one space; none while it draws in the order of its handles.
std::optional<SortentsPlan> sortents_plan(const doc::EntityStore& store, const std::string& record,
                                          const DxfWriteContext& ctx) {
  auto entries = sortents_entries(store, ctx);
  if (!entries) return std::nullopt;
  SortentsPlan p;
  p.record = record;
  p.entries = std::move(*entries);
  p.store = &store;
  return p;
}

std::string unique_anonymous(const FileRecords& records, std::set<std::string>& taken, char letter, std::size_t& n) {
  for (;;) {
    std::string name = std::string("*") + letter + std::to_string(++n);
    std::string up = base::ascii_to_upper(name);
    if (taken.contains(up) || records.block(name)) continue;
    taken.insert(up);
    return name;
  }
}

bool names_dimension_block(std::string_view n) { return n.size() >= 2 && n[0] == '*' && (n[1] == 'D' || n[1] == 'd'); }

// Adds to `out` the upper-cased names of the drawing's "*D" blocks that are not among
// `referenced` (upper-cased).
void orphan_dimension_block_names(const std::map<std::string, doc::SharedBlock>& blocks,
                                  const std::set<std::string>& referenced, std::set<std::string>& out) {
  for (const auto& [name, b] : blocks) {
    if (!names_dimension_block(name)) continue;
    std::string up = base::ascii_to_upper(name);
    if (!referenced.contains(up)) out.insert(std::move(up));
  }
}

// The "*D" blocks that only dimensions of model space and the layouts use, or nothing:
// those are not written as blocks of their own; each goes with the first dimension that
// names it, in dimension order, so that a reopened file (whose anonymous blocks a DWG
// names anew) writes them again in the same places. `kept` maps a dimension's handle to
// its block.
struct DimensionBlockPlan {
  std::unordered_map<std::uint64_t, doc::SharedBlock> kept_blocks;
  std::set<std::string> free_names;
};

// A layout whose paper space has viewports but not its sheet's own (ID 1) gets one made
// up on saving, before its first viewport: readers take the first viewport of a sheet
// for the sheet.
std::unordered_map<std::uint64_t, std::size_t> overall_viewport_layouts(const doc::Drawing& d,
                                                                       const ReferenceContent& refs) {
  std::unordered_map<std::uint64_t, std::size_t> out;
  for (std::size_t i = 0; i < d.layouts.size(); ++i) {
    std::optional<std::uint64_t> first;
    bool has_sheet = false;
    refs.for_each_written(d.layouts[i].entities, [&](const doc::Entity& e) {
      const auto* v = e.kind.get_if<doc::Viewport>();
      if (!v || has_sheet) return;
      if (v->id == 1) has_sheet = true;
      else if (!first) first = e.handle.value;
    });
    if (!has_sheet && first) out.emplace(*first, i);
  }
  return out;
}

DimensionBlockPlan reusable_dimension_blocks(const doc::Drawing& d, const ReferenceContent& refs) {
  std::set<std::string> referenced;
  auto note = [&](const doc::Entity& e, bool in_block) {
    if (const auto* i = e.kind.get_if<doc::Insert>()) referenced.insert(base::ascii_to_upper(i->block));
    else if (const auto* m = e.kind.get_if<doc::MLeader>(); m && m->block)
      referenced.insert(base::ascii_to_upper(m->block->block));
    else if (const auto* dim = e.kind.get_if<doc::Dimension>(); in_block && dim && dim->block)
      referenced.insert(base::ascii_to_upper(*dim->block));
    else if (const auto* u = e.kind.get_if<doc::Unknown>())
      // A record kept as it was read (a kind of dimension not modelled) names its block
      // in group 2.
      for (const doc::RawTag& t : u->tags)
        if (t.code == 2) referenced.insert(base::ascii_to_upper(t.value));
  };
  refs.for_each_written(d.model, [&](const doc::Entity& e) { note(e, false); });
  for (const doc::DrawingLayout& l : d.layouts)
    refs.for_each_written(l.entities, [&](const doc::Entity& e) { note(e, false); });
  for (const auto& [name, b] : d.blocks) refs.entities(*b).for_each([&](const doc::Entity& e) { note(e, true); });
  DimensionBlockPlan plan;
  orphan_dimension_block_names(d.blocks, referenced, plan.free_names);
  if (plan.free_names.empty()) return plan;
  std::set<std::string> taken;
  auto keep = [&](const doc::Entity& e) {
    const auto* dim = e.kind.get_if<doc::Dimension>();
    if (!dim || !dim->block || !names_dimension_block(*dim->block)) return;
    doc::SharedBlock b = doc::block_by_name(d, *dim->block);
    if (!b) return;
    std::string up = base::ascii_to_upper(b->name);
    if (plan.free_names.contains(up) && taken.insert(up).second) plan.kept_blocks.emplace(e.handle.value, std::move(b));
  };
  refs.for_each_written(d.model, keep);
  for (const doc::DrawingLayout& l : d.layouts) refs.for_each_written(l.entities, keep);
  return plan;
}

}  // namespace

void build_name_handle_map(std::span<const NameHandle> items, std::unordered_map<std::string, std::string>& map) {
  for (const auto& [name, handle] : items) map.insert_or_assign(base::ascii_to_upper(name), handle);
}

void build_name_handle_map(std::span<const WrittenBlock> items, std::unordered_map<std::string, std::string>& map) {
  for (const WrittenBlock& b : items) map.insert_or_assign(base::ascii_to_upper(b.name), b.record_handle);
}

std::vector<NameHandle> assign_table_style_handles(std::span<const doc::TableStyle* const> styles, DxfPairWriter& w) {
  std::vector<NameHandle> out;
  for (const doc::TableStyle* s : styles) out.emplace_back(s->name, w.new_handle());
  return out;
}

std::vector<NameHandle> assign_mleader_style_handles(std::span<const doc::MLeaderStyle* const> styles,
                                                     DxfPairWriter& w) {
  std::vector<NameHandle> out;
  for (const doc::MLeaderStyle* s : styles) out.emplace_back(s->name, w.new_handle());
  return out;
}

// The definitions are found by path and name as the images hold them; the dictionary's
// name of a new one is the image's name, else its file's name without the extension,
// else "Image", and one already taken (ignoring ASCII case) gets "_2", "_3" and so on.
ImageDefinitions collect_image_definitions(std::span<const doc::Entity* const> entities, DxfPairWriter& w) {
  ImageDefinitions out;
  std::map<std::pair<std::string_view, std::string_view>, std::size_t> by_key;
  std::set<std::string> used;
  std::map<std::string, std::uint64_t> next;
  auto unique_name = [&](const doc::Image& img) {
    std::string base(base::trim_unicode(img.name));
    if (base.empty()) {
      std::string_view file = img.path;
      if (const std::size_t slash = file.find_last_of("/\\"); slash != std::string_view::npos)
        file.remove_prefix(slash + 1);
      if (const std::size_t dot = file.rfind('.'); dot != std::string_view::npos) file = file.substr(0, dot);
      base = std::string(base::trim_unicode(file));
      if (base.empty()) base = "Image";
    }
    const std::string key = base::ascii_to_upper(base::trim_unicode(base));
    std::uint64_t& n = next.try_emplace(key, 2).first->second;
    std::string candidate = base;
    while (used.contains(base::ascii_to_upper(base::trim_unicode(candidate))))
      candidate = base + "_" + std::to_string(n++);
    used.insert(base::ascii_to_upper(base::trim_unicode(candidate)));
    return candidate;
  };
  for (const doc::Entity* e : entities) {
    const auto* img = e->kind.get_if<doc::Image>();
    // A handle met twice (a damaged file) is one image: a second reactor would name it
    // again with no image naming the reactor.
    if (!img || out.image_handles.contains(e->handle.value)) continue;
    auto [at, fresh] = by_key.try_emplace({img->path, img->name}, out.definitions.size());
    if (fresh) {
      ImageDef def;
      def.name = unique_name(*img);
      def.handle = w.new_handle();
      def.path = img->path;
      def.size = img->size;
      def.pixel_size = img->pixel_size;
      def.resolution_units = img->resolution_units;
      out.definitions.push_back(std::move(def));
    }
    ImageDef& def = out.definitions[at->second];
    std::string reactor = w.new_handle();
    def.reactors.emplace_back(reactor, handle_text(e->handle.value));
    out.image_handles.emplace(e->handle.value, std::make_pair(def.handle, std::move(reactor)));
  }
  // The dictionary and the raster variables take their numbers after every definition
  // and reactor.
  if (!out.definitions.empty()) {
    out.dictionary_handle = w.new_handle();
    out.variables_handle = w.new_handle();
  }
  return out;
}

// The plan's choices that take no handle: the names entities use, the blocks written as
// they are, and for each dimension whether it keeps its block, names a written one or
// gets one made from its graphics (those made here, handles still to come).
struct WritePlanStart {
  Used u;
  std::vector<std::string> written;  // block-map names, in block order
  std::set<std::string> taken;       // upper-cased names of the blocks the file holds
  struct Dimension {
    const doc::Entity* e = nullptr;
    doc::SharedBlock kept;             // the block it keeps, which has entities
    std::optional<std::string> named;  // else (inside a block) the written or earlier block it names
    std::string name;                  // else the name of the block made for it,
    std::vector<doc::Entity> made;     // its entities, without handles,
    MadeDimension measured;            // and what they measure
    bool made_here = false;            // `kept` is the block made from `made`
  };
  std::vector<Dimension> dimensions;
  std::size_t space_dimensions = 0;  // the first of u.dimensions are of the spaces
  std::size_t dn = 0;
};

namespace {

// Every object that bounds an associative hatch -> the handle texts of the hatches it
// bounds, each once, in the order the hatches were met.
void hatch_boundary_reactors(const std::vector<std::pair<std::uint64_t, std::vector<doc::Handle>>>& hatch_sources,
                             HatchReactorMap& reactors) {
  for (const auto& [hatch, sources] : hatch_sources)
    for (doc::Handle s : sources) {
      auto& list = reactors[s.value];
      std::string h = handle_text(hatch);
      if (std::find(list.begin(), list.end(), h) == list.end()) list.push_back(h);
    }
}

// The drawing's blocks the file writes as blocks of their own, in block-name order: not
// the layout blocks, not a dimension block no one refers to. `taken` gets their
// upper-cased names as the file writes them.
// Other programs take block names without regard to letter case, so two blocks whose
// names differ only in case would be one block to them: the first spelling in name order
// keeps its name, every later one is written under the first name of the form NAME_2,
// NAME_3 ... that no block of the file holds in any case (`renamed`: stored -> written).
std::vector<std::string> collect_written_blocks(const DxfWriteContext& ctx, const std::set<std::string>& free_names,
                                                std::set<std::string>& taken,
                                                std::map<std::string, std::string>& renamed) {
  std::vector<std::string> out, second;
  std::set<std::string> every;  // every block name of the file, upper-cased
  ctx.records.for_each_block([&](const std::string& name, const doc::SharedBlock& b) {
    every.insert(base::ascii_to_upper(name));
    if (is_layout_block_name(name) || name.empty() || !ctx.references.record_written(*b)) return;
    std::string up = base::ascii_to_upper(name);
    if (free_names.contains(up)) return;
    out.push_back(name);
    if (!taken.insert(up).second) second.push_back(name);
  });
  for (const std::string& name : second)
    for (std::uint64_t n = 2;; ++n) {
      std::string candidate = name + "_" + std::to_string(n);
      std::string up = base::ascii_to_upper(candidate);
      if (every.contains(up) || taken.contains(up)) continue;
      taken.insert(up);
      renamed.emplace(name, std::move(candidate));
      break;
    }
  return out;
}

}  // namespace

// A multileader written as its parts stands for their handles: they are the records that
// reading the file back draws in its place.
std::optional<std::vector<std::pair<std::uint64_t, std::uint64_t>>> sortents_entries(const doc::EntityStore& store,
                                                                                     const DxfWriteContext& ctx) {
  std::vector<std::uint64_t> drawn;
  drawn.reserve(store.count());
  ctx.references.for_each_written(store, [&](const doc::Entity& e) {
    // What a DWG save leaves out has no place in its draw order: the file read back
    // orders the others as this does.
    if (ctx.dwg_keeps && ctx.dwg_keeps->entity && !ctx.dwg_keeps->entity(e)) return;
    if (auto it = ctx.mleader_part_handles.find(e.handle.value);
        it != ctx.mleader_part_handles.end() && e.kind.is<doc::MLeader>())
      drawn.insert(drawn.end(), it->second.begin(), it->second.end());
    else
      drawn.push_back(e.handle.value);
  });
  // Nearly always the entities are drawn in handle order: no table, and nothing to sort.
  if (std::adjacent_find(drawn.begin(), drawn.end(), std::greater_equal<>()) == drawn.end()) return std::nullopt;
  std::vector<std::uint64_t> sorted = drawn;
  std::sort(sorted.begin(), sorted.end());
  if (sorted == drawn || std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) return std::nullopt;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> entries;
  for (std::size_t i = 0; i < drawn.size(); ++i)
    if (drawn[i] != sorted[i]) entries.emplace_back(drawn[i], sorted[i]);
  return entries;
}

std::map<std::string, std::string> dxf_block_renames(const doc::Drawing& d) {
  // Nearly always no two names meet: nothing to plan.
  std::set<std::string> seen;
  bool meet = false;
  for (const auto& [name, b] : d.blocks) meet = meet || !seen.insert(base::ascii_to_upper(name)).second;
  if (!meet) return {};
  DxfWriteContext ctx;
  ctx.references = ReferenceContent(d);
  start_write_plan(d, ctx, true);
  return std::move(ctx.block_renames);
}

std::shared_ptr<WritePlanStart> start_write_plan(const doc::Drawing& d, DxfWriteContext& ctx, bool blocks_only) {
  auto start = std::make_shared<WritePlanStart>();
  if (d.objects) ctx.read_class_names = d.objects->class_names;
  Used& u = start->u;
  scan(u, ctx, d.model, true);
  for (const doc::DrawingLayout& l : d.layouts) scan(u, ctx, l.entities, true);
  const std::size_t space_dimensions = u.dimensions.size();  // those of blocks follow
  start->space_dimensions = space_dimensions;
  for (const auto& [name, b] : d.blocks) scan(u, ctx, ctx.references.entities(*b), true);
  keep_named_symbols(d, u, ctx.references);
  ctx.records = FileRecords(d, missing_records(d, u));

  const DimensionBlockPlan dim_plan = reusable_dimension_blocks(d, ctx.references);
  start->written = collect_written_blocks(ctx, dim_plan.free_names, start->taken, ctx.block_renames);
  if (blocks_only) return start;
  std::set<std::string>& taken = start->taken;
  std::set<std::string> held = taken;  // the blocks a dimension may name so far
  for (std::size_t i = 0; i < u.dimensions.size(); ++i) {
    const doc::Entity* e = u.dimensions[i];
    const auto* dim = e->kind.get_if<doc::Dimension>();
    WritePlanStart::Dimension& c = start->dimensions.emplace_back();
    c.e = e;
    const auto kept = dim_plan.kept_blocks.find(e->handle.value);
    if (kept != dim_plan.kept_blocks.end() && !kept->second->entities.empty()) {
      c.kept = kept->second;
      held.insert(base::ascii_to_upper(c.kept->name));
      continue;
    }
    // A dimension of model or paper space takes no block something else shows, nor one an
    // earlier dimension keeps: its own graphics go in a block of a name not yet used. One
    // inside a block keeps the block it names.
    if (i >= space_dimensions && dim->block && !dim->block->empty() &&
        held.contains(base::ascii_to_upper(*dim->block))) {
      c.named = *dim->block;
      continue;
    }
    c.name = kept != dim_plan.kept_blocks.end() ? kept->second->name : unique_anonymous(ctx.records, taken, 'D', start->dn);
    render::DimensionBlock made = render::dimension_block(d, *dim, e->common.layer);
    c.made = std::move(made.entities);
    // An override may name a text style the file lacks; the text would then name a style
    // no record defines.
    for (doc::Entity& piece : c.made)
      if (auto* m = piece.kind.get_if<doc::MText>(); m && !ctx.records.text_style(m->style)) m->style = "Standard";
    c.measured = MadeDimension{made.measurement, made.text_position};
    held.insert(base::ascii_to_upper(c.name));
  }
  return start;
}

std::vector<LayoutBlock> paper_space_block_names(const std::vector<const doc::DrawingLayout*>& layouts) {
  std::vector<LayoutBlock> out;
  out.reserve(layouts.size());
  for (std::size_t i = 0; i < layouts.size(); ++i) {
    LayoutBlock lb;
    lb.name = i == 0 ? "*Paper_Space" : "*Paper_Space" + std::to_string(i - 1);
    lb.layout = layouts[i];
    out.push_back(std::move(lb));
  }
  return out;
}

// One handle per multiline style in list order; a style without a name takes none.
std::vector<std::pair<std::string, std::string>> assign_mline_style_handles(
    const std::vector<const doc::MLineStyle*>& styles, DxfPairWriter& w) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const doc::MLineStyle* s : styles)
    if (!base::trim_unicode(s->name).empty()) out.emplace_back(s->name, w.new_handle());
  return out;
}

void build_write_plan(const doc::Drawing& d, DxfPairWriter& w, DxfWriteContext& ctx, WritePlanStart& start) {
  using Symbol = ReferenceContent::Symbol;
  const ReferenceContent& references = ctx.references;
  ctx.overall_viewport_layouts = overall_viewport_layouts(d, references);
  ctx.model_record = w.new_handle();
  const Used& u = start.u;

  ctx.layouts = paper_space_block_names(doc::layouts_in_tab_order(d));
  for (LayoutBlock& lb : ctx.layouts) lb.record_handle = w.new_handle();
  std::set<std::string>& taken = start.taken;
  for (const std::string& name : start.written)
    ctx.blocks.push_back(WrittenBlock{std::string(file_block_name(ctx, name)), w.new_handle(), ctx.records.block(name).get()});
  build_name_handle_map(ctx.blocks, ctx.block_handles);
  std::size_t tn = 0;
  ctx.ordinary_blocks = ctx.blocks.size();
  // A dimension's block, kept or made, is written after the drawing's blocks; the
  // entities of one made here take their handles from the counter when it is written
  // (here they are numbered in the block only, to be told apart).
  for (WritePlanStart::Dimension& c : start.dimensions) {
    const std::uint64_t dim = c.e->handle.value;
    if (c.named) {
      ctx.dimension_blocks.emplace(dim, std::string(file_block_name(ctx, *c.named)));
      continue;
    }
    if (!c.kept) {
      doc::BlockDefinition made = doc::new_block_definition(c.name);
      std::uint64_t n = 0;
      for (doc::Entity& piece : c.made) {
        piece.handle = doc::Handle{++n};
        doc::store_upsert_entity(made.entities, std::move(piece));
      }
      c.kept = ctx.made_dimension_blocks.emplace_back(std::make_shared<const doc::BlockDefinition>(std::move(made)));
      c.made_here = true;
      ctx.made_dimensions.emplace(dim, c.measured);
    }
    WrittenBlock wb{c.kept->name, w.new_handle(), c.kept.get(), c.made_here};
    ctx.block_handles.emplace(base::ascii_to_upper(c.kept->name), wb.record_handle);
    ctx.dimension_blocks.emplace(dim, c.kept->name);
    ctx.blocks.push_back(std::move(wb));
  }
  // Measured from the drawing, a dimension shows the block the file gives it where that
  // block is made here: its own, or a block of its name the file holds made in place of
  // an empty one.
  if (!ctx.made_dimension_blocks.empty()) {
    std::unordered_map<std::string, const doc::BlockDefinition*> made;
    for (const auto& b : ctx.made_dimension_blocks) made.emplace(base::ascii_to_upper(b->name), b.get());
    for (const auto& [dim, name] : ctx.dimension_blocks)
      if (auto it = made.find(base::ascii_to_upper(name)); it != made.end()) ctx.made_dimension_graphics.emplace(dim, it->second);
  }
  // Arrowhead blocks that dimension styles name but the drawing lacks: written with
  // their built-in content, so that the styles keep their arrowheads in the file.
  // Each name is entered under the key the style's values are looked up by: trimmed, in
  // upper case.
  auto arrow_block = [&](const std::string& name) {
    const std::string key = base::ascii_to_upper(base::trim_unicode(name));
    if (key.empty() || ctx.block_handles.contains(key)) return;
    auto arrow = arrowhead_block_name(name);
    if (!arrow) return;
    std::string up = base::ascii_to_upper(arrow->first);
    if (!ctx.block_handles.contains(up) && taken.insert(up).second) {
      GeneratedBlock g;
      g.name = arrow->first;
      g.record_handle = w.new_handle();
      g.entities = arrowhead_block_entities(arrow->second);
      g.flags = 0;
      ctx.block_handles.emplace(up, g.record_handle);
      ctx.generated_blocks.push_back(std::move(g));
    }
    ctx.block_handles.emplace(key, ctx.block_handles.at(up));
  };
  for (const doc::DimStyle* s : ctx.records.dim_styles())
    if (references.written(Symbol::DimStyle, s->name))
      for (const std::string* n : {&s->arrow_block, &s->arrow_block1, &s->arrow_block2, &s->leader_arrow_block})
        arrow_block(*n);
  for (const doc::Entity* e : u.dimensions)
    for (const std::string& n : override_arrow_block_names(*e->kind.get_if<doc::Dimension>())) arrow_block(n);

  for (const doc::Entity* e : u.tables) {
    GeneratedBlock g;
    g.name = unique_anonymous(ctx.records, taken, 'T', tn);
    g.record_handle = w.new_handle();
    g.entities = table_block_entities(d, ctx.records, *e->kind.get_if<doc::Table>(), e->common.layer);
    g.flags = 1;
    ctx.block_handles.emplace(base::ascii_to_upper(g.name), g.record_handle);
    ctx.table_blocks.emplace(e->handle.value, std::make_pair(g.name, g.record_handle));
    ctx.generated_blocks.push_back(std::move(g));
  }

  ObjectsSectionInput& o = ctx.objects;
  ctx.image_definitions = collect_image_definitions(u.images, w);

  // The styles come first, then the objects section's own handles in the order the
  // section lists them; the groups and the multileader-style dictionary take theirs when
  // that section starts.
  o.mline_styles = w.new_handle();
  o.mline_style_handles = assign_mline_style_handles(ctx.records.mline_styles(), w);
  // Associative dimensions: an extension dictionary and a DIMASSOC object each, for the
  // dimensions of the spaces only; one inside a block goes out without its associations.
  for (std::size_t i = 0; i < start.space_dimensions && i < u.dimensions.size(); ++i) {
    const doc::Entity* e = u.dimensions[i];
    const auto* dim = e->kind.get_if<doc::Dimension>();
    if (dim->assoc.empty() || ctx.dim_assoc.contains(e->handle.value)) continue;
    DimAssocRefs refs = dimension_assoc_refs(d, references, *dim);
    if (refs.refs.empty()) continue;
    std::string xdict = w.new_handle();
    ctx.dim_assoc.emplace(e->handle.value, std::make_pair(std::move(xdict), w.new_handle()));
    ctx.dim_assoc_refs.emplace(e->handle.value, std::move(refs));
  }

  std::vector<const doc::TableStyle*> table_styles;
  for (const doc::TableStyle* s : ctx.records.table_styles())
    if (references.written(Symbol::TableStyle, s->name)) table_styles.push_back(s);
  o.table_style_handles = assign_table_style_handles(table_styles, w);
  std::vector<const doc::MLeaderStyle*> mleader_styles;
  for (const doc::MLeaderStyle* s : ctx.records.mleader_styles())
    if (references.written(Symbol::MLeaderStyle, s->name)) mleader_styles.push_back(s);
  o.mleader_style_handles = assign_mleader_style_handles(mleader_styles, w);

  o.root = w.new_handle();
  o.groups = w.new_handle();
  o.layouts = w.new_handle();
  o.table_styles = w.new_handle();

  // The program's own records. The drawing's seed goes with the file, so that reading it
  // back gives the same handles to the file-only objects of the next save.
  o.payloads.push_back({w.new_handle(), "VANTEL_HANDSEED", {handle_text(ctx.saved_seed)}});
  if (const doc::HeaderValue* m = doc::header_var(d.header, "CMLEADERSTYLE"))
    if (const auto* t = std::get_if<std::string>(m)) o.payloads.push_back({w.new_handle(), "VANTEL_MLEADERSTYLE", {*t}});
  if (auto c = constraints_payload_chunks(d, references.records_left_out()))
    o.payloads.push_back({w.new_handle(), "VANTEL_CONSTRAINTS", std::move(*c)});
  if (auto c = layer_states_payload_chunks(d.layer_states))
    o.payloads.push_back({w.new_handle(), "VANTEL_LAYERSTATES", std::move(*c)});
  if (auto c = plot_styles_payload_chunks(d.plot_style_tables))
    o.payloads.push_back({w.new_handle(), "VANTEL_PLOTSTYLES", std::move(*c)});
  if (auto c = annotation_payload_chunks(d, references.records_left_out(), &references.spaces()))
    o.payloads.push_back({w.new_handle(), "VANTEL_ANNOTATION", std::move(*c)});
  // The cell-style payload's number is taken whether or not it is written. Each
  // TABLESTYLE keeps its own cell styles too; the payload holds them for a reader that
  // drops a table style's extended data, as the DWG route does.
  std::string cell_styles_handle = w.new_handle();
  if (auto c = cell_styles_payload_chunks(written_table_styles(ctx.records, references)))
    o.payloads.push_back({std::move(cell_styles_handle), "VANTEL_CELLSTYLES", std::move(*c)});

  o.scale_list = w.new_handle();
  for (const doc::AnnoScale& s : d.scales) o.scales.emplace_back(s.name, w.new_handle());

  o.plot_style_names = w.new_handle();
  o.normal_placeholder = w.new_handle();
  // The names the drawing keeps, then every name a layer, an object or CPLOTSTYLE uses:
  // a style set since the file was read must have a place to point to.
  std::unordered_set<std::string> plot_style_keys = {"NORMAL"};
  auto add_plot_style = [&](std::string_view raw) {
    const std::string_view n = base::trim_unicode(raw);
    if (doc::is_special_plot_style_name(n) || o.plot_styles.size() + 1 >= kMaxPlotStyleNames) return;
    if (!plot_style_keys.insert(base::ascii_to_upper(n)).second) return;
    o.plot_styles.emplace_back(std::string(n), w.new_handle());
  };
  for (const std::string& n : d.plot_style_names) add_plot_style(n);
  for (const std::string& n : doc::used_plot_style_names(d, references.contents_left_out(), &references.spaces())) add_plot_style(n);
  const std::vector<NameHandle> normal = {{"Normal", o.normal_placeholder}};
  build_name_handle_map(normal, w.plot_style_handles);
  build_name_handle_map(o.plot_styles, w.plot_style_handles);

  o.model_layout = w.new_handle();
  for (LayoutBlock& lb : ctx.layouts) lb.layout_handle = w.new_handle();
  // The page-setup dictionary exists only with page setups to hold.
  if (!d.page_setups.empty()) o.plot_settings = w.new_handle();
  for (const doc::PageSetup& p : d.page_setups) o.page_setups.emplace_back(&p, w.new_handle());

  // The sources of hatches in blocks as well as in the spaces: each names its hatch back.
  hatch_boundary_reactors(u.hatch_sources, w.reactors);

  // Last, so that every other record keeps the handle it had before kept objects were
  // written again.
  plan_kept_objects(d, w, ctx);

  // The records of multileaders written as their parts take their handles from the
  // counter as they are written, above every handle of the drawing and in draw order
  // within a space: stand-ins of that order tell which spaces need a sort table.
  if (ctx.content_version < 2) {
    std::uint64_t stand_in = DxfWriteContext::kMLeaderPartStandIn;
    auto parts = [&](const doc::EntityStore& store) {
      references.for_each_written(store, [&](const doc::Entity& e) {
        const auto* m = e.kind.get_if<doc::MLeader>();
        if (!m) return;
        std::vector<std::uint64_t>& handles = ctx.mleader_part_handles[e.handle.value];
        for (std::uint64_t n = mleader_part_count(*m); n > 0; --n) handles.push_back(stand_in++);
      });
    };
    for (const auto& [name, b] : d.blocks) parts(references.entities(*b));
    parts(d.model);
    for (const auto& l : d.layouts) parts(l.entities);
  }

  // Draw orders after that, so that a drawing in handle order saves as it did before.
  auto plan_order = [&](const doc::EntityStore& store, const std::string& record) {
    std::optional<SortentsPlan> p = sortents_plan(store, record, ctx);
    if (!p) return;
    if (!ctx.kept_block_xdicts.contains(record)) p->xdict = w.new_handle();
    p->table = w.new_handle();
    ctx.sortents.push_back(std::move(*p));
  };
  plan_order(d.model, ctx.model_record);
  for (const LayoutBlock& l : ctx.layouts) plan_order(l.layout->entities, l.record_handle);
  for (const WrittenBlock& b : ctx.blocks) plan_order(references.entities(*b.def), b.record_handle);
}

}  // namespace quodra::io
