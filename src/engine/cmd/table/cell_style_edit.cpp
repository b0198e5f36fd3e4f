// Cell style editing of table styles.
#include "engine/cmd/table/cell_style_edit.h"

#include <array>
#include <cmath>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/color_names.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "doc/table/table_recalc.h"
#include "engine/args/call_args.h"
#include "engine/cmd/table/table_edit.h"
#include "engine/forms/style_json.h"
#include "engine/modify/modify_helpers.h"
#include "engine/session/script_watch.h"
#include "engine/session/session.h"
#include "engine/units/unit_parse.h"

namespace quodra::engine {

namespace {

using table_detail::Edit;

constexpr std::string_view kId = "tablestyle.cellstyle";
// The limit counts stored entries, and own versions of the standard styles take up places too. It
// is checked just for a name that is neither standard nor stored yet, so editing an existing entry
// still works at 64.
constexpr std::size_t kMaxOwnCellStyles = 64;
// Inclusive upper limit for text height and margins: 1e9 is accepted, 1e10 is refused.
constexpr double kMaxCellSize = 1e9;
// Hundredths of a millimetre in ascending order. json_value_to_lineweight relies on the order for
// ties, and its 2.11 mm limit is the last entry, so a new largest width has to change both places.
constexpr std::array<std::uint16_t, 24> kStandardLineweights = {0,  5,  9,  13, 15, 18,  20,  25,  30,  35,  40,  50,
                                                                53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};

CommandError bad(std::string message) { return invalid_params(kId, std::move(message)); }

std::string lower_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = base::ascii_lower(c);
  return out;
}

// A missing value and a value that is not text both come back as an empty string, so callers treat
// a wrong type as if nothing was given. A numeric `name`, for example, is reported as a required
// name.
std::string unicode_trimmed_text(const Json* v) {
  return v && v->is_string() ? std::string(base::trim_unicode(v->get_ref<const std::string&>())) : std::string();
}

// A whole number lo..hi (at most 255), written without fraction or exponent.
std::optional<std::uint8_t> whole_in(const Json& v, std::uint64_t lo, std::uint64_t hi) {
  // A JSON number built from a C++ int is held as signed, while one parsed from text without a
  // minus sign is held as unsigned, so both kinds are read. 3.0 is held as a float and is refused.
  std::uint64_t n = 0;
  if (v.is_number_unsigned()) n = v.get<std::uint64_t>();
  else if (v.is_number_integer() && v.get<std::int64_t>() >= 0) n = static_cast<std::uint64_t>(v.get<std::int64_t>());
  else return std::nullopt;
  if (n < lo || n > hi) return std::nullopt;
  // The narrowing cast loses nothing as long as callers keep `hi` at 255 or below.
  return static_cast<std::uint8_t>(n);
}

// Everything but ASCII letters is dropped before the lookup, so "Top Left", "top-left" and
// "TOPLEFT" all become "topleft" and give 1. Text without letters, such as "5", matches nothing.
// Codes count row by row from the top left, 1 to 9.
std::optional<std::uint8_t> align_from_text(std::string_view text) {
  std::string letters;
  for (char c : text)
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) letters += base::ascii_lower(c);
  static constexpr std::pair<std::string_view, std::uint8_t> kNames[] = {
      {"tl", 1}, {"tc", 2}, {"tr", 3}, {"ml", 4}, {"mc", 5}, {"mr", 6}, {"bl", 7}, {"bc", 8}, {"br", 9},
      {"topleft", 1}, {"topcenter", 2}, {"topright", 3}, {"middleleft", 4}, {"middlecenter", 5},
      {"middleright", 6}, {"bottomleft", 7}, {"bottomcenter", 8}, {"bottomright", 9}, {"center", 5}, {"middle", 5}};
  for (const auto& [name, code] : kNames)
    if (letters == name) return code;
  return std::nullopt;
}

