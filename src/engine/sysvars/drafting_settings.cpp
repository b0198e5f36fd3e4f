// The drafting settings group and the OPTIONS call.
#include "engine/sysvars/drafting_settings.h"

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "base/utf8.h"
#include "engine/args/call_args.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "engine/sysvars/sysvar_access.h"

namespace quodra::engine {

using nlohmann::json;

// Both the reading and the setting of the group go by this table, so a name added here is reported
// and accepted by OPTIONS. The size is repeated in the header; with fewer names than that, the
// rest would be empty strings, and an empty key would count as a member.
const std::array<std::string_view, 57> DRAFTING_SETTINGS_VARS = {
    "OSMODE",        "AUTOSNAP",       "TRACKPATH",       "POLARMODE",      "POLARANG",       "POLARADDANG",
    "POLARDIST",     "SNAPTYPE",       "TEMPOVERRIDES",   "ORTHOMODE",      "SNAPMODE",       "SNAPUNIT",
    "GRIDMODE",      "GRIDUNIT",       "GRIDMAJOR",       "DYNMODE",        "DYNPIFORMAT",    "DYNPICOORDS",
    "DYNPROMPT",     "DYNDIGRIP",      "DYNDIVIS",        "OSNAPHATCH",     "LWDISPLAY",      "PLOTOFFSET",
    "OFFSETGAPTYPE", "QPMODE",         "SELECTIONEFFECT", "SELECTIONPREVIEW", "PREVIEWEFFECT", "PREVIEWFILTER",
    "GRIPS",         "GRIPOBJLIMIT",   "SELECTIONAREA",   "WINDOWAREACOLOR", "CROSSINGAREACOLOR", "SELECTIONAREAOPACITY",
    "PICKSTYLE",     "PICKBOX",        "APERTURE",        "GRIPSIZE",       "CURSORSIZE",     "PICKFIRST",
    "PICKADD",       "PICKDRAG",       "MAXARRAY",        "TRIMEXTENDMODE", "EDGEMODE",       "PROJMODE",
    "OFFSETERASE",   "BLOCKEDITLOCK",  "PSTYLEPOLICY",    "MEASUREINIT",    "DEFPLSTYLE",     "DEFLPLSTYLE",
    "DBLCLKEDIT",    "MTEXTFIT",       "XFADECTL"};

namespace {

// ASCII case and blanks around the key are ignored, so " osmode " is in the group.
bool in_group(std::string_view key) {
  std::string_view t = base::trim_unicode(key);
  for (std::string_view n : DRAFTING_SETTINGS_VARS)
    if (base::ascii_iequal(n, t)) return true;
  return false;
}

CommandError options_error(std::string message) { return CommandError::invalid_params("options", std::move(message)); }

}  // namespace

// A variable that has no value is left out of the object rather than reported as null.
json drafting_settings_json(const Session& session) {
  json out = json::object();
  for (std::string_view n : DRAFTING_SETTINGS_VARS)
    if (auto v = get_system_variable(session, n)) out[std::string(n)] = std::move(*v);
  return out;
}

// Copies field by field instead of assigning the whole struct, which would also overwrite the
// settings that are meant to stay. A new setting is reset only if it gets a line here.
void reset_drafting_settings(Session& session) {
  const Settings d = default_drafting_settings();
  Settings& s = session.settings;
  s.osmode = d.osmode;
  s.autosnap = d.autosnap;
  s.polarmode = d.polarmode;
  s.otrack = d.otrack;
  s.trackpath = d.trackpath;
  s.polarFlags = d.polarFlags;
  s.polarang = d.polarang;
  s.polaraddang = d.polaraddang;
  s.polardist = d.polardist;
  s.polarsnap = d.polarsnap;
  s.tempoverrides = d.tempoverrides;
  s.orthomode = d.orthomode;
  s.snapmode = d.snapmode;
  s.gridmode = d.gridmode;
  s.gridmajor = d.gridmajor;
  s.dynmode = d.dynmode;
  s.dynpiCartesian = d.dynpiCartesian;
  s.dynpiAbsolute = d.dynpiAbsolute;
  s.osnaphatch = d.osnaphatch;
  s.lwdisplay = d.lwdisplay;
  s.plotoffset = d.plotoffset;
  s.offsetgaptype = d.offsetgaptype;
  s.qpmode = d.qpmode;
  s.pickbox = d.pickbox;
  s.aperture = d.aperture;
  s.gripsize = d.gripsize;
  s.cursorsize = d.cursorsize;
  s.pickfirst = d.pickfirst;
  s.pickadd = d.pickadd;
  s.pickdrag = d.pickdrag;
  s.maxarray = d.maxarray;
  s.trimextendmode = d.trimextendmode;
  s.edgemode = d.edgemode;
  s.projmode = d.projmode;
  s.offseterase = d.offseterase;
  s.blockeditlock = d.blockeditlock;
  s.pstylepolicy = d.pstylepolicy;
  s.measureinit = d.measureinit;
  s.defplstyle = d.defplstyle;
  s.deflplstyle = d.deflplstyle;
  s.dblclkedit = d.dblclkedit;
  s.mtextfit = d.mtextfit;
  s.xfadectl = d.xfadectl;
}

// Stops at the first member that is unknown or refused, and puts back the settings copied before
// the first change. The JSON object is walked in key order, so of two bad members the
// alphabetically first is the one reported, whatever order they were written in.
std::expected<void, CommandError> apply_drafting_settings_strict(Session& session, const json& value) {
  if (!value.is_object()) return std::unexpected(options_error("expected an object of profile variables"));
  const Settings backup = session.settings;
  for (auto it = value.begin(); it != value.end(); ++it) {
    // Tested before the set, so that this call cannot be used to change a variable outside the
    // group.
    if (!in_group(it.key())) {
      session.settings = backup;
      return std::unexpected(options_error(it.key() + " is not a profile setting"));
    }
    if (auto r = set_system_variable(session, it.key(), it.value()); !r) {
      session.settings = backup;
      return std::unexpected(options_error("invalid value for " + base::ascii_to_upper(it.key()) + ": " + r.error().text()));
    }
  }
  return {};
}

// Null only reads and adds a hint as the message. An object changes settings and answers with the
// values after the change; an empty one changes none but still raises the change counter.
HandlerResult drafting_settings_api(Session& session, const json& args) {
  if (args.is_null()) {
    json out = drafting_settings_json(session);
    out["message"] = "Options: change profile settings with SETVAR, or OPTIONS {\"NAME\": value}";
    return out;
  }
  if (!args.is_object()) return std::unexpected(options_error("expected an object"));
  bool reset = false;
  // A null `reset` counts as not given. Other types are refused before anything has changed.
  if (auto it = args.find("reset"); it != args.end() && !it->is_null()) {
    if (!it->is_boolean()) return std::unexpected(options_error("`reset` must be true or false"));
    reset = it->get<bool>();
  }
  // Taken before the reset. The strict apply makes its own copy only after it, so its rollback
  // alone would leave the defaults in place when a member is refused.
  const Settings backup = session.settings;
  if (reset) reset_drafting_settings(session);
  // "reset" is no variable of the group and would be refused as a member. Members are applied
  // after the reset, so {"reset": true, "PICKBOX": 5} gives the defaults with a PICKBOX of 5.
  const json members = free_arguments(args, {"reset"});
  if (auto r = apply_drafting_settings_strict(session, members); !r) {
    session.settings = backup;
    return std::unexpected(r.error());
  }
  // Reached only on success; a refused call leaves the counter alone.
  if (DocumentSlot* doc = session.current_document()) ++doc->change_counter;
  return drafting_settings_json(session);
}

void apply_drafting_settings(Session& session, const json& value) {
  if (!value.is_object()) return;
  bool trackpath_given = false, autosnap_set = false;
  for (auto it = value.begin(); it != value.end(); ++it) {
    std::string_view key = base::trim_unicode(it.key());
    // Noted before the value is tried, so a refused TRACKPATH still counts as given.
    if (base::ascii_iequal(key, "TRACKPATH")) trackpath_given = true;
    if (!in_group(key)) continue;
    // One copy for each member, so a refusal undoes that member alone and keeps those accepted
    // before it.
    const Settings before = session.settings;
    if (!set_system_variable(session, it.key(), it.value())) {
      session.settings = before;
      continue;
    }
    if (base::ascii_iequal(key, "AUTOSNAP")) autosnap_set = true;
  }
  // An accepted AUTOSNAP without a TRACKPATH member gets bits 1, 2, 4 and 32 switched on: 8
  // becomes 47. This waits until the loop is over, because TRACKPATH comes after AUTOSNAP in key
  // order.
  if (autosnap_set && !trackpath_given) session.settings.autosnap |= 39u;
  // Runs once, after all members have been tried, and also when none was accepted.
  convert_fresh_drawing_plot_styles(session);
}

QUODRA_CATALOG_LIST std::vector<CommandSpec> options_command_specs() {
  std::vector<CommandSpec> specs;
  // The fields are given by position, so their order must follow the declaration of CommandSpec.
  specs.push_back(CommandSpec{std::nullopt, "options", "Options...", {"Tools", "Options..."}, {"op", "preferences"},
                              "{reset?: bool, OSMODE?, PICKBOX?, APERTURE?, GRIPSIZE?, CURSORSIZE?, PICKFIRST?, "
                              "PICKADD?, PICKDRAG?: 0 (two clicks) | 2 (clicks or drag), …: any profile variable}",
                              nullptr, &always_ok, &drafting_settings_api, false, false});
  return specs;
}

}  // namespace quodra::engine
