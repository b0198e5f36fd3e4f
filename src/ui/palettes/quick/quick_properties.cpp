/*
 * Shows a small floating window with the common properties of the selection and, for a single
 * object, rows for its geometry. Each frame decides whether the panel is wanted, gathers the
 * shared values into the inputs, and lets the rows draw them. A row that is edited leaves one
 * pending edit in the inputs, which becomes a command after the window has ended. The panel's
 * memory holds the selection it was placed for and its position, so a changed selection places it
 * anew. Rotations are shown relative to the drawing's angle settings and converted back when the
 * edit is sent.
 */
#include "ui/palettes/quick/quick_properties.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/utf8.h"
#include "doc/color_names.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/forms/entity_names.h"
#include "engine/session/session.h"
#include "geom/bulge.h"
#include "ui/look/caption_rows.h"
#include "ui/look/combo_box.h"
#include "ui/look/dialog_text_fields.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/theme.h"
#include "ui/look/translation.h"
#include "ui/observe/observe_ui.h"
#include "ui/palettes/quick/quick_memory.h"
#include "ui/palettes/quick/quick_pickers.h"
#include "ui/pickers/colour_picker.h"
#include "ui/settings/ui_state.h"
#include "ui/shell/app_state.h"
#include "ui/shell/run_commands.h"

