// The drafting aids as commands: the ten status-bar toggles, object snap modes,
// isometric drafting and its planes, and the drafting-settings values.
#include "engine/sysvars/drafting_commands.h"

#include <numbers>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "engine/args/call_args.h"
#include "engine/session/operations.h"
#include "engine/session/session_state_json.h"
#include "engine/state/settings.h"
#include "engine/sysvars/sysvar_access.h"

namespace quodra::engine {

namespace {

// Adds one to the current document's change counter. With no document open it does nothing, so the
// commands here also work without a drawing.
void redraw(Session& session) {
  if (DocumentSlot* doc = session.current_document()) ++doc->change_counter;
}

// One body for the on/off settings: the pointer to member picks the flag. A boolean `on` sets it;
// a missing `on`, or one of another type such as {"on": 1}, flips it. The answer carries the value
// after the change.
Json toggle(Session& session, const Json& args, bool Settings::*field, std::string_view name) {
  bool& flag = session.settings.*field;
  // Arguments that are no object give a default iterator here. Comparing that with args.end()
  // would throw, so the next line tests is_object() again before it looks at the iterator.
  const auto on = args.is_object() ? args.find("on") : Json::const_iterator();
  flag = args.is_object() && on != args.end() && on->is_boolean() ? on->get<bool>() : !flag;
  redraw(session);
  return Json{{"on", flag}, {"message", "<" + std::string(name) + (flag ? " on>" : " off>")}};
}

// Field and label are template arguments, so each instantiation is a plain function with the
// handler signature and its address can go into the catalog.
template <bool Settings::*Field, const char* Name>
HandlerResult toggle_api(Session& session, const Json& args) {
  return toggle(session, args, Field, Name);
}

// Named arrays, because a string literal cannot be a template argument of toggle_api.
constexpr char kOrtho[] = "Ortho", kGrid[] = "Grid", kSnap[] = "Snap", kPolar[] = "Polar",
               kOtrack[] = "Object Snap Tracking", kDyn[] = "Dynamic Input", kLw[] = "Lineweight",
               kTransparency[] = "Transparency", kQp[] = "Quick Properties", kCycling[] = "Selection Cycling";

// Switching ortho on clears polar, while switching it off leaves polar alone. The test reads the
// setting after the toggle, since a flip's outcome is not known from the arguments.
HandlerResult ortho_api(Session& session, const Json& args) {
  Json r = toggle(session, args, &Settings::orthomode, kOrtho);
  if (session.settings.orthomode) session.settings.polarmode = false;
  return r;
}

// The mirror of ortho_api: the two are not left on together by these handlers, but both may be
// off.
HandlerResult polar_api(Session& session, const Json& args) {
  Json r = toggle(session, args, &Settings::polarmode, kPolar);
  if (session.settings.polarmode) session.settings.orthomode = false;
  return r;
}

// The abbreviation must be three lower-case letters, because osnap_api compares it with the first
// three letters of a lower-cased word.
struct OsnapModeRow {
  std::uint32_t bit;
  const char* name;
  const char* abbreviation;
};
// Row order decides the order of the names in the answer and is not bit order: 1024 stands right
// after 4. The fourteen bits add up to 16383, so none collides with kSuppress.
constexpr OsnapModeRow kOsnapModes[] = {
    {1, "Endpoint", "end"},   {2, "Midpoint", "mid"},      {4, "Center", "cen"},     {1024, "Geometric Center", "gce"},
    {8, "Node", "nod"},       {16, "Quadrant", "qua"},     {32, "Intersection", "int"}, {4096, "Extension", "ext"},
    {64, "Insertion", "ins"}, {128, "Perpendicular", "per"}, {256, "Tangent", "tan"}, {512, "Nearest", "nea"},
    {2048, "Apparent Intersection", "app"}, {8192, "Parallel", "par"}};
// Turns object snap off while the chosen modes stay stored: 16385 is Endpoint chosen but
// suppressed, and clearing the bit brings Endpoint back.
constexpr std::uint32_t kSuppress = 16384;

// `osmode` replaces the whole value, and a `modes` array replaces it again, so `modes` wins when
// both are given. `on` counts only when neither key is present. No object, or an empty one, flips
// the suppress bit.
HandlerResult osnap_api(Session& session, const Json& args) {
  std::uint32_t& mode = session.settings.osmode;
  if (args.is_object() && !args.empty()) {
    const auto osmode = args.find("osmode"), modes = args.find("modes");
    // The mask keeps the fourteen mode bits and the suppress bit, so 65537 becomes 1. A negative
    // or non-integer value is ignored, but its presence still keeps `on` from being read below.
    if (osmode != args.end() && osmode->is_number_integer() && osmode->get<std::int64_t>() >= 0)
      mode = static_cast<std::uint32_t>(osmode->get<std::int64_t>() & 32767);
    if (modes != args.end() && modes->is_array()) {
      // The list replaces the old modes instead of adding to them. The suppress bit goes too, so
      // an empty list leaves no mode chosen and still answers on.
      mode = 0;
      for (const Json& m : *modes) {
        if (!m.is_string()) continue;
        const std::string t = base::ascii_to_lower(m.get_ref<const std::string&>());
        // compare() below needs three letters to match an abbreviation. "Endpoint" is cut to "end"
        // and sets bit 1; words that match no row are passed over without an error.
        if (t.size() < 3) continue;
        for (const OsnapModeRow& o : kOsnapModes)
          if (t.compare(0, 3, o.abbreviation) == 0) mode |= o.bit;
      }
    }
    if (osmode == args.end() && modes == args.end()) {
      const auto on = args.find("on");
      // The bit means the opposite of `on`: {"on": false} sets it and {"on": true} clears it. An
      // object without a boolean `on` flips it.
      const bool suppress = on != args.end() && on->is_boolean() ? !on->get<bool>() : !(mode & kSuppress);
      mode = suppress ? mode | kSuppress : mode & ~kSuppress;
    }
  } else {
    mode ^= kSuppress;
  }
  redraw(session);
  // Modes are listed even while suppressed: 16385 answers on = false with ["Endpoint"].
  Json names = Json::array();
  for (const OsnapModeRow& o : kOsnapModes)
    if (mode & o.bit) names.push_back(o.name);
  const bool on = !(mode & kSuppress);
  return Json{{"on", on}, {"osmode", mode}, {"modes", names}, {"message", on ? "<Osnap on>" : "<Osnap off>"}};
}

// Each member is handled on its own, and one of the wrong type or out of range is skipped
// silently. An error comes back only when set_system_variable refuses a value that passed the
// checks here.
HandlerResult dsettings_api(Session& session, const Json& args) {
  if (args.is_object() && !args.empty()) {
    // Snap spacing must be above zero in both directions, while grid spacing below may also be
    // zero. Both go through set_system_variable rather than into session.settings, as the spacing
    // belongs to the drawing.
    if (auto it = args.find("snapunit"); it != args.end())
      if (auto p = json_point2(*it); p && p->x > 0 && p->y > 0)
        if (auto r = set_system_variable(session, "SNAPUNIT", Json::array({p->x, p->y})); !r)
          return std::unexpected(r.error());
    if (auto it = args.find("gridunit"); it != args.end())
      if (auto p = json_point2(*it); p && p->x >= 0 && p->y >= 0)
        if (auto r = set_system_variable(session, "GRIDUNIT", Json::array({p->x, p->y})); !r)
          return std::unexpected(r.error());
    // Degrees come in and radians are stored, the factor being pi/180: 45 becomes about 0.7854.
    // Zero and negative angles leave the old value.
    if (auto it = args.find("polarang"); it != args.end() && it->is_number() && it->get<double>() > 0)
      session.settings.polarang = it->get<double>() * 0.017453292519943295;
    // Values from zero up are clamped to 1..100, so 250 gives 100 and 0 gives 1. Negative values
    // are ignored, not raised to 1.
    if (auto it = args.find("gridmajor"); it != args.end() && it->is_number_integer() && it->get<std::int64_t>() >= 0)
      session.settings.gridmajor = static_cast<std::uint32_t>(std::clamp<std::int64_t>(it->get<std::int64_t>(), 1, 100));
  }
  redraw(session);
  // The drafting settings in effect, the drawing's snap and grid spacing included.
  return serialize_settings(drafting_grid_settings(session));
}

// Isometric drafting.
constexpr const char* kPlaneNames[] = {"Left", "Top", "Right"};

}  // namespace

// The three names begin with different letters, so one letter is enough and no word fits two
// planes. The returned index is the position in kPlaneNames.
std::optional<std::uint8_t> parse_iso_plane(std::string_view text) {
  const std::string t = base::ascii_to_lower(base::trim_unicode(text));
  // Empty text is a beginning of every name and would otherwise come out as Left.
  if (t.empty()) return std::nullopt;
  for (std::uint8_t i = 0; i < 3; ++i)
    if (t.size() <= std::string_view(kPlaneNames[i]).size() && base::ascii_to_lower(kPlaneNames[i]).starts_with(t))
      return i;
  return std::nullopt;
}

// Blank text is an error and not Absent, because it names neither "orthographic" nor a plane. No
// plane name begins with "o", so testing "orthographic" first takes nothing away from the planes.
std::expected<PlaneArg, CommandError> read_plane_arg(std::string_view command, const Json& args) {
  const auto text = arg_str(args, "plane");
  if (!text) return PlaneArg::Absent;
  const std::string t = base::ascii_to_lower(base::trim_unicode(*text));
  if (!t.empty() && std::string_view("orthographic").starts_with(t)) return PlaneArg::Orthographic;
  const auto p = parse_iso_plane(*text);
  if (!p) return std::unexpected(invalid_params(command, "`plane` is left, top, right or orthographic"));
  // Absent and Orthographic come before the planes in PlaneArg, so index 1 (Top) becomes
  // enumerator 3. The handlers below subtract the same 2; reordering the enum breaks both
  // directions.
  return static_cast<PlaneArg>(*p + 2);
}

namespace {

// The answer of both isometric commands. The plane is reported even while isometric drafting is
// off, since it stays stored.
Json iso_state_result(bool on, IsoPlane iso) {
  const std::uint8_t plane = iso_plane_index(iso);
  const std::string name = kPlaneNames[plane];
  return Json{{"on", on},
              {"plane", name},
              {"snapstyl", on ? 1 : 0},
              {"snapisopair", plane},
              {"message", on ? "<Isodraft " + name + ">" : std::string("<Isodraft off>")}};
}

// A `plane` member takes precedence, and `on` is read only when it is absent. A bad plane returns
// before any setting changes.
HandlerResult isodraft_command(Session& session, const Json& args) {
  auto p = read_plane_arg("isodraft", args);
  if (!p) return std::unexpected(p.error());
  Settings& s = session.settings;
  if (*p == PlaneArg::Orthographic) {
    // The plane is left as it was, so a later toggle returns to it.
    s.isodraft = false;
  } else if (*p != PlaneArg::Absent) {
    s.isodraft = true;
    s.isoplane = static_cast<IsoPlane>(static_cast<int>(*p) - 2);
  } else {
    const auto on = args.is_object() ? args.find("on") : Json::const_iterator();
    s.isodraft = args.is_object() && on != args.end() && on->is_boolean() ? on->get<bool>() : !s.isodraft;
  }
  redraw(session);
  return iso_state_result(s.isodraft, s.isoplane);
}

// Changes the plane only; whether isometric drafting is on stays as it was.
HandlerResult isoplane_command(Session& session, const Json& args) {
  auto p = read_plane_arg("isoplane", args);
  if (!p) return std::unexpected(p.error());
  // read_plane_arg accepts "orthographic" for both commands, but it is no plane to move to, so it
  // is refused here.
  if (*p == PlaneArg::Orthographic) return std::unexpected(invalid_params("isoplane", "`plane` is left, top or right"));
  Settings& s = session.settings;
  // Without a plane the next one is taken, in the order Left, Top, Right and round again: from
  // Right, (2 + 1) % 3 gives Left.
  s.isoplane = *p == PlaneArg::Absent ? static_cast<IsoPlane>((iso_plane_index(s.isoplane) + 1) % 3)
                                      : static_cast<IsoPlane>(static_cast<int>(*p) - 2);
  redraw(session);
  Json r = iso_state_result(s.isodraft, s.isoplane);
  // The shared message would say "<Isodraft off>" while drafting is off; this command names the
  // new plane either way.
  r["message"] = std::string("<Isoplane ") + kPlaneNames[iso_plane_index(s.isoplane)] + ">";
  return r;
}

// The default is what Enter leads to, as Enter toggles: "Orthographic" while isometric drafting is
// on, otherwise the stored plane.
Prompt isodraft_prompt(const Session& session) {
  const Settings& s = session.settings;
  return prompt_with_default(prompt_with_keywords(new_prompt("Drafting mode?", false, false, true, false, true),
                                                  {"Orthographic", "Left", "Top", "Right"}),
                             s.isodraft ? "Orthographic" : kPlaneNames[iso_plane_index(s.isoplane)]);
}

// Offers the plane that isoplane_command picks on Enter; the two formulas must stay the same.
Prompt isoplane_prompt(const Session& session) {
  const std::string next = kPlaneNames[(iso_plane_index(session.settings.isoplane) + 1) % 3];
  return prompt_with_default(
      prompt_with_keywords(new_prompt("Isometric plane?", false, false, true, false, true), {"Left", "Top", "Right"}),
      next);
}

// One answer, then the structured call: a word names the plane, Enter toggles or goes
// on to the next plane; points and picks are not answers.
StepResult iso_input(Session& session, const CommandInput& in, HandlerResult (*handler)(Session&, const Json&)) {
  if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
  // For Enter the object stays empty, which the handlers read as an absent plane.
  Json args = Json::object();
  if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v)) args["plane"] = k->text;
  else if (const auto* t = std::get_if<CommandInput::Text>(&in.v)) args["plane"] = t->text;
  else if (!std::holds_alternative<CommandInput::Enter>(in.v)) return Step::Continue;
  auto r = handler(session, args);
  if (!r) return std::unexpected(r.error());
  // Only a successful call is echoed, with the same message the structured call returns.
  session_echo(session, (*r)["message"].get<std::string>());
  return Step::Done;
}