// Reads the object form of a color. `kind` is compared without case. An index may be 0 here, while
// a bare number in json_value_to_color starts at 1. Kind "true" needs an array of exactly three
// whole numbers 0..255, and one bad component refuses the whole color.
std::optional<doc::Color> color_object(const Json& v) {
  const Json* kind = arg_member(v, "kind");
  if (!kind || !kind->is_string()) return std::nullopt;
  const std::string k = lower_ascii(kind->get_ref<const std::string&>());
  const Json* value = arg_member(v, "value");
  if (k == "bylayer") return doc::Color::by_layer();
  if (k == "byblock") return doc::Color::by_block();
  if (k == "index" && value)
    if (auto i = whole_in(*value, 0, 255)) return doc::Color::index(*i);
  if (k == "true" && value && value->is_array() && value->size() == 3) {
    std::array<std::uint8_t, 3> rgb{};
    for (std::size_t i = 0; i < 3; ++i) {
      auto c = whole_in((*value)[i], 0, 255);
      if (!c) return std::nullopt;
      rgb[i] = *c;
    }
    return doc::Color::rgb(rgb[0], rgb[1], rgb[2]);
  }
  return std::nullopt;
}

// A size: a finite number within (0 or above 0) .. 1e9; null leaves the field alone.
Edit size_arg(const Json& args, std::string_view key, bool zero_ok, double& field) {
  const Json* v = arg_member(args, key);
  if (!v || v->is_null()) return {};
  if (v->is_number()) {
    const double d = v->get<double>();
    // Where zero is not allowed, isnormal also refuses subnormal values such as 1e-310, which are
    // above 0 but barely so. `field` is written only after the whole test passes, so a refused
    // value leaves it as it was.
    if (std::isfinite(d) && d <= kMaxCellSize && (zero_ok ? d >= 0 : (d > 0 && std::isnormal(d)))) {
      field = d;
      return {};
    }
  }
  return std::unexpected(bad("invalid " + std::string(key) + ": " + v->dump()));
}

// Writes straight into `b`, so a failure can leave some borders changed already; the caller has to
// drop the style then. A `borders` value that is not an object is ignored without an error.
Edit apply_borders(const Json& borders, doc::CellBorders& b) {
  if (!borders.is_object()) return {};
  // Members come in sorted key order, not in the order the caller wrote them, and later ones
  // overwrite earlier ones. With {"top": true, "all": false}, "all" runs first and the top border
  // ends up visible. Capitals sort before small letters, so "Outside" runs before "all".
  for (const auto& [key, value] : borders.items()) {
    const std::string group = lower_ascii(key);
    std::vector<doc::CellBorder*> targets;
    if (group == "all") targets = {&b.top, &b.inside_h, &b.bottom, &b.left, &b.inside_v, &b.right};
    else if (group == "outside") targets = {&b.top, &b.bottom, &b.left, &b.right};
    else if (group == "inside") targets = {&b.inside_h, &b.inside_v};
    else if (group == "top") targets = {&b.top};
    else if (group == "insideh") targets = {&b.inside_h};
    else if (group == "bottom") targets = {&b.bottom};
    else if (group == "left") targets = {&b.left};
    else if (group == "insidev") targets = {&b.inside_v};
    else if (group == "right") targets = {&b.right};
    else return std::unexpected(bad("unknown border " + key));
    for (doc::CellBorder* border : targets) {
      // A plain boolean changes visibility alone. An object changes just the members it has, so a
      // border keeps its color and lineweight when only `visible` is given. Values of other types
      // are passed over.
      if (value.is_boolean()) {
        border->visible = value.get<bool>();
      } else if (value.is_object()) {
        // A `visible` that is not a boolean is ignored, whereas a bad color or lineweight below
        // refuses the call.
        if (const Json* v = arg_member(value, "visible"); v && v->is_boolean()) border->visible = v->get<bool>();
        if (const Json* c = arg_member(value, "color")) {
          auto color = json_value_to_color(*c);
          if (!color) return std::unexpected(bad("invalid border color " + c->dump()));
          border->color = *color;
        }
        if (const Json* w = arg_member(value, "lineweight")) {
          auto lw = json_value_to_lineweight(*w);
          if (!lw) return std::unexpected(bad("invalid lineweight " + w->dump()));
          border->lineweight = *lw;
        }
      }
    }
  }
  return {};
}

