// The object rows of the properties palette for a selection.
#include "ui/palettes/properties/object_rows.h"

#include <array>
#include <cmath>
#include <numbers>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/entity/sheet_kinds.h"
#include "doc/header_vars.h"
#include "engine/units/unit_format.h"
#include "geom/bulge.h"
#include "ui/bars/viewport_controls.h"
#include "ui/look/translation.h"
#include "ui/palettes/properties/common_values.h"
#include "ui/palettes/properties/property_value_texts.h"

namespace quodra::ui {

using nlohmann::json;

namespace {

constexpr double kRadToDeg = 180.0 / std::numbers::pi;

// JSON has no infinity or NaN, so such a number is written as null.
json number_json(double v) { return std::isfinite(v) ? json(v) : json(nullptr); }

// A header integer, or the fallback when the variable is absent or not an integer.
std::int64_t header_integer(const doc::Drawing& d, std::string_view name, std::int64_t fallback) {
  const doc::HeaderValue* v = doc::header_var(d.header, name);
  const auto* i = v ? std::get_if<std::int64_t>(v) : nullptr;
  return i ? *i : fallback;
}

std::string four(double v) { return fmt::format("{:.4f}", std::isfinite(v) ? v : 0.0); }

// Degrees in [0, 360) of an angle in radians, with four decimals.
std::string degrees_text(double radians) {
  // The remainder keeps the sign of its input, so -90 stays -90 here and becomes 270 through the
  // addition below.
  double d = std::fmod(radians * kRadToDeg, 360.0);
  if (!std::isfinite(d)) d = 0;
  if (d < 0) d += 360.0;
  // Adding 360 to a tiny negative remainder such as -1e-20 rounds to exactly 360, which has to
  // read as 0.
  if (d >= 360.0) d = 0;
  return four(d);
}

// Collects the rows of one object in the order in which they are added. The context is only
// referenced and must outlive this collector, but each edit function copies the handles and values
// it needs, so the finished rows do not depend on either.
struct Rows {
  const ObjectRowContext& c;
  std::vector<ObjectRow> out;

  std::string distance(double v) const { return engine::format_distance(v, c.lunits, c.luprec); }
  json handles() const { return json(c.handles); }

