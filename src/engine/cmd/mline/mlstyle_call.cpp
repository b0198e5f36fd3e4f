// The mlstyle call: the drawing's multiline style table.
#include <cmath>
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <numbers>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/color_names.h"
#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "doc/record_equality.h"
#include "engine/args/call_args.h"
#include "engine/args/property_values.h"
#include "engine/cmd/mline/mline_calls.h"
#include "engine/cmd/mline/mline_internal.h"
#include "engine/cmd/mline/mline_settings.h"
#include "engine/cmd/mline/mline_style_table.h"
#include "engine/forms/entity_json.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {


// Lists, deletes, renames, creates and edits the drawing's multiline styles through one call,
// mlstyle_api. The arguments decide the action: `delete` is looked at first, a missing name asks
// for the list, then comes `rename`, and anything else creates or edits the named style. Each
// action makes all its checks before it asks for a changeable drawing, so a refused call leaves
// the table as it was. A successful call answers with the whole table from mline_styles_json.
constexpr std::string_view kName = "mlstyle";
constexpr std::string_view kForbidden = "<>/\\\":;?*|,=`";
constexpr double kDeg = std::numbers::pi / 180.0;

CommandError bad(std::string text) { return invalid_params(kName, std::move(text)); }

// Counts UTF-8 characters by skipping continuation bytes, which have the bit form 10xxxxxx. "Über"
// takes 5 bytes but counts as 4, so the length limit treats all scripts alike.
std::size_t char_count(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// There are three outcomes: an error, no value when `elements` is missing or null, and a full
// list. The caller needs the difference, since no value means that the style keeps its present
// elements.
std::expected<std::optional<std::vector<doc::MLineElement>>, CommandError> read_elements(const Json& args) {
  auto it = args.find("elements");
  if (it == args.end() || it->is_null()) return std::nullopt;
  if (!it->is_array()) return std::unexpected(bad("`elements` must be an array"));
  if (it->empty() || it->size() > 16) return std::unexpected(bad("a style has 1 to 16 elements"));
  std::vector<doc::MLineElement> out;
  for (const Json& item : *it) {
    const Json* offset = item.is_object() && item.contains("offset") ? &item["offset"] : nullptr;
    // A missing offset, or one that is not a number, becomes NAN, so the one test below refuses it
    // together with infinite values and those of 1e12 or more.
    const double o = offset && offset->is_number() ? offset->get<double>() : NAN;
    if (!std::isfinite(o) || !(std::fabs(o) < 1e12)) return std::unexpected(bad("each element needs a finite `offset`"));
    doc::MLineElement e;
    e.offset = o;
    // Only an object with an offset gets this far, so looking up a key is valid here. A null
    // colour keeps the element's default, while an unknown one is an error.
    if (auto c = item.find("color"); c != item.end() && !c->is_null()) {
      const std::optional<doc::Color> color = parse_color_value(*c);
      if (!color) return std::unexpected(bad(fmt::format("unknown colour {}", c->dump())));
      e.color = *color;
    }
    if (auto lt = item.find("linetype"); lt != item.end() && lt->is_string()) {
      const std::string_view t = base::trim_unicode(lt->get_ref<const std::string&>());
      // A blank linetype means ByLayer. A value that is not a text is passed over and leaves the
      // element's default.
      e.linetype = t.empty() ? "ByLayer" : std::string(t);
    }
    out.push_back(std::move(e));
  }
  return out;
}

}  // namespace

std::expected<void, CommandError> read_mline_caps(const Json& args, std::string_view key, doc::MLineCaps& caps) {
  if (!args.is_object()) return {};
  auto it = args.find(key);
  if (it == args.end() || it->is_null()) return {};
  if (!it->is_object()) return std::unexpected(bad(fmt::format("`{}` must be an object", key)));
  // The changes are collected in a copy and assigned at the end, so a bad angle leaves the
  // caller's caps untouched even if the flags before it were valid.
  doc::MLineCaps c = caps;
  auto flag = [&](const char* k, bool& f) {
    // A flag that is missing or not a boolean keeps its present value, so a call may name only the
    // caps it wants to change.
    if (auto v = it->find(k); v != it->end() && v->is_boolean()) f = v->get<bool>();
  };
  flag("line", c.line);
  flag("outerArc", c.outer_arc);
  flag("innerArcs", c.inner_arcs);
  if (auto a = it->find("angle"); a != it->end() && a->is_number()) {
    const double deg = a->get<double>();
    // Written as a negated range, so a value that is not a number is refused too. Both limits are
    // allowed, and 90 degrees is stored as about 1.5708.
    if (!(deg >= 10 && deg <= 170)) return std::unexpected(bad("cap angles must be 10..170 degrees"));
    c.angle = deg * kDeg;
  }
  caps = c;
  return {};
}

