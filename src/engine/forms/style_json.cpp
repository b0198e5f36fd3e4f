// Style record forms.
#include "engine/forms/style_json.h"

#include <array>

#include <nlohmann/json.hpp>

#include "base/json_text.h"
#include "engine/forms/color_json.h"
#include "engine/forms/emitter.h"
#include "engine/forms/form_parts.h"
#include "engine/forms/json_helpers.h"

namespace quodra::engine {

using nlohmann::json;

// Adds one record to the end of sink and keeps what is already there, which layer_list_json relies
// on. The keys come out in call order, unlike those of the JSON values built further down.
void write_layer_json(const doc::Layer& l, std::string& sink) {
  forms::TextEmitter e(sink);
  e.begin_object();
  forms::kstr(e, "name", l.name);
  forms::kcolor(e, "color", l.color);
  forms::kstr(e, "linetype", l.linetype);
  // The lineweight writer takes no key, so the key must be written directly before it.
  e.key("lineweight");
  forms::lineweight(e, l.lineweight);
  forms::kbool(e, "on", l.on);
  forms::kbool(e, "frozen", l.frozen);
  forms::kbool(e, "locked", l.locked);
  forms::kbool(e, "plot", l.plot);
  forms::ku64(e, "transparency", l.transparency);
  forms::kstr(e, "description", l.description);
  forms::kstr(e, "plotStyle", l.plot_style);
  forms::kbool(e, "vpFreezeNew", l.vp_freeze_new);
  e.end_object();
}

std::string layer_list_json(std::span<const doc::Layer> layers) {
  std::string out = "[";
  for (std::size_t i = 0; i < layers.size(); ++i) {
    // The comma precedes each record but the first, so none trails: two layers give
    // [record,record], and no layers leave just the brackets.
    if (i) out += ',';
    write_layer_json(layers[i], out);
  }
  out += ']';
  return out;
}

// Adds to sink in the same way as the layer writer, so the caller clears the string if it wants
// the record alone.
void write_anno_scale_json(const doc::AnnoScale& s, std::string& sink) {
  forms::TextEmitter e(sink);
  e.begin_object();
  forms::kstr(e, "name", s.name);
  forms::kreal(e, "paperUnits", s.paper_units);
  forms::kreal(e, "drawingUnits", s.drawing_units);
  e.end_object();
}

base::JsonValue serialize_dim_style(const doc::DimStyle& style) {
  // The list of fields lives in doc::dim_style_to_value, so a new field belongs there. The copy
  // made here replaces non-finite reals before the value is wrapped.
  return base::JsonValue(base::json_finite_copy(doc::dim_style_to_value(style)));
}

base::JsonValue mleader_style_to_json_value(const doc::MLeaderStyle& s) {
  // nlohmann::json reads a braced list as an object when each entry is a pair that starts with a
  // string. The order of the entries does not matter, since the object sorts its keys:
  // "annotative" comes out first.
  return base::JsonValue(json{{"name", s.name},
                              {"arrowSize", json_number_or_null(s.arrow_size)},
                              {"textHeight", json_number_or_null(s.text_height)},
                              {"landingGap", json_number_or_null(s.landing_gap)},
                              {"dogleg", json_number_or_null(s.dogleg)},
                              {"textStyle", s.text_style},
                              {"annotative", s.annotative}});
}

base::JsonValue cell_border_to_json(const doc::CellBorder& b) {
  // get() takes the json out of its wrapper so that it can be nested as a plain member.
  return base::JsonValue(json{{"visible", b.visible},
                              {"color", engine::color_to_json(b.color).get()},
                              {"lineweight", lineweight_json_value(b.lineweight).get()}});
}

// All six borders are written, including those that are not visible; visibility is a flag inside
// each border.
base::JsonValue cell_borders_to_json(const doc::CellBorders& b) {
  return base::JsonValue(json{{"top", cell_border_to_json(b.top).get()},
                              {"insideH", cell_border_to_json(b.inside_h).get()},
                              {"bottom", cell_border_to_json(b.bottom).get()},
                              {"left", cell_border_to_json(b.left).get()},
                              {"insideV", cell_border_to_json(b.inside_v).get()},
                              {"right", cell_border_to_json(b.right).get()}});
}

base::JsonValue cell_format_to_json(doc::CellFormat f) {
  // The order must match the numbers of the CellFormat enumerators: 2 gives "percent". at() throws
  // std::out_of_range for a number above 3, so a new format needs a new name and a larger array
  // size.
  static constexpr std::array<const char*, 4> names = {"general", "decimal", "percent", "text"};
  return base::JsonValue(json(names.at(static_cast<std::size_t>(f))));
}

// "fill" is present in each style and is null when no fill is set, so a reader can tell "no fill"
// without testing for the key.
base::JsonValue cell_style_to_json(const doc::CellStyle& s) {
  return base::JsonValue(json{{"name", s.name},
                              {"textStyle", s.text_style},
                              {"textHeight", json_number_or_null(s.text_height)},
                              {"textColor", engine::color_to_json(s.text_color).get()},
                              {"fill", s.fill ? engine::color_to_json(*s.fill).get() : json(nullptr)},
                              {"align", s.align},
                              {"marginH", json_number_or_null(s.margin_h)},
                              {"marginV", json_number_or_null(s.margin_v)},
                              {"borders", cell_borders_to_json(s.borders).get()},
                              {"format", cell_format_to_json(s.format).get()},
                              {"precision", s.precision},
                              {"merge", s.merge}});
}

base::JsonValue table_style_to_json_value(const doc::TableStyle& s) {
  // `cellStyles` only when the style has some.
  json out{{"name", s.name},
           {"textHeight", json_number_or_null(s.text_height)},
           {"margin", json_number_or_null(s.margin)},
           {"title", s.title},
           {"header", s.header}};
  if (!s.cell_styles.empty()) {
    // Cell styles keep their order in the array. That order is the only one carried over from the
    // source, as the keys around it are sorted.
    json cells = json::array();
    for (const auto& c : s.cell_styles) cells.push_back(cell_style_to_json(c).get());
    out["cellStyles"] = std::move(cells);
  }
  return base::JsonValue(std::move(out));
}

}  // namespace quodra::engine
