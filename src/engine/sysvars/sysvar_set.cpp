// Setting one system variable: the rule of each own variable, then the drawing rules,
// the dimension-style overrides and the generic header store.
#include <algorithm>
#include <cmath>
#include <numbers>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/number_syntax.h"
#include "base/utf8.h"
#include "doc/color_names.h"
#include "doc/dim_header_vars.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "engine/annotation/annotation_scales.h"
#include "engine/args/property_values.h"
#include "engine/detail/numbers.h"
#include "engine/pick/command_queries.h"
#include "engine/session/block_editor_state.h"
#include "engine/session/session.h"
#include "engine/sysvars/assistant_turn.h"
#include "engine/sysvars/drawing_helpers.h"
#include "engine/sysvars/drawing_rules.h"
#include "engine/sysvars/header_real_rules.h"
#include "engine/sysvars/sysvar_access.h"
#include "engine/sysvars/sysvar_tables.h"
#include "engine/units/typed_angle.h"
#include "engine/units/unit_parse.h"
#include "engine/views/layout_switch.h"
#include "text/font_settings.h"

namespace quodra::engine {

using nlohmann::json;

namespace {

using Result = std::expected<void, CommandError>;

CommandError invalid_setvar_value(std::string_view name) {
  return CommandError::invalid_params("setvar", fmt::format("invalid value for {}", name));
}

// A rule's answer: none when the name is not one of ours.
using Handled = std::optional<Result>;

// Turns a checked value into a rule's answer. An empty optional becomes the invalid-value error
// and apply is not called, so a refused value leaves the setting as it was. Both outcomes are an
// engaged Handled, which tells apply_system_variable that the name was found and the search ends.
template <class T>
Handled store(std::optional<T> v, std::string_view name, auto&& apply) {
  if (!v) return Result(std::unexpected(invalid_setvar_value(name)));
  apply(*v);
  return Result();
}

// Compares names exactly as spelled here, so the caller must pass a normalized name. The tables
// are searched first, then the single names. An empty answer at the end means the name is not a
// session setting and the next rule set may try it.
Handled session_rule(Session& session, std::string_view n, const json& value) {
  Settings& s = session.settings;
  // Each row pairs a name with a pointer to a member of Settings, so one loop serves all the flags
  // and a new flag needs just a new row.
  struct FlagRow {
    std::string_view name;
    bool Settings::*field;
  };
  static const FlagRow flags[] = {
      {"DYNMODE", &Settings::dynmode},          {"PICKADD", &Settings::pickadd},
      {"GRIDMODE", &Settings::gridmode},        {"SNAPMODE", &Settings::snapmode},
      {"ORTHOMODE", &Settings::orthomode},      {"DYNPROMPT", &Settings::dynprompt},
      {"LWDISPLAY", &Settings::lwdisplay},      {"HIGHLIGHT", &Settings::highlight},
      {"PICKFIRST", &Settings::pickfirst},      {"OSNAPHATCH", &Settings::osnaphatch},
      {"DYNPIFORMAT", &Settings::dynpiCartesian}, {"DYNPICOORDS", &Settings::dynpiAbsolute},
      {"ACADLSPASDOC", &Settings::acadlspasdoc}, {"SELECTIONAREA", &Settings::selectionarea},
  };
  for (const FlagRow& r : flags)
    if (r.name == n)
      return store(sysvar_flag_value(value), n, [&](bool on) {
        s.*(r.field) = on;
        // Ortho and polar tracking exclude each other. This is one half of that rule; the other
        // half, where polar turns ortho off, is in apply_system_variable after AUTOSNAP.
        if (n == "ORTHOMODE" && on) s.polarmode = false;
      });

  // The bounds are inclusive, and hi must stay at or below 255 because the accepted value is
  // narrowed to eight bits.
  struct SmallRow {
    std::string_view name;
    std::int64_t lo, hi;
    std::uint8_t Settings::*field;
  };
  static const SmallRow smalls[] = {
      {"GRIPS", 0, 2, &Settings::grips},
      {"TRACKPATH", 0, 3, &Settings::trackpath},
      {"SELECTIONPREVIEW", 0, 3, &Settings::selectionpreview},
      {"PROJMODE", 0, 2, &Settings::projmode},
      {"PREVIEWEFFECT", 0, 2, &Settings::previeweffect},
      {"PREVIEWFILTER", 0, 63, &Settings::previewfilter},
      {"OFFSETGAPTYPE", 0, 2, &Settings::offsetgaptype},
      {"SELECTIONEFFECT", 0, 1, &Settings::selectioneffect},
      {"WINDOWAREACOLOR", 1, 255, &Settings::windowareacolor},
      {"CROSSINGAREACOLOR", 1, 255, &Settings::crossingareacolor},
      {"XFADECTL", 0, 90, &Settings::xfadectl},
  };
  for (const SmallRow& r : smalls)
    if (r.name == n) {
      // The conversion is given the upper bound alone, so the lower one is tested afterwards. It
      // matters for the rows that start at 1: WINDOWAREACOLOR 0 is refused here.
      auto v = sysvar_small_int_value(value, r.hi);
      if (v && *v < r.lo) v.reset();
      return store(v, n, [&](std::int64_t x) {
        s.*(r.field) = static_cast<std::uint8_t>(x);
        // A reference edit in progress holds its own fade, so the new value is copied there too;
        // otherwise the setting and the open edit would differ. Mutable access to the drawing is
        // taken just when such an edit exists.
        if (n == "XFADECTL")
          if (DocumentSlot* doc = session.current_document(); doc && doc->drawing && doc->drawing->reference_edit)
            doc::drawing_make_mut(doc->drawing).reference_edit->fade = static_cast<std::uint8_t>(x);
      });
    }
  struct BinRow {
    std::string_view name;
    bool Settings::*field;
  };
  static const BinRow bins[] = {{"CMDECHO", &Settings::cmdecho},
                                {"FILEDIA", &Settings::filedia},
                                {"EDGEMODE", &Settings::edgemode},
                                {"OFFSETERASE", &Settings::offseterase},
                                {"MEASUREINIT", &Settings::measureinit}};
  for (const BinRow& r : bins)
    if (r.name == n) return store(sysvar_small_int_value(value, 1), n, [&](std::int64_t x) { s.*(r.field) = x == 1; });
  if (n == "AUTOSNAP")
    return store(sysvar_small_int_value(value, 63), n, [&](std::int64_t x) {
      // One number is split over three settings. Mask 39 keeps bits 1, 2, 4 and 32, while bits 8
      // and 16 become the polar and tracking flags. For example, 55 stores 39, turns polarmode off
      // and otrack on; 63 stores 39 as well but turns both on. Code that reads the variable back
      // must join the three again.
      s.autosnap = static_cast<std::uint32_t>(x & 39);
      s.polarmode = (x & 8) != 0;
      s.otrack = (x & 16) != 0;
    });

  // Both bounds are inclusive, and a value outside them is refused, unlike clamped below, which
  // moves it to the nearest bound. The bounds also keep the narrowing casts in the callers from
  // losing bits.
  auto int_in = [&](std::int64_t lo, std::int64_t hi) -> std::optional<std::int64_t> {
    auto v = sysvar_int_value(value);
    if (!v || *v < lo || *v > hi) return std::nullopt;
    return v;
  };
  // For variables whose accepted values need not be a continuous range: PICKDRAG takes 0 or 2, and
  // 1 is refused.
  auto one_of = [&](std::initializer_list<std::int64_t> allowed) -> std::optional<std::int64_t> {
    auto v = sysvar_int_value(value);
    if (!v) return std::nullopt;
    for (std::int64_t a : allowed)
      if (a == *v) return v;
    return std::nullopt;
  };
  if (n == "SNAPTYPE") return store(one_of({0, 1}), n, [&](std::int64_t x) { s.polarsnap = x == 1; });
  if (n == "SNAPSTYL") return store(one_of({0, 1}), n, [&](std::int64_t x) { s.isodraft = x == 1; });
  if (n == "TRIMEXTENDMODE") return store(one_of({0, 1}), n, [&](std::int64_t x) { s.trimextendmode = x == 1; });
  if (n == "PICKDRAG") return store(one_of({0, 2}), n, [&](std::int64_t x) { s.pickdrag = x == 2; });
  if (n == "PLOTOFFSET") return store(one_of({0, 1}), n, [&](std::int64_t x) { s.plotoffset = static_cast<std::uint8_t>(x); });
  // The variable POLARMODE fills the bit field polarFlags. The similarly named flag polarmode is a
  // different setting, driven by AUTOSNAP and ORTHOMODE.
  if (n == "POLARMODE") return store(int_in(0, 15), n, [&](std::int64_t x) { s.polarFlags = static_cast<std::uint32_t>(x); });
  if (n == "DYNDIGRIP") return store(int_in(0, 31), n, [&](std::int64_t x) { s.dyndigrip = static_cast<std::uint32_t>(x); });
  if (n == "DYNDIVIS") return store(int_in(0, 2), n, [&](std::int64_t x) { s.dyndivis = static_cast<std::uint8_t>(x); });
  if (n == "PICKSTYLE") return store(int_in(0, 3), n, [&](std::int64_t x) { s.pickstyle = static_cast<std::uint8_t>(x); });
  if (n == "PLOTTRANSPARENCYOVERRIDE")
    return store(int_in(0, 2), n, [&](std::int64_t x) { s.plotTransparencyOverride = static_cast<std::uint8_t>(x); });
  if (n == "SELECTIONAREAOPACITY")
    return store(int_in(0, 100), n, [&](std::int64_t x) { s.selectionareaopacity = static_cast<std::uint8_t>(x); });
  if (n == "SELECTSIMILARMODE")
    return store(int_in(0, 255), n, [&](std::int64_t x) { s.selectsimilarmode = static_cast<std::uint32_t>(x); });
  if (n == "GRIPOBJLIMIT")
    return store(int_in(0, 32767), n, [&](std::int64_t x) { s.gripobjlimit = static_cast<std::uint32_t>(x); });
  if (n == "ZOOMFACTOR") return store(int_in(3, 100), n, [&](std::int64_t x) { s.zoomfactor = static_cast<std::uint32_t>(x); });
  // The range check comes before the cast, so no number other than 0, 1 or 2 is turned into an
  // IsoPlane.
  if (n == "SNAPISOPAIR") return store(int_in(0, 2), n, [&](std::int64_t x) { s.isoplane = static_cast<IsoPlane>(x); });
  // There is no range here: whatever integer the conversion yields is accepted, and just its being
  // above zero is kept, so -1 and 0 both store off.
  if (n == "QPMODE") return store(sysvar_int_value(value), n, [&](std::int64_t x) { s.qpmode = x > 0; });
  // Values from -4 to 4 are accepted, but the size is dropped: 4 stores on, and -4 and 0 store
  // off.
  if (n == "ANNOAUTOSCALE") return store(int_in(-4, 4), n, [&](std::int64_t x) { s.annoautoscale = x > 0; });
  if (n == "SELECTIONCYCLING")
    return store(int_in(-2, 2), n, [&](std::int64_t x) {
      // The sign switches cycling on or off and the size is kept apart, so a negative value turns
      // cycling off without losing the display choice: -2 stores off with display 2, and 2 stores
      // on with display 2.
      s.selectionCycling = x > 0;
      s.selectionCyclingDisplay = static_cast<std::uint8_t>(x < 0 ? -x : x);
    });
  // The one accepted value is 0, and it stores nothing because there is no setting behind it. An
  // unreadable value leaves v empty, which differs from both 1 and 0 and so ends in the general
  // error.
  if (n == "OBJECTISOLATIONMODE") {
    auto v = sysvar_int_value(value);
    if (v == 1)
      return Result(std::unexpected(
          CommandError::message("OBJECTISOLATIONMODE 1 (isolation saved with the drawing) is not available yet")));
    if (v != 0) return Result(std::unexpected(invalid_setvar_value(n)));
    return Result();
  }
  // OSMODE does its own reading instead of using the shared integer conversion. A JSON real such
  // as 5.0 matches none of the branches and is refused, as are negative numbers.
  if (n == "OSMODE") {
    std::optional<std::int64_t> v;
    if (value.is_number_unsigned()) {
      // Capping before the cast keeps a huge unsigned number from wrapping to a negative one. The
      // cap, 1048576, still lies above 32767, so such a number is refused below and not stored as
      // the cap.
      v = static_cast<std::int64_t>(std::min<std::uint64_t>(value.get<std::uint64_t>(), 1u << 20));
    } else if (value.is_number_integer()) {
      std::int64_t i = value.get<std::int64_t>();
      if (i >= 0) v = i;
    } else if (value.is_string()) {
      std::string_view t = base::trim_unicode(value.get_ref<const std::string&>());
      // One leading plus sign is allowed. A minus sign fails the digit test, so "-1" is refused
      // like the number -1.
      std::string_view digits = t.starts_with('+') ? t.substr(1) : t;
      // Eighteen digits always fit a 64-bit integer, so stoll cannot throw out of range. The test
      // for an empty text keeps "+" alone from reaching it.
      if (!digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos && digits.size() <= 18)
        v = std::stoll(std::string(digits));
    }
    if (v && *v > 32767) v.reset();
    return store(v, n, [&](std::int64_t x) { s.osmode = static_cast<std::uint32_t>(x); });
  }

  // A number outside the bounds is moved to the nearest one and reported as success: PICKBOX 80
  // stores 50, and APERTURE 0 stores 1. A value that is no number is still refused.
  auto clamped = [&](double lo, double hi) -> std::optional<double> {
    auto v = sysvar_real_value(value);
    if (!v) return std::nullopt;
    return std::clamp(*v, lo, hi);
  };
  if (n == "PICKBOX") return store(clamped(0, 50), n, [&](double x) { s.pickbox = x; });
  if (n == "APERTURE") return store(clamped(1, 50), n, [&](double x) { s.aperture = x; });
  if (n == "GRIPSIZE") return store(clamped(1, 255), n, [&](double x) { s.gripsize = x; });
  if (n == "CURSORSIZE") return store(clamped(1, 100), n, [&](double x) { s.cursorsize = x; });
  // The cast cuts the fraction after clamping, so 5.9 stores 5. The lower bound of 1 keeps the
  // result from becoming 0.
  if (n == "GRIDMAJOR") return store(clamped(1, 100), n, [&](double x) { s.gridmajor = static_cast<std::uint32_t>(x); });
  if (n == "MAXARRAY") return store(clamped(100, 10000000), n, [&](double x) { s.maxarray = static_cast<std::uint64_t>(x); });
  if (n == "POLARANG") {
    auto v = sysvar_real_value(value);
    // Written as a negated comparison so that NaN, for which each comparison is false, is refused
    // together with zero and negative angles.
    if (v && !(*v > 0)) v.reset();
    // Degrees come in and radians are stored: 90 becomes about 1.5708.
    return store(v, n, [&](double x) { s.polarang = x * std::numbers::pi / 180; });
  }
  if (n == "POLARDIST") {
    auto v = sysvar_real_value(value);
    // Zero is allowed here, unlike for POLARANG. The upper limit is exclusive, and the negation
    // again refuses NaN.
    if (v && !(*v >= 0 && *v < 1e12)) v.reset();
    return store(v, n, [&](double x) { s.polardist = x; });
  }
  if (n == "DEFPLSTYLE" || n == "DEFLPLSTYLE") {
    std::optional<std::string> name;
    if (value.is_string()) name = normalize_plot_style_name(value.get_ref<const std::string&>());
    // The two names share the normalizing step, but a special plot style name is accepted for
    // DEFPLSTYLE and refused for DEFLPLSTYLE.
    if (name && n == "DEFLPLSTYLE" && is_special_plot_style_name(*name)) name.reset();
    return store(name, n, [&](std::string x) { (n == "DEFPLSTYLE" ? s.defplstyle : s.deflplstyle) = std::move(x); });
  }
  if (n == "POLARADDANG") {
    std::optional<std::vector<double>> angles;
    // A bare number goes through its JSON text so that one parser decides for both forms: 45 is
    // read as the list "45". The parser already returns radians, so nothing is converted here. The
    // new list replaces the whole old one, and a blank text empties it.
    if (value.is_string()) angles = parse_angle_list(value.get_ref<const std::string&>());
    else if (value.is_number()) angles = parse_angle_list(value.dump());
    return store(angles, n, [&](std::vector<double> a) { s.polaraddang = std::move(a); });
  }
  return std::nullopt;
}

// Takes no session: the values are handed to free functions and do not become part of this
// session's Settings. The path, template and font names must be JSON strings and are passed on as
// given, without trimming.
Handled process_rule(std::string_view n, const json& value) {
  auto text = [&]() -> std::optional<std::string> {
    if (!value.is_string()) return std::nullopt;
    return value.get<std::string>();
  };
  if (n == "FONTALT") return store(text(), n, [](const std::string& t) { text::set_font_alt(t); });
  if (n == "FONTFALLBACK") return store(text(), n, [](const std::string& t) { text::set_font_fallback(t); });
  if (n == "SAVEFILEPATH") return store(text(), n, [](const std::string& t) { set_save_file_path(t); });
  if (n == "QNEWTEMPLATE") return store(text(), n, [](const std::string& t) { set_qnew_template(t); });
  if (n == "SAVETIME") {
    auto v = sysvar_real_value(value);
    if (v && !(*v >= 0 && *v <= 600)) v.reset();
    // Whole minutes are stored, rounded to the nearest with halves going up: 2.5 becomes 3, while
    // 0.4 becomes 0. The range check before it keeps the cast to an unsigned type valid.
    return store(v, n, [](double x) { set_save_time_minutes(static_cast<std::uint32_t>(std::round(x))); });
  }
  if (n == "ISAVEBAK") return store(sysvar_flag_value(value), n, [](bool on) { set_isavebak(on); });
  return std::nullopt;
}

// A whole number: an integer, or a finite real without a fraction below 1e15.
std::optional<std::int64_t> whole_number(const json& value) {
  // Integers are tried first, so the path through a double serves just what the integer conversion
  // turns down, such as 4.0.
  if (auto i = sysvar_int_value(value)) return i;
  std::optional<double> r;
  if (value.is_number_float()) r = value.get<double>();
  else if (value.is_string()) r = parse_distance(value.get_ref<const std::string&>());
  // The size limit keeps the cast within 64 bits and within the range where a double holds whole
  // numbers exactly. A value with a fraction, such as 2.5, is refused and not rounded.
  if (!r || !std::isfinite(*r) || std::fabs(*r) >= 1e15 || *r != std::trunc(*r)) return std::nullopt;
  return static_cast<std::int64_t>(*r);
}

// Gives null when no document or drawing is open. The rules check the value before asking for
// mutable access, so a bad value is reported as such even with no drawing open.
doc::Drawing* current_drawing_mut(Session& session) {
  DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return nullptr;
  return &doc::drawing_make_mut(doc->drawing);
}

// Serves CTAB, which takes a layout name, and TILEMODE, which takes 1 for the model or 0 for a
// paper layout. Both are reduced to a target name, and the switch itself is left to
// set_current_layout.
Result set_layout(Session& session, std::string_view n, const json& value) {
  DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return std::unexpected(CommandError::no_active_document());
  // Asked before the value is read, under the name of the layout command, so setting the variable
  // is no way past a refusal that the command would get.
  if (auto refusal = block_editor_refuses_command(session, "layout.set"))
    return std::unexpected(CommandError::not_available("layout.set", *refusal));
  const doc::Drawing& d = *doc->drawing;
  std::string target;
  if (n == "CTAB") {
    if (!value.is_string()) return std::unexpected(invalid_setvar_value(n));
    target = value.get<std::string>();
  } else {
    auto v = sysvar_int_value(value);
    if (v == 1) {
      target = "Model";
    } else if (v == 0) {
      // Being on a paper layout already satisfies TILEMODE 0, so the current one is kept and not
      // exchanged for the remembered one.
      if (doc->current_layout) return {};
      // Without this check, front() below would be called on an empty list.
      if (d.layouts.empty()) return std::unexpected(invalid_setvar_value(n));
      // The layout is chosen in three steps: the last paper layout used, then the one named by the
      // drawing, then the lowest tab. The first two are looked up by name because a remembered
      // layout may no longer exist.
      if (auto last = layout_name_if_exists(d, doc->last_paper_layout)) {
        target = std::move(*last);
      } else if (auto own = layout_name_if_exists(d, d.current_layout)) {
        target = std::move(*own);
      } else {
        const doc::DrawingLayout* first = &d.layouts.front();
        // Tab order decides, not the position in the list: with tab orders 3, 1, 2 the second
        // layout is taken. On a tie the earlier one stays.
        for (const doc::DrawingLayout& l : d.layouts)
          if (l.tab_order < first->tab_order) first = &l;
        target = first->name;
      }
    } else {
      return std::unexpected(invalid_setvar_value(n));
    }
  }
  // An empty current_layout stands for the model. Asking for the place that is already current, in
  // whatever ASCII case, ends here with success and without running the switch.
  if (!doc->current_layout && base::ascii_iequal(target, "Model")) return {};
  if (doc->current_layout && base::ascii_iequal(*doc->current_layout, target)) return {};
  auto switched = set_current_layout(session, json{{"name", target}});
  if (!switched) return std::unexpected(switched.error());
  return {};
}

// The current entity colour from a colour value: false when it is no colour or no
// drawing is open.
bool set_current_color_value(Session& session, const json& value) {
  // The colour is read first, so a value that is no colour never reaches the drawing.
  const std::optional<doc::Color> color = current_color_from_json(value);
  doc::Drawing* d = color ? current_drawing_mut(session) : nullptr;
  if (!d) return false;
  set_current_color(*d, *color);
  return true;
}

// Makes a scale of the drawing's list current (ASCII case ignored, the list's spelling
// stored); under ANNOAUTOSCALE the annotative objects of model space on layers that are
// on, thawed and unlocked take it too.
Result set_current_anno_scale(Session& session, const std::string& text) {
  DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return std::unexpected(CommandError::no_active_document());
  const doc::AnnoScale* scale = doc::anno_scale_by_name(*doc->drawing, text);
  if (!scale)
    return std::unexpected(CommandError::invalid_params("setvar", fmt::format("`{}` is not in the scale list", text)));
  // Copied because scale points into the drawing, and the lines below take mutable access to that
  // drawing and change its entities.
  const doc::AnnoScale current = *scale;
  doc::Drawing& d = doc::drawing_make_mut(doc->drawing);
  doc::set_header_text(d.header, "CANNOSCALE", current.name);
  if (session.settings.annoautoscale) {
    // The handles are collected first and the entities changed after the walk, so the model is not
    // altered while for_each is going through it.
    std::vector<doc::Handle> targets;
    d.model.for_each([&](const doc::Entity& e) {
      if (!is_annotative_object(e)) return;
      const doc::Layer* l = doc::layer_by_name(d, e.common.layer);
      // An entity whose layer is not found in the drawing counts as open and takes the scale as
      // well.
      if (!l || (l->on && !l->frozen && !l->locked)) targets.push_back(e.handle);
    });
    // The result is dropped on purpose of the loop: an entity that does not take the scale neither
    // stops the others nor undoes the new current scale.
    for (doc::Handle h : targets) (void)add_scale_to_entity(d, h, current);
  }
  return {};
}

// Rules for values that live in the drawing. Unlike the session rules, a recognized name fails
// when no drawing is open. An empty answer passes the name on to the drawing rules and the header
// store.
Handled document_rule(Session& session, std::string_view n, const json& value) {
  static constexpr struct {
    std::string_view name;
    std::int64_t lo, hi;
  } kUnits[] = {{"LUNITS", 1, 5}, {"LUPREC", 0, 8}, {"AUNITS", 0, 4}, {"AUPREC", 0, 8}};
  for (const auto& u : kUnits)
    if (u.name == n) {
      // Whole reals are accepted beside integers, so 4.0 sets LUNITS to 4, while 2.5 and 6 are
      // refused.
      auto v = whole_number(value);
      if (!v || *v < u.lo || *v > u.hi) return Result(std::unexpected(invalid_setvar_value(n)));
      doc::Drawing* d = current_drawing_mut(session);
      if (!d) return Result(std::unexpected(CommandError::no_active_document()));
      doc::set_header_var(d->header, n, *v);
      return Result();
    }
  if (n == "ANGBASE") {
    std::optional<double> r;
    if (value.is_string()) {
      const DocumentSlot* doc = session.current_document();
      // A typed angle is read in the drawing's own angle units, so the same text can mean
      // different angles in two drawings. A JSON number is taken as degrees. The 0 used without a
      // drawing just lets parsing finish, since that case is refused below.
      std::int64_t aunits = doc && doc->drawing ? angle_settings(doc->drawing->header).aunits : 0;
      if (auto a = parse_angle(value.get_ref<const std::string&>(), aunits)) r = a->radians;
    } else if (auto deg = sysvar_real_value(value)) {
      r = *deg * kRadPerDeg;
    }
    if (!r || !std::isfinite(*r)) return Result(std::unexpected(invalid_setvar_value(n)));
    // Brings the angle into the range from 0 up to but not including a full turn. fmod keeps the
    // sign, so -90 degrees gives -1.5708, and adding a turn makes it 4.7124.
    double a = std::fmod(*r, geom::kTau);
    if (a < 0) a += geom::kTau;
    // Adding a full turn to a tiny negative angle can round to exactly one turn, which lies
    // outside the range; it is stored as 0.
    if (!(a < geom::kTau)) a = 0;
    doc::Drawing* d = current_drawing_mut(session);
    if (!d) return Result(std::unexpected(CommandError::no_active_document()));
    doc::set_header_var(d->header, "ANGBASE", a);
    return Result();
  }
  if (n == "SNAPUNIT" || n == "GRIDUNIT") {
    auto p = sysvar_pair_value(value);
    // A snap step must be above zero in both directions, while a grid step may be zero. The
    // negated form also refuses NaN.
    if (p && (n == "SNAPUNIT" ? !(p->x > 0 && p->y > 0) : !(p->x >= 0 && p->y >= 0))) p.reset();
    if (!p) return Result(std::unexpected(invalid_setvar_value(n)));
    doc::Drawing* d = current_drawing_mut(session);
    if (!d) return Result(std::unexpected(CommandError::no_active_document()));
    doc::set_header_var(d->header, n, geom::Vec3{p->x, p->y, 0});
    return Result();
  }
  // Set by name (SETVAR, LISP, a structured call) these obey the rules of the commands
  // that set them when typed: a scale or a text height of zero or below would draw no
  // linetype or no text at all, and a current layer that the drawing lacks would put new
  // objects on no layer.
  if (const HeaderRealRule* rule = find_header_real_rule(n)) {
    std::optional<double> r = sysvar_real_value(value);
    // The accepted range comes from the rule table, and the rule's own wording goes into the
    // message so the user sees what is wanted.
    if (!r || !header_real_accepted(n, *r))
      return Result(std::unexpected(
          CommandError::invalid_params("setvar", fmt::format("invalid value for {} ({})", n, rule->wants))));
    doc::Drawing* d = current_drawing_mut(session);
    if (!d) return Result(std::unexpected(CommandError::no_active_document()));
    doc::set_header_var(d->header, n, *r);
    return Result();
  }
  if (n == "CLAYER") {
    const DocumentSlot* doc = session.current_document();
    if (!doc || !doc->drawing) return Result(std::unexpected(CommandError::no_active_document()));
    const doc::Layer* layer = value.is_string() ? doc::layer_by_name(*doc->drawing, value.get_ref<const std::string&>()) : nullptr;
    if (!layer)
      return Result(std::unexpected(CommandError::invalid_params(
          "setvar", fmt::format("invalid value for CLAYER (no layer `{}`)",
                                value.is_string() ? value.get<std::string>() : value.dump()))));
    // The drawing's spelling of the layer is stored, not the typed one. It is copied first because
    // layer points into the drawing for which mutable access is taken next. That access needs no
    // null check, as the drawing was found above.
    const std::string stored = layer->name;
    doc::set_header_text(current_drawing_mut(session)->header, "CLAYER", stored);
    return Result();
  }
  if (n == "CECOLOR") {
    if (!set_current_color_value(session, value)) return Result(std::unexpected(invalid_setvar_value(n)));
    return Result();
  }
  if (n == "CANNOSCALE") {
    if (!value.is_string()) return Result(std::unexpected(invalid_setvar_value(n)));
    return set_current_anno_scale(session, value.get_ref<const std::string&>());
  }
  if (n == "CONSTRAINTINFER") {
    auto on = sysvar_flag_value(value);
    if (!on) return Result(std::unexpected(invalid_setvar_value(n)));
    doc::Drawing* d = current_drawing_mut(session);
    if (!d) return Result(std::unexpected(CommandError::no_active_document()));
    // Kept with the drawing's parametric settings and not as a header variable, so a header lookup
    // does not see a value set here.
    d->parametric.settings.infer = *on;
    return Result();
  }
  if (n == "VIEWTWIST") {
    auto deg = sysvar_real_value(value);
    if (!deg) return Result(std::unexpected(invalid_setvar_value(n)));
    DocumentSlot* doc = session.current_document();
    if (!doc || !doc->drawing) return Result(std::unexpected(CommandError::no_active_document()));
    // Refused while a layout, a viewport or the block editor is active, since the value stored
    // below belongs to the model view.
    if (doc->current_layout || doc->active_viewport_handle || doc->block_editor_open)
      return Result(std::unexpected(CommandError::message("VIEWTWIST turns the model view only.")));
    // Degrees are wrapped to one turn and then stored as radians: 450 becomes 90 and is stored as
    // about 1.5708, and -90 becomes 270. The test after the conversion turns a result rounded up
    // to a full turn into 0.
    double t = std::fmod(*deg, 360.0);
    if (t < 0) t += 360;
    t *= kRadPerDeg;
    if (t >= geom::kTau) t = 0;
    doc::set_header_var(doc::drawing_make_mut(doc->drawing).header, "VIEWTWIST", t);
    return Result();
  }
  if (n == "CANNOSCALEVALUE") return Result(std::unexpected(CommandError::invalid_params("setvar", "CANNOSCALEVALUE is read-only")));
  if (n == "CTAB" || n == "TILEMODE") return set_layout(session, n, value);
  return std::nullopt;
}

// The new header value a JSON value makes; none when it cannot be one.
std::optional<doc::HeaderValue> header_value_of(const json& v) {
  // Decides the kind from the value alone, which settles the kind of a variable that the header
  // does not hold yet. Booleans become the integers 1 and 0.
  if (v.is_boolean()) return doc::HeaderValue(std::int64_t{v.get<bool>() ? 1 : 0});
  // Must come before the signed test, because the JSON library's is_number_integer is true for
  // unsigned numbers too. A number above the signed limit becomes a real instead of wrapping to a
  // negative.
  if (v.is_number_unsigned()) {
    std::uint64_t u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(INT64_MAX)) return doc::HeaderValue(static_cast<double>(u));
    return doc::HeaderValue(static_cast<std::int64_t>(u));
  }
  if (v.is_number_integer()) return doc::HeaderValue(v.get<std::int64_t>());
  if (v.is_number_float()) {
    double d = v.get<double>();
    if (!std::isfinite(d)) return std::nullopt;
    return doc::HeaderValue(d);
  }
  if (v.is_string()) {
    const std::string& s = v.get_ref<const std::string&>();
    std::string_view t = base::trim_unicode(s);
    // Text that reads as a number becomes one: " 12 " gives the integer 12 and "2.5" a real. Other
    // text is kept as given, with its outer spaces, since the trimmed view serves just the number
    // tests.
    if (auto i = base::parse_int64(t)) return doc::HeaderValue(*i);
    if (auto r = base::parse_decimal_real(t); r && std::isfinite(*r)) return doc::HeaderValue(*r);
    return doc::HeaderValue(s);
  }
  if (v.is_array() || v.is_object()) {
    if (auto p = sysvar_pair_value(v)) return doc::HeaderValue(geom::Vec3{p->x, p->y, 0});
  }
  return std::nullopt;
}

// The value in the kind of the stored one; none when it does not fit.
std::optional<doc::HeaderValue> fit_kind(const doc::HeaderValue& old, const doc::HeaderValue& fresh, const json& v) {
  // The cases follow the order of the variant's alternatives: integer, real, text, and otherwise a
  // point. Changing that order in HeaderValue would break this switch without an error from the
  // compiler.
  switch (old.index()) {
    case 0:
      if (std::holds_alternative<std::int64_t>(fresh)) return fresh;
      // An integer variable takes a real without a fraction, so 3.0 stores 3 and 3.5 is refused.
      // The size limit keeps the cast in range.
      if (auto* r = std::get_if<double>(&fresh); r && std::fabs(*r) < 1e15 && *r == std::trunc(*r))
        return doc::HeaderValue(static_cast<std::int64_t>(*r));
      return std::nullopt;
    case 1: {
      if (std::holds_alternative<geom::Vec3>(fresh)) return std::nullopt;
      auto r = doc::header_value_as_real(fresh);
      if (!r || !std::isfinite(*r)) return std::nullopt;
      return doc::HeaderValue(*r);
    }
    case 2:
      // Text is taken from the original value and not from fresh, which may already have become a
      // number: "007" stays "007" here, although fresh holds 7. A JSON number is stored as its
      // text.
      if (v.is_number()) return doc::HeaderValue(v.dump());
      if (v.is_string()) return doc::HeaderValue(v.get<std::string>());
      return std::nullopt;
    default:
      if (auto p = sysvar_pair_value(v)) return doc::HeaderValue(geom::Vec3{p->x, p->y, 0});
      return std::nullopt;
  }
}

// Needs an open document with a drawing, which apply_system_variable has checked. A variable
// already in the header keeps its kind and the new value must fit it; a new one takes the kind its
// value suggests.
Result header_store(Session& session, std::string_view n, const json& value) {
  auto fresh = header_value_of(value);
  if (!fresh) return std::unexpected(invalid_setvar_value(n));
  doc::Drawing& d = doc::drawing_make_mut(session.current_document()->drawing);
  if (const doc::HeaderValue* old = doc::header_var(d.header, n)) {
    auto fitted = fit_kind(*old, *fresh, value);
    if (!fitted) return std::unexpected(invalid_setvar_value(n));
    fresh = std::move(fitted);
  }
  doc::set_header_var(d.header, n, std::move(*fresh));
  return {};
}

// Dimension variables override the current style through a header variable. The value
// must be one the style can take (the same conversions and ranges as every override);
// a real field is stored as a Real, other fields through the generic store.
std::optional<Result> dimension_path(Session& session, std::string_view n, std::string_view field, const json& value) {
  const doc::Drawing& d = *session.current_document()->drawing;
  std::string style_name = doc::header_text_or(d.header, "DIMSTYLE", "Standard");
  const doc::DimStyle* style = doc::dim_style_by_name(d, style_name);
  // Works on a copy, so the style itself stays unchanged and the copy just tests and converts the
  // value. A style name that the drawing lacks falls back to the standard style.
  doc::DimStyle applied = style ? *style : doc::standard_dim_style();
  // A non-empty answer from the override step means that the field was not accepted.
  if (!doc::apply_dim_style_overrides(applied, {{std::string(field), base::JsonValue(value)}}).empty())
    return Result(std::unexpected(invalid_setvar_value(n)));
  // The value is read back from the changed copy, so the header gets it as the style converted it.
  // A real field given the integer 3 is stored as 3.0. An empty answer below sends the other kinds
  // of field on to the generic store.
  json written = doc::dim_style_to_value(applied);
  auto it = written.find(field);
  if (it != written.end() && it->is_number_float()) {
    doc::set_header_var(doc::drawing_make_mut(session.current_document()->drawing).header, n, it->get<double>());
    return Result();
  }
  return std::nullopt;
}

}  // namespace