// Properties are applied one after another into `s`, and the first bad one stops the run with the
// earlier ones already written. edit_table_cell_style therefore passes a local copy and stores it
// only on success.
Edit apply_properties(const Json& args, doc::CellStyle& s) {
  if (std::string text_style = unicode_trimmed_text(arg_member(args, "textStyle")); !text_style.empty())
    s.text_style = text_style;
  if (auto r = size_arg(args, "textHeight", false, s.text_height); !r) return r;
  // Unlike the sizes, a null here is refused, because json_value_to_color has no color for it.
  if (const Json* v = arg_member(args, "textColor")) {
    auto c = json_value_to_color(*v);
    if (!c) return std::unexpected(bad("invalid textColor " + v->dump()));
    s.text_color = *c;
  }
  if (const Json* v = arg_member(args, "fill")) {
    // Null, false and the word "none" in any case remove the fill. True is refused below, since it
    // says there is a fill but not which color.
    if (v->is_null() || (v->is_boolean() && !v->get<bool>()) ||
        (v->is_string() && base::ascii_iequal(base::trim_unicode(v->get_ref<const std::string&>()), "none"))) {
      s.fill.reset();
    } else if (auto c = v->is_boolean() ? std::nullopt : json_value_to_color(*v)) {
      s.fill = *c;
    } else {
      return std::unexpected(bad("invalid fill " + v->dump()));
    }
  }
  if (const Json* v = arg_member(args, "align")) {
    // Text goes through the names and a number must be 1..9, so 5 is middle center but the text
    // "5" is refused.
    auto a = v->is_string() ? align_from_text(v->get_ref<const std::string&>()) : whole_in(*v, 1, 9);
    if (!a) return std::unexpected(bad("invalid align " + v->dump() + " (TL, TC, TR, ML, MC, MR, BL, BC, BR)"));
    s.align = *a;
  }
  double margin = s.margin_h;
  // The null test is needed although size_arg skips null itself: without it `margin` would still
  // hold margin_h, and the assignment below would copy that over margin_v.
  if (const Json* v = arg_member(args, "margin"); v && !v->is_null()) {
    if (auto r = size_arg(args, "margin", true, margin); !r) return r;
    s.margin_h = s.margin_v = margin;
  }
  // The single margins come after `margin` so that they win: margin 2 with marginV 0.5 gives 2
  // horizontally and 0.5 vertically.
  if (auto r = size_arg(args, "marginH", true, s.margin_h); !r) return r;
  if (auto r = size_arg(args, "marginV", true, s.margin_v); !r) return r;
  if (const Json* v = arg_member(args, "borders"))
    if (auto r = apply_borders(*v, s.borders); !r) return r;
  if (const Json* v = arg_member(args, "format"); v && v->is_string()) {
    // Matching uses the trimmed lower-case text, but the error message quotes the text as it was
    // given, spaces included.
    const std::string f = lower_ascii(base::trim_unicode(v->get_ref<const std::string&>()));
    if (f == "general") s.format = doc::CellFormat::General;
    else if (f == "decimal" || f == "number") s.format = doc::CellFormat::Decimal;
    else if (f == "percent" || f == "percentage") s.format = doc::CellFormat::Percent;
    else if (f == "text") s.format = doc::CellFormat::Text;
    else
      return std::unexpected(
          bad("invalid format " + v->get<std::string>() + " (general, decimal, percent, text)"));
  }
  if (const Json* v = arg_member(args, "precision")) {
    auto p = whole_in(*v, 0, 8);
    if (!p) return std::unexpected(bad("invalid precision " + v->dump() + " (0..8)"));
    s.precision = *p;
  }
  if (const Json* v = arg_member(args, "merge"); v && v->is_boolean()) s.merge = v->get<bool>();
  return {};
}

