// Attribute definition settings, their reading and the definition geometry.
#include "engine/cmd/attrib/attdef_settings.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "engine/args/call_args.h"
#include "engine/args/text_justification.h"
#include "engine/blocks/attdef_property_args.h"
#include "engine/draw/draw_call_helpers.h"
#include "engine/entities/current_space_edits.h"
#include "engine/session/session.h"
#include "engine/session/space_access.h"

namespace quodra::engine {

namespace {

// The limit counts Unicode characters, not bytes.
constexpr std::size_t kMaxTagChars = 255;
// Caps the line count that attdef_below_previous() multiplies by, so a very long value can't push
// the next definition arbitrarily far away.
constexpr std::size_t kMaxBelowLines = 10000;
constexpr char kAlignFitMultiline[] = "Align and Fit don't apply to multiple-line attributes.";

const doc::Drawing* drawing_of(const Session& session) {
  const DocumentSlot* slot = session.current_document();
  return slot ? slot->drawing.get() : nullptr;
}

bool is_align_or_fit(doc::TextHAlign h) { return h == doc::TextHAlign::Aligned || h == doc::TextHAlign::Fit; }

// Only ASCII letters are folded, and the first match wins. The pointer refers into the drawing's
// style list, so it must not be kept across a change to that list.
const doc::TextStyle* style_ci(const doc::Drawing& d, std::string_view name) {
  for (const doc::TextStyle& s : d.text_styles)
    if (base::ascii_iequal(s.name, name)) return &s;
  return nullptr;
}

}  // namespace

// One bit per mode, the reverse of attribute_modes_from_bits(). Invisible with a locked position
// gives 1 + 16 = 17. The two functions must change together, since the number is stored in AFLAGS.
std::int64_t attribute_mode_bits(const AttributeModes& m) {
  return (m.invisible ? 1 : 0) | (m.constant ? 2 : 0) | (m.verify ? 4 : 0) | (m.preset ? 8 : 0) |
         (m.lock_position ? 16 : 0) | (m.multiline ? 32 : 0);
}

// Bits above 32 are ignored, so they are lost if the modes are written back.
AttributeModes attribute_modes_from_bits(std::int64_t b) {
  return {.invisible = (b & 1) != 0, .constant = (b & 2) != 0, .verify = (b & 4) != 0,
          .preset = (b & 8) != 0, .lock_position = (b & 16) != 0, .multiline = (b & 32) != 0};
}

// Returns the tag trimmed and with its ASCII letters in upper case: " part " becomes "PART", while
// "part no" is refused for its inner space. Letters outside ASCII keep their case.
std::expected<std::string, std::string> check_attribute_tag(std::string_view text) {
  const std::string_view t = base::trim_unicode(text);
  // The text is decoded so that the space test and the limit work on characters. A tag of 255
  // two-byte letters takes 510 bytes and still passes.
  const std::u32string chars = base::utf8_to_u32(t);
  if (chars.empty() || std::any_of(chars.begin(), chars.end(), base::is_unicode_space))
    return std::unexpected("A tag can't be blank or contain spaces.");
  if (chars.size() > kMaxTagChars) return std::unexpected(fmt::format("A tag can have at most {} characters.", kMaxTagChars));
  return base::ascii_to_upper(t);
}

// Always gives a usable height: a missing drawing or variable, a point value, or a number that is
// not finite and positive all lead to 0.2.
double current_text_size(const Session& session) {
  const doc::Drawing* d = drawing_of(session);
  if (!d) return 0.2;
  const doc::HeaderValue* v = doc::header_var(d->header, "TEXTSIZE");
  if (!v || std::holds_alternative<geom::Vec3>(*v)) return 0.2;
  const std::optional<double> size = doc::header_value_as_real(*v);
  return size && std::isfinite(*size) && *size > 0.0 ? *size : 0.2;
}

// No value means the height is free to choose: the style is unknown, there is no drawing, or its
// height is zero. A value makes the command skip its height question.
std::optional<double> style_fixed_height(const Session& session, std::string_view style) {
  const doc::Drawing* d = drawing_of(session);
  const doc::TextStyle* s = d ? style_ci(*d, style) : nullptr;
  if (!s || !std::isfinite(s->height) || s->height <= 0.0) return std::nullopt;
  return s->height;
}

std::optional<doc::Attrib> last_attribute_definition(const Session& session) {
  const doc::EntityStore* store = current_space_store(session);
  if (!store) return std::nullopt;
  // Each hit replaces the one before, so the last in the store's order remains. The attribute part
  // is copied out, so the result stays valid when a new entity is added to the same store.
  std::optional<doc::Attrib> last;
  store->for_each([&](const doc::Entity& e) {
    if (const auto* def = e.kind.get_if<doc::AttDef>()) last = static_cast<const doc::Attrib&>(*def);
  });
  return last;
}

AttdefSettings attdef_defaults(const Session& session) {
  AttdefSettings setup;
  // Without a drawing or an AFLAGS value only the lock is on. A stored AFLAGS replaces all six
  // modes instead of adding to them.
  setup.modes = attribute_modes_from_bits(16);
  const doc::Drawing* d = drawing_of(session);
  if (!d) return setup;
  if (const doc::HeaderValue* v = doc::header_var(d->header, "TEXTSTYLE"))
    if (const auto* name = std::get_if<std::string>(v); name && !name->empty()) setup.style = *name;
  // The style has to be read first, because its fixed height takes precedence over TEXTSIZE.
  setup.height = style_fixed_height(session, setup.style).value_or(current_text_size(session));
  if (const doc::HeaderValue* v = doc::header_var(d->header, "AFLAGS"))
    if (const auto bits = doc::header_value_as_int(*v)) setup.modes = attribute_modes_from_bits(*bits & 0xFF);
  return setup;
}

// Starts from the drawing's current defaults, so an argument left out keeps the value that the
// command line would offer. Checking stops at the first bad argument, and nothing in the drawing
// is changed.
std::expected<AttdefSettings, CommandError> attdef_settings_from_args(const Session& session, const Json& args) {
  auto bad = [](std::string m) { return std::unexpected(invalid_params("attdef", std::move(m))); };
  AttdefSettings setup = attdef_defaults(session);
  // The order of the tests matters: a constant JSON object may be indexed only with a key that is
  // present.
  if (!args.is_object() || !args.contains("tag") || !args["tag"].is_string()) return bad("`tag` (text) is required");
  auto tag = check_attribute_tag(args["tag"].get<std::string>());
  if (!tag) return bad(tag.error());
  setup.tag = std::move(*tag);
  if (auto given = arg_str(args, "style")) {
    const std::string_view style = base::trim_unicode(*given);
    const doc::Drawing* d = drawing_of(session);
    if (!d) return std::unexpected(CommandError::no_active_document());
    const doc::TextStyle* s = style_ci(*d, style);
    if (!s) return bad(fmt::format("no text style \"{}\"", style));
    setup.style = s->name;
    // The style's height goes in before the `height` argument is read, so an explicit height wins
    // over it.
    if (auto h = style_fixed_height(session, s->name)) setup.height = *h;
  }
  if (args.contains("justify") && !args["justify"].is_null()) {
    if (!args["justify"].is_string()) return bad("`justify` must be text such as \"MC\"");
    const std::string j(base::trim_unicode(args["justify"].get_ref<const std::string&>()));
    auto parsed = parse_text_justification(j);
    if (!parsed) return bad(fmt::format("unknown justification \"{}\"", j));
    std::tie(setup.halign, setup.valign) = *parsed;
  }
  auto height = require_positive_number_arg(args, "height", "attdef", false);
  if (!height) return std::unexpected(height.error());
  // The outer value tells whether the argument was valid, the inner one whether it was given at
  // all. An absent height leaves the style's or the default one.
  if (*height) setup.height = **height;
  if (args.contains("rotation") && !args["rotation"].is_null()) {
    const Json& r = args["rotation"];
    if (!r.is_number() || !std::isfinite(r.get<double>())) return bad("`rotation` must be a number");
    // The factor is pi/180, so 90 becomes about 1.5708, and 450 stays at about 7.854 rather than
    // dropping to a quarter turn.
    setup.rotation = r.get<double>() * 0.017453292519943295;  // the angle as given, not reduced
  }
  auto width = require_positive_number_arg(args, "width", "attdef", true);
  if (!width) return std::unexpected(width.error());
  if (*width) setup.width = **width;
  AttributeModes& m = setup.modes;
  m.invisible = arg_bool(args, "invisible", m.invisible);
  m.constant = arg_bool(args, "constant", m.constant);
  m.verify = arg_bool(args, "verify", m.verify);
  m.preset = arg_bool(args, "preset", m.preset);
  m.lock_position = arg_bool(args, "lockPosition", m.lock_position);
  m.multiline = arg_bool(args, "multiline", m.multiline);
  // This can be tested only now, because the multiple-line mode may come from AFLAGS as well as
  // from the arguments.
  if (m.multiline && is_align_or_fit(setup.halign)) return bad("Align and Fit don't apply to multiple-line attributes");
  if (auto p = arg_str(args, "prompt")) setup.prompt = std::string(*p);
  // As at the command line, a blank prompt asks with the tag; constants ask nothing.
  if (base::trim_unicode(setup.prompt).empty()) setup.prompt = m.constant ? std::string() : setup.tag;
  if (auto v = arg_str(args, "default")) setup.default_value = std::string(*v);
  return setup;
}

// Turns settings and points into a definition without reading the session, so the command, its
// preview and the handler get the same geometry. `second` counts only for Align and Fit; the other
// justifications ignore it.
std::expected<doc::AttDef, std::string> attdef_build(const AttdefSettings& setup, geom::Vec2 first,
                                                    std::optional<geom::Vec2> second) {
  const bool align_fit = is_align_or_fit(setup.halign);
  if (align_fit && setup.modes.multiline) return std::unexpected(kAlignFitMultiline);
  if (align_fit && !second) return std::unexpected("Align and Fit need both ends of the text's baseline (`alignPoint`).");
  // A baseline shorter than 1e-12 has no usable direction, so it is refused along with non-finite
  // ends.
  if (align_fit && (!std::isfinite(second->x) || !std::isfinite(second->y) ||
                    std::hypot(second->x - first.x, second->y - first.y) < 1e-12))
    return std::unexpected("The baseline's two ends must be different points.");
  doc::AttDef def;
  def.tag = setup.tag;
  // A constant attribute is never asked for, so it has neither prompt nor verify or preset.
  const bool constant = setup.modes.constant;
  def.prompt = constant ? std::string() : base::trim_unicode(setup.prompt).empty() ? setup.tag : setup.prompt;
  def.invisible = setup.modes.invisible;
  def.constant = constant;
  def.modes = {.verify = !constant && setup.modes.verify,
               .preset = !constant && setup.modes.preset,
               .lock_position = setup.modes.lock_position};
  doc::Text& t = def.text;
  t.insert = {first.x, first.y, 0.0};
  t.height = setup.height;
  t.rotation = setup.rotation;
  // The baseline replaces any rotation held in the settings.
  if (align_fit) {
    // The baseline's direction, as an angle in [0, 2pi).
    t.rotation = std::atan2(second->y - first.y, second->x - first.x);
    if (t.rotation < 0.0) t.rotation += 2.0 * std::numbers::pi;
    // Adding 2pi to a tiny negative angle can round to 2pi itself, which is folded back to 0.
    if (!std::isfinite(t.rotation) || t.rotation >= 2.0 * std::numbers::pi) t.rotation = 0.0;
  }
  t.style = setup.style;
  t.halign = setup.halign;
  t.valign = setup.valign;
  // A single-line value holds no line breaks; a multiple-line one keeps bare line feeds.
  std::string value;
  // With multiple lines, CR LF loses its CR and a lone CR is kept. On a single line each of the
  // two characters becomes a space, so "A", CR, LF, "B" ends with two spaces between the letters.
  for (std::size_t i = 0; i < setup.default_value.size(); ++i) {
    const char c = setup.default_value[i];
    if (setup.modes.multiline) {
      if (!(c == '\r' && i + 1 < setup.default_value.size() && setup.default_value[i + 1] == '\n')) value += c;
    } else {
      value += c == '\r' || c == '\n' ? ' ' : c;
    }
  }
  t.value = value;
  // Align and Fit keep the far end of the baseline here, and other justified text repeats its
  // insertion point. Plain left-baseline text gets no alignment point, a case
  // attdef_below_previous() tests for.
  if (align_fit)
    t.align_pt = geom::Vec3{second->x, second->y, 0.0};
  else if (setup.halign != doc::TextHAlign::Left || setup.valign != doc::TextVAlign::Baseline)
    t.align_pt = t.insert;
  if (setup.modes.multiline) {
    doc::MText m;
    m.insert = t.insert;
    m.height = setup.height;
    m.width = setup.width;
    // The angle is taken from the text built above, so the frame and the text turn together.
    m.rotation = t.rotation;
    m.style = setup.style;
    m.contents = doc::plain_text_to_mtext(value);
    // The frame hangs from the point the justification names.
    const std::uint8_t row = setup.valign == doc::TextVAlign::Bottom ? 7 : setup.valign == doc::TextVAlign::Middle ? 4 : 1;
    // The row starts at 7, 4 or 1 and the column adds 0 to 2: bottom center gives 7 + 1 = 8, and
    // left baseline gives 1. Middle skips the sum and takes 5.
    const std::uint8_t col = setup.halign == doc::TextHAlign::Center ? 1 : setup.halign == doc::TextHAlign::Right ? 2 : 0;
    m.attach = setup.halign == doc::TextHAlign::Middle ? 5 : static_cast<std::uint8_t>(row + col);
    // The value is kept twice, as formatted contents for the frame and as plain text, which must
    // stay in step.
    def.multiline = doc::MultilineAttrib{std::move(m), value};
  }
  return def;
}

// Places a new definition one block of lines below an earlier one. The settings come in by value
// because the earlier text's look is written over them.
std::expected<doc::AttDef, std::string> attdef_below_previous(AttdefSettings setup, const doc::Attrib& previous) {
  const doc::Text& p = previous.text;
  setup.style = p.style;
  setup.height = p.height;
  setup.rotation = p.rotation;
  setup.halign = p.halign;
  setup.valign = p.valign;
  // An earlier single-line text may be aligned or fitted, which attdef_build() refuses for
  // multiple lines, so the new one falls back to left baseline.
  if (setup.modes.multiline && is_align_or_fit(setup.halign)) {
    setup.halign = doc::TextHAlign::Left;
    setup.valign = doc::TextVAlign::Baseline;
  }
  if (previous.multiline) setup.width = previous.multiline->mtext.width;
  std::size_t lines = 1;
  if (previous.multiline) {
    // A line break that ends the text opens no further line.
    const std::size_t breaks = static_cast<std::size_t>(std::count(p.value.begin(), p.value.end(), '\n'));
    // "A", a line feed and "B" has one break plus a rest, so 2 lines. Ending it with another line
    // feed gives two breaks and no rest, still 2. An empty value counts as 1 through the clamp.
    const bool rest = !p.value.empty() && p.value.back() != '\n';
    lines = std::clamp<std::size_t>(breaks + (rest ? 1 : 0), 1, kMaxBelowLines);
  }
  // The step is 5/3 of the height per line: height 0.3 gives 0.5 for one line and 1.0 for two.
  const double step = 5.0 / 3.0 * p.height * static_cast<double>(lines);
  // A quarter turn clockwise from the baseline points below the text even when it is rotated. At
  // rotation 0 the shift is straight down, (0, -step).
  const double dir = p.rotation - std::numbers::pi / 2.0;
  const geom::Vec2 shift{step * std::cos(dir), step * std::sin(dir)};
  // Justified text is placed by its alignment point, so the shift starts there. For Align and Fit
  // that point is the far end of the baseline, and the insertion point is the near one.
  const bool justified = p.align_pt && !(p.halign == doc::TextHAlign::Left && p.valign == doc::TextVAlign::Baseline) &&
                         !is_align_or_fit(p.halign);
  const geom::Vec3 base = justified ? *p.align_pt : p.insert;
  std::optional<geom::Vec2> second;
  // Both ends move by the same shift, so the new baseline keeps its length and direction. If the
  // earlier text has no alignment point, `second` stays empty and attdef_build() returns an error.
  if (is_align_or_fit(setup.halign) && p.align_pt) second = geom::Vec2{p.align_pt->x + shift.x, p.align_pt->y + shift.y};
  return attdef_build(setup, {base.x + shift.x, base.y + shift.y}, second);
}

std::string attribute_modes_line(const AttributeModes& m) {
  auto yn = [](bool b) { return b ? "Y" : "N"; };
  return fmt::format(
      "Current attribute modes: Invisible={} Constant={} Verify={} Preset={} Lock position={} Multiple lines={}",
      yn(m.invisible), yn(m.constant), yn(m.verify), yn(m.preset), yn(m.lock_position), yn(m.multiline));
}

// Creates the definition in one call, without the step-by-step command. The drawing is changed
// only by the final add, after the settings, the points and the build have succeeded.
HandlerResult attdef_handler(Session& session, const Json& args) {
  auto setup = attdef_settings_from_args(session, args);
  if (!setup) return std::unexpected(setup.error());
  std::expected<doc::AttDef, std::string> def;
  const auto below = args.find("alignBelow");
  // Only a true boolean counts, so null or a text value falls back to `at`. When it is true, `at`
  // and `alignPoint` are not read, and the previous text's style, height, rotation and
  // justification replace those given.
  if (below != args.end() && below->is_boolean() && below->get<bool>()) {
    auto previous = last_attribute_definition(session);
    if (!previous) return std::unexpected(invalid_params("attdef", "there is no previous attribute definition to align below"));
    def = attdef_below_previous(*setup, *previous);
  } else {
    auto at = require_point_arg(args, "at", "attdef");
    if (!at) return std::unexpected(at.error());
    std::optional<geom::Vec2> second;
    if (args.contains("alignPoint")) second = json_point2(args["alignPoint"]);
    def = attdef_build(*setup, *at, second);
  }
  if (!def) return std::unexpected(invalid_params("attdef", def.error()));
  auto handle = add_entity_to_current_space(session, std::move(*def));
  if (!handle) return std::unexpected(handle.error());
  return created_handle_json(*handle);
}

}  // namespace quodra::engine