// Reads degrees separated by semicolons and returns radians: "30; 45;;" gives about 0.5236 and
// 0.7854. One bad piece refuses the whole list, while a blank text gives an empty list and not a
// failure.
std::optional<std::vector<double>> parse_angle_list(std::string_view text) {
  std::vector<double> out;
  // Empty pieces (";;", a trailing ";", a blank text) hold no angle and are passed over.
  while (true) {
    std::size_t semi = text.find(';');
    std::string_view piece = base::trim_unicode(text.substr(0, semi));
    if (!piece.empty()) {
      auto v = base::parse_decimal_real(piece);
      // The count is tested before adding, so ten angles are accepted and an eleventh refuses the
      // list.
      if (!v || !std::isfinite(*v) || out.size() == 10) return std::nullopt;
      out.push_back(*v * kRadPerDeg);
    }
    if (semi == std::string_view::npos) break;
    text.remove_prefix(semi + 1);
  }
  return out;
}

std::expected<void, CommandError> apply_system_variable(Session& session, std::string_view raw, const json& value) {
  // The rules compare exact names, so everything below uses the normalized name.
  const std::string n = normalize_sysvar_name(raw);
  if (is_read_only_sysvar(n)) return std::unexpected(CommandError::invalid_params("setvar", n + " is read-only"));
  // The first rule set that knows the name decides, and a refusal ends the search as well. Session
  // and process rules come first and work with no drawing open.
  Handled handled = session_rule(session, n, value);
  if (!handled) handled = process_rule(n, value);
  if (!handled) handled = document_rule(session, n, value);
  if (handled) {
    // The other half of the ortho and polar rule. It runs after a successful AUTOSNAP, when
    // polarmode already holds the new bit 8: setting 8 turns ortho off, and setting 0 leaves ortho
    // alone.
    if (*handled && n == "AUTOSNAP" && session.settings.polarmode) session.settings.orthomode = false;
    return *handled;
  }
  auto drawing_rule = set_drawing_variable(session, n, value);
  if (!drawing_rule) return std::unexpected(drawing_rule.error());
  // An empty alternative means that the drawing rules have dealt with the variable; any other one
  // lets the search go on.
  if (std::holds_alternative<std::monostate>(*drawing_rule)) return {};
  // Checked here because both dimension_path and header_store use the current drawing without
  // testing for it.
  DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return std::unexpected(CommandError::no_active_document());
  if (const std::optional<std::string_view> field = dimvar_field(n))
    if (auto done = dimension_path(session, n, *field, value)) return *done;
  // Any other name is a header variable of the drawing, made on first use with the kind
  // its first value has.
  Result stored = header_store(session, n, value);
  // Limits and deviation tolerances are two forms of one text: the one turned on turns
  // the other off, or a dimension would carry both and readers would pick either.
  if (stored && (n == "DIMLIM" || n == "DIMTOL") &&
      doc::header_int_or(session.current_document()->drawing->header, n, 0) != 0)
    stored = header_store(session, n == "DIMLIM" ? "DIMTOL" : "DIMLIM", json(0));
  return stored;
}

std::expected<void, CommandError> set_system_variable(Session& session, std::string_view name, const json& value) {
  // The check for the assistant sits in this wrapper alone; code that calls apply_system_variable
  // directly does not pass through it.
  if (assistant_file_flag() && !variable_open_to_assistant(name))
    return std::unexpected(CommandError::not_available("setvar", std::string(kAssistantRefusal)));
  return apply_system_variable(session, name, value);
}

}  // namespace quodra::engine
