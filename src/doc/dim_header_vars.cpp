// Header dimension variables against the current dimension style.
#include "doc/dim_header_vars.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/json_text.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"

namespace quodra::doc {

using nlohmann::json;

namespace {

// Values that name other records, whose names compare ignoring ASCII case.
bool names_a_record(const DimVariable& v) {
  // "STANDARD" against "Standard" is therefore no override, while a change of case in any other
  // text is.
  return v.kind == DimFieldKind::TextStyle || v.kind == DimFieldKind::ArrowBlock || v.kind == DimFieldKind::Linetype;
}

json finite_or_null(double x) { return std::isfinite(x) ? json(x) : json(nullptr); }

json header_json(const HeaderValue& v) {
  return std::visit(
      [](const auto& x) -> json {
        using T = std::decay_t<decltype(x)>;
        // The branches need if constexpr because x.x does not compile for a number or a string.
        if constexpr (std::is_same_v<T, std::int64_t> || std::is_same_v<T, std::string>) return x;
        else if constexpr (std::is_same_v<T, double>) return finite_or_null(x);
        else {
          json p = json::object();
          p["x"] = finite_or_null(x.x);
          p["y"] = finite_or_null(x.y);
          p["z"] = finite_or_null(x.z);
          return p;
        }
      },
      v);
}

// The field value in the kind of the stored variable; none when that kind cannot hold it.
std::optional<HeaderValue> in_kind_of(const HeaderValue& stored, const json& field) {
  // A real takes any number, so 4 becomes 4.0, but a flag is not a number here and gives none.
  if (std::holds_alternative<double>(stored)) {
    if (field.is_number()) return HeaderValue(field.get<double>());
  } else if (std::holds_alternative<std::string>(stored)) {
    if (field.is_string()) return HeaderValue(field.get<std::string>());
  } else if (std::holds_alternative<std::int64_t>(stored)) {
    if (field.is_boolean()) return HeaderValue(std::int64_t(field.get<bool>() ? 1 : 0));
    // An unsigned value above the signed maximum would wrap in the conversion, so it is kept out
    // here and then fails the 1e15 limit below.
    if (field.is_number_integer() &&
        (!field.is_number_unsigned() || field.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<std::int64_t>::max())))
      return HeaderValue(field.get<std::int64_t>());
    if (field.is_number()) {
      const double x = field.get<double>();
      // Below 1e15 a double holds whole numbers exactly and the cast cannot overflow: 2.0 gives 2,
      // while 0.25 gives none.
      if (std::abs(x) < 1e15 && std::trunc(x) == x) return HeaderValue(std::int64_t(x));
    }
  }
  return std::nullopt;
}

const DimStyle* current_dim_style(const Drawing& d) {
  const HeaderValue* v = header_var(d.header, "DIMSTYLE");
  // A missing or non-text DIMSTYLE falls back to "Standard", but a text that names no style does
  // not.
  const std::string* name = v ? std::get_if<std::string>(v) : nullptr;
  return dim_style_by_name(d, name ? std::string_view(*name) : std::string_view("Standard"));
}

}  // namespace

DimOverrides effective_dim_style(const Drawing& drawing) {
  DimOverrides out;
  const DimStyle* style = current_dim_style(drawing);
  if (!style) return out;
  const json base = dim_style_to_value(*style);
  for (const DimVariable& v : DIM_STYLE_VARS) {
    const HeaderValue* hv = header_var(drawing.header, v.variable);
    if (!hv) continue;
    // Each variable gets a fresh copy, so a difference found below comes from this variable alone.
    DimStyle trial = clone_dim_style(*style);
    const std::string key(v.field);
    // A non-empty result means the style rejected the value, as with a word for a text height.
    if (!apply_dim_style_overrides(trial, DimOverrides{{key, base::JsonValue(header_json(*hv))}}).empty()) continue;
    const json after = dim_style_to_value(trial);
    const auto now = after.find(key);
    if (now == after.end()) continue;
    const auto was = base.find(key);
    // The comparison uses the style's form on both sides, so an integer 2 in the header equals a
    // scale of 2.0.
    const bool same = was != base.end() &&
                      ((names_a_record(v) && was->is_string() && now->is_string())
                           ? base::ascii_iequal(was->get_ref<const std::string&>(), now->get_ref<const std::string&>())
                           : base::json_strict_equal(*was, *now));
    if (!same) out.emplace(key, base::JsonValue(*now));
  }
  return out;
}

void sync_dim_header_vars(Drawing& drawing) {
  const DimStyle* style = current_dim_style(drawing);
  if (!style) return;
  const json form = dim_style_to_value(*style);
  for (const DimVariable& v : DIM_STYLE_VARS) {
    const HeaderValue* stored = header_var(drawing.header, v.variable);
    if (!stored) continue;
    const auto it = form.find(std::string(v.field));
    // The stored value is read for its kind before the header changes. A scale of 2.0 goes into an
    // integer variable as 2, while a height of 0.3 cannot go into a text one, which is then
    // removed.
    std::optional<HeaderValue> next = it == form.end() ? std::nullopt : in_kind_of(*stored, *it);
    if (next) set_header_var(drawing.header, v.variable, std::move(*next));
    else remove_header_var(drawing.header, v.variable);
  }
}

// Returning by value lets the built-in style serve as the last resort and keeps the result
// independent of later changes to the drawing.
MLineStyle current_mline_style(const Drawing& drawing) {
  const HeaderValue* v = header_var(drawing.header, "CMLSTYLE");
  const std::string* held = v ? std::get_if<std::string>(v) : nullptr;
  if (const MLineStyle* s = find_mline_style(drawing, held ? std::string_view(*held) : "STANDARD")) return *s;
  if (const MLineStyle* s = find_mline_style(drawing, "STANDARD")) return *s;
  return standard_mline_style();
}

}  // namespace quodra::doc
