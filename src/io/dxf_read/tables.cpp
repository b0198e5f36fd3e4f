// TABLES section: two passes, the first for the handle maps and block records that later
// readers need, the second for the records themselves.
#include "io/dxf_read/tables.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "base/ascii.h"
#include "io/dxf_read/blocks.h"
#include "io/dxf_read/dim_style_record.h"
#include "io/dxf_read/pair_values.h"
#include "io/dxf_read/record_extension.h"
#include "io/payloads/array_params_json.h"
#include "io/payloads/json_payload.h"
#include "doc/array_params.h"
#include "doc/header_vars.h"

namespace quodra::io {

namespace {

using StyleRefs = std::unordered_map<std::string, std::string>;

// Other programs' extended data on a block record (such as the link of an anonymous
// block to the dynamic block it was evaluated from) is kept to be written back; the
// program's own groups are read into the model instead.
void keep_block_record_xdata(DxfPairs pairs, DxfReadContext& ctx, const std::string& name) {
  std::vector<doc::RawTag> kept;
  bool own = false;
  // Pairs before the first 1001 are the record's own groups and are skipped here. Without a 1001
  // the iterator is the end, the span is empty and nothing is stored.
  auto first = std::find_if(pairs.begin(), pairs.end(), [](const auto& p) { return p.code == 1001; });
  for (const auto& p : std::span(first, pairs.end())) {
    std::string value = dxf::pair_value_to_string(p);
    // A 1001 pair sets the owner of every pair up to the next 1001. It passes through the same
    // test as its data, so a kept group starts with its application name and an own group is
    // dropped whole.
    if (p.code == 1001) own = base::trim_ascii(value) == kProgramApp;
    if (own || kept.size() >= 16'384) continue;
    kept.push_back({p.code, std::move(value)});
  }
  // A later record of the same name replaces the earlier tags. The key is upper case, as in the
  // other block maps filled here, so a lookup has to fold the name the same way.
  if (!kept.empty() && ctx.block_record_xdata.size() < 1'000'000)
    ctx.block_record_xdata.insert_or_assign(base::ascii_to_upper(name), std::move(kept));
}

// Stores the options, the extension dictionary and the foreign extended data before it turns to
// the array text. The early returns below therefore cost the block its array parameters and
// nothing else.
void read_block_record(const PositionedRecord& r, DxfReadContext& ctx, const std::string& name) {
  BlockRecordProps props;
  std::int64_t units = pair_int_or(r.pairs, 70, 0);
  // The range is tested before the cast to one byte, because a value such as 300 would otherwise
  // wrap to 44. Out of range counts as 0.
  props.insertion_units = (units >= 0 && units <= 255) ? std::uint8_t(units) : 0;
  auto expl = pair_int_opt(r.pairs, 280);
  // The two flags have opposite defaults: a record without 280 is explodable, while one without
  // 281 is not scalable.
  props.explodable = !expl || *expl != 0;
  auto sc = pair_int_opt(r.pairs, 281);
  props.scalable = sc && *sc != 0;
  ctx.block_record_options[base::ascii_to_upper(name)] = props;
  if (auto x = record_xdictionary(r.pairs); x && ctx.block_xdictionaries.size() < 1'000'000)
    ctx.block_xdictionaries.insert_or_assign(base::ascii_to_upper(name), std::move(*x));
  keep_block_record_xdata(r.pairs, ctx, name);
  DxfPairs group = xdata_keyed_block(xdata_for_app(r.pairs, kProgramApp), "ARRAY");
  // A block without this group is the ordinary case, so it leaves without a warning. Text that is
  // too long or cannot be parsed does add one.
  if (group.empty()) return;
  auto text = join_xdata_pieces(group, 4096, kXdataPayloadTextCap);
  if (!text) {
    ctx.warnings.push_back(payload_warning("ARRAY", "its text is over the limit of 8 MiB"));
    return;
  }
  auto params = array_params_from_json(*text);
  if (!params) {
    ctx.warnings.push_back(payload_warning("ARRAY", params.error()));
    return;
  }
  // Parameters can parse and still not pass the model's check; such a block is read on as one
  // without array parameters.
  if (doc::array_params_valid(*params)) ctx.block_arrays[base::ascii_to_upper(name)] = std::move(*params);
}

// Other programs' data on the symbol records the writer puts out again, for it to
// carry back: extension dictionary, reactors, extended data, a layer's colour book name.
void keep_record_extension(const PositionedRecord& r, DxfReadContext& ctx) {
  static constexpr std::string_view kTypes[] = {"LAYER", "LTYPE", "STYLE", "DIMSTYLE", "VIEW", "UCS"};
  if (std::find(std::begin(kTypes), std::end(kTypes), r.type) == std::end(kTypes)) return;
  // The name comes before any extended data.
  const dxf::DxfPair* name = nullptr;
  for (const auto& p : r.pairs) {
    if (p.code > 999) break;
    if (p.code == 2) {
      name = &p;
      break;
    }
  }
  if (!name || ctx.table_record_extensions.size() >= 1'000'000) return;
  std::string key = record_extension_key(r.type, dxf::pair_value_to_string(*name));
  // The first record of a type and name keeps its entry, unlike the layer list, where a later
  // record replaces an earlier one. Testing before the read also spares the work for duplicates.
  if (key.ends_with(' ') || ctx.table_record_extensions.contains(key)) return;
  RecordExtension e = read_record_extension(r.type, r.pairs, ExtensionForm::Table, false);
  if (!e.empty()) ctx.table_record_extensions.emplace(std::move(key), record_extension_tags(e));
}

// The index maps a lower-case layer name to its position in d.layers. A later record of the same
// name overwrites that slot, so the layer keeps its place in the list.
void read_layer_record(DxfPairs pairs, doc::Drawing& d, DxfReadContext& ctx,
                std::unordered_map<std::string, std::size_t>& index) {
  auto name = pair_text_opt(pairs, 2);
  // A full list takes no more records of its kind, not even one that would replace.
  if (!name || name->empty() || d.layers.size() >= kTableRecordCap) return;
  // Starting from the default layer gives a value to each property that the record leaves out,
  // such as lineweight, plotting or transparency.
  doc::Layer l = doc::default_layer_zero();
  l.name = *name;
  std::int64_t c = pair_int_or(pairs, 62, 7);
  // The sign of group 62 carries the on/off state and its size the colour: -3 is colour 3 on a
  // layer that is off. Zero becomes colour 1 on a layer that is on, and 300 is held to 255.
  l.color = c == 0 ? doc::Color::index(1) : doc::Color::index(std::uint8_t(std::min<std::int64_t>(c < 0 ? -c : c, 255)));
  l.on = c >= 0;
  std::int64_t flags = pair_int_or(pairs, 70, 0);
  // Group 70 is a set of bits; a value of 5 gives a layer that is frozen and locked.
  l.frozen = flags & 1;
  l.vp_freeze_new = flags & 2;
  l.locked = flags & 4;
  l.linetype = pair_text_or(pairs, 6, "Continuous");
  if (auto w = pair_int_opt(pairs, 370)) l.lineweight = lineweight_from_code(*w);
  if (auto p = pair_int_opt(pairs, 290)) l.plot = *p != 0;
  // This has to come after group 62, since a true colour replaces the indexed one. The on/off
  // state taken from the sign of 62 stays.
  if (auto t = pair_int_opt(pairs, 420)) l.color = true_color_from_int(*t);
  if (auto ps = pair_text_opt(pairs, 390)) {
    // The handle map must be filled before this pass runs. A handle that it lacks leaves the plot
    // style at its default.
    auto it = ctx.plot_style_name_handles.find(handle_key(*ps));
    if (it != ctx.plot_style_name_handles.end()) l.plot_style = it->second;
  }
  DxfPairs tr = xdata_for_app(pairs, "AcCmTransparency");
  if (const auto* p = first_pair(tr, 1071))
    if (auto pct = packed_transparency_percent(dxf::pair_value_as_int(*p))) l.transparency = *pct;
  DxfPairs std_block = xdata_for_app(pairs, "AcAecLayerStandard");
  int seen = 0;
  std::string scratch;
  for (const auto& p : std_block) {
    if (p.code != 1000) continue;
    // The description is the second string of the group; the first is counted and passed over.
    // With fewer than two strings the default description stays.
    if (++seen == 2) {
      l.description = std::string(pair_text(p, scratch));
      break;
    }
  }
  std::string key = base::ascii_to_lower(l.name);
  auto it = index.find(key);
  if (it != index.end() && it->second < d.layers.size()) {
    d.layers[it->second] = std::move(l);
  } else {
    // The size is taken before the push, when it equals the position the new layer is about to
    // get.
    index[key] = d.layers.size();
    d.layers.push_back(std::move(l));
  }
}

void read_linetype_record(DxfPairs pairs, doc::Drawing& d, const StyleRefs& refs) {
  auto name = pair_text_opt(pairs, 2);
  if (!name || name->empty()) return;
  // The first linetype of a name wins, ignoring case, and this includes linetypes already in the
  // drawing. Layers, text styles, views and coordinate systems do the reverse and replace.
  for (const auto& lt : d.linetypes)
    if (base::ascii_iequal(lt.name, *name)) return;
  if (d.linetypes.size() >= kTableRecordCap) return;
  doc::Linetype lt;
  lt.name = *name;
  lt.description = pair_text_or(pairs, 3, "");
  std::string scratch;
  for (const auto& p : own_pairs(pairs)) {
    // Each 49 opens a new dash element, and the pairs after it describe that element until the
    // next 49. Pairs before the first 49 have no element to go to and are passed over below.
    if (p.code == 49) {
      doc::LinetypeElement e;
      e.length = pair_real_value(p);
      lt.elements.push_back(std::move(e));
      continue;
    }
    if (lt.elements.empty()) continue;
    auto& e = lt.elements.back();
    // Placement and style count only once a 74 has made the element a text or a shape, so the
    // order of pairs matters. In 49, 74 = 2, 46 = 0.5 the scale is taken; with 46 ahead of 74 it
    // is ignored.
    bool complex = e.text.has_value() || e.shape.has_value();
    switch (p.code) {
      case 74: {
        std::int64_t f = dxf::pair_value_as_int(p);
        e.absolute_rotation = f & 1;
        // Text has precedence when both bits are set, so 6 gives a text. The empty string and the
        // shape number 0 are placeholders: they mark the kind of element until group 9 or 75
        // brings the value.
        if (f & 2) {
          e.text = std::string();
          e.shape.reset();
        } else if (f & 4) {
          e.shape = std::uint16_t(0);
        }
        break;
      }
      case 75:
        if (e.shape) {
          std::int64_t s = dxf::pair_value_as_int(p);
          // A number outside 16 bits becomes 0 instead of wrapping to some other shape, as 65601
          // would to 65.
          e.shape = std::uint16_t(s >= 0 && s <= 65535 ? s : 0);
        }
        break;
      case 9:
        if (e.text) e.text = std::string(pair_text(p, scratch));
        break;
      case 44: if (complex) e.x_offset = pair_real_value(p); break;
      case 45: if (complex) e.y_offset = pair_real_value(p); break;
      case 46: if (complex) e.scale = pair_real_value(p); break;
      case 50: if (complex) e.rotation = deg_to_rad(pair_real_value(p)); break;
      case 340:
        if (complex) {
          // The handle is looked up in the names gathered before any linetype is read, so the
          // STYLE record may stand later in the section. An unknown handle or a blank name clears
          // the style.
          auto it = refs.find(handle_key(pair_text(p, scratch)));
          if (it != refs.end() && !base::trim_ascii(it->second).empty()) e.style = it->second;
          else e.style.reset();
        }
        break;
      default: break;
    }
  }
  // The model pairs a text with its style; a text element without a found style
  // falls back to the standard style so that the pairing holds.
  for (auto& e : lt.elements) {
    // A shape without a found style is left without one; the fallback is for text elements alone.
    if (e.text && !e.style) e.style = "Standard";
    if (!e.text && e.style && !e.shape) e.style.reset();
  }
  d.linetypes.push_back(std::move(lt));
}

void read_text_style_record(DxfPairs pairs, doc::Drawing& d) {
  auto name = pair_text_opt(pairs, 2);
  if (!name || name->empty() || d.text_styles.size() >= kTableRecordCap) return;
  doc::TextStyle s;
  s.name = *name;
  std::string f = pair_text_or(pairs, 3, "");
  std::string scratch;
  bool font_done = false;
  // A blank font file means that the font may be given by family name instead, as the first string
  // of the "ACAD" data. If that is missing or blank too, the file name and the program's own
  // marker decide below.
  if (base::trim_ascii(f).empty()) {
    if (const auto* p = first_pair(xdata_for_app(pairs, "ACAD"), 1000)) {
      std::string_view fam = base::trim_ascii(pair_text(*p, scratch));
      if (!fam.empty()) {
        s.font = std::string(fam);
        font_done = true;
      }
    }
  }
  if (!font_done) {
    DxfPairs own = xdata_for_app(pairs, kProgramApp);
    std::optional<std::string> marker;
    for (std::size_t i = 0; i + 1 < own.size(); ++i) {
      if (own[i].code == 1000 && pair_text(own[i], scratch) == "FONT" && own[i + 1].code == 1000) {
        marker = std::string(pair_text(own[i + 1], scratch));
        break;
      }
    }
    std::string lf = base::ascii_to_lower(base::trim_ascii(f));
    if (marker && !base::trim_ascii(*marker).empty() && (lf == "txt" || lf == "txt.shx")) s.font = *marker;
    else s.font = f;
  }
  s.big_font = pair_text_or(pairs, 4, "");
  s.height = pair_real_or(pairs, 40, 0.0);
  s.width_factor = pair_real_or(pairs, 41, 1.0);
  s.oblique = deg_to_rad(pair_real_or(pairs, 50, 0.0));
  std::int64_t gen = pair_int_or(pairs, 71, 0);
  // Group 71 holds both mirrorings as bits, so 6 sets backwards and upside down together.
  s.backwards = gen & 2;
  s.upside_down = gen & 4;
  if (auto f70 = pair_int_opt(pairs, 70)) s.vertical = *f70 & 4;
  s.annotative = annotative_flag(pairs);
  for (auto& old : d.text_styles)
    if (base::ascii_iequal(old.name, s.name)) {
      old = std::move(s);
      return;
    }
  d.text_styles.push_back(std::move(s));
}

// A named view needs a size to be restored; its centre is relative to its target, and
// its twist is kept as one turn.
void read_view_record(DxfPairs pairs, doc::Drawing& d) {
  auto name = pair_text_opt(pairs, 2);
  if (!name || name->empty() || d.views.size() >= kTableRecordCap) return;
  doc::NamedView v;
  v.name = *name;
  v.height = pair_real_or(pairs, 40, 0.0);
  v.width = pair_real_or(pairs, 41, 0.0);
  // Written as negated comparisons so that a NaN size is refused along with zero and negative
  // ones.
  if (!(v.height > 0) || !(v.width > 0)) return;
  v.center = pair_point_sum(pairs, 10, 12);
  // fmod keeps the sign of its argument, hence the correction after it: -90 becomes 270, and 450
  // becomes 90.
  double twist = std::fmod(pair_real_or(pairs, 50, 0.0), 360.0);
  if (twist < 0) twist += 360.0;
  v.twist = deg_to_rad(twist);
  DxfPairs own = xdata_for_app(pairs, kProgramApp);
  std::string scratch;
  auto marker = [&](std::string_view m) -> std::optional<std::string> {
    // The first string equal to the marker decides: its value is the string right after it, and if
    // another kind of pair or nothing follows, there is no value.
    for (std::size_t i = 0; i < own.size(); ++i)
      if (own[i].code == 1000 && pair_text(own[i], scratch) == m) {
        if (i + 1 < own.size() && own[i + 1].code == 1000) return std::string(pair_text(own[i + 1], scratch));
        return std::nullopt;
      }
    return std::nullopt;
  };
  // Only a paper-space view belongs to a layout.
  if (pair_int_or(pairs, 70, 0) & 1) v.layout = marker("LAYOUT");
  v.layer_state = marker("LAYERSTATE");
  for (auto& old : d.views)
    if (base::ascii_iequal(old.name, v.name)) {
      old = std::move(v);
      return;
    }
  d.views.push_back(std::move(v));
}

void read_ucs_record(DxfPairs pairs, doc::Drawing& d) {
  auto name = pair_text_opt(pairs, 2);
  if (!name || name->empty() || d.ucss.size() >= kTableRecordCap) return;
  doc::UcsRecord u;
  u.name = *name;
  u.origin = pair_point(pairs, 10);
  // An axis is overwritten only if its group is present, so a record without 11 or 12 keeps the
  // model's default axis.
  if (has_code(pairs, 11)) u.x_axis = pair_point(pairs, 11);
  if (has_code(pairs, 12)) u.y_axis = pair_point(pairs, 12);
  for (auto& old : d.ucss)
    if (base::ascii_iequal(old.name, u.name)) {
      old = std::move(u);
      return;
    }
  d.ucss.push_back(std::move(u));
}

// A configuration needs tiles; the current one is kept only when it splits the screen.
void prune_vport_configs(std::vector<doc::ViewportConfig>& configs) {
  std::erase_if(configs, [](const doc::ViewportConfig& c) {
    return c.tiles.empty() || (base::ascii_iequal(c.name, "*Active") && c.tiles.size() < 2);
  });
}

// Trims and ignores case, so that "*ACTIVE " is recognised too. Both the grouping of tiles and the
// choice of the record for the header values rely on it.
bool is_active_vport_name(std::string_view name) { return base::ascii_iequal(base::trim_ascii(name), "*Active"); }

// One tile of a tiled configuration: on the screen within [0, 1] with some size, and
// with a view of some height; anything else adds nothing.
void read_vport_record(DxfPairs pairs, doc::Drawing& d) {
  auto raw = pair_text_opt(pairs, 2);
  if (!raw) return;
  const std::string name(base::trim_ascii(*raw));
  if (name.empty()) return;
  doc::VportTile t;
  const doc::Vec3 ll = pair_point(pairs, 10), ur = pair_point(pairs, 11);
  constexpr double eps = 1e-9;
  // Corners may miss the screen by a rounding error: -1e-10 passes here and is clamped to 0 below.
  // The negated test also refuses NaN.
  for (double v : {ll.x, ll.y, ur.x, ur.y})
    if (!(v >= -eps && v <= 1 + eps)) return;
  if (!(ur.x > ll.x + 1e-6 && ur.y > ll.y + 1e-6)) return;
  t.height = pair_real_or(pairs, 40, 0.0);
  // Infinity is greater than zero, so it needs the second test.
  if (!(t.height > 0) || !std::isfinite(t.height)) return;
  const double aspect = pair_real_or(pairs, 41, 0.0);
  t.aspect = aspect > 0 && std::isfinite(aspect) ? aspect : 0.0;
  t.lower_left = {std::clamp(ll.x, 0.0, 1.0), std::clamp(ll.y, 0.0, 1.0)};
  t.upper_right = {std::clamp(ur.x, 0.0, 1.0), std::clamp(ur.y, 0.0, 1.0)};
  t.center = pair_point_sum(pairs, 12, 17);
  // One spelling for the current configuration lets all its tiles meet in one entry.
  const std::string config = is_active_vport_name(name) ? "*Active" : name;
  for (auto& cfg : d.vports)
    if (base::ascii_iequal(cfg.name, config)) {
      if (cfg.tiles.size() < 64) cfg.tiles.push_back(t);
      return;
    }
  // The cap is tested only when a new configuration would be added; existing ones go on taking
  // tiles, up to 64 each.
  if (d.vports.size() >= kTableRecordCap) return;
  d.vports.push_back({config, {t}});
}

// The current viewport's snap and grid, and the model view's twist: the record's twist
// plus the turn a view looking almost straight down gives the world X axis.
void read_active_vport_values(DxfPairs pairs, doc::Drawing& d) {
  // A point needs both its groups, x in the given code and y ten above it, as 14 and 24. If either
  // is missing, the header variable is not touched.
  auto xy = [&](std::int32_t code) -> std::optional<doc::Vec3> {
    const auto* x = first_pair(pairs, code);
    const auto* y = first_pair(pairs, code + 10);
    if (!x || !y) return std::nullopt;
    return doc::Vec3{pair_real_value(*x), pair_real_value(*y), 0.0};
  };
  // Snap spacing must be positive in both directions, while grid spacing may be zero.
  if (auto s = xy(14); s && s->x > 0 && s->y > 0) doc::set_header_var(d.header, "SNAPUNIT", *s);
  if (auto g = xy(15); g && g->x >= 0 && g->y >= 0) doc::set_header_var(d.header, "GRIDUNIT", *g);
  if (auto b = xy(13)) doc::set_header_var(d.header, "SNAPBASE", *b);
  if (const auto* a = first_pair(pairs, 50)) doc::set_header_var(d.header, "SNAPANG", pair_real_value(*a));
  constexpr double pi = 3.141592653589793, tau = 2 * pi;
  double twist = 0.0;
  if (const auto* p51 = first_pair(pairs, 51)) {
    const double t = pair_real_value(*p51);
    // An angle beyond this size, or NaN, is ignored and leaves the twist at zero.
    if (std::abs(t) <= 1'000'000) {
      twist = std::fmod(t, 360.0);
      if (twist < 0) twist += 360.0;
      twist *= pi / 180.0;
    }
  }
  double turn = 0.0;
  const doc::Vec3 dir = pair_point(pairs, 16);
  const double len = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
  if (len > 0 && std::isfinite(len)) {
    const doc::Vec3 n{dir.x / len, dir.y / len, dir.z / len};
    // The turn is the angle of world X in the axes that the arbitrary axis rule derives from the
    // view direction, which is why 1/64 picks between two formulas. Straight down, (0, 0, 1),
    // gives 0; a direction leaning towards +X, (0.2, 0, 0.98), gives a quarter turn negative,
    // stored as three quarters. A view tilted more than about 26 degrees gets no turn.
    if (n.z >= 0.9)
      turn = std::abs(n.x) >= 1.0 / 64 || std::abs(n.y) >= 1.0 / 64 ? std::atan2(-n.z * n.x, -n.y)
                                                                     : std::atan2(-n.x * n.y, n.z);
  }
  double v = std::fmod(turn + twist, tau);
  if (v < 0) v += tau;
  // Adding a full turn to a tiny negative angle can round to exactly the full turn; this keeps the
  // result below it.
  if (!(v < tau)) v = 0.0;
  doc::set_header_var(d.header, "VIEWTWIST", v);
}

}  // namespace

// The second 1070 of the group holds the flag and the first is passed over: 1 then 0 is false.
// Fewer than two give false.
bool annotative_flag(DxfPairs record) {
  DxfPairs g = xdata_keyed_block(xdata_for_app(record, "AcadAnnotative"), "AnnotativeData");
  bool first = false;
  for (const auto& p : g) {
    if (p.code != 1070) continue;
    if (first) return dxf::pair_value_as_int(p) != 0;
    first = true;
  }
  return false;
}

void read_dxf_tables(DxfPairs pairs, doc::Drawing& d, DxfReadContext& ctx) {
  std::vector<PositionedRecord> records = split_records_with_positions(pairs);
  StyleRefs refs;
  std::string scratch;
  for (const auto& r : records) {
    if (r.type != "STYLE") continue;
    const auto* h = first_pair(r.pairs, 5);
    if (!h) continue;
    std::string n = pair_text_or(r.pairs, 2, "");
    if (base::trim_ascii(n).empty()) n = pair_text_or(r.pairs, 3, "");
    // A style whose groups are present but blank still gets an entry; the linetype reader treats
    // its blank name as no style.
    if (n.empty() && !has_code(r.pairs, 2) && !has_code(r.pairs, 3)) continue;
    refs[handle_key(pair_text(*h, scratch))] = n;
  }
  for (const auto& r : records) {
    const auto* h = first_pair(r.pairs, 5);
    // DIMSTYLE records keep their handle in group 105.
    if (r.type == "DIMSTYLE")
      if (const auto* h105 = first_pair(r.pairs, 105)) h = h105;
    const auto* n = first_pair(r.pairs, 2);
    // A record enters the maps only with both a handle and a name, and a block record lacking
    // either has its options and extended data skipped as well.
    if (!h || !n) continue;
    std::string key = handle_key(pair_text(*h, scratch));
    std::string name(pair_text(*n, scratch));
    if (r.type == "STYLE") ctx.text_style_names[key] = name;
    else if (r.type == "LTYPE") ctx.linetype_names[key] = name;
    else if (r.type == "LAYER") ctx.layer_names[key] = name;
    else if (r.type == "DIMSTYLE") ctx.dim_style_names[key] = name;
    else if (r.type == "BLOCK_RECORD") {
      read_block_record(r, ctx, name);
      ctx.block_record_names[key] = name;
    }
  }
  std::unordered_map<std::string, std::size_t> layer_index;
  bool active_read = false;
  // Layers already in the drawing are indexed first, so a record from the file replaces the one of
  // its name instead of adding a second.
  for (std::size_t i = 0; i < d.layers.size(); ++i) layer_index.emplace(base::ascii_to_lower(d.layers[i].name), i);
  for (const auto& r : records) {
    // Runs ahead of the readers and apart from their outcome, so a view refused for having no size
    // still has its extension kept.
    keep_record_extension(r, ctx);
    if (r.type == "LAYER") read_layer_record(r.pairs, d, ctx, layer_index);
    else if (r.type == "LTYPE") read_linetype_record(r.pairs, d, refs);
    else if (r.type == "STYLE") read_text_style_record(r.pairs, d);
    else if (r.type == "VIEW") read_view_record(r.pairs, d);
    else if (r.type == "UCS") read_ucs_record(r.pairs, d);
    else if (r.type == "VPORT") {
      read_vport_record(r.pairs, d);
      // The first *Active record alone supplies the header values, even if its tile was refused;
      // later ones just add tiles.
      if (!active_read && is_active_vport_name(pair_text_or(r.pairs, 2, ""))) {
        read_active_vport_values(r.pairs, d);
        active_read = true;
      }
    } else if (r.type == "DIMSTYLE") read_dim_style_record(r, d, ctx);
  }
  // Has to wait for the last record, since tiles arrive one by one and the current configuration
  // would be dropped while it still has a single tile.
  prune_vport_configs(d.vports);
}

}  // namespace quodra::io