std::string current_mline_style_name(const doc::Drawing& d) {
  return doc::header_text_or(d.header, "CMLSTYLE", "STANDARD");
}

// Multilines hold the name of their style as text, so use is found by comparing names, without
// regard to case, in all three places that hold entities. The blocks are searched whether or not
// they are inserted anywhere.
bool mline_style_in_use(const doc::Drawing& d, std::string_view name) {
  bool used = false;
  auto look = [&](const doc::Entity& e) {
    if (const auto* ml = e.kind.get_if<doc::MLine>()) used = used || base::ascii_iequal(ml->style, name);
  };
  d.model.for_each(look);
  for (const doc::DrawingLayout& l : d.layouts) l.entities.for_each(look);
  for (const auto& [_, block] : d.blocks)
    if (block) block->entities.for_each(look);
  return used;
}

bool mline_styles_alike(const doc::MLineStyle& a, const doc::MLineStyle& b) {
  // Giving a copy of a the description of b lets the full comparison run without descriptions
  // having an effect. Neither input changes.
  doc::MLineStyle described = a;
  described.description = b.description;
  return doc::mline_style_eq(described, b);
}

Json mline_styles_json(const doc::Drawing& d) {
  Json styles = Json::array();
  for (const doc::MLineStyle& s : d.mline_styles) styles.push_back(mline_style_to_json_value(s).get());
  const doc::HeaderValue* v = doc::header_var(d.header, "CMLSTYLE");
  const std::string* cur = v ? std::get_if<std::string>(v) : nullptr;
  // The name is passed on as the header has it, without checking that the table holds such a
  // style.
  return Json{{"current", cur ? *cur : std::string("STANDARD")}, {"styles", std::move(styles)}};
}

