// Reading one system variable and listing them all.
#include <chrono>
#include <cmath>
#include <numbers>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "engine/detail/numbers.h"
#include "engine/forms/json_helpers.h"
#include "engine/session/block_editor_state.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "engine/state/undo_history.h"
#include "engine/sysvars/drawing_helpers.h"
#include "engine/sysvars/drawing_rules.h"
#include "engine/sysvars/sysvar_access.h"
#include "engine/sysvars/sysvar_tables.h"
#include "engine/undo/undo_steps.h"
#include "engine/units/julian_date.h"
#include "engine/units/unit_parse.h"
#include "render/entity_extents.h"
#include "text/font_settings.h"

namespace quodra::engine {

using nlohmann::json;

namespace {

json flag(bool b) { return json(b ? 1 : 0); }

// Civil date of a day count from 1970-01-01 (days may be negative).
void civil_from_days(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
  // The shift moves day 0 to 1 March of year 0. With years starting in March the leap day comes
  // last, so month lengths follow one formula. Day 0 of 1970 becomes 719468, in era 4 with day
  // 135080 of that era.
  z += 719468;
  // An era is 400 years or 146097 days. C++ division truncates toward zero, so negative counts are
  // lowered first: -1 must fall in era -1, not 0.
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes out the leap days before dividing by 365, which keeps the year within 0 to 399. Day
  // 135080 gives year 369, hence 1969 counted from March.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Month 0 is March and month 11 is February. For the example, day 306 of the year gives month 10
  // and day 1, which is 1 January.
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  // January and February close the March-based year but belong to the next calendar year, so 1969
  // becomes 1970.
  if (m <= 2) ++y;
}

// The 49 session variables that give the settings field of the same name as it is.
std::optional<json> plain_setting(const Settings& s, std::string_view n) {
  // The lambdas capture nothing and so convert to plain function pointers, which lets one static
  // table serve any Settings object.
  struct Row {
    std::string_view name;
    json (*get)(const Settings&);
  };
// The three row forms differ in the JSON they give: QV_ROW passes the field on as it is, QV_FLAG
// turns a bool into 1 or 0, and QV_REAL goes through json_number_or_null. A bool field put in a
// QV_ROW would read as true or false.
#define QV_ROW(NAME, FIELD) {NAME, [](const Settings& s) { return json(s.FIELD); }}
#define QV_FLAG(NAME, FIELD) {NAME, [](const Settings& s) { return flag(s.FIELD); }}
#define QV_REAL(NAME, FIELD)                                             \
  {                                                                      \
    NAME, [](const Settings& s) { return json_number_or_null(s.FIELD); } \
  }
  static const Row rows[] = {
      QV_ROW("OSMODE", osmode),
      QV_FLAG("QPMODE", qpmode),
      QV_FLAG("DYNMODE", dynmode),
      QV_REAL("PICKBOX", pickbox),
      QV_FLAG("CMDECHO", cmdecho),
      QV_FLAG("FILEDIA", filedia),
      QV_FLAG("PICKADD", pickadd),
      QV_FLAG("GRIDMODE", gridmode),
      QV_FLAG("SNAPMODE", snapmode),
      QV_ROW("DYNDIVIS", dyndivis),
      QV_REAL("APERTURE", aperture),
      QV_REAL("GRIPSIZE", gripsize),
      QV_ROW("MAXARRAY", maxarray),
      QV_FLAG("EDGEMODE", edgemode),
      QV_ROW("PROJMODE", projmode),
      QV_ROW("XFADECTL", xfadectl),
      QV_FLAG("ORTHOMODE", orthomode),
      QV_REAL("POLARDIST", polardist),
      QV_ROW("TRACKPATH", trackpath),
      QV_ROW("GRIDMAJOR", gridmajor),
      QV_ROW("DYNDIGRIP", dyndigrip),
      QV_FLAG("DYNPROMPT", dynprompt),
      QV_FLAG("LWDISPLAY", lwdisplay),
      QV_FLAG("HIGHLIGHT", highlight),
      QV_FLAG("PICKFIRST", pickfirst),
      QV_ROW("PICKSTYLE", pickstyle),
      QV_FLAG("OSNAPHATCH", osnaphatch),
      QV_ROW("PLOTOFFSET", plotoffset),
      QV_REAL("CURSORSIZE", cursorsize),
      QV_ROW("ZOOMFACTOR", zoomfactor),
      QV_ROW("DEFPLSTYLE", defplstyle),
      QV_FLAG("MEASUREINIT", measureinit),
      QV_FLAG("OFFSETERASE", offseterase),
      QV_ROW("DEFLPLSTYLE", deflplstyle),
      QV_ROW("GRIPOBJLIMIT", gripobjlimit),
      QV_FLAG("ACADLSPASDOC", acadlspasdoc),
      QV_ROW("PREVIEWEFFECT", previeweffect),
      QV_ROW("PREVIEWFILTER", previewfilter),
      QV_FLAG("SELECTIONAREA", selectionarea),
      QV_ROW("OFFSETGAPTYPE", offsetgaptype),
      QV_FLAG("TRIMEXTENDMODE", trimextendmode),
      QV_ROW("SELECTIONEFFECT", selectioneffect),
      QV_ROW("WINDOWAREACOLOR", windowareacolor),
      QV_ROW("SELECTIONPREVIEW", selectionpreview),
      QV_ROW("SELECTSIMILARMODE", selectsimilarmode),
      QV_ROW("CROSSINGAREACOLOR", crossingareacolor),
      QV_ROW("SELECTIONAREAOPACITY", selectionareaopacity),
      QV_ROW("GRIPS", grips),
      QV_ROW("PLOTTRANSPARENCYOVERRIDE", plotTransparencyOverride),
  };
#undef QV_ROW
#undef QV_FLAG
#undef QV_REAL
  for (const Row& r : rows)
    if (r.name == n) return r.get(s);
  return std::nullopt;
}

std::optional<json> other_setting(const Settings& s, std::string_view n) {
  // The settings keep this angle in radians, while callers get degrees.
  if (n == "POLARANG") return json_number_or_null(s.polarang * kDegPerRad);
  if (n == "POLARMODE") return json(s.polarFlags);
  if (n == "SNAPTYPE") return flag(s.polarsnap);
  if (n == "SNAPSTYL") return flag(s.isodraft);
  if (n == "SNAPISOPAIR") return json(static_cast<int>(s.isoplane));
  if (n == "DYNPIFORMAT") return flag(s.dynpiCartesian);
  if (n == "DYNPICOORDS") return flag(s.dynpiAbsolute);
  // Bits 8 and 16 are built from the polar and object tracking settings and masked out of the
  // stored number, so a stale copy there has no effect. A stored 63 with polar on and tracking off
  // gives 39 + 8 = 47.
  if (n == "AUTOSNAP") return json(((s.autosnap & 39u) + (s.polarmode ? 8u : 0u)) | (s.otrack ? 16u : 0u));
  if (n == "PICKDRAG") return json(s.pickdrag ? 2 : 0);
  if (n == "ANNOAUTOSCALE") return json(s.annoautoscale ? 4 : -4);
  // The sign carries the on or off state and the size keeps the display mode, so mode 2 reads as
  // -2 while cycling is off. Mode 0 reads as 0 either way.
  if (n == "SELECTIONCYCLING") {
    int d = s.selectionCyclingDisplay;
    return json(s.selectionCycling ? d : -d);
  }
  if (n == "POLARADDANG") return json(polar_angles_text(s.polaraddang));
  return std::nullopt;
}

// These answers come from functions that take no session, so they are the same whichever session
// asks.
std::optional<json> process_value(std::string_view n) {
  if (n == "FONTALT") return json(text::font_alt_setting());
  if (n == "FONTFALLBACK") return json(text::font_fallback_setting());
  if (n == "SAVEFILEPATH") return json(save_file_path());
  if (n == "QNEWTEMPLATE") return json(qnew_template());
  if (n == "SAVETIME") return json(save_time_minutes());
  if (n == "ISAVEBAK") return flag(isavebak());
  return std::nullopt;
}

json corner(double x, double y) { return json::array({json_number_or_null(x), json_number_or_null(y), 0.0}); }

// A slot can exist without a drawing, so `doc` and `d` are tested separately. Names handled before
// the `!d` block do their own null checks; below that block `d` can be used freely.
std::optional<json> document_value(const Session& session, std::string_view n) {
  const DocumentSlot* doc = session.current_document();
  const doc::Drawing* d = doc ? doc->drawing.get() : nullptr;
  // An unset current_layout means model space, read here as "Model" and by TILEMODE as 1. With no
  // document CTAB is empty text and TILEMODE is 0.
  if (n == "CTAB") return json(doc ? doc->current_layout.value_or("Model") : std::string());
  if (n == "TILEMODE") return flag(doc && !doc->current_layout);
  if (n == "DWGNAME") return json(doc ? caller_visible_path(doc->title) : std::string());
  if (n == "DWGPREFIX") return json(doc && doc->path ? drawing_folder_prefix(*doc->path) : std::string());
  if (n == "DWGTITLED") return flag(doc && doc->path);
  if (n == "DBMOD") return flag(doc && document_has_unsaved_changes(*doc));
  if (n == "BLOCKEDITOR") return flag(doc && doc->block_editor_open);
  // Without a document the undo values are none, unlike the flags above, which answer 0.
  if (n == "UNDOCTL") return doc ? std::optional<json>(json(undoctl_value(doc->undo))) : std::nullopt;
  if (n == "UNDOMARKS") return doc ? std::optional<json>(json(undo_marks_count(doc->undo))) : std::nullopt;
  if (n == "VIEWCTR" || n == "VIEWSIZE") {
    if (!doc) return std::nullopt;
    SpaceView v = current_view(*doc);
    if (n == "VIEWSIZE") return json_number_or_null(v.height);
    return json::array({json_number_or_null(v.center.x), json_number_or_null(v.center.y), 0.0});
  }
  if (n == "VIEWTWIST") {
    if (!doc || !d) return std::nullopt;
    // The stored twist applies to plain model space. On a layout, inside an active viewport or in
    // the block editor the answer is 0.
    bool model = !doc->current_layout && !doc->active_viewport_handle && !doc->block_editor_open;
    return json_number_or_null(model ? degrees_of_radians(doc::header_real_or(d->header, "VIEWTWIST", 0.0)) : 0.0);
  }
  if (n == "EXTMIN" || n == "EXTMAX") {
    if (!doc || !d) return std::nullopt;
    auto space = current_space(session);
    const geom::Extents box = render::space_extents(*d, space ? std::optional<std::string_view>(*space) : std::nullopt);
    // An empty space has no corners, so NaN is passed through json_number_or_null for x and y in
    // place of the bounds of an empty box.
    if (box.is_empty()) return corner(NAN, NAN);
    return n == "EXTMIN" ? corner(box.min.x, box.min.y) : corner(box.max.x, box.max.y);
  }
  // With no drawing, the snap and grid spacing still have an answer in the session settings; the
  // remaining names have none.
  if (!d) {
    if (n == "SNAPUNIT") return json::array({session.settings.snapunit.x, session.settings.snapunit.y});
    if (n == "GRIDUNIT") return json::array({session.settings.gridunit.x, session.settings.gridunit.y});
    if (n == "ANGBASE" || n == "CECOLOR" || n == "CONSTRAINTINFER" || n == "CANNOSCALEVALUE" || n == "PSTYLEMODE")
      return std::nullopt;
    return std::optional<json>();
  }
  if (n == "ANGBASE") return json_number_or_null(doc::header_real_or(d->header, "ANGBASE", 0.0) * kDegPerRad);
  if (n == "SNAPUNIT" || n == "GRIDUNIT") {
    const bool snap = n == "SNAPUNIT";
    // The fallback spacing stays unless the header holds a point whose x and y are both finite and
    // in range. Snap needs both above 0 while grid also takes 0, so a stored (0, 10) is used for
    // GRIDUNIT but leaves SNAPUNIT at 0.5, 0.5.
    geom::Vec2 out{0.5, 0.5};
    if (const doc::HeaderValue* v = doc::header_var(d->header, n))
      if (auto* p = std::get_if<geom::Vec3>(v))
        if (std::isfinite(p->x) && std::isfinite(p->y) && (snap ? p->x > 0 && p->y > 0 : p->x >= 0 && p->y >= 0))
          out = {p->x, p->y};
    return json::array({out.x, out.y});
  }
  if (n == "CECOLOR") return json(current_color_text(*d));
  if (n == "CONSTRAINTINFER") return flag(d->parametric.settings.infer);
  if (n == "CANNOSCALEVALUE") {
    doc::AnnoScale s = engine::current_anno_scale(*d);
    // A scale of 1 paper unit to 50 drawing units reads as 0.02.
    return json(s.paper_units / s.drawing_units);
  }
  if (n == "PSTYLEMODE") return json(plot_style_mode(*d) == PlotStyleMode::Named ? 0 : 1);
  return std::optional<json>();
}

std::optional<json> computed_value(const Session& session, std::string_view n) {
  if (n == "DATE") {
    auto [after, secs] = unix_seconds_now();
    if (!after) return std::nullopt;
    if (auto j = julian_date_from_unix_seconds(secs)) return json(*j);
    return std::nullopt;
  }
  if (n == "CDATE") {
    auto [after, secs] = unix_seconds_now();
    // The limit is tested before the cast to a signed count, which could not hold a larger value.
    if (!after || secs > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
    if (auto c = cdate_value(static_cast<std::int64_t>(secs))) return json(*c);
    return std::nullopt;
  }
  if (n == "PLATFORM") return json("windows");
  if (n == "CMDNAMES") {
    if (!session.running) return json("");
    return json(active_command_display_name(*session.running));
  }
  if (n == "CMDACTIVE") return flag(session.running.has_value());
  if (n == "LASTPOINT")
    return json::array({json_number_or_null(session.last_point.x), json_number_or_null(session.last_point.y),
                        json_number_or_null(session.last_point.z)});
  if (n == "OBJECTISOLATIONMODE") return json(0);
  return std::nullopt;
}

}  // namespace

std::string active_command_display_name(const RunningCommand& running) {
  if (running.command)
    if (auto label = running.command->label()) return *label;
  return base::ascii_to_upper(running.name);
}

std::pair<bool, std::uint64_t> unix_seconds_now() {
  // The count is taken in whole seconds and its sign is split off, since callers treat a clock set
  // before 1970 as having no date.
  auto now = std::chrono::system_clock::now().time_since_epoch();
  auto secs = std::chrono::duration_cast<std::chrono::seconds>(now).count();
  if (secs < 0) return {false, static_cast<std::uint64_t>(-secs)};
  return {true, static_cast<std::uint64_t>(secs)};
}

std::optional<double> cdate_value(std::int64_t seconds) {
  std::int64_t days = seconds / 86400, rem = seconds % 86400;
  // Division truncates toward zero, so a time before 1970 leaves a negative remainder. One second
  // before 1970 starts as day 0 with -1 and becomes day -1 with 86399, which is 23:59:59 on 31
  // December 1969.
  if (rem < 0) rem += 86400, --days;
  std::int64_t y;
  unsigned m, d;
  civil_from_days(days, y, m, d);
  if (y > 262142 || y < -262143) return std::nullopt;
  // Date and time are packed as decimal digits: 5 March 2024 gives 20240305, and 14:07:09 gives
  // 140709, which the division moves behind the point for 20240305.140709.
  const double date = static_cast<double>(y * 10000 + m * 100 + d);
  const std::int64_t hms = (rem / 3600) * 10000 + (rem / 60 % 60) * 100 + rem % 60;
  return date + static_cast<double>(hms) / 1000000.0;
}

std::optional<std::string> today_date_text() {
  auto [after, secs] = unix_seconds_now();
  if (!after) return std::nullopt;
  std::int64_t y;
  unsigned m, d;
  civil_from_days(static_cast<std::int64_t>(secs / 86400), y, m, d);
  return fmt::format("{:04}-{:02}-{:02}", y, m, d);
}

std::string polar_angles_text(const std::vector<double>& radians) {
  std::string out;
  for (std::size_t i = 0; i < radians.size(); ++i) {
    if (i) out += ";";
    // Rounding to 6 decimals removes the noise of the radian conversion, so 45 degrees prints as
    // 45.
    double deg = std::round(radians[i] * kDegPerRad * 1e6) / 1e6;
    out += fmt::format("{}", deg);
  }
  return out;
}

// The first source that answers wins: hidden paths, session settings, process settings, computed
// values, document values, drawing rules, the raw header and last the dimension style. A name
// added to an early source therefore hides the same name in a later one.
std::optional<json> get_system_variable(const Session& session, std::string_view raw) {
  const std::string n = normalize_sysvar_name(raw);
  // Answered with empty text and not with none, so the name still counts as known.
  if (is_hidden_path_variable(n)) return json("");
  if (auto v = plain_setting(session.settings, n)) return v;
  if (auto v = other_setting(session.settings, n)) return v;
  if (auto v = process_value(n)) return v;
  if (auto v = computed_value(session, n)) return v;
  // Document variables answer none without a document where they have no value.
  static constexpr std::string_view kDocumentNames[] = {
      "CTAB",    "TILEMODE", "DWGNAME", "DWGPREFIX", "DWGTITLED", "DBMOD",   "BLOCKEDITOR", "UNDOCTL",
      "UNDOMARKS", "VIEWCTR", "VIEWSIZE", "VIEWTWIST", "EXTMIN",  "EXTMAX",  "ANGBASE",     "SNAPUNIT",
      "GRIDUNIT", "CECOLOR", "CONSTRAINTINFER", "CANNOSCALEVALUE", "PSTYLEMODE"};
  // Returns even when the answer is none. Falling through could reach the raw header, where for
  // example ANGBASE is in radians and CECOLOR is a bare number.
  for (std::string_view dn : kDocumentNames)
    if (dn == n) return document_value(session, n);
  // Asked before the raw header, because the rules supply defaults and turn stored angles into
  // degrees.
  if (auto v = get_drawing_variable(session, n)) return v;
  const DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return std::nullopt;
  const doc::Drawing& d = *doc->drawing;
  if (const doc::HeaderValue* v = doc::header_var(d.header, n)) return std::move(header_value_to_json(*v).get());
  // A dimension variable that the header does not hold comes from the style named by DIMSTYLE, or
  // "Standard" when none is named. If no such style exists, or its form lacks the field, there is
  // no value.
  if (auto field = dimvar_field(n)) {
    std::string style_name = doc::header_text_or(d.header, "DIMSTYLE", "Standard");
    const doc::DimStyle* style = doc::dim_style_by_name(d, style_name);
    if (!style) return std::nullopt;
    json form = doc::dim_style_to_value(*style);
    auto it = form.find(*field);
    if (it == form.end()) return std::nullopt;
    return *it;
  }
  return std::nullopt;
}

// Builds the list in three passes: the application names, the drawing's header, then the table
// variables still absent. A header entry replaces an answer of the same name from the first pass.
json list_system_variables(const Session& session) {
  json out = json::object();
  for (std::string_view n : APP_SYSVARS)
    if (auto v = get_system_variable(session, n)) out[std::string(n)] = std::move(*v);
  if (const DocumentSlot* doc = session.current_document(); doc && doc->drawing) {
    for (const auto& [name, value] : doc->drawing->header) {
      if (name.starts_with("VANTEL_")) continue;
      // These names read differently from their stored form, so they go through the getter: a
      // CECOLOR of 256 is listed as BYLAYER, and ANGBASE in degrees.
      if (name == "ANGBASE" || name == "CECOLOR" || name == "SNAPUNIT" || name == "GRIDUNIT" || name == "PSTYLEMODE") {
        auto v = get_system_variable(session, name);
        out[name] = v ? std::move(*v) : json(nullptr);
      } else {
        out[name] = std::move(header_value_to_json(value).get());
      }
    }
  }
  // Has to come last, since it skips names already in the list and adds defaults for the others.
  add_drawing_variables(session, out);
  return out;
}

}  // namespace quodra::engine
