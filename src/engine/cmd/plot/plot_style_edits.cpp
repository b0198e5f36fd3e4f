/*
 * Applies the edits of a `stylesmanager` call to a plot style table in memory. The table's own
 * fields come first, then the removal of a style, then the fields in `style`, set either on the
 * picked `styles` or on one style found or added by name. A field is written as soon as it has
 * been checked, so an error can leave earlier edits in the table. A caller that wants all or
 * nothing has to pass a copy.
 */
#include "engine/cmd/plot/plot_style_edits.h"

#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/color_names.h"
#include "engine/args/list_arg_readers.h"
#include "engine/cmd/plot/plot_internal.h"
#include "engine/plotting/plot_args.h"
#include "engine/plotting/plot_style_manager_args.h"

namespace quodra::engine {

namespace {

using plot_detail::kStylesManager;
using plot_detail::styles_error;

// Accepts finite numbers from 0 up; the upper limit is left to each caller, and so is refusing 0
// where it makes no sense.
std::optional<double> plain_number(const Json& v) {
  if (!v.is_number()) return std::nullopt;
  double d = v.get<double>();
  if (!std::isfinite(d) || d < 0) return std::nullopt;
  return d;
}

// A missing key is a success that leaves the field as it was, the same rule as in the other field
// readers here. A null is refused, since it is not a boolean.
std::expected<void, CommandError> flag(const Json& obj, const char* key, bool& field) {
  auto it = obj.find(key);
  if (it == obj.end()) return {};
  if (!it->is_boolean()) return std::unexpected(styles_error(fmt::format("`{}` must be true or false", key)));
  field = it->get<bool>();
  return {};
}

// 0 is stored for "automatic", in any letter case, and can be given as a number too. `largest`
// must not exceed 255, or the casts below would lose bits.
std::expected<void, CommandError> pen_field(const Json& obj, const char* key, unsigned largest, std::uint8_t& field) {
  auto it = obj.find(key);
  if (it == obj.end()) return {};
  if (it->is_string() && base::ascii_iequal(it->get_ref<const std::string&>(), "automatic")) {
    field = 0;
    return {};
  }
  // The range is tested at 64 bits before the cast, so 256 is refused instead of wrapping round to
  // 0.
  if (it->is_number_unsigned() && it->get<std::uint64_t>() <= largest) {
    field = static_cast<std::uint8_t>(it->get<std::uint64_t>());
    return {};
  }
  // The JSON library keeps parsed whole numbers from 0 up as unsigned, but one built from a C++
  // int is signed; this branch takes the latter. -1 fits neither branch and ends in the error.
  if (it->is_number_integer() && !it->is_number_unsigned() && it->get<std::int64_t>() >= 0 &&
      it->get<std::int64_t>() <= static_cast<std::int64_t>(largest)) {
    field = static_cast<std::uint8_t>(it->get<std::int64_t>());
    return {};
  }
  return std::unexpected(bad_lineweight_error(kStylesManager, key, largest));
}

// The position of the matching name becomes the enum value: "bevel" is third in kJoins and is
// stored as 2. Names must match in letter case, unlike "automatic" above.
template <typename E, std::size_t N>
std::expected<void, CommandError> enum_field(const Json& obj, const char* key, const std::array<std::string_view, N>& names,
                                             E& field) {
  auto it = obj.find(key);
  if (it == obj.end()) return {};
  if (it->is_string())
    for (std::size_t i = 0; i < N; ++i)
      if (it->get_ref<const std::string&>() == names[i]) {
        field = static_cast<E>(i);
        return {};
      }
  // "a, b, c or d": the names as a caller would read them in a sentence.
  std::string list;
  for (std::size_t i = 0; i < N; ++i) list += (i == 0 ? "" : i + 1 == N ? " or " : ", ") + std::string(names[i]);
  return std::unexpected(styles_error(fmt::format("`{}` must be {}", key, list)));
}

// The order of both lists has to follow the enums they are cast to; moving a name would silently
// change what is stored.
constexpr std::array<std::string_view, 5> kJoins{"object", "miter", "bevel", "round", "diamond"};
constexpr std::array<std::string_view, 10> kFills{"object",         "solid",     "checkerboard", "crosshatch", "diamonds",
                                                  "horizontalBars", "slantLeft", "slantRight",   "squareDots", "verticalBars"};

// For the three text fields, Kind::None clears the value, Kind::Text sets it and anything else
// leaves it alone. The name is not read here, so these edits can't rename a style.
std::expected<void, CommandError> apply_style_fields(doc::PlotStyle& s, const Json& obj) {
  auto color = read_text_or_null(kStylesManager, obj, "color");
  if (!color) return std::unexpected(color.error());
  if (color->kind == OptionalText::Kind::None) s.color.reset();
  if (color->kind == OptionalText::Kind::Text) {
    // Leading # signs are dropped before parsing, so "#ff0000" and "ff0000" read the same.
    std::string_view t = color->text;
    while (t.starts_with('#')) t.remove_prefix(1);
    auto rgb = doc::parse_hex_rgb(t);
    if (!rgb) return std::unexpected(styles_error("`color` must be \"#rrggbb\" or null"));
    s.color = *rgb;
  }
  auto linetype = read_text_or_null(kStylesManager, obj, "linetype");
  if (!linetype) return std::unexpected(linetype.error());
  if (linetype->kind == OptionalText::Kind::None) s.linetype.reset();
  if (linetype->kind == OptionalText::Kind::Text)
    s.linetype = linetype->text;
  auto description = read_text_or_null(kStylesManager, obj, "description");
  if (!description) return std::unexpected(description.error());
  if (description->kind == OptionalText::Kind::None) s.description.clear();
  if (description->kind == OptionalText::Kind::Text)
    s.description = description->text;
  for (auto [key, field] : {std::pair{"grayscale", &s.grayscale}, {"adaptive", &s.adaptive}, {"dither", &s.dither}})
    if (auto r = flag(obj, key, *field); !r) return r;
  if (auto r = pen_field(obj, "pen", 32, s.pen); !r) return r;
  if (auto r = pen_field(obj, "virtualPen", 255, s.virtual_pen); !r) return r;
  if (auto it = obj.find("screening"); it != obj.end()) {
    auto v = plain_number(*it);
    // The limit applies before rounding: 99.6 is stored as 100, but 100.4 is refused.
    if (!v || *v > 100) return std::unexpected(styles_error("`screening` must be 0 to 100"));
    s.screening = static_cast<std::uint8_t>(std::round(*v));
  }
  if (auto it = obj.find("lineweight"); it != obj.end()) {
    // Null and "object" both clear the lineweight, whereas 0 is stored as a width of its own.
    if (it->is_null() || (it->is_string() && base::ascii_iequal(it->get_ref<const std::string&>(), "object"))) {
      s.lineweight.reset();
    } else {
      auto v = plain_number(*it);
      if (!v || *v > 2.11)
        return std::unexpected(styles_error("`lineweight` must be 0 to 2.11 mm or null"));
      // Stored in hundredths of a millimetre, so 0.25 becomes 25 and the largest, 2.11, becomes
      // 211. Rounding is needed because 0.29 * 100 comes out just under 29 and a bare cast would
      // give 28.
      s.lineweight = static_cast<std::uint16_t>(std::round(*v * 100));
    }
  }
  const auto end = read_plot_style_end(obj);
  if (!end) return std::unexpected(end.error());
  // The outer layer was the error; the inner one is empty when there is no end style to set.
  if (*end) s.end = **end;
  if (auto r = enum_field(obj, "join", kJoins, s.join); !r) return r;
  return enum_field(obj, "fill", kFills, s.fill);
}

std::expected<void, CommandError> apply_table_fields(doc::PlotStyleTable& t, const Json& args) {
  // A description that is not text is ignored, not refused, and a long one is cut to 255
  // characters.
  if (auto d = args.find("description"); d != args.end() && d->is_string())
    t.description = std::string(base::first_chars(d->get_ref<const std::string&>(), 255));
  if (auto f = args.find("scaleFactor"); f != args.end()) {
    auto v = plain_number(*f);
    // plain_number lets 0 through, so it is turned away here.
    if (!v || !(*v > 0) || *v > 1e6)
      return std::unexpected(styles_error("`scaleFactor` must be a positive number"));
    t.scale_factor = *v;
  }
  if (auto r = flag(args, "applyScaleFactor", t.apply_scale_factor); !r) return r;
  if (auto r = flag(args, "lineweightsInInches", t.lineweights_in_inches); !r) return r;
  if (auto l = args.find("lineweights"); l != args.end()) {
    // The table's list is replaced only once the whole new list has been read without error.
    auto list = lineweights_arg(*l);
    if (!list) return std::unexpected(list.error());
    t.lineweights = std::move(*list);
  }
  return {};
}

}  // namespace

std::expected<void, CommandError> apply_plot_style_edits(doc::PlotStyleTable& t, const Json& args,
                                                         std::string_view table_name) {
  // Arguments that are not an object hold no edits, which counts as success.
  if (!args.is_object()) return {};
  if (auto r = apply_table_fields(t, args); !r) return r;
  if (auto rm = args.find("removeStyle"); rm != args.end() && rm->is_string()) {
    if (t.kind == doc::PlotStyleKind::ColorDependent)
      return std::unexpected(styles_error("a colour-dependent table always has 255 styles"));
    std::string_view name = base::trim_unicode(rm->get_ref<const std::string&>());
    if (base::ascii_iequal(name, "normal")) return std::unexpected(styles_error("the Normal style can't be removed"));
    // Removes every style whose name matches without regard to letter case; none removed is an
    // error. As this runs before `style` is handled, one call can remove a style from a named
    // table and add it afresh.
    if (std::erase_if(t.styles, [&](const doc::PlotStyle& s) { return base::ascii_iequal(s.name, name); }) == 0)
      return std::unexpected(
          styles_error(fmt::format("`{}` has no style `{}`", table_name, rm->get_ref<const std::string&>())));
  }
  auto style = args.find("style");
  // When `styles` is present, `style` only supplies the fields and needs no name. The indexes are
  // worked out after the removal above, so they fit the table as it now stands.
  if (auto list = args.find("styles"); list != args.end()) {
    if (style == args.end() || !style->is_object())
      return std::unexpected(styles_error("`style` holds the fields to set on `styles`"));
    auto picked = plot_style_indexes_arg(*list, t, table_name);
    if (!picked) return std::unexpected(picked.error());
    for (std::size_t i : *picked)
      if (auto r = apply_style_fields(t.styles[i], *style); !r) return r;
    return {};
  }
  if (style == args.end()) return {};
  // find() is used only on an object; otherwise `n` is the end iterator, and the tests below must
  // rule that out before they read through it.
  auto n = style->is_object() ? style->find("name") : style->end();
  if (!style->is_object() || n == style->end() || !n->is_string() || base::trim_unicode(n->get_ref<const std::string&>()).empty())
    return std::unexpected(styles_error("`style.name` is required"));
  std::string_view name = base::trim_unicode(n->get_ref<const std::string&>());
  doc::PlotStyle* target = nullptr;
  // The first match wins if several names differ only in letter case.
  for (doc::PlotStyle& s : t.styles)
    if (!target && base::ascii_iequal(s.name, name)) target = &s;
  if (!target) {
    if (t.kind == doc::PlotStyleKind::ColorDependent)
      return std::unexpected(styles_error(
          fmt::format("`{}` has no style `{}` (colour-dependent styles are Color_1 to Color_255)", table_name, name)));
    // Tested before adding, so a table can grow to 1024 styles and no further.
    if (t.styles.size() >= 1024) return std::unexpected(styles_error("the table has too many styles"));
    doc::PlotStyle fresh;
    fresh.name = std::string(base::first_chars(name, 255));
    t.styles.push_back(std::move(fresh));
    // Taken after push_back, since growing the vector can move its elements. The new style is
    // already in the table when its fields are read.
    target = &t.styles.back();
  }
  return apply_style_fields(*target, *style);
}

}  // namespace quodra::engine