// The name is returned without a check that such a table style exists; edit_table_cell_style
// refuses it if it does not. A null drawing, a missing variable and a variable that holds no text
// all give "Standard".
std::string current_table_style_name(const doc::Drawing* d) {
  if (d)
    if (const doc::HeaderValue* v = doc::header_var(d->header, "CTABLESTYLE"))
      if (const auto* text = std::get_if<std::string>(v)) return *text;
  return "Standard";
}

// Recalculates the formula cells of the tables of model space and the layouts that use
// the table style; a table that cannot be written keeps its cells.
void recalculate_tables_of_style(doc::Drawing& d, const std::string& style_name) {
  // Stays in use when no table style has the name, so the recalculation has a style in either
  // case.
  doc::TableStyle style = doc::standard_table_style();
  for (const doc::TableStyle& s : d.table_styles)
    if (base::ascii_iequal(s.name, style_name)) {
      style = s;
      break;
    }
  // The handles are gathered before the first table is changed, so no entity store is edited while
  // it is being walked.
  for (doc::Handle h : tables_using_style(d, style_name)) {
    const doc::SharedEntity* e = doc::entity_by_handle(d, h);
    if (!e) continue;
    // The unchecked dereference relies on tables_using_style returning handles of tables only. The
    // recalculation runs on a copy, and when it returns false the stored table is not touched.
    doc::Table copy = *(*e)->kind.get_if<doc::Table>();
    if (!doc::recalculate_table_formulas(copy, style)) continue;
    doc::Entity* mut = d.model.edit(h);
    // The handle does not say which space holds the table, so model space is asked first and then
    // the layouts until one hands out the entity.
    for (std::size_t i = 0; !mut && i < d.layouts.size(); ++i) mut = d.layouts[i].entities.edit(h);
    if (mut) mut->kind = doc::EntityKind(std::move(copy));
  }
}

// TABLESTYLE.CELLSTYLE: a cell style name, then options and their values.
class TableStyleCellStyleCommand : public InteractiveCommand {
 public:
  // The table style is fixed when the command starts; a change of CTABLESTYLE while it runs does
  // not redirect the edits.
  explicit TableStyleCellStyleCommand(std::string table_style) : table_style_(std::move(table_style)) {}

  std::string_view name() const override { return "TABLESTYLE.CELLSTYLE"; }

  // The two optional fields decide the question: no cell style name yet, then a value for the
  // pending option, otherwise the option list. input() tests them in the same order, so the two
  // must be changed together.
  Prompt prompt(Session&) override {
    if (!cell_style_) {
      Prompt p = new_prompt("Enter cell style name of table style " + table_style_, false, false, true, false, true);
      p.default_keyword = "Data";
      return p;
    }
    if (pending_) return new_prompt(option_prompt(*pending_), false, false, true, false, true);
    Prompt p = new_prompt("Enter an option", false, false, true, false, true);
    p.keywords = {kOptions.begin(), kOptions.end()};
    p.default_keyword = "eXit";
    return p;
  }

