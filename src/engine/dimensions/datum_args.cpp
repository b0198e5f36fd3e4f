// Datum references of structured tolerance calls.
#include "engine/dimensions/datum_args.h"

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/json_text.h"
#include "base/utf8.h"
#include "doc/header_vars.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

// The text before an ending (M), (L) or (S) (any case) and that condition's letter; the
// whole text and none without one.
std::pair<std::string, std::optional<std::string>> split_material_condition(std::string_view text) {
  // The upper-case copy serves only to match the ending. The text before it is cut from the
  // original, so "a(m)" gives "a" with material "M".
  const std::string upper = base::ascii_to_upper(text);
  for (const char* ending : {"(M)", "(L)", "(S)"})
    if (std::string_view(upper).ends_with(ending))
      return {std::string(base::trim_ascii(text.substr(0, text.size() - 3))), std::string(1, ending[1])};
  return {std::string(text), std::nullopt};
}

// A number as JSON writes it: integers in decimal digits, reals in their shortest form.
std::string number_text(const nlohmann::json& v) {
  if (v.is_number_float()) return base::json_real_text(v.get<double>());
  return v.dump();
}

}  // namespace

doc::Datum parse_datum_text(std::string_view text) {
  auto [letter, material] = split_material_condition(base::trim_ascii(text));
  return doc::Datum{std::move(letter), std::move(material)};
}

// The diameter prefix is taken off before the material ending is read: "%%c 0.1(m)" becomes
// "0.1(m)", then value "0.1" with material "M" and the diameter set.
doc::ToleranceValue parse_tolerance_text(std::string_view text) {
  doc::ToleranceValue out;
  // Trimming first means a bare "dia " loses its space, no longer matches the prefix and is kept
  // as the value "dia".
  text = base::trim_unicode(text);
  for (std::string_view prefix : {"%%c", "%%C", "\u00D8", "\u00F8", "\u2300", "dia ", "DIA "})
    if (text.starts_with(prefix)) {
      text = base::trim_unicode(text.substr(prefix.size()));
      out.diameter = true;
      // At most one prefix is removed; a second one stays in the value.
      break;
    }
  auto [value, material] = split_material_condition(text);
  out.value = std::move(value);
  out.material = std::move(material);
  return out;
}

// A null pointer stands for a missing argument. Numbers never carry a diameter or material, and a
// text is read just like a typed answer.
std::optional<doc::ToleranceValue> parse_tolerance_json(const nlohmann::json* value) {
  if (!value) return std::nullopt;
  const nlohmann::json& v = *value;
  if (v.is_number()) return doc::ToleranceValue{number_text(v), std::nullopt, false};
  if (v.is_string()) return parse_tolerance_text(v.get_ref<const std::string&>());
  if (!v.is_object()) return std::nullopt;
  doc::ToleranceValue out;
  if (auto it = v.find("value"); it != v.end()) {
    if (it->is_number()) out.value = number_text(*it);
    // A text inside an object is taken verbatim: "%%c0.1(M)" here sets neither diameter nor
    // material, which come from their own members.
    if (it->is_string()) out.value = it->get<std::string>();
  }
  if (auto it = v.find("diameter"); it != v.end() && it->is_boolean()) out.diameter = it->get<bool>();
  auto material = v.find("material");
  // The fallback depends on the key being absent, not on its value, so a null `material` still
  // hides `modifier`.
  if (material == v.end()) material = v.find("modifier");
  if (material != v.end() && material->is_string()) out.material = material->get<std::string>();
  return out;
}

// A member that is missing or not a text is ignored rather than refused, so an empty object gives
// a datum with its default fields, not none.
std::optional<doc::Datum> datum_from_json(const nlohmann::json& value) {
  if (value.is_string()) return parse_datum_text(value.get_ref<const std::string&>());
  if (!value.is_object()) return std::nullopt;
  doc::Datum d;
  if (auto it = value.find("letter"); it != value.end() && it->is_string()) d.letter = it->get<std::string>();
  if (auto it = value.find("material"); it != value.end() && it->is_string()) d.material = it->get<std::string>();
  return d;
}

doc::FrameSpec tolerance_frame_spec(std::optional<doc::GdtSymbol> symbol, std::optional<doc::ToleranceValue> tol1,
                                    std::optional<doc::ToleranceValue> tol2, std::vector<doc::Datum> datums) {
  doc::FrameSpec frame;
  frame.lines.push_back(doc::FrameLine{symbol, std::move(tol1), std::move(tol2), std::move(datums)});
  return frame;
}

// Each test guards the next: an open document, its drawing, the variable being set, and its value
// being text. The first that fails leads to the default name.
std::string current_dimstyle_name(const Session& session) {
  if (const DocumentSlot* slot = session.current_document(); slot && slot->drawing)
    if (const doc::HeaderValue* v = doc::header_var(slot->drawing->header, "DIMSTYLE"))
      if (const auto* text = std::get_if<std::string>(v)) return *text;
  return "Standard";
}

}  // namespace quodra::engine
