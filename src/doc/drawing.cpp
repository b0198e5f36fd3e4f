// The drawing record: new drawings, handles, new entities and layers.
#include "doc/drawing.h"

#include <algorithm>
#include <cstdint>

#include <fmt/format.h>

#include "base/ascii.h"
#include "base/release_in_order.h"
#include "doc/anno_scales.h"
#include "doc/cow.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"

namespace quodra::doc {

// Builds new drawings and makes the basic changes to them: handing out handles, adding entities
// and layers, and filing stored objects. handle_seed is the shared state, holding the next handle
// to give out; add_entity draws from it through take_handle, and note_handle_in_use raises it past
// handles that came from elsewhere. The make_mut functions create a missing value before asking
// for a writable one.
std::string space_debug_text(const Space& s) {
  if (s.is_model()) return "Model";
  const std::string& name = std::get<Space::Paper>(s.v).layout;
  std::string out = "Paper(\"";
  for (unsigned char c : name) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (c < 0x20 || c == 0x7F)
          out += fmt::format("\\u{{{:x}}}", c);
        else
          out += char(c);
    }
  }
  out += "\")";
  return out;
}

std::string DocError::message() const {
  return std::visit(
      [](const auto& e) -> std::string {
        using T = std::decay_t<decltype(e)>;
        // The last branch takes any other alternative and needs it to have a text member; a new
        // error type without one must get its own branch.
        if constexpr (std::is_same_v<T, NoSuchLayer>) return fmt::format("no such layer `{}`", e.name);
        else if constexpr (std::is_same_v<T, NoSuchBlock>) return fmt::format("no such block `{}`", e.name);
        else if constexpr (std::is_same_v<T, NoSuchEntity>) return fmt::format("no such entity Handle({})", e.handle.value);
        else return e.text;
      },
      v);
}

std::string doc_error_display(const DocError& e) { return e.message(); }

ParametricSettings default_parametric_settings() {
  ParametricSettings s;
  s.auto_types.assign(DEFAULT_AUTO_TYPES.begin(), DEFAULT_AUTO_TYPES.end());
  return s;
}

DrawingObjects& drawing_objects_make_mut(SharedDrawingObjects& holder) {
  if (!holder) holder = std::make_shared<DrawingObjects>();
  return cow_make_mut(holder);
}

void append_new_objects(DrawingObjects& k, std::vector<StoredObject> made) {
  // Finds the highest order in all four lists, since they share one numbering. If it is 7, two new
  // objects get 8 and 9 even when they go to different lists.
  std::uint64_t next = 0;
  for (const auto* list : {&k.dictionaries, &k.objects, &k.xrecords, &k.proxies})
    for (const StoredObject& o : *list) next = std::max(next, o.order);
  for (StoredObject& o : made) {
    // Stays at the maximum instead of wrapping to 0, which would sort new objects before the old
    // ones.
    o.order = next == UINT64_MAX ? next : ++next;
    if (o.type == "DICTIONARY" || o.type == "ACDBDICTIONARYWDFLT") k.dictionaries.push_back(std::move(o));
    else if (o.type == "XRECORD") k.xrecords.push_back(std::move(o));
    else if (o.type == "ACAD_PROXY_OBJECT") k.proxies.push_back(std::move(o));
    else k.objects.push_back(std::move(o));
  }
}

Drawing new_drawing() {
  Drawing d;
  d.objects = std::make_shared<DrawingObjects>();
  d.layers.push_back(default_layer_zero());
  Layer defpoints = new_layer("Defpoints");
  defpoints.plot = false;
  d.layers.push_back(std::move(defpoints));
  d.linetypes = {Linetype{"ByBlock", "", {}}, Linetype{"ByLayer", "", {}}, Linetype{"Continuous", "Solid line", {}}};
  d.text_styles.push_back(standard_text_style());
  d.dim_styles.push_back(standard_dim_style());
  d.mleader_styles.push_back(standard_mleader_style());
  d.table_styles.push_back(standard_table_style());
  d.mline_styles.push_back(standard_mline_style());
  d.layouts.push_back(new_layout("Layout1", 1));
  d.layouts.push_back(new_layout("Layout2", 2));
  d.parametric = ParametricModel{};
  d.scales = default_and_imperial_anno_scales();
  // The first handle take_handle gives out in a new drawing is 256.
  d.handle_seed = 256;
  return d;
}