  StepResult input(Session& session, const CommandInput& in) override {
    if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
    const bool enter = std::holds_alternative<CommandInput::Enter>(in.v);
    const std::string* typed = nullptr;
    if (const auto* t = std::get_if<CommandInput::Text>(&in.v)) typed = &t->text;
    if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v)) typed = &k->text;
    // Input that is neither Enter, text nor a keyword is ignored, and the same prompt stays.
    if (!enter && !typed) return Step::Continue;
    const std::string text = typed ? std::string(base::trim_unicode(*typed)) : std::string();
    if (!cell_style_) {
      // The name is sent at once with no properties. This creates a new cell style before any
      // option is chosen, and it finds out early whether the table style exists and has room. A
      // refusal ends the command.
      cell_style_ = text.empty() ? "Data" : text;
      if (auto r = send(session, Json::object()); !r) {
        echo_refused_input(session, r.error().text());
        return Step::Cancel;
      }
      return Step::Continue;
    }
    if (pending_) {
      const std::size_t option = *pending_;
      // Cleared before the value is looked at, so a refused value leads back to the option list
      // and not to the same value prompt.
      pending_.reset();
      if (enter) return Step::Continue;
      Json props = Json::object();
      // The case numbers are positions in kOptions. Position 9, eXit, never gets here because it
      // ends the command when chosen, so the default case is 8, Textstyle.
      switch (option) {
        case 0:
        case 4: {
          const auto d = parse_distance(text);
          if (!d || !std::isfinite(*d)) {
            return std::unexpected(CommandError::message("Requires a number."));
          }
          props[option == 0 ? "textHeight" : "margin"] = *d;
          break;
        }
        case 1: props["textColor"] = text; break;
        case 2: props["fill"] = text; break;
        case 3: props["align"] = text; break;
        // Any answer other than "off" shows the borders, "no" included.
        case 5: props["borders"] = {{"all", {{"visible", !base::ascii_iequal(text, "off")}}}}; break;
        case 6: props["format"] = text; break;
        // Text that is not a whole number becomes 99, which lies outside 0..8, so the edit refuses
        // it with its usual precision message.
        case 7: props["precision"] = parse_unsigned_decimal(text).value_or(99); break;
        default: props["textStyle"] = text; break;
      }
      // A refused value is echoed and the command goes on. For invalid parameters just the bare
      // message is shown, without the prefix that names the structured call.
      if (auto r = send(session, props); !r) {
        const auto* invalid = std::get_if<CommandError::InvalidParams>(&r.error().v);
        echo_refused_input(session, invalid ? invalid->message : r.error().text());
      }
      return Step::Continue;
    }
    if (enter) return Step::Done;
    for (std::size_t i = 0; i < kOptions.size(); ++i)
      if (keyword_matches(text, kOptions[i])) {
        if (i + 1 == kOptions.size()) return Step::Done;
        pending_ = i;
        return Step::Continue;
      }
    return std::unexpected(CommandError::message("Invalid option keyword."));
  }

 private:
  // The order is shared with kPrompts and with the switch in input(), and eXit must stay last
  // because input() recognizes it by position. The capitals are the shortcuts, so they must
  // differ: F is Fill and O is fOrmat.
  static constexpr std::array<std::string_view, 10> kOptions = {"Height",  "Color",    "Fill",      "Alignment", "Margins",
                                                                "Borders", "fOrmat",   "Precision", "Textstyle", "eXit"};

  // `option` must be below 9, as eXit has no prompt text.
  static std::string option_prompt(std::size_t option) {
    static constexpr std::array<std::string_view, 9> kPrompts = {
        "Enter text height", "Enter text color (name, index or ByBlock)", "Enter fill color or None",
        "Enter alignment [TL/TC/TR/ML/MC/MR/BL/BC/BR]", "Enter cell margin", "Show borders? [On/Off]",
        "Enter data format [General/Decimal/Percent/Text]", "Enter precision (0-8)", "Enter text style name"};
    return std::string(kPrompts[option]);
  }

  // The whole keyword, or its capital letters, ASCII case ignored.
  static bool keyword_matches(std::string_view text, std::string_view keyword) {
    std::string shortcut;
    for (char c : keyword)
      if (c >= 'A' && c <= 'Z') shortcut += c;
    return !text.empty() && (base::ascii_iequal(text, keyword) || base::ascii_iequal(text, shortcut));
  }

  // Each answer runs the complete structured call, so accepted values are stored one by one rather
  // than at the end of the command. The style and name set here overwrite the same members of
  // `props`.
  std::expected<void, CommandError> send(Session& session, Json props) {
    props["style"] = table_style_;
    props["name"] = cell_style_.value_or("Data");
    if (HandlerResult r = tablestyle_cellstyle_api(session, props); !r) return std::unexpected(r.error());
    return {};
  }

  std::string table_style_;
  // Empty until the first answer; Enter there picks "Data".
  std::optional<std::string> cell_style_;
  // Position in kOptions of the option whose value is asked for next; empty while the option list
  // is shown.
  std::optional<std::size_t> pending_;
};

}  // namespace