StepResult isodraft_input(Session& session, const CommandInput& in) { return iso_input(session, in, &isodraft_command); }
StepResult isoplane_input(Session& session, const CommandInput& in) { return iso_input(session, in, &isoplane_command); }

// ISODRAFT and ISOPLANE at the command line.
class IsoCommand final : public InteractiveCommand {
 public:
  // The flag picks the name, the prompt and the input function, so one class serves both commands.
  // The chosen plane is kept in the session settings, not here.
  explicit IsoCommand(bool plane_only) : plane_only_(plane_only) {}
  std::string_view name() const override { return plane_only_ ? "ISOPLANE" : "ISODRAFT"; }
  Prompt prompt(Session& session) override { return plane_only_ ? isoplane_prompt(session) : isodraft_prompt(session); }
  StepResult input(Session& session, const CommandInput& in) override {
    return plane_only_ ? isoplane_input(session, in) : isodraft_input(session, in);
  }

 private:
  bool plane_only_;
};

std::expected<CommandPtr, CommandError> isodraft_factory(Session&) { return CommandPtr(std::make_unique<IsoCommand>(false)); }
std::expected<CommandPtr, CommandError> isoplane_factory(Session&) { return CommandPtr(std::make_unique<IsoCommand>(true)); }

// Fills the fields the entries share. Factory, aliases, menu path and edits_drawing keep their
// defaults unless the caller sets them afterwards.
CommandSpec catalog_entry(std::optional<std::string_view> shortcut, std::string_view id, std::string_view title,
                 std::string_view args, StructuredHandler handler, bool transparent) {
  CommandSpec e;
  e.shortcut = shortcut;
  e.id = id;
  e.title = title;
  e.argument_text = args;
  e.precondition = &always_ok;
  e.handler = handler;
  e.transparent = transparent;
  return e;
}

}  // namespace

