// OBJECTS section collection and the passes over it after the entities are placed.
#include "io/dxf_read/objects.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/anno_scales.h"
#include "doc/header_vars.h"
#include "io/dxf_read/pair_values.h"

namespace quodra::io {

namespace {

doc::StoredObject stored(std::string_view type, PairSpan pairs) {
  doc::StoredObject o;
  o.type = std::string(type);
  std::string scratch;
  if (const auto* h = first_pair(pairs, 5)) o.handle = doc::parse_hex_handle(base::trim_ascii(pair_text(*h, scratch))).value_or(doc::Handle{});
  if (auto owner = record_owner_handle(pairs)) o.owner = doc::parse_hex_handle(base::trim_ascii(*owner)).value_or(doc::Handle{});
  o.tags.reserve(pairs.size());
  for (const auto& p : pairs) o.tags.push_back({p.code, dxf::pair_value_to_string(p)});
  return o;
}

// Objects the model rebuilds from its own records when it writes a file.
bool rebuilt_by_model(std::string_view type) {
  return type == "LAYOUT" || type == "SORTENTSTABLE" || type == "MLINESTYLE" || type == "IMAGEDEF" ||
         type == "IMAGEDEF_REACTOR" || type == "PLOTSETTINGS" || type == "TABLESTYLE" || type == "MLEADERSTYLE" ||
         type == "DIMASSOC" || type == "GROUP";
}

}  // namespace

std::optional<doc::AnnoScale> read_scale_record(PairSpan pairs) {
  std::optional<std::string> name = pair_text_opt(pairs, 300);
  const std::optional<double> paper = pair_real_opt(pairs, 140);
  const std::optional<double> drawing = pair_real_opt(pairs, 141);
  if (!name || !paper || !drawing) return std::nullopt;
  const std::string_view trimmed = base::trim_unicode(*name);
  const double ratio = *drawing / *paper;
  if (!(std::isfinite(*paper) && *paper > 0 && std::isfinite(*drawing) && *drawing > 0 && std::isfinite(ratio) &&
        ratio > 0) ||
      trimmed.empty() || trimmed.size() > 255)
    return std::nullopt;
  return doc::AnnoScale{std::string(trimmed), *paper, *drawing};
}

void apply_scale_records(doc::Drawing& d, const ObjectsContext& octx) {
  if (!octx.scales.empty()) {
    d.scales = octx.scales;
    return;
  }
  if (const doc::HeaderValue* m = doc::header_var(d.header, "MEASUREMENT"); m && doc::header_value_as_int(*m) == 1)
    d.scales = doc::default_anno_scales();
}

std::vector<std::pair<std::string, std::string>> dictionary_entry_list(PairSpan pairs) {
  std::vector<std::pair<std::string, std::string>> out;
  std::optional<std::string> pending;
  std::string scratch;
  for (const auto& p : pairs) {
    if (p.code == 3) pending = std::string(pair_text(p, scratch));
    else if ((p.code == 350 || p.code == 360) && pending) {
      out.emplace_back(std::move(*pending), handle_key_text(pair_text(p, scratch)));
      pending.reset();
    }
  }
  return out;
}

void read_objects_section(PairSpan pairs, doc::Drawing& d, ObjectsContext& octx) {
  std::vector<RecordView> records = split_record_views(pairs);
  doc::DrawingObjects& kept = doc::drawing_objects_make_mut(d.objects);
  std::size_t total = kept.dictionaries.size() + kept.objects.size() + kept.xrecords.size() + kept.proxies.size();
  UnsoundRecords unsound;
  std::optional<std::int64_t> wipeout_frame;
  for (const auto& r : records) {
    if (r.type == "WIPEOUTVARIABLES") {
      // The frame setting of wipeouts; the last record counts, and one out of range
      // leaves the drawing's own.
      const auto v = pair_int_opt(r.pairs, 70);
      wipeout_frame = v && *v >= 0 && *v <= 2 ? v : std::nullopt;
    }
    if (r.type == "LAYOUT") {
      if (auto l = read_layout_object(r.pairs); l && octx.layouts.size() < 100'000) octx.layouts.push_back(std::move(*l));
      continue;
    }
    if (r.type == "SORTENTSTABLE") {
      if (octx.draw_orders.size() < 1'000'000)
        if (auto t = read_sortents_table(r.pairs)) octx.draw_orders.push_back(std::move(*t));
      continue;
    }
    if (r.type == "SCALE" && octx.scales.size() < 1000)
      if (std::optional<doc::AnnoScale> s = read_scale_record(r.pairs)) {
        if (const auto* h = first_pair(r.pairs, 5)) {
          std::string scratch;
          if (auto handle = doc::parse_hex_handle(base::trim_ascii(pair_text(*h, scratch))))
            octx.scales_by_handle.emplace(handle->value, *s);
        }
        if (std::none_of(octx.scales.begin(), octx.scales.end(),
                         [&](const doc::AnnoScale& t) { return base::ascii_iequal(t.name, s->name); }))
          octx.scales.push_back(std::move(*s));
      }
    if (r.type == "DICTIONARY" && !octx.root_seen) {
      octx.root_seen = true;
      for (auto& [name, handle] : dictionary_entry_list(r.pairs)) {
        octx.named_entries.emplace(name, handle);
        if (auto h = doc::parse_hex_handle(handle)) kept.named_dictionary.emplace(name, *h);
      }
    }
    if (rebuilt_by_model(r.type) || total >= kRetainedObjectCap) continue;
    if (auto why = unsound_kept_record(r.type, r.pairs)) {
      note_unsound_record(unsound, r.type, std::move(*why));
      continue;
    }
    ++total;
    doc::StoredObject o = stored(r.type, r.pairs);
    o.order = total;
    if (r.type == "DICTIONARY" || r.type == "ACDBDICTIONARYWDFLT") kept.dictionaries.push_back(std::move(o));
    else if (r.type == "XRECORD") kept.xrecords.push_back(std::move(o));
    else if (r.type == "ACAD_PROXY_OBJECT") kept.proxies.push_back(std::move(o));
    else kept.objects.push_back(std::move(o));
  }
  add_unsound_record_warnings(unsound, d.warnings);
  if (wipeout_frame) doc::set_header_var(d.header, "WIPEOUTFRAME", *wipeout_frame);
}

void read_classes_section(PairSpan pairs, doc::Drawing& d) {
  doc::DrawingObjects& kept = doc::drawing_objects_make_mut(d.objects);
  for (const auto& r : split_record_views(pairs)) {
    if (r.type != "CLASS" || kept.classes.size() >= 100'000) continue;
    kept.classes.push_back(stored(r.type, r.pairs));
  }
}

void read_acds_section(PairSpan pairs, doc::Drawing& d) {
  doc::DrawingObjects& kept = doc::drawing_objects_make_mut(d.objects);
  std::vector<doc::RawTag>& out = kept.context_data["ACDSDATA"];
  const std::size_t n = std::min(pairs.size(), kAcdsPairCap);
  out.reserve(n);
  // Written back as read, record by record: a damaged record is left out.
  UnsoundRecords unsound;
  std::string scratch;
  for (std::size_t i = 0; i < n;) {
    std::size_t end = i + 1;
    while (end < n && pairs[end].code != 0) ++end;
    const PairSpan record = pairs.subspan(i, end - i);
    const std::string type = record.front().code == 0 ? std::string(pair_text(record.front(), scratch)) : "ACDSDATA";
    if (auto why = unsound_kept_record(type, record.front().code == 0 ? record.subspan(1) : record))
      note_unsound_record(unsound, type, std::move(*why));
    else
      for (const dxf::DxfPair& p : record) out.push_back({p.code, dxf::pair_value_to_string(p)});
    i = end;
  }
  add_unsound_record_warnings(unsound, d.warnings);
}

namespace {

doc::MLineStyle read_mline_style(PairSpan p) {
  doc::MLineStyle s;
  s.name = pair_text_or(p, 2, "");
  s.description = pair_text_or(p, 3, "");
  std::int64_t f = pair_int_or(p, 70, 0);
  if (f & 1) s.fill = read_color(p);
  s.joints = f & 2;
  s.start_caps.line = f & 16;
  s.start_caps.inner_arcs = f & 32;
  s.start_caps.outer_arc = f & 64;
  s.end_caps.line = f & 256;
  s.end_caps.inner_arcs = f & 512;
  s.end_caps.outer_arc = f & 1024;
  s.start_caps.angle = deg_to_rad(pair_real_or(p, 51, 90.0));
  s.end_caps.angle = deg_to_rad(pair_real_or(p, 52, 90.0));
  std::string scratch;
  bool started = false;
  for (std::size_t i = 0; i < p.size(); ++i) {
    if (p[i].code == 71) started = true;
    if (!started) continue;
    if (p[i].code == 49) {
      if (s.elements.size() >= 16) break;
      doc::MLineElement e;
      e.offset = pair_real_value(p[i]);
      s.elements.push_back(e);
    } else if (!s.elements.empty() && p[i].code == 62) {
      std::int64_t c = dxf::pair_value_as_int(p[i]);
      s.elements.back().color = c == 0 ? doc::Color::by_block() : (c >= 1 && c <= 255) ? doc::Color::index(std::uint8_t(c)) : doc::Color::by_layer();
    } else if (!s.elements.empty() && p[i].code == 420) {
      s.elements.back().color = true_color_from_int(dxf::pair_value_as_int(p[i]));
    } else if (!s.elements.empty() && p[i].code == 6) {
      s.elements.back().linetype = std::string(pair_text(p[i], scratch));
    }
  }
  if (s.elements.empty()) s.elements = doc::standard_mline_style().elements;
  return doc::normalize_mline_style(std::move(s));
}

template <class F>
void for_each_space_entity(doc::Drawing& d, F&& f) {
  auto visit_store = [&](doc::EntityStore& store) {
    std::vector<doc::Handle> hs;
    store.for_each([&](const doc::Entity& e) {
      if (f(e, nullptr)) hs.push_back(e.handle);
    });
    for (auto h : hs)
      if (doc::Entity* e = store.edit(h)) f(*e, e);
  };
  visit_store(d.model);
  for (auto& l : d.layouts) visit_store(l.entities);
  for (auto& [name, b] : d.blocks) {
    bool any = false;
    b->entities.for_each([&](const doc::Entity& e) { any = any || f(e, nullptr); });
    if (any) visit_store(doc::make_block_unique(b).entities);
  }
}

// The groups that the ACAD_GROUP dictionary names, in the file's order of GROUP
// records; the members are kept as listed (the session drops missing ones later).
void read_groups(const std::vector<RecordView>& records, doc::Drawing& d) {
  std::optional<doc::Handle> dict;
  if (d.objects)
    for (const auto& [name, h] : d.objects->named_dictionary)
      if (base::ascii_iequal(base::trim_ascii(name), "ACAD_GROUP")) dict = h;
  if (!dict) return;
  std::unordered_map<std::string, std::string> names;  // group handle key -> name
  const std::string dict_key = handle_key_text(doc::handle_hex(*dict));
  for (const auto& r : records)
    if (r.type == "DICTIONARY" && handle_key_text(pair_text_or(r.pairs, 5, "")) == dict_key) {
      for (auto& [name, handle] : dictionary_entry_list(r.pairs)) names.emplace(handle, name);
      break;
    }
  std::string scratch;
  for (const auto& r : records) {
    if (r.type != "GROUP") continue;
    auto it = names.find(handle_key_text(pair_text_or(r.pairs, 5, "")));
    if (it == names.end() || it->second.empty()) continue;
    doc::DrawingGroup g;
    g.name = it->second;
    g.description = pair_text_or(r.pairs, 300, "");
    g.selectable = pair_int_or(r.pairs, 71, 1) != 0;
    for (const auto& p : r.pairs)
      if (p.code == 340 && g.members.size() < 1'000'000)
        if (auto h = doc::parse_hex_handle(base::trim_ascii(pair_text(p, scratch)))) g.members.push_back(*h);
    // Group names ignore case: a later record of the same name replaces the earlier group.
    auto same = std::find_if(d.groups.begin(), d.groups.end(),
                             [&](const doc::DrawingGroup& o) { return base::ascii_iequal(o.name, g.name); });
    if (same != d.groups.end()) *same = std::move(g);
    else if (d.groups.size() < 1'000'000) d.groups.push_back(std::move(g));
  }
}

}  // namespace

void finish_objects(PairSpan objects_pairs, doc::Drawing& d, const DxfReadContext& ctx) {
  std::vector<RecordView> records = split_record_views(objects_pairs);
  struct ImageDef {
    std::string path;
    geom::Vec2 size, pixel;
    std::uint8_t units = 0;
  };
  std::unordered_map<std::uint64_t, ImageDef> defs;
  // The name a drawing lists an image under is its definition's dictionary entry.
  std::unordered_map<std::uint64_t, std::string> entry_names;
  std::string scratch;
  for (const auto& r : records) {
    if (r.type == "DICTIONARY") {
      for (auto& [name, handle] : dictionary_entry_list(r.pairs))
        if (auto h = doc::parse_hex_handle(handle)) entry_names.insert_or_assign(h->value, std::move(name));
    } else if (r.type == "IMAGEDEF") {
      auto h = doc::parse_hex_handle(base::trim_ascii(pair_text_or(r.pairs, 5, "")));
      if (!h) continue;
      ImageDef def;
      def.path = pair_text_or(r.pairs, 1, "");
      doc::Vec3 s = pair_point(r.pairs, 10), px = pair_point(r.pairs, 11);
      def.size = {s.x, s.y};
      def.pixel = {px.x, px.y};
      def.units = std::uint8_t(std::clamp<std::int64_t>(pair_int_or(r.pairs, 281, 0), 0, 255));
      defs.insert_or_assign(h->value, std::move(def));
    } else if (r.type == "MLINESTYLE") {
      doc::MLineStyle s = read_mline_style(r.pairs);
      if (s.name.empty()) continue;
      bool replaced = false;
      for (auto& old : d.mline_styles)
        if (base::ascii_iequal(old.name, s.name)) {
          old = s;
          replaced = true;
        }
      if (!replaced && d.mline_styles.size() < 100'000) d.mline_styles.push_back(std::move(s));
    } else if (r.type == "PLOTSETTINGS") {
      doc::PageSetup ps;
      ps.name = pair_text_or(r.pairs, 1, "");
      if (ps.name.empty() || d.page_setups.size() >= 100'000) continue;
      ps.settings = read_plot_settings(r.pairs);
      ps.model = pair_int_or(r.pairs, 70, 0) & 1024;
      d.page_setups.push_back(std::move(ps));
    }
  }
  read_groups(records, d);
  for_each_space_entity(d, [&](const doc::Entity& e, doc::Entity* mut) {
    if (const auto* im = e.kind.get_if<doc::Image>()) {
      if (!mut) return true;
      auto* img = mut->kind.get_if<doc::Image>();
      auto h = doc::parse_hex_handle(base::trim_ascii(im->name));
      img->name.clear();
      if (h)
        if (auto it = defs.find(h->value); it != defs.end()) {
          img->path = it->second.path;
          const geom::Vec2 px = it->second.pixel;
          if (std::isfinite(px.x) && std::isfinite(px.y) && px.x > 0 && px.y > 0) img->pixel_size = px;
          img->resolution_units = it->second.units;
          // A definition no dictionary names is listed under its file's name.
          auto entry = entry_names.find(h->value);
          img->name = entry != entry_names.end() ? entry->second
                                                 : std::filesystem::path(it->second.path).stem().string();
        }
      return true;
    }
    if (const auto* vp = e.kind.get_if<doc::Viewport>()) {
      // The file lists frozen layers by handle (group 331); the model keeps names. A
      // handle no layer record has names no layer: it is left out rather than kept as
      // a layer called by the handle's text.
      if (vp->frozen_layers.empty() || ctx.viewports_frozen_by_name.contains(e.handle.value)) return false;
      if (!mut) return true;
      std::vector<std::string>& frozen = mut->kind.get_if<doc::Viewport>()->frozen_layers;
      std::erase_if(frozen, [&](std::string& layer) {
        auto it = ctx.layer_names.find(handle_key_text(layer));
        if (it == ctx.layer_names.end()) return true;
        layer = it->second;
        return false;
      });
      return true;
    }
    if (const auto* ml = e.kind.get_if<doc::MLine>()) {
      if (!mut) return true;
      auto* m = mut->kind.get_if<doc::MLine>();
      // The style of that name, when it places as many elements as the record does.
      for (const auto& s : d.mline_styles)
        if (base::ascii_iequal(base::trim_ascii(s.name), base::trim_ascii(ml->style)) &&
            s.elements.size() == ml->def.elements.size())
          m->def = s;
      return true;
    }
    return false;
  });
}

}  // namespace quodra::io