HandlerResult mlstyle_api(Session& session, const Json& args) {
  DocumentSlot* slot = session.current_document();
  const bool open = slot && slot->drawing;
  // Gives an index and not a pointer, because the index is used again on the drawing that
  // drawing_make_mut returns. It must be called only when a drawing is open.
  auto find = [&](std::string_view name) -> std::optional<std::size_t> {
    const auto& list = slot->drawing->mline_styles;
    for (std::size_t i = 0; i < list.size(); ++i)
      if (base::ascii_iequal(list[i].name, name)) return i;
    return std::nullopt;
  };
  auto missing = [](std::string_view name) { return command_failed(fmt::format("Cannot find multiline style \"{}\".", name)); };

  // `delete` takes precedence: when it is a text, the other arguments are not read.
  if (const std::optional<std::string_view> del = arg_str(args, "delete")) {
    const std::string_view name = base::trim_unicode(*del);
    if (!open) return std::unexpected(CommandError::no_active_document());
    const std::optional<std::size_t> i = find(name);
    if (!i) return std::unexpected(missing(name));
    // The spelling in the table, which may differ in case from the one asked for, is used in the
    // checks and messages from here on. It is a copy, so it does not depend on the table entry.
    const std::string stored = slot->drawing->mline_styles[*i].name;
    if (base::ascii_iequal(stored, "STANDARD") || base::ascii_iequal(stored, current_mline_style_name(*slot->drawing)))
      return std::unexpected(
          command_failed(fmt::format("The STANDARD and the current multiline style can't be deleted ({}).", stored)));
    if (mline_style_in_use(*slot->drawing, stored))
      return std::unexpected(command_failed(fmt::format("Multiline style {} is in use and can't be deleted.", stored)));
    doc::Drawing& d = doc::drawing_make_mut(slot->drawing);
    d.mline_styles.erase(d.mline_styles.begin() + static_cast<std::ptrdiff_t>(*i));
    return mline_styles_json(d);
  }

  const std::optional<std::string_view> given = arg_str(args, "name");
  const std::string name(given ? base::trim_unicode(*given) : std::string_view{});
  // A missing or blank name asks for the list and changes nothing; `rename` and the style
  // properties are then not looked at.
  if (name.empty()) {
    if (!open) return std::unexpected(CommandError::no_active_document());
    return mline_styles_json(*slot->drawing);
  }
  if (char_count(name) > 31 || name.find_first_of(kForbidden) != std::string::npos)
    return std::unexpected(bad("style names have up to 31 characters and none of <>/\\\":;?*|,=`"));

  if (const std::optional<std::string_view> rename = arg_str(args, "rename")) {
    const std::string to(base::trim_unicode(*rename));
    if (to.empty() || char_count(to) > 31) return std::unexpected(bad("`rename` needs a name of up to 31 characters"));
    if (!open) return std::unexpected(CommandError::no_active_document());
    const std::optional<std::size_t> i = find(name);
    if (!i) return std::unexpected(missing(name));
    const std::string stored = slot->drawing->mline_styles[*i].name;
    if (base::ascii_iequal(stored, "STANDARD")) return std::unexpected(command_failed("The STANDARD multiline style can't be renamed."));
    // A clash with another style is refused, but the style's own name does not count, so "wall"
    // can be renamed to "Wall".
    for (const doc::MLineStyle& s : slot->drawing->mline_styles)
      if (base::ascii_iequal(s.name, to) && !base::ascii_iequal(s.name, stored))
        return std::unexpected(command_failed(fmt::format("A multiline style named {} already exists.", to)));
    if (mline_style_in_use(*slot->drawing, stored))
      return std::unexpected(command_failed(fmt::format("Multiline style {} is in use and can't be renamed.", stored)));
    // Must be read before the name changes. CMLSTYLE refers to the style by name, so it has to
    // follow the rename or it would point to a name no longer in the table.
    const bool was_current = base::ascii_iequal(current_mline_style_name(*slot->drawing), stored);
    doc::Drawing& d = doc::drawing_make_mut(slot->drawing);
    d.mline_styles[*i].name = to;
    if (was_current) doc::set_header_text(d.header, "CMLSTYLE", to);
    return mline_styles_json(d);
  }

  // Read before the check for an open drawing, so faulty elements are reported even when no
  // drawing is open.
  std::expected<std::optional<std::vector<doc::MLineElement>>, CommandError> elements = read_elements(args);
  if (!elements) return std::unexpected(elements.error());
  if (!open) return std::unexpected(CommandError::no_active_document());
  const std::optional<std::size_t> existing = find(name);
  doc::MLineStyle style;
  // An edit starts from the stored style, so arguments left out keep their values; `copyFrom` is
  // read only for a new style. A new style starts from that copy or from the standard one, and
  // then takes its own name.
  if (existing) {
    style = slot->drawing->mline_styles[*existing];
  } else {
    if (const std::optional<std::string_view> from = arg_str(args, "copyFrom")) {
      std::expected<doc::MLineStyle, CommandError> base = find_mline_style(session, *from);
      if (!base) return std::unexpected(base.error());
      style = std::move(*base);
    } else {
      style = doc::standard_mline_style();
    }
    style.name = name;
  }
  // Kept to find out later whether anything but the description has changed.
  const doc::MLineStyle before = style;
  if (const std::optional<std::string_view> text = arg_str(args, "description")) {
    // The first 255 characters, not bytes: a description never ends inside a character.
    std::size_t bytes = 0, chars = 0;
    // Each round takes one lead byte and the continuation bytes that follow it. A text of 300
    // two-byte characters is cut after 255 of them, at byte 510.
    while (bytes < text->size() && chars < 255) {
      ++bytes, ++chars;
      while (bytes < text->size() && (static_cast<unsigned char>((*text)[bytes]) & 0xC0) == 0x80) ++bytes;
    }
    style.description = std::string(text->substr(0, bytes));
  }
  // A given list replaces the old elements as a whole; single elements are not merged.
  if (*elements) style.elements = std::move(**elements);
  // `fill` has several forms: true keeps the present colour or starts with ByLayer, false removes
  // the fill, a colour value sets it, and null or nothing leaves it alone.
  if (auto f = args.find("fill"); f != args.end() && !f->is_null()) {
    if (f->is_boolean()) {
      if (f->get<bool>()) style.fill = style.fill.value_or(doc::Color::by_layer());
      else style.fill.reset();
    } else {
      const std::optional<doc::Color> c = parse_color_value(*f);
      if (!c) return std::unexpected(bad(fmt::format("unknown fill colour {}", f->dump())));
      style.fill = *c;
    }
  }
  style.joints = arg_bool(args, "joints", style.joints);
  if (auto r = read_mline_caps(args, "startCaps", style.start_caps); !r) return std::unexpected(r.error());
  if (auto r = read_mline_caps(args, "endCaps", style.end_caps); !r) return std::unexpected(r.error());
  // Comes before the comparison below, so the style compared is exactly the one that would be
  // stored.
  style = doc::normalize_mline_style(std::move(style));
  // A new description alone is always allowed, also for a style in use.
  if (existing && !mline_styles_alike(style, before) && mline_style_in_use(*slot->drawing, before.name))
    return std::unexpected(command_failed(
        fmt::format("Multiline style {} is in use: its elements and properties can't be changed.", before.name)));
  // The style becomes the current one unless the call says `current` is false, and this holds for
  // an edit as well as for a new style.
  const bool current = arg_bool(args, "current", true);
  doc::Drawing& d = doc::drawing_make_mut(slot->drawing);
  // An edit replaces the entry in its place and a new style goes to the end, so the order of the
  // table stays stable.
  if (existing) d.mline_styles[*existing] = std::move(style);
  else d.mline_styles.push_back(std::move(style));
  if (current) doc::set_header_text(d.header, "CMLSTYLE", name);
  return mline_styles_json(d);
}

}  // namespace quodra::engine
