// OBJECTS section collection and the passes over it after the entities are placed.
#include "io/dxf_read/objects.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "base/ascii.h"
#include "base/number_syntax.h"
#include "base/utf8.h"
#include "doc/anno_scales.h"
#include "doc/header_vars.h"
#include "doc/store_walks.h"
#include "io/dxf_read/annotation_context.h"
#include "io/dxf_read/dim_assoc.h"
#include "io/dxf_read/layouts.h"
#include "io/dxf_read/object_head.h"
#include "io/dxf_read/pair_values.h"
#include "io/dxf_read/style_objects.h"

namespace quodra::io {

namespace {

doc::StoredObject stored(std::string_view type, DxfPairs pairs) {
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

std::optional<doc::AnnoScale> read_scale_record(DxfPairs pairs) {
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

bool scale_name_taken(const std::vector<doc::AnnoScale>& scales, std::string_view name) {
  return std::any_of(scales.begin(), scales.end(), [&](const doc::AnnoScale& t) { return base::ascii_iequal(t.name, name); });
}

void apply_scale_records(doc::Drawing& d, const DxfObjectCollection& octx) {
  if (!octx.scales.empty()) {
    d.scales = octx.scales;
    return;
  }
  if (const doc::HeaderValue* m = doc::header_var(d.header, "MEASUREMENT"); m && doc::header_value_as_int(*m) == 1)
    d.scales = doc::default_anno_scales();
}

std::vector<std::pair<std::string, std::string>> dictionary_entries(DxfPairs pairs) {
  std::vector<std::pair<std::string, std::string>> out;
  std::optional<std::string> pending;
  std::string scratch;
  for (const auto& p : pairs) {
    // Pairs from here on are extended data, whatever their codes look like.
    if (p.code >= 1000) break;
    if (p.code == 3) pending = std::string(pair_text(p, scratch));
    else if ((p.code == 350 || p.code == 360) && pending) {
      out.emplace_back(std::move(*pending), handle_key(pair_text(p, scratch)));
      pending.reset();
    }
  }
  return out;
}

std::unordered_map<std::string, std::string> dictionary_entry_names(const std::vector<PositionedRecord>& records) {
  std::unordered_map<std::string, std::string> out;
  for (const auto& r : records)
    if (r.type == "DICTIONARY" || r.type == "ACDBDICTIONARYWDFLT")
      for (auto& [name, handle] : dictionary_entries(r.pairs)) out.insert_or_assign(std::move(handle), std::move(name));
  return out;
}

void collect_dxf_object(DxfObjectCollection& octx, std::string_view type, DxfPairs pairs) {
  if (type == "WIPEOUTVARIABLES") {
    // The frame setting of wipeouts; the last record counts, and one out of range
    // leaves the drawing's own.
    const auto v = pair_int_opt(pairs, 70);
    octx.wipeout_frame = v && *v >= 0 && *v <= 2 ? v : std::nullopt;
  } else if (type == "LAYOUT") {
    if (octx.layouts.size() < 1'000'000) octx.layouts.push_back(read_layout_object(pairs));
    return;
  } else if (type == "SORTENTSTABLE") {
    if (octx.draw_orders.size() < 1'000'000)
      if (auto t = read_sortents_table(pairs)) octx.draw_orders.push_back(std::move(*t));
    return;
  } else if (type == "SCALE" && octx.scales.size() < 1000) {
    if (std::optional<doc::AnnoScale> s = read_scale_record(pairs)) {
      if (const auto* h = first_pair(pairs, 5)) {
        std::string scratch;
        if (auto handle = doc::parse_hex_handle(base::trim_ascii(pair_text(*h, scratch))))
          octx.scales_by_handle.emplace(handle->value, *s);
      }
      if (!scale_name_taken(octx.scales, s->name)) octx.scales.push_back(std::move(*s));
    }
  }
  index_payload_record(octx.payloads, type, pairs);
}

void read_objects_section(DxfPairs pairs, doc::Drawing& d, DxfObjectCollection& octx) {
  std::vector<PositionedRecord> records = split_records_with_positions(pairs);
  doc::DrawingObjects& kept = doc::drawing_objects_make_mut(d.objects);
  std::size_t total = kept.dictionaries.size() + kept.objects.size() + kept.xrecords.size() + kept.proxies.size();
  UnsoundRecords unsound;
  for (const auto& r : records) {
    collect_dxf_object(octx, r.type, r.pairs);
    if (r.type == "DICTIONARY" && !octx.root_seen) {
      octx.root_seen = true;
      for (auto& [name, handle] : dictionary_entries(r.pairs))
        if (auto h = doc::parse_hex_handle(handle))
          if (kept.named_dictionary.emplace(name, *h).second) kept.named_dictionary_order.push_back(name);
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
  if (octx.wipeout_frame) doc::set_header_var(d.header, "WIPEOUTFRAME", *octx.wipeout_frame);
}

void read_classes_section(DxfPairs pairs, doc::Drawing& d) {
  doc::DrawingObjects& kept = doc::drawing_objects_make_mut(d.objects);
  for (const auto& r : split_records_with_positions(pairs)) {
    if (r.type != "CLASS" || kept.classes.size() >= kClassRecordCap) continue;
    kept.classes.push_back(stored(r.type, r.pairs));
  }
}

void retain_used_classes(doc::Drawing& d) {
  if (!d.objects || d.objects->classes.empty()) return;
  // The class's name: its first group 1 before extended data, trimmed and upper-cased.
  auto class_name = [](const doc::StoredObject& c) -> std::optional<std::string> {
    for (const doc::RawTag& t : c.tags) {
      if (t.code > 999) break;
      if (t.code == 1) return base::ascii_to_upper(base::trim_ascii(t.value));
    }
    return std::nullopt;
  };
  std::vector<std::string> names;
  names.reserve(d.objects->classes.size());
  for (const doc::StoredObject& c : d.objects->classes) names.push_back(class_name(c).value_or(std::string()));

  std::unordered_set<std::string> used;
  bool proxies = false;
  auto use_proxy = [&](std::string_view type, std::span<const doc::RawTag> tags) {
    if (!doc::is_proxy_type_name(type)) return;
    proxies = true;
    if (auto n = doc::proxy_class_name(names, tags)) used.insert(*n);
  };
  for (const auto* list : {&d.objects->dictionaries, &d.objects->objects, &d.objects->xrecords, &d.objects->proxies})
    for (const doc::StoredObject& o : *list) {
      used.insert(base::ascii_to_upper(base::trim_ascii(o.type)));
      use_proxy(o.type, o.tags);
    }
  auto raw_entities = [&](const doc::EntityStore& store) {
    store.for_each([&](const doc::Entity& e) {
      if (const auto* u = e.kind.get_if<doc::Unknown>()) {
        used.insert(base::ascii_to_upper(base::trim_ascii(u->dxf_type)));
        use_proxy(u->dxf_type, u->tags);
      }
    });
  };
  raw_entities(d.model);
  for (const doc::DrawingLayout& l : d.layouts) raw_entities(l.entities);
  for (const auto& [name, b] : d.blocks) raw_entities(b->entities);

  doc::DrawingObjects& kept = doc::drawing_objects_make_mut(d.objects);
  std::size_t to = 0;
  for (std::size_t i = 0; i < kept.classes.size(); ++i)
    if (!names[i].empty() && used.contains(names[i])) {
      if (to != i) kept.classes[to] = std::move(kept.classes[i]);
      ++to;
    }
  kept.classes.resize(to);
  if (proxies) kept.class_names = std::move(names);
}

void read_acds_section(DxfPairs pairs, doc::Drawing& d) {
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
    const DxfPairs record = pairs.subspan(i, end - i);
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

doc::Color mline_color_number(const dxf::DxfPair& p) {
  const std::int64_t c = dxf::pair_value_as_int(p);
  return c == 0 ? doc::Color::by_block() : (c >= 1 && c <= 255) ? doc::Color::index(std::uint8_t(c)) : doc::Color::by_layer();
}

// The pairs are read in order: each 49 opens an element, and the 62 and 6 pairs after it
// are that element's; a 62 before the first element is the fill colour. A true colour
// (420) is taken where its 62 would be, as the writer stores one.
doc::MLineStyle read_mline_style(DxfPairs all) {
  doc::MLineStyle s = doc::standard_mline_style();
  s.elements.clear();
  doc::Color fill = doc::Color::by_layer();
  std::int64_t flags = 0;
  bool skipping = false;  // the pairs of an element beyond the sixteenth
  std::string scratch;
  for (const dxf::DxfPair& p : pairs_from_marker(all, "AcDbMlineStyle")) {
    switch (p.code) {
      case 2: s.name = std::string(pair_text(p, scratch)); break;
      case 3: s.description = std::string(pair_text(p, scratch)); break;
      case 70: flags = dxf::pair_value_as_int(p); break;
      case 51: s.start_caps.angle = deg_to_rad(pair_real_value(p)); break;
      case 52: s.end_caps.angle = deg_to_rad(pair_real_value(p)); break;
      case 49:
        skipping = s.elements.size() >= 16;
        if (!skipping) s.elements.push_back({pair_real_value(p), doc::Color::by_layer(), "ByLayer"});
        break;
      case 62:
      case 420:
        if (skipping) break;
        (s.elements.empty() ? fill : s.elements.back().color) =
            p.code == 62 ? mline_color_number(p) : true_color_from_int(dxf::pair_value_as_int(p));
        break;
      case 6:
        if (!skipping && !s.elements.empty()) s.elements.back().linetype = std::string(pair_text(p, scratch));
        break;
      default: break;
    }
  }
  for (doc::MLineElement& e : s.elements) {
    if (e.linetype.empty() || base::ascii_iequal(e.linetype, "ByLayer")) e.linetype = "ByLayer";
    else if (base::ascii_iequal(e.linetype, "ByBlock")) e.linetype = "ByBlock";
  }
  if (flags & 1) s.fill = fill;
  s.joints = flags & 2;
  s.start_caps.line = flags & 16;
  s.start_caps.inner_arcs = flags & 32;
  s.start_caps.outer_arc = flags & 64;
  s.end_caps.line = flags & 256;
  s.end_caps.inner_arcs = flags & 512;
  s.end_caps.outer_arc = flags & 1024;
  return doc::normalize_mline_style(std::move(s));
}

// A multiline's style is found by its name trimmed and in upper case; of styles with
// the same key the later holds.
std::string mline_style_key(std::string_view name) { return base::ascii_to_upper(base::trim_unicode(name)); }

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

// The groups that some dictionary names, in the file's order of GROUP records; the
// members are kept as listed (the session drops missing ones later).
void read_groups(const std::vector<PositionedRecord>& records, doc::Drawing& d) {
  const std::unordered_map<std::string, std::string> names = dictionary_entry_names(records);
  std::string scratch;
  std::unordered_map<std::string, std::size_t> group_at;  // upper-case name to its place
  for (std::size_t i = 0; i < d.groups.size(); ++i) group_at.try_emplace(base::ascii_to_upper(d.groups[i].name), i);
  for (const auto& r : records) {
    if (r.type != "GROUP") continue;
    auto it = names.find(handle_key(pair_text_or(r.pairs, 5, "")));
    if (it == names.end() || it->second.empty()) continue;
    doc::DrawingGroup g;
    g.name = it->second;
    g.description = pair_text_or(r.pairs, 300, "");
    g.selectable = pair_int_or(r.pairs, 71, 1) != 0;
    for (const auto& p : r.pairs)
      if (p.code == 340 && g.members.size() < 1'000'000)
        if (auto h = doc::parse_hex_handle(base::trim_ascii(pair_text(p, scratch)))) g.members.push_back(*h);
    // Group names ignore case: a later record of the same name replaces the earlier group.
    std::string key = base::ascii_to_upper(g.name);
    if (auto same = group_at.find(key); same != group_at.end()) {
      d.groups[same->second] = std::move(g);
    } else if (d.groups.size() < 1'000'000) {
      group_at.emplace(std::move(key), d.groups.size());
      d.groups.push_back(std::move(g));
    }
  }
}

// A page setup's name without control characters (C0, DEL and C1), trimmed, at most 255
// characters.
std::string clean_page_setup_name(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 32 || c == 127) continue;
    if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
        static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      ++i;
      continue;
    }
    out.push_back(text[i]);
  }
  return std::string(base::first_chars(base::trim_unicode(out), 255));
}

// The first pair of the code before the extended data.
const dxf::DxfPair* head_pair(DxfPairs pairs, std::int32_t code) {
  for (const auto& p : pairs) {
    if (p.code > 999) break;
    if (p.code == code) return &p;
  }
  return nullptr;
}

// The named page setups are the PLOTSETTINGS objects that the root dictionary's
// ACAD_PLOTSETTINGS dictionary lists and owns, each name once in any letter case; a
// layout's named page setup is the group 1 of its plot settings.
void read_named_page_setups(const std::vector<PositionedRecord>& records, doc::Drawing& d) {
  std::unordered_map<std::string, const PositionedRecord*> by_handle;
  for (const PositionedRecord& r : records)
    if (std::optional<std::string> h = dxf_object_head(r.pairs).handle) by_handle.try_emplace(std::move(*h), &r);
  std::unordered_set<std::string> taken;
  for (const doc::PageSetup& p : d.page_setups) taken.insert(base::ascii_to_lower(base::trim_unicode(p.name)));

  const PositionedRecord* dict = nullptr;
  std::string dict_key;
  if (!records.empty() && records.front().type == "DICTIONARY")
    for (auto& [name, key] : dictionary_entries(records.front().pairs))
      if (base::ascii_iequal(base::trim_unicode(name), "ACAD_PLOTSETTINGS")) {
        auto it = by_handle.find(key);
        if (it != by_handle.end() && it->second->type == "DICTIONARY") dict = it->second, dict_key = key;
        break;
      }
  if (dict) {
    std::unordered_set<std::string> used;
    std::size_t walked = 0;
    for (auto& [entry, key] : dictionary_entries(dict->pairs)) {
      if (++walked > 65'536 || d.page_setups.size() > 4095) break;
      if (!used.insert(key).second) continue;
      auto it = by_handle.find(key);
      if (it == by_handle.end() || it->second->type != "PLOTSETTINGS") continue;
      const DxfPairs pairs = it->second->pairs;
      if (dxf_object_head(pairs).owner != dict_key) continue;
      const DxfPairs settings = plot_settings_pairs(pairs);
      std::string name = clean_page_setup_name(entry);
      if (name.empty())
        if (const dxf::DxfPair* one = first_pair(settings, 1)) name = clean_page_setup_name(dxf::pair_value_to_string(*one));
      if (name.empty() || !taken.insert(base::ascii_to_lower(name)).second) continue;
      doc::PageSetup ps;
      ps.name = std::move(name);
      if (const dxf::DxfPair* flags = first_pair(settings, 70)) ps.model = dxf::pair_value_as_int(*flags) & 1024;
      ps.settings = read_plot_settings(pairs);
      if (ps.model) ps.settings = adjust_model_plot_settings(pairs, std::move(ps.settings));
      d.page_setups.push_back(std::move(ps));
    }
  }

  std::unordered_map<std::string, doc::DrawingLayout*> layouts;
  for (doc::DrawingLayout& l : d.layouts) {
    l.page_setup_name.clear();
    layouts.try_emplace(base::ascii_to_lower(l.name), &l);
  }
  d.model_page_setup_name.clear();
  for (const PositionedRecord& r : records) {
    if (r.type != "LAYOUT") continue;
    std::size_t at = 0;
    while (at < r.pairs.size() && !(r.pairs[at].code == 100 &&
                                    base::trim_unicode(dxf::pair_value_to_string(r.pairs[at])) == "AcDbLayout"))
      ++at;
    if (at == r.pairs.size()) continue;
    const dxf::DxfPair* one = head_pair(r.pairs.subspan(at), 1);
    const dxf::DxfPair* setup = first_pair(plot_settings_pairs(r.pairs), 1);
    if (!one || !setup) continue;
    const std::string layout(base::trim_unicode(dxf::pair_value_to_string(*one)));
    std::string page = clean_page_setup_name(dxf::pair_value_to_string(*setup));
    if (page.empty()) continue;
    if (base::ascii_iequal(page, layout) && !taken.contains(base::ascii_to_lower(page))) continue;
    if (base::ascii_iequal(layout, "model")) d.model_page_setup_name = std::move(page);
    else if (auto it = layouts.find(base::ascii_to_lower(layout)); it != layouts.end()) it->second->page_setup_name = std::move(page);
  }
}


// What an image takes of its IMAGEDEF object: the file's path, the name the object's
// dictionary entry gives it, a pixel size when it has a sound one, and its unit.
struct ImageDefInfo {
  std::string path;
  std::string name;
  geom::Vec2 pixel;
  std::uint8_t units = 0;
};

// Notes a DICTIONARY's entries (the name a drawing lists an image under is its
// definition's entry) and an IMAGEDEF object's definition, by handle.
void read_image_def_object(std::unordered_map<std::uint64_t, ImageDefInfo>& defs,
                           std::unordered_map<std::uint64_t, std::string>& entry_names, std::string_view type,
                           DxfPairs pairs) {
  if (type == "DICTIONARY") {
    for (auto& [name, handle] : dictionary_entries(pairs))
      if (auto h = doc::parse_hex_handle(handle)) entry_names.insert_or_assign(h->value, std::move(name));
  } else if (type == "IMAGEDEF") {
    auto h = doc::parse_hex_handle(base::trim_ascii(pair_text_or(pairs, 5, "")));
    if (!h) return;
    const DxfPairs own = pairs_from_marker(pairs, "AcDbRasterImageDef");
    ImageDefInfo def;
    def.path = pair_text_or(own, 1, "");
    // A pixel size needs both of its values; a missing one leaves the image's own.
    if (has_code(own, 11) && has_code(own, 21)) def.pixel = {pair_real_or(own, 11, 0), pair_real_or(own, 21, 0)};
    const std::int64_t units = pair_int_or(own, 281, 0);
    def.units = std::uint8_t(units >= 0 && units <= 255 ? units : 0);
    defs.insert_or_assign(h->value, std::move(def));
  }
}

// An image takes its definition's path and name (when `copy_texts`), its pixel size
// when that is sound, and its resolution unit.
void apply_image_def(doc::Image& img, bool copy_texts, const ImageDefInfo& def) {
  if (copy_texts) {
    img.path = def.path;
    img.name = def.name;
  }
  const geom::Vec2 px = def.pixel;
  if (std::isfinite(px.x) && std::isfinite(px.y) && px.x > 0 && px.y > 0) img.pixel_size = px;
  img.resolution_units = def.units;
}

using MLineStyleMap = std::unordered_map<std::string, const doc::MLineStyle*>;

// The styles by trimmed, upper-cased name; of two with one key the later counts.
MLineStyleMap mline_style_map(const std::vector<doc::MLineStyle>& styles) {
  MLineStyleMap map;
  for (const doc::MLineStyle& s : styles) map.insert_or_assign(mline_style_key(s.name), &s);
  return map;
}

// A multiline takes the style of its name when that places as many elements as its
// record does; otherwise it keeps the definition its record gave.
void apply_mline_style(doc::MLine& m, const MLineStyleMap& map) {
  auto it = map.find(mline_style_key(m.style));
  if (it != map.end() && it->second->elements.size() == m.def.elements.size()) m.def = *it->second;
}

}  // namespace

void finish_objects(DxfPairs objects_pairs, doc::Drawing& d, const DxfReadContext& ctx) {
  std::vector<PositionedRecord> records = split_records_with_positions(objects_pairs);
  std::unordered_map<std::uint64_t, ImageDefInfo> defs;
  // Paths and names copied into images, over the whole file: past it an image keeps
  // empty texts but still takes its pixel size and resolution unit.
  std::size_t image_text_budget = std::size_t(64) << 20;
  std::unordered_map<std::uint64_t, std::string> entry_names;
  std::size_t mline_styles_read = 0;
  std::unordered_map<std::string, std::size_t> mline_style_at;  // upper-case name to its place
  for (std::size_t i = 0; i < d.mline_styles.size(); ++i) mline_style_at.try_emplace(base::ascii_to_upper(d.mline_styles[i].name), i);
  std::string scratch;
  for (const auto& r : records) {
    if (r.type == "DICTIONARY" || r.type == "IMAGEDEF") {
      read_image_def_object(defs, entry_names, r.type, r.pairs);
    } else if (r.type == "MLINESTYLE") {
      if (mline_styles_read >= 10'000) continue;
      doc::MLineStyle s = read_mline_style(r.pairs);
      if (base::trim_unicode(s.name).empty()) continue;
      ++mline_styles_read;
      std::string key = base::ascii_to_upper(s.name);
      if (auto same = mline_style_at.find(key); same != mline_style_at.end()) {
        d.mline_styles[same->second] = std::move(s);
      } else {
        mline_style_at.emplace(std::move(key), d.mline_styles.size());
        d.mline_styles.push_back(std::move(s));
      }
    }
  }
  for (auto& [handle, def] : defs)
    if (auto entry = entry_names.find(handle); entry != entry_names.end()) def.name = entry->second;
  read_groups(records, d);
  read_named_page_setups(records, d);
  const MLineStyleMap mline_styles = mline_style_map(d.mline_styles);
  for_each_space_entity(d, [&](const doc::Entity& e, doc::Entity* mut) {
    if (const auto* im = e.kind.get_if<doc::Image>()) {
      if (!mut) return true;
      auto* img = mut->kind.get_if<doc::Image>();
      auto h = doc::parse_hex_handle(base::trim_ascii(im->name));
      img->name.clear();
      if (h)
        if (auto it = defs.find(h->value); it != defs.end()) {
          const std::size_t n = it->second.path.size() + it->second.name.size();
          const bool copy_texts = n <= image_text_budget;
          if (copy_texts) image_text_budget -= n;
          apply_image_def(*img, copy_texts, it->second);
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
        auto it = ctx.layer_names.find(handle_key(layer));
        if (it == ctx.layer_names.end()) return true;
        layer = it->second;
        return false;
      });
      return true;
    }
    if (e.kind.get_if<doc::MLine>()) {
      if (!mut) return true;
      apply_mline_style(*mut->kind.get_if<doc::MLine>(), mline_styles);
      return true;
    }
    return false;
  });
}

void apply_dxf_objects(const DxfObjectCollection& octx, DxfPairs objects_pairs, doc::Drawing& d,
                       const DxfReadContext& ctx) {
  finish_objects(objects_pairs, d, ctx);
  apply_scale_records(d, octx);
  apply_style_objects(objects_pairs, d, ctx, octx.payloads);
  apply_program_payloads(d, octx.payloads);
  apply_annotation_context_scales(d, octx);
  apply_dim_assoc_objects(objects_pairs, d);
}

}  // namespace quodra::io