namespace quodra::ui {

namespace {

using Json = nlohmann::json;
constexpr double kTau = 2 * std::numbers::pi;
// Degrees per radian: multiplying gives degrees, dividing gives radians.
constexpr double kDeg = 180 / std::numbers::pi;
constexpr float kQpControlWidth = 150;

// An angle brought into [0, 2π); 0 for one that is not finite or that rounds up to 2π.
double turn(double r) {
  if (!std::isfinite(r)) return 0;
  r = std::fmod(r, kTau);
  if (r < 0) r += kTau;
  // A tiny negative angle such as -1e-20 becomes exactly 2π when 2π is added, which must read as
  // 0.
  return r >= kTau ? 0 : r;
}

// Starts a table row and leaves the cursor in the value column, so the caller draws the value
// next. The frame padding lines the label up with a framed field beside it.
void label_cell(const char* label) {
  ImGui::TableNextRow();
  ImGui::TableNextColumn();
  ImGui::AlignTextToFramePadding();
  ImGui::PushStyleColor(ImGuiCol_Text, packed(theme_palette()[21]));
  ImGui::TextUnformatted(tr(label));
  ImGui::PopStyleColor();
  ImGui::TableNextColumn();
}

// The row's field is keyed by the row within the selection's id scope, so a new selection
// starts with fresh fields.
std::uint64_t row_key(const char* row) { return ImGui::GetID(row); }

// `row` identifies the input field, while `key` names the property to be changed. The edit is
// replaced only when this row reports a change, so an edit left by an earlier row survives the
// later ones.
void number_row(AppState& app, QuickPropertiesInputs& in, const char* label, const char* row, double value,
                const char* key) {
  std::optional<PendingChange> change;
  caption_distance_row(app.control, label, row_key(row), value, change, key);
  if (change) in.edit = QuickPropertiesEdit{std::move(change->property), std::move(change->value)};
}

void contents_row(AppState& app, QuickPropertiesInputs& in, const char* label, const char* row, const std::string& text,
                  const char* key) {
  label_cell(label);
  if (std::optional<std::string> typed = dialog_text_field(app.control, row_key(row), text, tr(label)))
    in.edit = QuickPropertiesEdit{key, Json(*typed)};
}

// Called for a single object. A kind without a branch here gets no geometry rows, and the panel
// then ends with the linetype.
void geometry_rows(AppState& app, QuickPropertiesInputs& in, const doc::EntityKind& g) {
  const engine::AngleSettings& a = in.angles;
  if (const auto* l = g.get_if<doc::Line>()) {
    // Length and angle are measured in the XY plane: from (0, 0) to (3, 4) gives 5 and about 53.13
    // degrees. Since atan2 can return a negative angle, `turn` makes a line pointing straight down
    // read 270 instead of -90.
    const double dx = l->b.x - l->a.x, dy = l->b.y - l->a.y;
    number_row(app, in, "Length", "len", std::hypot(dx, dy), "length");
    number_row(app, in, "Angle", "ang", turn(std::atan2(dy, dx)) * kDeg, "angle");
  } else if (const auto* c = g.get_if<doc::Circle>()) {
    number_row(app, in, "Center X", "cx", c->center.x, "cx");
    number_row(app, in, "Center Y", "cy", c->center.y, "cy");
    number_row(app, in, "Radius", "r", c->radius, "radius");
    number_row(app, in, "Diameter", "d", 2 * c->radius, "diameter");
    caption_value_row("Area", fmt::format("{:.4f}", std::numbers::pi * c->radius * c->radius));
    // The centre is one value: a typed coordinate keeps the other.
    if (in.edit && (in.edit->key == "cx" || in.edit->key == "cy")) {
      const double v = in.edit->value.get().get<double>();
      // With the centre at (2, 3), typing 5 for X sends "center" as [5, 3].
      const double x = in.edit->key == "cx" ? v : c->center.x, y = in.edit->key == "cy" ? v : c->center.y;
      // JSON has no infinity or NaN, so such a coordinate is sent as null.
      const auto coordinate = [](double d) { return std::isfinite(d) ? Json(d) : Json(nullptr); };
      in.edit = QuickPropertiesEdit{"center", Json::array({coordinate(x), coordinate(y)})};
    }
  } else if (const auto* arc = g.get_if<doc::Arc>()) {
    number_row(app, in, "Radius", "r", arc->radius, "radius");
    number_row(app, in, "Start angle", "sa", arc->start * kDeg, "startAngle");
    number_row(app, in, "End angle", "ea", arc->end * kDeg, "endAngle");
  } else if (const auto* p = g.get_if<doc::LwPolyline>()) {
    const geom::BulgePolyline shape{p->vertices, p->closed};
    caption_value_row("Length", fmt::format("{:.4f}", geom::polyline_length(shape)));
    // An open polyline gets no area row, and the absolute value keeps a negative signed area from
    // showing its sign.
    if (p->closed) caption_value_row("Area", fmt::format("{:.4f}", std::fabs(geom::polyline_area(shape))));
    number_row(app, in, "Global width", "w", p->const_width, "width");
  } else if (const auto* t = g.get_if<doc::Text>()) {
    contents_row(app, in, "Contents", "txt", t->value, "text");
    number_row(app, in, "Height", "h", t->height, "height");
    number_row(app, in, "Rotation", "rot", relative_rotation_degrees(t->rotation, a), "rotation");
  } else if (const auto* m = g.get_if<doc::MText>()) {
    contents_row(app, in, "Contents", "mtxt", m->contents, "text");
    number_row(app, in, "Text height", "h", m->height, "height");
  } else if (const auto* i = g.get_if<doc::Insert>()) {
    caption_value_row("Name", i->block);
    number_row(app, in, "Rotation", "rot", relative_rotation_degrees(i->rotation, a), "rotation");
    number_row(app, in, "Scale", "sc", i->scale.x, "scale");
  } else if (const auto* d = g.get_if<doc::Dimension>()) {
    contents_row(app, in, "Text override", "dt", d->text, "textOverride");
  }
}

}  // namespace

const std::string& entity_layer_name(const doc::Entity& e) { return e.common.layer; }
const std::string& entity_linetype_name(const doc::Entity& e) { return e.common.linetype; }

// Compares each object with the first and stops at the first difference; an empty list gives an
// empty string. The getter returns a reference into the entity, so no names are copied while
// comparing.
std::string common_text_property(std::span<const doc::Entity* const> objects,
                                 const std::string& (*getter)(const doc::Entity&)) {
  if (objects.empty()) return {};
  const std::string& first = getter(*objects.front());
  for (const doc::Entity* e : objects)
    if (getter(*e) != first) return "*VARIES*";
  return first;
}

// No value means either that there are no objects or that their colours differ; a caller that must
// tell these apart has to test the list itself.
std::optional<doc::Color> common_color(std::span<const doc::Entity* const> objects) {
  if (objects.empty()) return std::nullopt;
  const doc::Color& first = objects.front()->common.color;
  for (const doc::Entity* e : objects)
    if (!(e->common.color == first)) return std::nullopt;
  return first;
}

std::string quick_properties_title(std::span<const doc::Entity* const> objects) {
  if (objects.empty()) return {};
  const std::string_view name = engine::entity_display_name(objects.front()->kind);
  // Objects are compared by display name, so different kinds that share a name count as the same.
  // Two objects of one name and one of another give "All (3)" before translation.
  const bool same = std::all_of(objects.begin(), objects.end(),
                                [&](const doc::Entity* e) { return engine::entity_display_name(e->kind) == name; });
  if (same && objects.size() == 1) return std::string(name);
  return fmt::format("{} ({})", tr(same ? name : std::string_view("All")), objects.size());
}

// Works from the pointer when it lies over the canvas, else from the canvas centre. On the default
// 800 by 600 canvas with no pointer the result is (428, 328); a pointer at (790, 590) gives (530,
// 400).
std::array<float, 2> quick_properties_position(std::optional<std::array<float, 4>> canvas,
                                               std::optional<std::array<float, 2>> pointer) {
  const auto [left, top, width, height] = canvas.value_or(std::array<float, 4>{0, 0, 800, 600});
  const float right = left + width, bottom = top + height;
  std::array<float, 2> anchor = {left + width / 2, top + height / 2};
  if (pointer && (*pointer)[0] >= left && (*pointer)[0] <= right && (*pointer)[1] >= top && (*pointer)[1] <= bottom)
    anchor = *pointer;
  // The 270 leaves room for the panel's width of 250 and a gap of 20.
  float x = std::min(anchor[0] + 28, right - 270), y = std::min(anchor[1] + 28, bottom - 200);
  // The left and top limits are applied last, so on a canvas smaller than the reserved room the
  // panel's top left corner stays inside.
  return {std::max(x, left), std::max(y, top)};
}

// The inverse of `relative_rotation_degrees`. The sign is turned before the base is added: with a
// base of 90 degrees, clockwise, a typed 30 becomes -30 + 90 = 60, and 60 is shown as 90 - 60 =
// 30.
base::JsonValue absolute_rotation(double typed_degrees, const engine::AngleSettings& angles) {
  double r = typed_degrees / kDeg;
  if (angles.clockwise) r = -r;
  r += angles.angbase;
  // fmod keeps the sign of its input, hence the added turn below. For an infinite input it gives
  // NaN, which ends up as null.
  r = std::fmod(r, kTau);
  if (r < 0) r += kTau;
  const double degrees = r * kDeg;
  return std::isfinite(degrees) ? Json(degrees) : Json(nullptr);
}

// With a counterclockwise base of 90 degrees, a stored 60 gives -30, shown as 330.
double relative_rotation_degrees(double radians, const engine::AngleSettings& angles) {
  return turn(angles.clockwise ? angles.angbase - radians : radians - angles.angbase) * kDeg;
}

base::JsonValue quick_properties_params(const std::vector<std::string>& handles, const QuickPropertiesEdit& edit,
                                        const engine::AngleSettings& angles) {
  Json value = edit.value.get();
  // Only "rotation" is converted. The keys "angle", "startAngle" and "endAngle" are sent as typed,
  // because their rows show them without the angle settings.
  if (edit.key == "rotation" && value.is_number()) value = absolute_rotation(value.get<double>(), angles).get();
  return Json{{"handles", handles}, {edit.key, std::move(value)}};
}

void quick_properties_rows(AppState& app, QuickPropertiesInputs& in) {
  std::string ids;
  // The comma keeps selections apart: handles 1 and 23 give "1,23,", while 12 and 3 give "12,3,".
  for (const std::string& h : in.handles) ids += h + ",";
  ImGui::PushID(("qp" + ids).c_str());
  label_cell("Color");
  // When the colours differ there is no shared value, and the swatch falls back to ByLayer.
  const doc::Color shown = in.color.value_or(doc::Color::by_layer());
  if (std::optional<doc::Color> c = color_swatch_label("qp_color", shown, true, kQpControlWidth))
    in.edit = QuickPropertiesEdit{"color", Json(doc::color_display_name(*c))};
  observe_item_here("Color", "combobox");
  label_cell("Layer");
  // The list is drawn and the box ended only while the combo is open; the box itself is observed
  // only while it is closed.
  if (begin_combo_box("qp_layer", in.layer.c_str(), {.width = kQpControlWidth})) {
    qp_layer_list(in.layers, in.layer, in.edit);
    end_combo_box();
  } else {
    observe_item_here("Layer", "combobox");
  }
  label_cell("Linetype");
  if (begin_combo_box("qp_lt", in.linetype.c_str(), {.width = kQpControlWidth})) {
    qp_linetype_list(in.linetypes, in.linetype, in.edit);
    end_combo_box();
  } else {
    observe_item_here("Linetype", "combobox");
  }
  if (in.geometry) geometry_rows(app, in, *in.geometry);
  ImGui::PopID();
}

void show_quick_properties(AppState& app, UiState& ui) {
  QuickPropertiesState& stored = quick_memory().properties;
  engine::DocumentSlot* slot = app.session.current_document();
  // Empty when there is no document, so past the `wanted` check `slot` is known to be non-null.
  const std::vector<doc::Handle> selection = slot ? slot->selection : std::vector<doc::Handle>{};
  const bool wanted = !selection.empty() && app.session.settings.qpmode && !session_busy(app.session) &&
                      !app.flags.start_tab && ui.dialog != "qselect";
  if (!wanted) {
    // Forgets the placement, so selecting the same objects again later places the panel afresh.
    if (!stored.handles.empty()) stored = {};
    return;
  }
  // A new placement is kept only once the panel is shown: a selection none of whose
  // objects is found leaves the remembered one as it was.
  QuickPropertiesState state = stored;
  // The handles are compared in order, so the same objects selected in another order count as a
  // new selection.
  const bool placed = state.handles == selection && state.position;
  if (!placed) {
    std::optional<std::array<float, 2>> pointer;
    if (ImGui::IsMousePosValid()) pointer = std::array<float, 2>{ImGui::GetIO().MousePos.x, ImGui::GetIO().MousePos.y};
    state = {selection, quick_properties_position(app.control.canvas_rect ? app.control.canvas_rect() : std::nullopt, pointer)};
  }

  if (!slot->drawing) return;
  const doc::Drawing& d = *slot->drawing;
  std::vector<const doc::Entity*> objects;
  for (doc::Handle h : selection)
    if (const doc::SharedEntity* e = doc::entity_by_handle(d, h); e && *e) objects.push_back(e->get());
  if (objects.empty()) return;

  QuickPropertiesInputs in;
  in.color = common_color(objects);
  // Taken from the whole selection, so the command also receives handles that were not found in
  // the drawing.
  for (doc::Handle h : selection) in.handles.push_back(doc::handle_hex(h));
  in.layer = common_text_property(objects, entity_layer_name);
  in.linetype = common_text_property(objects, entity_linetype_name);
  for (const doc::Layer& l : d.layers) in.layers.push_back(l.name);
  for (const doc::Linetype& l : d.linetypes) in.linetypes.push_back(l.name);
  if (objects.size() == 1) in.geometry = objects.front()->kind;
  in.angles = engine::angle_settings(d.header);

  // ImGui derives the window's id from the part after "###" alone, so it stays the same window
  // when the title changes.
  const std::string title = quick_properties_title(objects) + "###quick_properties";
  // The computed place is only the default: once shown, the window stays where the user
  // moves it until the selection changes.
  if (!placed) ImGui::SetNextWindowPos({(*state.position)[0], (*state.position)[1]}, ImGuiCond_Always);
  // A height of 0 lets the window fit its rows.
  ImGui::SetNextWindowSize({250, 0}, ImGuiCond_Always);
  if (gui::Begin(title.c_str(), nullptr, ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse)) {
    observe_current_window(app.control, "Quick Properties", "dialog");
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, {5, 2});
    if (ImGui::BeginTable("qp_grid", 2)) {
      ImGui::TableSetupColumn("label", ImGuiTableColumnFlags_WidthFixed, 80);
      ImGui::TableSetupColumn("value", ImGuiTableColumnFlags_WidthStretch);
      quick_properties_rows(app, in);
      ImGui::EndTable();
    }
    ImGui::PopStyleVar();
    if (gui::Button(tr("Close"))) in.close = true;
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", tr("Turn Quick Properties off (QPMODE)"));
    observe_item_here("Close", "button");
  }
  // Must be called whatever Begin returned.
  ImGui::End();
  // The commands below may change the drawing, so from here on the code uses what `in` holds and
  // no longer `d` or `objects`.
  stored = std::move(state);

  // A refusal is reported once, by the command runner in the history; the row shows the
  // drawing's value again next frame, so the panel keeps nothing of it.
  if (in.edit) (void)run_command_from_ui(app, "properties.set", quick_properties_params(in.handles, *in.edit, in.angles));
  // Once the setting is off, the next frame finds the panel not wanted and clears its memory.
  if (in.close) (void)run_command_from_ui(app, "qpmode", base::JsonValue(Json{{"on", false}}));
}

}  // namespace quodra::ui
