// The system-variable name tables, value readers and process-wide values.
#include "engine/sysvars/sysvar_tables.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/number_syntax.h"
#include "doc/dim_style.h"
#include "doc/header_vars.h"
#include "doc/store_walks.h"
#include "base/utf8.h"
#include "engine/args/call_args.h"
#include "engine/session/session.h"
#include "engine/sysvars/drafting_settings.h"
#include "engine/sysvars/drawing_rules.h"
#include "engine/units/unit_parse.h"

namespace quodra::engine {

using nlohmann::json;

// Only ASCII letters change case, so other letters keep their bytes. Code that compares names with
// ==, such as is_hidden_path_variable, needs a name in this form first.
std::string normalize_sysvar_name(std::string_view name) { return base::ascii_to_upper(base::trim_unicode(name)); }

const std::array<std::string_view, 18> READ_ONLY_SYSVARS = {
    "CMDNAMES", "DWGNAME",     "DWGPREFIX", "DWGTITLED", "CMDACTIVE", "PLATFORM", "CDATE",   "DATE",    "DBMOD",
    "BLOCKEDITOR", "LASTPOINT", "VIEWCTR",  "VIEWSIZE",  "EXTMIN",    "EXTMAX",   "UNDOCTL", "UNDOMARKS", "PSTYLEMODE"};

// Case does not matter here but blanks do: "date" is found and " date " is not, so text as typed
// has to be trimmed first.
bool is_read_only_sysvar(std::string_view name) {
  return std::any_of(READ_ONLY_SYSVARS.begin(), READ_ONLY_SYSVARS.end(),
                     [&](std::string_view n) { return base::ascii_iequal(n, name); });
}

// An empty result also tells the caller that the name is not a dimension variable.
std::optional<std::string_view> dimvar_field(std::string_view name) {
  const doc::DimVariable* v = doc::find_dim_variable(name);
  return v ? std::optional<std::string_view>(v->field) : std::nullopt;
}

// A new name goes in at its sorted place, and the size in the type changes with it. With one name
// too few the last element would be an empty view, which sorts before every name and makes the
// SortedAndSized test fail.
const std::array<std::string_view, 46> DRAWING_SYSVARS = {
    "ANGBASE",  "ANGDIR",   "ANNOALLVISIBLE", "ARRAYASSOCIATIVITY", "ATTMODE",     "AUNITS",
    "AUPREC",   "CANNOSCALE", "CECOLOR",      "CELTSCALE",          "CELTYPE",     "CELWEIGHT",
    "CLAYER",   "CMLEADERSTYLE", "CMLSTYLE",  "CONSTRAINTINFER",    "CTABLESTYLE", "DIMSTYLE",
    "ELEVATION", "FILLETRAD", "FILLMODE",     "HPANNOTATIVE",       "HPASSOC",     "HPGAPTOL",
    "HPISLANDDETECTION", "HPORIGIN", "HPORIGINMODE", "HPSEPARATE",  "INSBASE",     "LIMMAX",
    "LIMMIN",   "LTSCALE",  "LUNITS",         "LUPREC",             "MEASUREMENT", "MIRRTEXT",
    "PDMODE",   "PDSIZE",   "PLINEWID",       "PSLTSCALE",          "SNAPANG",     "SNAPBASE",
    "TEXTSIZE", "TEXTSTYLE", "THICKNESS",     "TRACEWID"};

// The order is the listing order and not alphabetical, so sorting the table would reorder the
// listing. A name here need not be settable: UNDOCTL, UNDOMARKS, LASTPOINT and PSTYLEMODE are in
// READ_ONLY_SYSVARS too.
const std::array<std::string_view, 77> APP_SYSVARS = {
    "AUDITCTL",      "ATTREQ",        "OSMODE",        "OSNAPHATCH",       "ANNOAUTOSCALE",  "ORTHOMODE",
    "POLARMODE",     "POLARANG",      "POLARADDANG",   "POLARDIST",        "SNAPTYPE",       "AUTOSNAP",
    "TRACKPATH",     "QNEWTEMPLATE",  "GRIDMODE",      "SNAPMODE",         "SNAPSTYL",       "SNAPISOPAIR",
    "SNAPUNIT",      "GRIDUNIT",      "UNDOCTL",       "UNDOMARKS",        "GRIDMAJOR",      "DYNDIGRIP",
    "DYNDIVIS",      "DYNMODE",       "DYNPIFORMAT",   "DYNPICOORDS",      "DYNPROMPT",      "LWDISPLAY",
    "PLOTTRANSPARENCYOVERRIDE", "PLOTOFFSET", "SELECTIONCYCLING", "SELECTSIMILARMODE", "OBJECTISOLATIONMODE",
    "QPMODE",        "HIGHLIGHT",     "SELECTIONEFFECT", "SELECTIONPREVIEW", "PREVIEWEFFECT", "PREVIEWFILTER",
    "GRIPS",         "GRIPOBJLIMIT",  "SELECTIONAREA", "WINDOWAREACOLOR",  "CROSSINGAREACOLOR", "SELECTIONAREAOPACITY",
    "PICKBOX",       "APERTURE",      "PICKFIRST",     "ACADLSPASDOC",     "CMDECHO",        "FILEDIA",
    "PICKADD",       "PICKDRAG",      "PICKSTYLE",     "GRIPSIZE",         "CURSORSIZE",     "MAXARRAY",
    "OFFSETGAPTYPE", "ZOOMFACTOR",    "VIEWTWIST",     "MEASUREINIT",      "LASTPOINT",      "FONTALT",
    "FONTFALLBACK",  "SAVETIME",      "SAVEFILEPATH",  "ISAVEBAK",         "TRIMEXTENDMODE", "EDGEMODE",
    "PROJMODE",      "OFFSETERASE",   "XFADECTL",      "PSTYLEMODE",       "DEFPLSTYLE",     "DEFLPLSTYLE"};

// The comparison is exact, so "dwgprefix" gives false; pass the name through normalize_sysvar_name
// first.
bool is_hidden_path_variable(std::string_view name) {
  return assistant_file_flag() && (name == "DWGPREFIX" || name == "QNEWTEMPLATE" || name == "SAVEFILEPATH");
}

// Outside an assistant call the stored text comes back unchanged. Inside one, "D:\Saves\" gives
// empty text, since nothing follows the last separator.
std::string caller_visible_path(std::string_view stored) {
  if (!assistant_file_flag()) return std::string(stored);
  // Both kinds of slash count on every platform, so a drawing path written elsewhere is cut as
  // well.
  std::size_t cut = stored.find_last_of("/\\");
  std::string_view last = cut == std::string_view::npos ? stored : stored.substr(cut + 1);
  // "C:plan.dwg" has a drive but no slash, so the cut above leaves it whole; dropping two
  // characters here gives "plan.dwg".
  if (last.size() >= 2 && last[1] == ':' && ((last[0] >= 'A' && last[0] <= 'Z') || (last[0] >= 'a' && last[0] <= 'z')))
    last.remove_prefix(2);
  // Trimming comes after the drive is dropped, so "C: plan.dwg" also gives "plan.dwg", and " .. "
  // is recognised by the next test.
  last = base::trim_unicode(last);
  // These two name a folder and not a file, so there is no file name to show.
  if (last == "." || last == "..") return {};
  return std::string(last);
}

// A JSON float gives none even when it is whole: 3.0 passes none of the tests below.
std::optional<std::int64_t> sysvar_int_value(const json& v) {
  if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
  // This test must come before is_number_integer, which is true for unsigned numbers as well;
  // there, 2^63 would be converted to a negative value.
  if (v.is_number_unsigned()) {
    std::uint64_t u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(u);
  }
  if (v.is_number_integer()) return v.get<std::int64_t>();
  if (v.is_string()) {
    std::string_view t = base::trim_unicode(v.get_ref<const std::string&>());
    std::string_view digits = t;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
    // Refuses "", "+", "1.5" and "1 2": after one optional sign, everything must be a digit.
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return std::nullopt;
    // The text is parsed with its sign, since digits served for the check alone.
    return base::parse_int64(t);
  }
  return std::nullopt;
}

// Both ends are allowed, and true passes as 1 when max is at least 1. A caller that must refuse
// booleans has to test for them itself.
std::optional<std::int64_t> sysvar_small_int_value(const json& v, std::int64_t max) {
  auto i = sysvar_int_value(v);
  if (!i || *i < 0 || *i > max) return std::nullopt;
  return i;
}

// Unlike sysvar_int_value this refuses true and false, because a JSON boolean is not a number to
// is_number.
std::optional<double> sysvar_real_value(const json& v) {
  if (v.is_number()) {
    double d = v.get<double>();
    if (!std::isfinite(d)) return std::nullopt;
    return d;
  }
  // Text goes through the length parser, so feet and inches work: 5'6" gives 66.
  if (v.is_string()) return parse_distance(v.get_ref<const std::string&>());
  return std::nullopt;
}

std::optional<bool> sysvar_flag_value(const json& v) {
  if (v.is_boolean()) return v.get<bool>();
  // Refuses 1.0 as well as 0.5: a float is no switch, whatever its value.
  if (v.is_number_float()) return std::nullopt;
  if (v.is_number() || v.is_string()) {
    auto i = sysvar_int_value(v);
    // A value the integer reader refuses is no setting, rather than "on": the text "true" and the
    // number 2^63 both end here.
    if (!i) return std::nullopt;
    return *i != 0;
  }
  return std::nullopt;
}

std::optional<geom::Vec2> sysvar_pair_value(const json& v) {
  // The point forms are tried first, so "3,4" gives (3, 4); what is not a point is then read as
  // one length, and 2 gives (2, 2).
  if (auto p = json_point2(v)) return p;
  if (auto d = sysvar_real_value(v)) return geom::Vec2{*d, *d};
  return std::nullopt;
}

namespace {

// Each path has its own lock, so access to one does not wait for the other. A lock must be held
// for every read and write of its string.
struct ProcessValues {
  std::mutex save_path_lock;
  std::string save_path;
  std::mutex template_lock;
  std::string template_path;
  std::uint32_t save_time = 10;
  bool isavebak = true;
};

ProcessValues& process_values() {
  // Built on the first call, which the language makes safe between threads, so the values exist
  // even when another static initialiser asks for them. The mutexes rule out copying, hence the
  // reference.
  static ProcessValues values;
  return values;
}

}  // namespace

void set_save_file_path(std::string_view text) {
  ProcessValues& p = process_values();
  std::lock_guard lock(p.save_path_lock);
  p.save_path = std::string(base::trim_unicode(text));
}

std::string save_file_path() {
  ProcessValues& p = process_values();
  std::lock_guard lock(p.save_path_lock);
  // The copy is made before the lock is released, so the caller's text stays valid when another
  // thread stores a new path.
  return p.save_path;
}

void set_qnew_template(std::string_view text) {
  // Trimming before the comparison lets " . " clear the template just as "." does.
  std::string_view t = base::trim_unicode(text);
  ProcessValues& p = process_values();
  std::lock_guard lock(p.template_lock);
  p.template_path = t == "." ? std::string() : std::string(t);
}

std::string qnew_template() {
  ProcessValues& p = process_values();
  std::lock_guard lock(p.template_lock);
  return p.template_path;
}

std::uint32_t save_time_minutes() { return process_values().save_time; }
void set_save_time_minutes(std::uint32_t minutes) { process_values().save_time = minutes; }
bool isavebak() { return process_values().isavebak; }
void set_isavebak(bool on) { process_values().isavebak = on; }

// The steps run from refusal to canonical spelling to plain name, so "BYLAYER" is stored as
// "ByLayer" while "bycolor" gives none.
std::optional<std::string> normalize_plot_style_name(std::string_view text) {
  std::string_view t = base::trim_unicode(text);
  // The empty test must stay ahead of front(), which has no defined result on an empty view.
  if (t.empty() || base::ascii_iequal(t, "ByColor") || t.front() == '*') return std::nullopt;
  if (t.find_first_of("<>/\\:;?*|,=`\"") != std::string_view::npos) return std::nullopt;
  if (base::ascii_iequal(t, "ByBlock")) return std::string("ByBlock");
  if (base::ascii_iequal(t, "ByLayer")) return std::string("ByLayer");
  // A longer name is shortened to its first 255 characters, not refused.
  return std::string(base::first_chars(t, 255));
}


bool is_special_plot_style_name(std::string_view name) { return doc::is_special_plot_style_name(name); }

}  // namespace quodra::engine