  // A number row that writes {"handles", key: number}.
  void number(std::string_view caption, std::string_view key, std::string shown) {
    // The salt is the key itself, so a key may appear once per object here. The edit expects the
    // commit to hold a double; any other alternative makes std::get throw.
    ObjectRow r{.caption = std::string(caption), .shown = std::move(shown), .widget = RowWidget::Number, .salt = std::string(key)};
    r.edit = [h = handles(), key = std::string(key)](const RowCommit& v) -> std::optional<base::JsonValue> {
      return json{{"handles", h}, {key, number_json(std::get<double>(v))}};
    };
    out.push_back(std::move(r));
  }
  // A number row that writes a whole point, the typed value in place `at`.
  template <std::size_t N>
  void point_part(std::string_view caption, std::string_view salt, std::string_view key, std::array<double, N> p,
                  std::size_t at) {
    // All coordinates share one key, since the command takes the point as a whole, so each row
    // needs its own salt. The point is copied when the row is built: for (3, 7), typing 9 in the Y
    // row sends [3, 9]. Rows kept after the object has moved would send the old X with it.
    ObjectRow r{.caption = std::string(caption), .shown = distance(p[at]), .widget = RowWidget::Number, .salt = std::string(salt)};
    r.edit = [h = handles(), key = std::string(key), p, at](const RowCommit& v) -> std::optional<base::JsonValue> {
      std::array<double, N> q = p;
      q[at] = std::get<double>(v);
      json arr = json::array();
      for (double x : q) arr.push_back(number_json(x));
      return json{{"handles", h}, {key, std::move(arr)}};
    };
    out.push_back(std::move(r));
  }
  void read_only(std::string_view caption, std::string shown) {
    out.push_back(ObjectRow{.caption = std::string(caption), .shown = std::move(shown)});
  }
};

void line_rows(Rows& r, const doc::Line& l) {
  const std::array<double, 2> a{l.a.x, l.a.y}, b{l.b.x, l.b.y};
  r.point_part("Start X", "sx", "start", a, 0);
  r.point_part("Start Y", "sy", "start", a, 1);
  r.point_part("End X", "ex", "end", b, 0);
  r.point_part("End Y", "ey", "end", b, 1);
  // The deltas, length and angle all derive from the two end points. From (0, 0) to (3, 4) the
  // deltas are 3 and 4, the length is 5 and the angle 53.1301. Length and angle send the typed
  // number under their own keys; the new end point is not worked out here.
  const double dx = l.b.x - l.a.x, dy = l.b.y - l.a.y;
  r.read_only("Delta X", r.distance(dx));
  r.read_only("Delta Y", r.distance(dy));
  r.number("Length", "length", r.distance(std::hypot(dx, dy)));
  r.number("Angle", "angle", degrees_text(std::atan2(dy, dx)));
}

void polyline_rows(Rows& r, const doc::LwPolyline& p) {
  const geom::BulgePolyline shape{p.vertices, p.closed};
  r.number("Global width", "width", r.distance(p.const_width));
  r.read_only("Length", r.distance(geom::polyline_length(shape)));
  // An open polyline gets no area row. The absolute value keeps the sign of the computed area out
  // of the text.
  if (p.closed) r.read_only("Area", four(std::fabs(geom::polyline_area(shape))));
  ObjectRow closed{.caption = "Closed", .shown = p.closed ? "Yes" : "No", .widget = RowWidget::Toggle, .salt = "closed"};
  // The shown word is kept in English and translated at drawing time, while the flag carries the
  // state itself, so the edit receives a boolean and no text.
  closed.translate_shown = true;
  closed.flag = p.closed;
  closed.edit = [h = r.handles()](const RowCommit& v) -> std::optional<base::JsonValue> {
    return json{{"handles", h}, {"closed", std::get<bool>(v)}};
  };
  r.out.push_back(std::move(closed));
}

void hatch_rows(Rows& r, const doc::Hatch& h) {
  // Unlike the two number rows below, this one commits a string, the pattern's name.
  ObjectRow pattern{.caption = "Pattern", .shown = h.pattern, .widget = RowWidget::Patterns, .salt = "pattern"};
  pattern.edit = [hs = r.handles()](const RowCommit& v) -> std::optional<base::JsonValue> {
    return json{{"handles", hs}, {"pattern", std::get<std::string>(v)}};
  };
  r.out.push_back(std::move(pattern));
  r.number("Scale", "scale", four(h.scale));
  r.number("Angle", "angle", degrees_text(h.angle));
}

void insert_rows(Rows& r, const doc::Insert& ins) {
  r.read_only("Name", ins.block);
  r.read_only("Position X", r.distance(ins.insert.x));
  r.read_only("Position Y", r.distance(ins.insert.y));
  r.read_only("Position Z", r.distance(ins.insert.z));
  // Shown from the drawing's zero direction and in its sense; the palette turns a typed
  // value back into an absolute angle before it runs the command.
  const double shown = r.c.angles.clockwise ? r.c.angles.angbase - ins.rotation : ins.rotation - r.c.angles.angbase;
  // With a zero direction of 90 degrees, a rotation of 60 shows as 30.0000 clockwise.
  // Counterclockwise the difference is -30, which is folded to 330.0000.
  r.number("Rotation", "rotation", degrees_text(shown));
  r.number("Scale", "scale", four(ins.scale.x));
}

void attdef_position_rows(Rows& r, const doc::AttDef& a) {
  const doc::Text& t = a.text;
  // The alignment point is used only when there is one and the justification refers to a single
  // point. Left baseline text is placed by its insertion point, and Aligned and Fit are stretched
  // between two points, so these show the insertion point too.
  const bool left_baseline = t.halign == doc::TextHAlign::Left && t.valign == doc::TextVAlign::Baseline;
  const bool by_alignment = t.align_pt && !left_baseline && t.halign != doc::TextHAlign::Aligned &&
                            t.halign != doc::TextHAlign::Fit;
  const doc::Vec3 p = by_alignment ? *t.align_pt : t.insert;
  r.read_only("Position X", r.distance(p.x));
  r.read_only("Position Y", r.distance(p.y));
}

template <class T>
std::vector<const T*> all_of(const ObjectRowContext& c) {
  // Gives either one record per selected handle or an empty list, never a part of the selection.
  // Callers can therefore read empty as "not a selection of this kind alone".
  std::vector<const T*> out;
  // The sizes differ when a handle was not found in the drawing; then nothing is returned, because
  // the rows would write to a handle whose values they do not show.
  if (c.selected.empty() || c.selected.size() != c.handles.size()) return {};
  for (const doc::Entity* e : c.selected) {
    const T* t = e->kind.get_if<T>();
    if (!t) return {};
    out.push_back(t);
  }
  return out;
}

template <class T, class TextOf>
std::string common(const std::vector<const T*>& records, TextOf text_of) {
  return common_property_text_plain(std::span<const T* const>(records), text_of);
}


}  // namespace

// The context points into the drawing and owns neither it nor the entities, so it must not be kept
// after the drawing changes or goes away.
ObjectRowContext object_row_context(const doc::Drawing& drawing, std::span<const doc::Handle> handles) {
  ObjectRowContext c;
  c.drawing = &drawing;
  for (doc::Handle h : handles) {
    c.handles.push_back(doc::handle_hex(h));
    // A handle without an entity is still kept in the handle list. The difference in length is how
    // all_of notices it.
    if (const doc::SharedEntity* e = doc::entity_by_handle(drawing, h)) c.selected.push_back(e->get());
  }
  // The fallbacks apply when the drawing lacks the variable or stores it as another type.
  c.lunits = header_integer(drawing, "LUNITS", 2);
  c.luprec = header_integer(drawing, "LUPREC", 4);
  c.angles = engine::angle_settings(drawing.header);
  c.metric = header_integer(drawing, "MEASUREMENT", 0) == 1;
  return c;
}

std::vector<ObjectRow> geometry_rows(const ObjectRowContext& context, const doc::Entity& entity) {
  // An entity has one kind, so at most one branch adds rows; a kind without a branch gives an
  // empty list.
  Rows r{context, {}};
  const doc::EntityKind& k = entity.kind;
  if (const auto* l = k.get_if<doc::Line>()) {
    line_rows(r, *l);
  } else if (const auto* p = k.get_if<doc::Point>()) {
    const std::array<double, 3> at{p->p.x, p->p.y, p->p.z};
    r.point_part("Position X", "px", "position", at, 0);
    r.point_part("Position Y", "py", "position", at, 1);
    r.point_part("Position Z", "pz", "position", at, 2);
  } else if (const auto* c = k.get_if<doc::Circle>()) {
    const std::array<double, 2> at{c->center.x, c->center.y};
    r.point_part("Center X", "cx", "center", at, 0);
    r.point_part("Center Y", "cy", "center", at, 1);
    r.number("Radius", "radius", r.distance(c->radius));
    // Diameter, circumference and area are other views of the radius: a radius of 2 shows 4,
    // 12.5664 and 12.5664. Each sends the typed number unchanged under its own key, so solving for
    // the radius is left to the command.
    r.number("Diameter", "diameter", r.distance(2 * c->radius));
    r.number("Circumference", "circumference", r.distance(geom::kTau * c->radius));
    r.number("Area", "area", four(std::numbers::pi * c->radius * c->radius));
  } else if (const auto* a = k.get_if<doc::Arc>()) {
    r.number("Radius", "radius", r.distance(a->radius));
    r.number("Start angle", "startAngle", degrees_text(a->start));
    r.number("End angle", "endAngle", degrees_text(a->end));
  } else if (const auto* pl = k.get_if<doc::LwPolyline>()) {
    polyline_rows(r, *pl);
  } else if (const auto* h = k.get_if<doc::Hatch>()) {
    hatch_rows(r, *h);
  } else if (const auto* ins = k.get_if<doc::Insert>()) {
    insert_rows(r, *ins);
  } else if (const auto* ad = k.get_if<doc::AttDef>()) {
    attdef_position_rows(r, *ad);
  }
  // The explicit move matters: a member of a local object is not moved on return by itself, and
  // the rows would be copied.
  return std::move(r.out);
}

std::optional<RowSection> viewport_section(const ObjectRowContext& context) {
  // A mixed selection gives an empty list and so no section.
  const std::vector<const doc::Viewport*> vps = all_of<doc::Viewport>(context);
  if (vps.empty()) return std::nullopt;
  // These words are translated before they go into the rows, so the shown text, the offered names
  // and the later comparison all use the same language.
  const std::string yes(tr("Yes")), no(tr("No"));
  const std::vector<ScaleEntry> list = viewport_scale_list(context.metric);
  RowSection s{.title = "Misc", .slot = RowSlot::Viewport};

  ObjectRow lock{.caption = "Display locked", .widget = RowWidget::Names, .salt = "vp_locked"};
  lock.shown = common(vps, [&](const doc::Viewport* v) { return v->locked ? yes : no; });
  lock.names = {yes, no};
  // Choosing what is already shown writes nothing. When the viewports differ, the shown text is
  // the varies marker, which equals neither word, so either choice goes through. Unlike the
  // geometry rows, the edits of this section carry no handles; whoever runs them must supply the
  // viewports.
  lock.edit = [shown = lock.shown, yes](const RowCommit& v) -> std::optional<base::JsonValue> {
    const std::string& chosen = std::get<std::string>(v);
    if (chosen == shown) return std::nullopt;
    return json{{"locked", chosen == yes}};
  };
  s.rows.push_back(std::move(lock));

  const bool any_locked = std::any_of(vps.begin(), vps.end(), [](const doc::Viewport* v) { return v->locked; });
  const bool metric = context.metric;
  ObjectRow standard{.caption = "Standard scale", .salt = "vp_standard"};
  standard.shown = common(vps, [&](const doc::Viewport* v) { return viewport_scale_text(*v, metric); });
  const bool listed = std::any_of(list.begin(), list.end(), [&](const ScaleEntry& e) { return e.label == standard.shown; });
  // The varies marker is not in the scale list either, so it must be excluded first, or viewports
  // with different scales would read as having one custom scale.
  if (standard.shown != kVaries && !listed) standard.shown = std::string(tr("Custom"));
  // One locked viewport is enough to leave both scale rows without widget and edit for the whole
  // selection.
  if (!any_locked) {
    standard.widget = RowWidget::Names;
    for (const ScaleEntry& e : list) standard.names.emplace_back(e.label);
    // The edit runs after this function has returned, so it holds its own copy of the scale list.
    // It looks the label up there and sends the number; a label that is not listed sends nothing.
    standard.edit = [shown = standard.shown, list](const RowCommit& v) -> std::optional<base::JsonValue> {
      const std::string& chosen = std::get<std::string>(v);
      if (chosen == shown) return std::nullopt;
      for (const ScaleEntry& e : list)
        if (e.label == chosen) return json{{"scale", number_json(e.scale)}};
      return std::nullopt;
    };
  }
  s.rows.push_back(std::move(standard));

  ObjectRow custom{.caption = "Custom scale", .salt = "vp_scale"};
  custom.shown = common(vps, [](const doc::Viewport* v) { return viewport_scale_number_text(*v); });
  if (!any_locked) {
    custom.widget = RowWidget::Number;
    // The limit to positive numbers rests on this flag; the edit below passes on the number it is
    // given.
    custom.positive_only = true;
    custom.edit = [](const RowCommit& v) -> std::optional<base::JsonValue> {
      return json{{"scale", number_json(std::get<double>(v))}};
    };
  }
  s.rows.push_back(std::move(custom));
  return s;
}

std::vector<RowSection> attdef_sections(const ObjectRowContext& context) {
  const std::vector<const doc::AttDef*> defs = all_of<doc::AttDef>(context);
  if (defs.empty()) return {};
  const json handles(context.handles);
  // Makes the edit function for one key. The handles are copied twice, into this factory and into
  // each function it returns, so the functions stay valid after the sections are returned.
  auto writes = [handles](std::string key) {
    return [handles, key = std::move(key)](const RowCommit& v) -> std::optional<base::JsonValue> {
      // One writer serves all widgets: a string or boolean is passed on as it is, and a number
      // goes through the check that turns non-finite values into null.
      json value = std::visit([](const auto& x) -> json {
        if constexpr (std::is_same_v<std::decay_t<decltype(x)>, double>) return number_json(x);
        else return json(x);
      }, v);
      return json{{"handles", handles}, {key, std::move(value)}};
    };
  };
  auto row = [&](std::string_view caption, std::string_view key, RowWidget widget, std::string shown) {
    ObjectRow r{.caption = std::string(caption), .shown = std::move(shown), .widget = widget, .salt = fmt::format("attdef.{}", key)};
    r.edit = writes(std::string(key));
    return r;
  };
  // Every selected object is an attribute definition (all_of above).
  auto text = [&](auto field) {
    return common_text_of_objects(context.selected,
                                  [field](const doc::Entity& e) { return field(e.kind.get_if<doc::AttDef>()); });
  };

  RowSection t{.title = "Text", .slot = RowSlot::Attribute};
  t.rows.push_back(row("Tag", "tag", RowWidget::Text, text([](const doc::AttDef* a) { return a->tag; })));
  t.rows.push_back(row("Prompt", "prompt", RowWidget::Text, text([](const doc::AttDef* a) { return a->prompt; })));
  t.rows.push_back(row("Value", "value", RowWidget::Text, text([](const doc::AttDef* a) { return a->text.value; })));
  ObjectRow style = row("Style", "style", RowWidget::Names, text([](const doc::AttDef* a) { return a->text.style; }));
  // The names are copied when the row is built, so a style added later appears only after the rows
  // are built again.
  for (const doc::TextStyle& s : context.drawing->text_styles) style.names.push_back(s.name);
  t.rows.push_back(std::move(style));

  // The list offers the justifications by name; the command takes their codes.
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 13> kJustify = {{
      {"Left", "L"}, {"Center", "C"}, {"Right", "R"}, {"Middle", "M"}, {"Top left", "TL"}, {"Top center", "TC"},
      {"Top right", "TR"}, {"Middle left", "ML"}, {"Middle center", "MC"}, {"Middle right", "MR"},
      {"Bottom left", "BL"}, {"Bottom center", "BC"}, {"Bottom right", "BR"}}};
  ObjectRow justify{.caption = "Justification", .widget = RowWidget::Names, .salt = "attdef.justify"};
  justify.shown = text([](const doc::AttDef* a) { return justification_text(a->text.halign, a->text.valign); });
  justify.translate_shown = true;
  // Only the display is translated; the names in the row stay English. The edit depends on this,
  // because it looks the chosen name up in the table: "Top left" is sent as "TL".
  justify.translate_names = true;
  for (const auto& [name, code] : kJustify) justify.names.emplace_back(name);
  justify.edit = [handles](const RowCommit& v) -> std::optional<base::JsonValue> {
    for (const auto& [name, code] : kJustify)
      if (name == std::get<std::string>(v)) return json{{"handles", handles}, {"justify", code}};
    // A text outside the table, such as a justification that is shown but not offered, makes no
    // edit.
    return std::nullopt;
  };
  t.rows.push_back(std::move(justify));

  const std::int64_t lu = context.lunits, lp = context.luprec;
  t.rows.push_back(row("Height", "height", RowWidget::Number,
                       text([&](const doc::AttDef* a) { return engine::format_distance(a->text.height, lu, lp); })));
  // Rotation and obliquing are converted to degrees without folding, so -30 shows as -30.0000 and
  // not 330.0000. The drawing's zero direction is not applied either, unlike the rotation of a
  // block reference above.
  t.rows.push_back(row("Rotation", "rotation", RowWidget::Number,
                       text([](const doc::AttDef* a) { return four(a->text.rotation * kRadToDeg); })));
  t.rows.push_back(row("Width factor", "widthFactor", RowWidget::Number,
                       text([](const doc::AttDef* a) { return four(a->text.width_factor); })));
  t.rows.push_back(row("Obliquing", "oblique", RowWidget::Number,
                       text([](const doc::AttDef* a) { return four(a->text.oblique * kRadToDeg); })));

  RowSection m{.title = "Misc", .slot = RowSlot::Attribute};
  // Adds one Yes/No row to the second section, so the order of the calls below is the order of the
  // rows. The getter is a plain function pointer, which means the lambdas passed in cannot capture
  // anything.
  auto flag = [&](std::string_view caption, std::string_view key, bool (*of)(const doc::AttDef*)) {
    const auto set = [of](const doc::Entity& e) { return of(e.kind.get_if<doc::AttDef>()); };
    ObjectRow r = row(caption, key, RowWidget::YesNo,
                      common_text_of_objects(context.selected, [&](const doc::Entity& e) { return yes_no_text(set, e); }));
    r.translate_shown = true;
    m.rows.push_back(std::move(r));
  };
  flag("Invisible", "invisible", [](const doc::AttDef* a) { return a->invisible; });
  flag("Constant", "constant", [](const doc::AttDef* a) { return a->constant; });
  flag("Verify", "verify", [](const doc::AttDef* a) { return a->modes.verify; });
  flag("Preset", "preset", [](const doc::AttDef* a) { return a->modes.preset; });
  flag("Lock position", "lockPosition", [](const doc::AttDef* a) { return a->modes.lock_position; });
  // There is no separate flag for this one: the attribute counts as multiline when its multiline
  // part is present.
  flag("Multiple lines", "multipleLines", [](const doc::AttDef* a) { return a->multiline.has_value(); });
  return {std::move(t), std::move(m)};
}

std::vector<ObjectRow> dynamic_property_rows(const doc::DynamicBlockProperties& properties, doc::Handle reference) {
  std::vector<ObjectRow> out;
  const std::string handle = doc::handle_hex(reference);
  for (const doc::DynamicBlockProperty& p : properties.properties) {
    // The caption is a name from the block, so it is not translated. The salt holds both the
    // reference's handle and the property's name, which keeps the widget state of equally named
    // properties on two references apart.
    ObjectRow r{.caption = p.name, .translate_caption = false, .shown = p.value,
                .salt = fmt::format("dynprop.{}.{}", handle, p.name)};
    if (p.editable) {
      // A property with a list of options offers just those; without one, any text can be typed.
      // Both widgets commit a string, so one edit function serves them.
      r.widget = p.options.empty() ? RowWidget::Text : RowWidget::Names;
      r.names = p.options;
      r.edit = [handle, name = p.name, current = p.value](const RowCommit& v) -> std::optional<base::JsonValue> {
        const std::string& text = std::get<std::string>(v);
        if (text == current) return std::nullopt;
        // The key is the singular "handle" with one string, not the list the other rows send,
        // because the values belong to a single block reference.
        return json{{"handle", handle}, {"name", name}, {"value", text}};
      };
    } else {
      // A read-only value is translated for display, which cannot disturb an edit because there is
      // none. An editable value stays as stored, since the edit compares the committed text with
      // it.
      r.translate_shown = true;
    }
    out.push_back(std::move(r));
  }
  return out;
}

}  // namespace quodra::ui
