// The object listing.
#include "engine/cmd/inquiry/object_listing.h"

#include <cmath>
#include <memory>

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "engine/args/call_args.h"
#include "engine/args/result_echo.h"
#include "engine/cmd/inquiry/point_inquiry.h"
#include "engine/cmd/inquiry/inquiry_helpers.h"
#include "engine/forms/entity_json.h"
#include "engine/forms/entity_names.h"
#include "engine/pick/entity_heights.h"
#include "engine/selection/object_selection.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "engine/units/unit_format.h"
#include "engine/units/units_format_settings.h"
#include "geom/bulge.h"

namespace quodra::engine {

namespace {

// Formats values with one set of unit settings, so the lines of a report agree. The initial values
// are placeholders that list_report overwrites from the drawing before it formats anything.
struct Units {
  std::int64_t lu = 2, lp = 4, au = 0, ap = 0;
  std::string len(double v) const { return format_distance(v, lu, lp); }
  std::string ang(double v) const { return format_angle(v, au, ap); }
  std::string xyz(double x, double y, double z) const { return fmt::format("X={}  Y={}  Z={}", len(x), len(y), len(z)); }
};

// The line break goes in front of the text, so a report never ends in one and list_api can join
// reports with its own separator. The indent must not be negative, since it is cast to an unsigned
// count.
void line(std::string& out, int indent, std::string_view text) {
  out += '\n';
  out.append(static_cast<std::size_t>(indent), ' ');
  out += text;
}

}  // namespace

std::string list_report(const Session& session, doc::Handle handle) {
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return {};
  const doc::Drawing& d = *slot->drawing;
  // Filled in by the lookup below, which searches model space and the layouts; it decides the
  // "Space" line.
  bool model = false;
  const doc::Entity* found = entity_in_any_space(d, handle, &model);
  if (!found) return {};
  const doc::Entity& e = *found;
  const UnitsFormatSettings settings = units_format_settings(d);
  Units u;
  u.lu = settings.lunits;
  u.lp = settings.luprec;
  u.au = settings.angles.aunits;
  u.ap = settings.auprec;

  // The first row is built directly because line() would put a line break ahead of it.
  std::string out(18, ' ');
  out += fmt::format("{}     Layer: \"{}\"", entity_dxf_name(e.kind), e.common.layer);
  line(out, 28, fmt::format("Space: {}", model ? "Model space" : "Paper space"));
  line(out, 19, "Handle = " + doc::handle_hex(e.handle));

  if (const auto* l = e.kind.get_if<doc::Line>()) {
    const double dx = l->b.x - l->a.x, dy = l->b.y - l->a.y, dz = l->b.z - l->a.z;
    line(out, 14, "from point, " + u.xyz(l->a.x, l->a.y, l->a.z));
    line(out, 16, "to point, " + u.xyz(l->b.x, l->b.y, l->b.z));
    // The length takes in all three deltas while the angle uses dx and dy alone: deltas 3, 4, 12
    // give hypot(5, 12) = 13, at the same angle as a flat 3, 4 line.
    line(out, 10, fmt::format("Length = {},  Angle in XY Plane = {}", u.len(std::hypot(std::hypot(dx, dy), dz)),
                              u.ang(plane_angle(dy, dx))));
    line(out, 10, fmt::format("Delta X = {},  Delta Y = {},  Delta Z = {}", u.len(dx), u.len(dy), u.len(dz)));
  } else if (const auto* c = e.kind.get_if<doc::Circle>()) {
    line(out, 12, "center point, " + u.xyz(c->center.x, c->center.y, c->center.z));
    line(out, 12, "radius " + u.len(c->radius));
    line(out, 5, "circumference " + u.len(c->radius * geom::kTau));
    line(out, 13, "area " + u.len(c->radius * c->radius * geom::kPi));
  } else if (const auto* a = e.kind.get_if<doc::Arc>()) {
    line(out, 12, "center point, " + u.xyz(a->center.x, a->center.y, a->center.z));
    line(out, 12, "radius " + u.len(a->radius));
    line(out, 12, "start angle " + u.ang(a->start));
    line(out, 14, "end angle " + u.ang(a->end));
  } else if (const auto* p = e.kind.get_if<doc::LwPolyline>()) {
    line(out, 12, p->closed ? "Closed" : "Open");
    line(out, 4, "Constant width    " + u.len(p->const_width));
    const geom::BulgePolyline shape{p->vertices, p->closed};
    // Only a closed polyline reports an area, unlike object_area_perimeter, which also gives one
    // for an open polyline. The absolute value removes the sign that comes from the winding
    // direction.
    if (p->closed) {
      line(out, 13, "area   " + format_drawing_length(session, std::fabs(geom::polyline_area(shape))));
      line(out, 8, "perimeter   " + format_drawing_length(session, geom::polyline_length(shape)));
    } else {
      line(out, 11, "length   " + format_drawing_length(session, geom::polyline_length(shape)));
    }
    // Measured along the extrusion: a polyline drawn from below lies at minus its
    // elevation; a tilted one reports the stored value.
    const double z = entity_z_at(e, 0, 0).value_or(p->elevation);
    line(out, 8, "elevation   " + u.len(z));
    // The vertices are 2D, so each one is listed with the single z worked out above.
    for (const geom::PolyVertex& v : p->vertices) line(out, 10, "at point  " + u.xyz(v.p.x, v.p.y, z));
  } else if (const auto* t = e.kind.get_if<doc::Text>()) {
    line(out, 12, fmt::format("Style = \"{}\"", t->style));
    line(out, 7, "start point, " + u.xyz(t->insert.x, t->insert.y, t->insert.z));
    line(out, 10, "height " + u.len(t->height));
    line(out, 11, "text " + t->value);
    line(out, 8, "rotation angle " + u.ang(t->rotation));
  } else {
    // Kinds without a layout of their own, such as ellipses, hatches and regions, are written out
    // as JSON text, so a new entity kind is still listed without a change here.
    line(out, 10, entity_kind_json_text(e.kind));
  }
  return out;
}

HandlerResult list_api(Session& session, const Json& args) {
  auto handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  std::string message;
  for (std::size_t i = 0; i < handles->size(); ++i) {
    // The separator goes before each report except the first, even when a report comes back empty.
    // With no handles the message is an empty string.
    if (i) message += "\n\n";
    message += list_report(session, (*handles)[i]);
  }
  return Json{{"message", message}};
}

namespace {

// LIST echoes each report line by line, the reports one after another without the blank
// line that separates them in the structured answer.
class ListCommand final : public InteractiveCommand {
 public:
  std::string_view name() const override { return "LIST"; }
  Prompt prompt(Session&) override { return object_selection_prompt(selection_); }