std::optional<doc::Color> json_value_to_color(const Json& v) {
  if (v.is_object()) return color_object(v);
  if (v.is_string()) return doc::parse_color(v.get_ref<const std::string&>());
  // Index 0 and 256 are refused here, as are booleans, null and fractions.
  if (auto i = whole_in(v, 1, 255)) return doc::Color::index(*i);
  return std::nullopt;
}

std::optional<doc::Lineweight> json_value_to_lineweight(const Json& v) {
  double mm = 0;
  if (v.is_number()) {
    mm = v.get<double>();
  } else if (v.is_string()) {
    // For " 0.5 mm " this gives "0.5 mm"; cutting "mm" leaves "0.5 ", and the second trim gives
    // "0.5". Without that trim strtod would stop before the space and the check for leftover text
    // would fail.
    std::string text = lower_ascii(base::trim_unicode(v.get_ref<const std::string&>()));
    if (text == "bylayer") return doc::Lineweight::by_layer();
    if (text == "byblock") return doc::Lineweight::by_block();
    if (text == "default") return doc::Lineweight::default_weight();
    while (text.ends_with("mm")) text.resize(text.size() - 2);
    text = std::string(base::trim_unicode(text));
    char* end = nullptr;
    if (text.empty()) return std::nullopt;
    mm = std::strtod(text.c_str(), &end);
    // Leftover text such as the "in" of "0.5in" refuses the value instead of being dropped.
    if (end != text.c_str() + text.size()) return std::nullopt;
  } else {
    return std::nullopt;
  }
  // Values above the widest standard width are refused, not snapped down: 2.11 passes and 2.12
  // does not.
  if (!std::isfinite(mm) || mm < 0 || mm > 2.11) return std::nullopt;
  // Rounding makes ties exact. 0.07 * 100 is slightly above 7 in floating point, which would favor
  // 9; rounded to 7 it is 2 away from both 5 and 9, and the strict comparison below keeps the
  // smaller 5.
  const double hundredths = std::round(mm * 100);
  std::uint16_t best = kStandardLineweights[0];
  for (std::uint16_t w : kStandardLineweights)
    if (std::abs(w - hundredths) < std::abs(best - hundredths)) best = w;
  return doc::Lineweight::mm100(best);
}

std::vector<doc::Handle> tables_using_style(const doc::Drawing& drawing, std::string_view style_name) {
  std::vector<doc::Handle> handles;
  auto collect = [&](const doc::EntityStore& store) {
    store.for_each([&](const doc::Entity& e) {
      if (const auto* t = e.kind.get_if<doc::Table>(); t && base::ascii_iequal(t->style, style_name))
        handles.push_back(e.handle);
    });
  };
  collect(drawing.model);
  for (const doc::DrawingLayout& l : drawing.layouts) collect(l.entities);
  return handles;
}