Drawing new_metric_drawing() {
  Drawing d = new_drawing();
  d.header = metric_header_vars();
  d.scales = default_anno_scales();
  // Appended, so "Standard" remains available beside "ISO-25", whereas the multileader and table
  // styles below replace the lists.
  d.dim_styles.push_back(metric_dim_style());
  d.mleader_styles = {metric_mleader_style()};
  d.table_styles = {metric_table_style()};
  // Has to follow the assignment of the whole header above, which would overwrite it.
  set_header_text(d.header, "DIMSTYLE", "ISO-25");
  return d;
}

Drawing& drawing_make_mut(SharedDrawing& holder) {
  if (!holder) holder = std::make_shared<Drawing>(new_drawing());
  return cow_make_mut(holder);
}

std::expected<Handle, DocError> take_handle(Drawing& d) {
  // The maximum value is never handed out; it marks the seed as used up, so the increment below
  // cannot wrap.
  if (d.handle_seed == UINT64_MAX) return std::unexpected(DocError::message_of(kHandlesExhausted));
  return Handle{d.handle_seed++};
}

// The seed only rises: with a seed of 256, handle 300 makes it 301 and handle 10 changes nothing.
// The maximum handle exhausts the seed, and take_handle then fails.
void note_handle_in_use(Drawing& d, Handle h) {
  std::uint64_t next = h.value == UINT64_MAX ? UINT64_MAX : h.value + 1;
  if (next > d.handle_seed) d.handle_seed = next;
}

std::expected<Handle, DocError> add_entity(Drawing& d, const Space& space, Common common, EntityKind geometry) {
  auto h = take_handle(d);
  if (!h) return std::unexpected(h.error());
  // Reads the layer name before common is moved into the entity below.
  ensure_layer(d, common.layer);
  EntityStore* store = space_entities_mut(d, space);
  if (!store) return std::unexpected(DocError::message_of("no such space " + space_debug_text(space)));
  store_upsert_entity(*store, Entity{*h, std::move(common), std::move(geometry)});
  return *h;
}

// Returns true only when a layer was added. Names differing only in ASCII case count as the same
// layer, and the existing spelling stays.
bool ensure_layer(Drawing& d, std::string_view name) {
  for (const Layer& l : d.layers)
    if (base::ascii_iequal(l.name, name)) return false;
  d.layers.push_back(new_layer(std::string(name)));
  return true;
}

std::optional<std::string> unused_block_name(const Drawing& d, std::string_view base) {
  // Numbering starts at 1 and takes the first gap: with Part1 and Part3 present, "Part" gives
  // Part2. The bound ends the search with no name.
  for (std::uint64_t n = 1; n <= 1'000'001; ++n) {
    std::string candidate = fmt::format("{}{}", base, n);
    if (!block_by_name(d, candidate)) return candidate;
  }
  return std::nullopt;
}

void strings_from_strs(std::initializer_list<std::string_view> texts, std::vector<std::string>& out) {
  for (std::string_view t : texts) out.emplace_back(t);
}

Drawing::~Drawing() {
  // Sets the release order explicitly. A member left out of this list is still destroyed, but
  // after this body, in reverse order of declaration.
  base::release_in_order(header, objects, layers, linetypes, text_styles, dim_styles, mleader_styles, table_styles,
                         mline_styles, blocks, model, layouts, model_page_setup, model_page_setup_name, current_layout,
                         views, page_setups, vports, ucss, layer_states, groups, plot_style_tables, plot_style_names,
                         constraints, parametric, scales, hidden_handles, warnings, reference_edit, left_out_counts,
                         block_editor_saved);
}

}  // namespace quodra::doc