QUODRA_CATALOG_LIST std::vector<CommandSpec> drafting_settings_command_specs() {
  constexpr std::string_view kOn = "{on?: bool}";
  std::vector<CommandSpec> e;
  e.push_back(catalog_entry("F8", "ortho", "Ortho Mode", kOn, &ortho_api, true));
  e.push_back(catalog_entry("F7", "grid", "Grid Display", kOn, &toggle_api<&Settings::gridmode, kGrid>, true));
  e.push_back(catalog_entry("F9", "snap", "Snap Mode", kOn, &toggle_api<&Settings::snapmode, kSnap>, true));
  e.push_back(catalog_entry("F10", "polar", "Polar Tracking", kOn, &polar_api, true));
  e.push_back(catalog_entry("F11", "otrack", "Object Snap Tracking", kOn, &toggle_api<&Settings::otrack, kOtrack>, true));
  e.push_back(catalog_entry("F12", "dynmode", "Dynamic Input", kOn, &toggle_api<&Settings::dynmode, kDyn>, true));
  e.push_back(catalog_entry(std::nullopt, "lwdisplay", "Show/Hide Lineweight", kOn, &toggle_api<&Settings::lwdisplay, kLw>, true));
  // This entry and isoplane carry a handler and a factory; the prompted command ends in the same
  // handler as the structured call.
  CommandSpec iso = catalog_entry(std::nullopt, "isodraft", "Isometric Drafting",
                         "{on?: bool, plane?: \"left\"|\"top\"|\"right\"|\"orthographic\"} (neither: toggle)",
                         &isodraft_command, true);
  iso.factory = &isodraft_factory;
  e.push_back(std::move(iso));
  CommandSpec plane = catalog_entry("F5", "isoplane", "Isometric Plane", "{plane?: \"left\"|\"top\"|\"right\"} (none: the next plane)",
                           &isoplane_command, true);
  plane.factory = &isoplane_factory;
  e.push_back(std::move(plane));
  e.push_back(catalog_entry(std::nullopt, "transparencydisplay", "Show/Hide Transparency", kOn,
                   &toggle_api<&Settings::transparencyDisplay, kTransparency>, false));
  e.push_back(catalog_entry(std::nullopt, "qpmode", "Quick Properties", kOn, &toggle_api<&Settings::qpmode, kQp>, true));
  e.push_back(catalog_entry(std::nullopt, "selectioncycling", "Selection Cycling", kOn,
                   &toggle_api<&Settings::selectionCycling, kCycling>, false));
  CommandSpec os = catalog_entry("F3", "osnap", "Object Snap", "{on?: bool, modes?: [\"end\",\"mid\",...] | osmode?: n}",
                        &osnap_api, true);
  os.aliases = {"os", "ddosnap"};
  e.push_back(std::move(os));
  CommandSpec ds = catalog_entry(std::nullopt, "dsettings", "Drafting Settings...",
                        "{snapunit?: [x,y], gridunit?: [x,y], polarang? (degrees), gridmajor?}", &dsettings_api, false);
  ds.menu_path = {"Tools", "Drafting Settings..."};
  ds.aliases = {"ds", "se"};
  // Set for this entry alone in the list, as its snap and grid spacing belong to the drawing.
  ds.edits_drawing = true;
  e.push_back(std::move(ds));
  return e;
}

}  // namespace quodra::engine