// Finds the table style and the cell style name, deletes or edits, then recalculates the tables
// and reports the result. The refusals all come before the table style is changed.
HandlerResult edit_table_cell_style(doc::Drawing& drawing, const Json& args) {
  std::string style_name = unicode_trimmed_text(arg_member(args, "style"));
  if (style_name.empty()) style_name = current_table_style_name(&drawing);
  doc::TableStyle* style = nullptr;
  for (doc::TableStyle& s : drawing.table_styles)
    if (base::ascii_iequal(s.name, style_name)) {
      style = &s;
      break;
    }
  if (!style) return std::unexpected(bad("no such table style"));
  const std::string name = unicode_trimmed_text(arg_member(args, "name"));
  if (name.empty()) return std::unexpected(bad("`name` of the cell style is required"));
  // `standard` tells that the name is a built-in one, `own` that the table style stores an entry
  // for it. A standard style can be edited without an entry.
  const bool standard = doc::is_standard_cell_style_name(name);
  auto same_name = [&](const doc::CellStyle& c) { return base::ascii_iequal(c.name, name); };
  const bool own = std::any_of(style->cell_styles.begin(), style->cell_styles.end(), same_name);
  // Only a boolean true deletes, and other properties in the same call are then ignored. Deleting
  // a standard style removes its own version; if there is none, the call still succeeds.
  if (const Json* del = arg_member(args, "delete"); del && del->is_boolean() && del->get<bool>()) {
    if (!own && !standard) return std::unexpected(bad("no cell style " + name));
    std::erase_if(style->cell_styles, same_name);
  } else {
    if (!standard && !own && style->cell_styles.size() >= kMaxOwnCellStyles)
      return std::unexpected(bad("too many cell styles"));
    doc::CellStyle edited = doc::table_cell_style(*style, name);
    // A new style starts as a copy of Data; storing cuts its name to 255 characters.
    if (!standard && !own) edited.name = name;
    if (auto r = apply_properties(args, edited); !r) return std::unexpected(r.error());
    doc::table_style_put_cell_style(*style, std::move(edited));
  }
  // A copy of the name as the table style spells it, so a call for "standard" reports "Standard".
  const std::string stored_name = style->name;
  recalculate_tables_of_style(drawing, stored_name);
  const doc::TableStyle* after = doc::table_style_by_name(drawing, stored_name);
  // Built from the table style as it is now stored, so it shows what was kept and not what was
  // asked for.
  Json cell_styles = Json::array();
  if (after)
    for (const std::string& n : doc::table_cell_style_names(*after))
      cell_styles.push_back(cell_style_to_json(doc::table_cell_style(*after, n)).get());
  return Json{{"style", stored_name}, {"cellStyles", cell_styles}};
}

HandlerResult tablestyle_cellstyle_api(Session& session, const Json& args) {
  DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return std::unexpected(CommandError::no_active_document());
  // The edit works on a copy so that a refused property leaves the drawing alone.
  doc::Drawing copy = *doc->drawing;
  HandlerResult r = edit_table_cell_style(copy, args);
  if (!r) return r;
  // The drawing is replaced as a whole; whoever still holds the previous pointer keeps seeing the
  // state before the edit.
  doc->drawing = std::make_shared<const doc::Drawing>(std::move(copy));
  return r;
}

// Changes the drawing it is given directly. A `cellStyle` that is not an object, such as a plain
// name, counts as absent.
std::expected<void, CommandError> apply_cell_style_arg(doc::Drawing& drawing, std::string_view table_style,
                                                       const Json& args) {
  const Json* v = arg_member(args, "cellStyle");
  if (!v || !v->is_object()) return {};
  Json call = *v;
  // Overwrites a `style` inside the object, so the edit cannot reach a table style other than the
  // one named by the caller.
  call["style"] = std::string(table_style);
  if (auto r = edit_table_cell_style(drawing, call); !r) return std::unexpected(r.error());
  return {};
}

// Starts even without a document, with "Standard" as the name; the first answer is then refused
// and ends the command.
std::expected<CommandPtr, CommandError> new_tablestyle_cellstyle_command(Session& session) {
  const DocumentSlot* doc = session.current_document();
  return std::make_unique<TableStyleCellStyleCommand>(current_table_style_name(doc ? doc->drawing.get() : nullptr));
}

}  // namespace quodra::engine