  StepResult start(Session& s) override {
    // This must run before prompt() or input(), which both work on selection_. If the new
    // selection is already complete, the reports are echoed at once and the command ends without
    // asking for objects.
    selection_ = new_object_selection(s);
    if (!selection_.done) return Step::Continue;
    echo_reports(s, selection_.selected);
    return Step::Done;
  }

  StepResult input(Session& s, const CommandInput& in) override {
    // A step has three outcomes here: a finished selection is reported, an empty one ends the
    // command silently, and anything else keeps the prompt open for more picks.
    SelectionStep step = select_objects_step(selection_, s, in);
    if (const auto* done = std::get_if<SelectionStep::Done>(&step.v)) {
      echo_reports(s, done->handles);
      return Step::Done;
    }
    if (std::holds_alternative<SelectionStep::Nothing>(step.v)) return Step::Done;
    return Step::Continue;
  }

 private:
  static void echo_reports(Session& s, const std::vector<doc::Handle>& handles) {
    // Each report is wrapped in the same {message} shape that list_api returns, but one object at
    // a time, so no separator is needed.
    for (doc::Handle h : handles) echo_result_message(s, Json{{"message", list_report(s, h)}});
  }

  ObjectSelection selection_;
};

// The session is not used here; the command reads it in start().
std::expected<CommandPtr, CommandError> new_list_command(Session&) { return std::make_unique<ListCommand>(); }

}  // namespace

// The factory serves the interactive command and the handler the structured call. Both take their
// text from list_report, so a change to the layout shows up in both.
QUODRA_CATALOG_LIST CommandSpec list_entry() {
  CommandSpec s;
  s.id = "list";
  s.title = "List";
  s.menu_path = {"Tools", "Inquiry", "List"};
  s.aliases = {"li", "ls"};
  s.argument_text = "{handles?}";
  s.factory = &new_list_command;
  s.precondition = &require_document;
  s.handler = &list_api;
  return s;
}

}  // namespace quodra::engine
