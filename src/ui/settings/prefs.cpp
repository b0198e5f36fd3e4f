// The stored interface preferences.
#include "ui/settings/prefs.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/json_parse.h"
#include "base/json_text.h"
#include "dxf/drawing_version.h"
#include "ui/settings/languages.h"

namespace quodra::ui {

using nlohmann::json;

namespace {

// Position is the enum value: saving indexes these arrays by the enum and loading casts the found
// index back. The order must match AssistantConsent and AssistantTier, or stored files change
// their meaning.
constexpr std::string_view CONSENT_NAMES[] = {"unasked", "declined", "on"};
constexpr std::string_view TIER_NAMES[] = {"quick", "standard"};
constexpr std::uint32_t kStepLimitMin = 5, kStepLimitMax = 60, kStepLimitDefault = 25;

// Null both for a missing member and for one that is not text, so callers treat the two alike. The
// pointer refers into `doc` and is valid only while that value lives unchanged.
const std::string* text_member(const json& doc, const char* key) {
  auto it = doc.find(key);
  return it != doc.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
}

// Compares case and spaces exactly. A null text is allowed, so the result of text_member can be
// passed straight in.
template <std::size_t N>
std::optional<std::size_t> exact_index(const std::string* text, const std::string_view (&names)[N]) {
  if (!text) return std::nullopt;
  for (std::size_t i = 0; i < N; ++i)
    if (*text == names[i]) return i;
  return std::nullopt;
}

// Each member is read on its own; one that is missing or unusable leaves the value `app` already
// has.
void load_assistant(const json& a, AppPrefs& app) {
  if (auto i = exact_index(text_member(a, "consent"), CONSENT_NAMES)) app.assistant_consent = static_cast<AssistantConsent>(*i);
  // A tier is honoured only from a version that offers both tiers.
  auto tiers = a.find("tiers");
  // save_prefs writes this 2 beside the tier. A file without it, or with 2.0, keeps the current
  // tier even when the tier's name is known.
  const bool two_tiers = tiers != a.end() && tiers->is_number_integer() && tiers->get<std::int64_t>() == 2;
  if (auto i = exact_index(text_member(a, "tier"), TIER_NAMES); i && two_tiers) app.assistant_tier = static_cast<AssistantTier>(*i);
  // Clamping happens in 64 bits before narrowing, so 4294967326 gives 60 instead of wrapping to
  // 30. A limit of 2 becomes 5, while -3 and 25.0 are ignored. Unsigned is tested first because
  // is_number_integer is true for unsigned values too, and a very large one would turn negative as
  // int64.
  if (auto it = a.find("stepLimit"); it != a.end()) {
    if (it->is_number_unsigned())
      app.assistant_step_limit = static_cast<std::uint32_t>(
          std::clamp<std::uint64_t>(it->get<std::uint64_t>(), kStepLimitMin, kStepLimitMax));
    else if (it->is_number_integer() && it->get<std::int64_t>() >= 0)
      app.assistant_step_limit = static_cast<std::uint32_t>(
          std::clamp<std::int64_t>(it->get<std::int64_t>(), kStepLimitMin, kStepLimitMax));
  }
}

// When this holds, save_prefs leaves the whole "assistant" object out. A change to any one of the
// three values writes them all.
bool assistant_is_default(const AppPrefs& app) {
  return app.assistant_consent == AssistantConsent::Unasked && app.assistant_tier == AssistantTier::Quick &&
         app.assistant_step_limit == kStepLimitDefault;
}

}  // namespace

// An empty object rather than JSON null, so a save before any load writes {}.
AppPrefs::AppPrefs() : razivoduz(json::object()) {}

std::string save_prefs(const UiState& ui, const AppPrefs& app) {
  // These keys are written on every save; those below appear only when they differ from a default
  // or hold something. "themeDefault" and "saveFormatDefault" record the defaults the choices were
  // made against. load_ui_state compares them with Forest and Dwg, so a new default has to change
  // in both functions.
  json doc = {{"animations", name_of(ui.animations)},
              {"interfaceLanguage", language_code(ui.interface_language)},
              {"razivoduz", app.razivoduz.get()},
              {"saveFormat", ui.save_format == SaveFormat::Dxf ? "dxf" : "dwg"},
              {"saveFormatDefault", "dwg"},
              {"saveVersion", ui.save_version},
              {"theme", theme_name(ui.theme)},
              {"themeDefault", "forest"}};
  if (!assistant_is_default(app))
    doc["assistant"] = {{"consent", CONSENT_NAMES[static_cast<std::size_t>(app.assistant_consent)]},
                        {"stepLimit", app.assistant_step_limit},
                        {"tier", TIER_NAMES[static_cast<std::size_t>(app.assistant_tier)]},
                        {"tiers", 2}};
  // A NaN speed is never equal, so it counts as a change and is written (as null).
  if (!(app.spacemouse == SpaceMouseSettings{})) doc["spacemouse"] = spacemouse_settings_to_json(app.spacemouse);
  // Without this key, loading leaves the list in `ui` untouched; it does not empty it.
  if (!ui.recent_files.empty()) doc["recentFiles"] = ui.recent_files;
  // Ribbon is written whenever it is in use, toolsets only when workspace_chosen is set. A file
  // without the key thus means that no choice was recorded.
  if (ui.workspace == WorkspaceKind::Ribbon)
    doc["workspace"] = "ribbon";
  else if (app.workspace_chosen)
    doc["workspace"] = "toolsets";
  if (ui.last_lisp_dir) doc["lispDir"] = *ui.last_lisp_dir;
  return base::json_text(doc);
}

// The first known member whose value has a type this version never writes there.
// "spacemouse" is not among them: what cannot be read there leaves the defaults,
// without a word, and is written over at the next save like any default.
std::optional<std::string> prefs_type_problem(const json& doc) {
  // With several wrong members, the order of this table decides which is reported, not the order
  // in the file. A stored null counts as a wrong type.
  static constexpr std::pair<const char*, json::value_t> kTypes[] = {
      {"animations", json::value_t::string},        {"interfaceLanguage", json::value_t::string},
      {"saveFormat", json::value_t::string},        {"saveFormatDefault", json::value_t::string},
      {"saveVersion", json::value_t::string},       {"theme", json::value_t::string},
      {"themeDefault", json::value_t::string},      {"workspace", json::value_t::string},
      {"lispDir", json::value_t::string},           {"recentFiles", json::value_t::array},
      {"assistant", json::value_t::object}};
  // For {"theme": 3} the message says that `theme` holds number where string was expected.
  // json(type) builds an empty value of the expected type just to get its name.
  for (const auto& [key, type] : kTypes)
    if (auto it = doc.find(key); it != doc.end() && it->type() != type)
      return fmt::format("the preference `{}` holds {} where {} was expected", key, it->type_name(),
                         json(type).type_name());
  return std::nullopt;
}

// Text that is not a JSON object returns before `ui` or `app` is touched. A member of the wrong
// type does not stop the load: it is skipped, the rest is applied and the problem is returned at
// the end. A returned message therefore does not mean that nothing changed.
std::optional<std::string> load_ui_state(UiState& ui, AppPrefs& app, std::string_view text) {
  auto parsed = base::parse_json_as<json>(text);
  if (!parsed) return "the preferences are not JSON: " + parsed.error();
  if (!parsed->is_object()) return std::string("the preferences are not a JSON object");
  const json& doc = *parsed;
  std::optional<std::string> problem = prefs_type_problem(doc);

  // Taken over whatever its type and written back by save_prefs; nothing here looks inside it.
  if (auto it = doc.find("razivoduz"); it != doc.end()) app.razivoduz = *it;
  if (auto it = doc.find("spacemouse"); it != doc.end())
    if (auto s = checked_spacemouse_settings(*it)) app.spacemouse = *s;  // else the defaults stay

  // A stored theme or save format counts only when it was chosen against this
  // version's default; older versions stored their own default as a choice.
  const std::string* theme_default = text_member(doc, "themeDefault");
  // A file with "theme" set to "dark" but no "themeDefault" leaves the theme as it is.
  if (theme_default && theme_from_name(*theme_default) == Theme::Forest)
    if (const std::string* t = text_member(doc, "theme"))
      if (auto theme = theme_from_name(*t)) ui.theme = *theme;
  if (const std::string* a = text_member(doc, "animations"))
    if (auto anim = parse_animation_pref(*a)) ui.animations = *anim;
  if (const std::string* code = text_member(doc, "interfaceLanguage"))
    if (auto lang = language_from_code(*code)) ui.interface_language = *lang;
  const std::string* format_default = text_member(doc, "saveFormatDefault");
  if (format_default && save_format_from_name(*format_default) == SaveFormat::Dwg)
    if (const std::string* f = text_member(doc, "saveFormat"))
      if (auto format = save_format_from_name(*f)) ui.save_format = *format;
  if (const std::string* v = text_member(doc, "saveVersion")) {
    if (std::string year = dxf::version_year_of(*v); !year.empty()) ui.save_version = std::move(year);
  }
  if (auto it = doc.find("recentFiles"); it != doc.end() && it->is_array()) {
    // Cleared only once an array is found, so a wrong type keeps the current list.
    ui.recent_files.clear();
    for (const json& f : *it) {
      // The limit counts entries kept, not entries read, so empty texts and other types use up no
      // place. The earliest entries win.
      if (ui.recent_files.size() == kRecentFilesLimit) break;
      if (f.is_string() && !f.get_ref<const std::string&>().empty()) ui.recent_files.push_back(f.get<std::string>());
    }
  }
  if (auto it = doc.find("assistant"); it != doc.end() && it->is_object()) load_assistant(*it, app);
  // With workspace_from_file set, the stored workspace is ignored and workspace_chosen is not set
  // here.
  if (!app.workspace_from_file)
    if (const std::string* w = text_member(doc, "workspace"))
      if (auto kind = workspace_kind_from_name(*w)) {
        apply_workspace_kind(ui, *kind);
        // Set even when the stored kind is already in use, unlike in the options command. Without
        // it the next save would drop a stored "toolsets".
        app.workspace_chosen = true;
      }
  // An empty path counts as none, so last_lisp_dir is not replaced by an empty text.
  if (const std::string* dir = text_member(doc, "lispDir"); dir && !dir->empty()) ui.last_lisp_dir = *dir;
  return problem;
}

}  // namespace quodra::ui
