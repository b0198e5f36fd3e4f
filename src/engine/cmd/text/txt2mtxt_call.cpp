// Text to MText conversion.
#include "engine/cmd/text/txt2mtxt_call.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <compare>
#include <unordered_set>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/entity_edits.h"
#include "doc/extents/extents.h"
#include "engine/args/call_args.h"
#include "engine/draw/draw_call_helpers.h"
#include "engine/session/session.h"
#include "text/font_catalog.h"
#include "text/mtext_codes.h"
#include "text/outline_runs.h"
#include "text/text_codes.h"

namespace quodra::engine {

namespace {

// Shortest round-trip decimal without an exponent; whole values without a fraction.
std::string code_real(double v) {
  // Large enough for any finite double in fixed notation: the largest has 309 digits, and the
  // smallest need a little over 320 places. Infinity and NaN would come out as words, so callers
  // test for finite values first.
  char buf[512];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string("0");
}

// Makes plain text literal inside MText contents. Backslash and braces have a meaning there and
// get a backslash in front, so a{b becomes a\{b; a line feed becomes \P. Apply it once only, and
// not to contents that are already MText.
std::string escaped_for_mtext(std::string_view value) {
  std::string out;
  for (char c : value) {
    if (c == '\n') {
      out += "\\P";
      continue;
    }
    if (c == '\\' || c == '{' || c == '}') out += '\\';
    out += c;
  }
  return out;
}

// Relative comparison, so rounding noise adds no height code: against a base of 2.5 the tolerance
// is 2.5e-9. With a base of 0 any other height differs.
bool differs(double h, double base) { return std::fabs(h - base) > std::fabs(base) * 1e-9; }

doc::Vec3 key_point(const doc::EntityKind& k) {
  if (const auto* t = k.get_if<doc::Text>()) return t->insert;
  if (const auto* m = k.get_if<doc::MText>()) return m->insert;
  return {};
}

// Shares ownership of the entity, so its geometry stays readable while the drawing is being
// edited.
struct Collected {
  doc::SharedEntity entity;
  doc::Handle handle;
  geom::Extents extents;
  const doc::EntityKind& geometry() const { return entity->kind; }
};

// Measures with the font of the first style whose name matches, ignoring ASCII case. If no style
// matches or the font gives no width, it falls back to the general estimate, so there is always a
// result.
double measured(const std::vector<doc::TextStyle>& styles, std::string_view style, std::string_view text,
                double height, double width_factor) {
  std::optional<text::FontFace> face;
  for (const doc::TextStyle& s : styles)
    if (base::ascii_iequal(s.name, style)) {
      face = text::resolve_font(s.font);
      break;
    }
  if (face)
    if (auto w = text::text_width_in_font(*face, text, height, width_factor)) return *w;
  return text::text_width(text, height, width_factor);
}

// Width one object needs on a line: an MText's own frame width if it has one, else its widest line
// of plain text, and for a Text its measured value.
double collected_width(const doc::Drawing& d, const Collected& c) {
  double w = 0.0;
  if (const auto* m = c.geometry().get_if<doc::MText>()) {
    if (m->width > 0.0) return m->width;
    std::string plain = text::mtext_to_plain_text(m->contents);
    std::size_t from = 0;
    while (from < plain.size()) {
      std::size_t end = plain.find('\n', from);
      if (end == std::string::npos) end = plain.size();
      std::string_view line(plain.data() + from, end - from);
      // Lines are split at \n, so a text with \r\n endings would otherwise have the \r measured
      // too.
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      w = std::fmax(w, measured(d.text_styles, m->style, line, m->height, 1.0));
      from = end + 1;
    }
  } else if (const auto* t = c.geometry().get_if<doc::Text>()) {
    w = measured(d.text_styles, t->style, t->value, t->height, t->width_factor);
  }
  // One bad measurement must not spoil the maximum taken over all pieces.
  return std::isfinite(w) ? w : 0.0;
}

}  // namespace

// Writes a code only where the Text differs from what the MText gives by itself. Height 5 and
// value A against a base of 2.5 give {\H5;A}; at height 2.5 the result is just A. The braces end
// the codes with the piece, so they do not run on into the next one.
std::string text_piece_contents(const doc::Text& t, double base_height) {
  std::string codes;
  if (std::isfinite(t.height) && t.height > 0.0 && differs(t.height, base_height))
    codes += "\\H" + code_real(t.height) + ";";
  if (std::isfinite(t.width_factor) && t.width_factor > 0.0 && std::fabs(t.width_factor - 1.0) > 1e-9)
    codes += "\\W" + code_real(t.width_factor) + ";";
  // The angle is stored in radians and written in degrees: 0.5 becomes 28.64788975654116.
  if (std::isfinite(t.oblique) && std::fabs(t.oblique) > 1e-9)
    codes += "\\Q" + code_real(t.oblique * 57.29577951308232) + ";";
  const std::string body = escaped_for_mtext(t.value);
  return codes.empty() ? body : "{" + codes + body + "}";
}

// Turns the Text's alignment into one of the nine attachment points, numbered by row from the top
// left. Center on the baseline gives column 1 and row 2, so 1 + 3 * 2 + 1 = 8; Right with Top
// gives 3. MText has no baseline attachment, so Baseline shares the bottom row.
doc::MText text_to_mtext(const doc::Text& t) {
  using H = doc::TextHAlign;
  using V = doc::TextVAlign;
  const int column = t.halign == H::Center || t.halign == H::Middle ? 1 : t.halign == H::Right ? 2 : 0;
  const int row = t.halign == H::Middle || t.valign == V::Middle ? 1 : t.valign == V::Top ? 0 : 2;
  // These alignments are placed by the insertion point; the others by the alignment point, or by
  // the insertion point if none is stored.
  const bool at_insert = (t.halign == H::Left && t.valign == V::Baseline) || t.halign == H::Aligned ||
                         t.halign == H::Fit;
  const doc::Vec3 p = at_insert ? t.insert : t.align_pt.value_or(t.insert);
  doc::MText m;
  m.insert = {p.x, p.y, 0.0};
  m.style = t.style;
  // Measured against its own height, so no height code is written.
  m.contents = text_piece_contents(t, t.height);
  m.height = t.height;
  m.width = 0.0;
  m.rotation = t.rotation;
  m.attach = static_cast<std::uint8_t>(1 + 3 * row + column);
  return m;
}

doc::EntityEdit set_entity_mtext_from_text(doc::Text text) {
  return doc::set_entity_mtext(text_to_mtext(text));
}

// Reading order: higher y first, then smaller x, so (0,10), (5,10), (0,2) stay in that order.
// strong_order ranks NaN as well, which keeps this a valid sort order for any coordinates.
bool text_merge_order(const doc::EntityKind& a, const doc::EntityKind& b) {
  const doc::Vec3 pa = key_point(a), pb = key_point(b);
  const auto y = std::strong_order(pa.y, pb.y);
  if (y != 0) return y > 0;
  return std::strong_order(pa.x, pb.x) < 0;
}

// MText contents go in without escaping, since they already carry codes. An MText of height 2
// merged at a base of 1 is wrapped as {\H2;...}.
std::string text_to_mtext_piece(const doc::Entity& entity, double target_height) {
  if (const auto* t = entity.kind.get_if<doc::Text>()) return text_piece_contents(*t, target_height);
  if (const auto* m = entity.kind.get_if<doc::MText>()) {
    const double h = m->height;
    const bool coded = std::isfinite(h) && h > 0.0 && differs(h, target_height);
    return coded ? "{\\H" + code_real(h) + ";" + m->contents + "}" : m->contents;
  }
  return {};
}

// With combine, merges the texts into one MText that takes over the first one's handle; without
// it, converts each Text under its own handle. Handles that are unknown or of another kind are
// skipped silently, while locked ones are counted for the caller.
std::expected<Txt2MtxtOutcome, CommandError> merge_texts_to_mtext(Session& session,
                                                                  const std::vector<doc::Handle>& handles,
                                                                  Txt2MtxtOptions options) {
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  const doc::Drawing& d = *slot->drawing;
  Txt2MtxtOutcome out;
  std::vector<Collected> texts;
  std::unordered_set<std::uint64_t> seen;
  for (doc::Handle h : handles) {
    const doc::SharedEntity* e = doc::entity_by_handle(d, h);
    if (!e) continue;
    const doc::Entity& entity = **e;
    if (!entity.kind.is<doc::Text>() && !(options.combine && entity.kind.is<doc::MText>())) continue;
    // A handle given twice would otherwise put its text into the result twice. Being ahead of the
    // layer test, this also counts a locked object only once.
    if (!seen.insert(h.value).second) continue;
    if (const doc::Layer* layer = doc::layer_by_name(d, entity.common.layer); layer && layer->locked) {
      ++out.locked_count;
      continue;
    }
    texts.push_back({*e, h, doc::entity_extents(d, entity)});
  }

  // Holding the old drawing lets restore put it back whole if the merge fails.
  const doc::SharedDrawing before = slot->drawing;
  auto restore = [&](CommandError e) {
    slot->drawing = before;
    return std::unexpected(std::move(e));
  };
  if (!options.combine) {
    for (const Collected& c : texts) {
      if (!doc::edit_entity(doc::drawing_make_mut(slot->drawing), c.handle,
                            set_entity_mtext_from_text(*c.geometry().get_if<doc::Text>())))
        return std::unexpected(CommandError::message("no such object"));
      out.created.push_back(c.handle);
    }
    return out;
  }

  // A stable sort, so texts at the same point keep the order in which they were given.
  if (options.sort_top_down)
    std::stable_sort(texts.begin(), texts.end(),
                     [](const Collected& a, const Collected& b) {
                       return text_merge_order(a.geometry(), b.geometry());
                     });
  // A lone MText is already the result and is left alone; a lone Text still goes on and is
  // converted.
  if (texts.empty() || (texts.size() == 1 && texts[0].geometry().is<doc::MText>())) return out;

  const Collected& first = texts.front();
  doc::MText m;
  double base = 0.0;
  doc::Vec3 first_insert;
  // The first text sets style, height and rotation for the whole. Later pieces keep a different
  // height through codes relative to this base.
  if (const auto* t = first.geometry().get_if<doc::Text>()) {
    m.style = t->style;
    base = t->height;
    m.rotation = t->rotation;
    first_insert = t->insert;
  } else if (const auto* mt = first.geometry().get_if<doc::MText>()) {
    m.style = mt->style;
    base = mt->height;
    m.rotation = mt->rotation;
    first_insert = mt->insert;
  }
  geom::Extents all;
  // Empty extents are skipped so they cannot shift the corner. Boxes (0,0)-(4,1) and (0,-3)-(6,-2)
  // put the insertion point at (0,1), their common upper left, which fits attachment 1 below.
  for (const Collected& c : texts)
    if (!c.extents.is_empty()) {
      all.min = {std::fmin(all.min.x, c.extents.min.x), std::fmin(all.min.y, c.extents.min.y)};
      all.max = {std::fmax(all.max.x, c.extents.max.x), std::fmax(all.max.y, c.extents.max.y)};
    }
  m.insert = all.is_empty() ? doc::Vec3{first_insert.x, first_insert.y, 0.0} : doc::Vec3{all.min.x, all.max.y, 0.0};
  std::string contents;
  double width = 0.0;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i) contents += options.word_wrap ? " " : "\\P";
    contents += text_to_mtext_piece(*texts[i].entity, base);
    // The frame is as wide as the widest piece: widths 4 and 6 give 6, and the joined text wraps
    // there. Without wrapping the width stays 0 and \P makes the breaks.
    if (options.word_wrap) width = std::fmax(width, collected_width(d, texts[i]));
  }
  m.contents = std::move(contents);
  m.height = base;
  m.width = options.word_wrap ? width : 0.0;
  m.attach = 1;

  // Made writable only now, after everything needed has been read through `d`.
  doc::Drawing& w = doc::drawing_make_mut(slot->drawing);
  if (!doc::edit_entity(w, first.handle, doc::set_entity_mtext(std::move(m))))
    return restore(CommandError::message("no such object"));
  // Starts at 1 because the first handle now holds the merged text.
  for (std::size_t i = 1; i < texts.size(); ++i) doc::remove_entity_by_handle(w, texts[i].handle);
  out.created.push_back(first.handle);
  return out;
}

HandlerResult txt2mtxt_api(Session& session, const Json& args) {
  auto handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  Txt2MtxtOptions options;
  if (args.is_object()) {
    if (auto sort = arg_str(args, "sort")) {
      if (*sort == "selection") {
        options.sort_top_down = false;
      } else if (*sort != "topdown") {
        return std::unexpected(invalid_params(
            "txt2mtxt", fmt::format("`sort` must be \"topdown\" or \"selection\", got \"{}\"", *sort)));
      }
    }
    options.combine = arg_bool(args, "combine", true);
    options.word_wrap = arg_bool(args, "wrap", false);
  }
  auto merged = merge_texts_to_mtext(session, *handles, options);
  if (!merged) return std::unexpected(merged.error());
  const std::string locked = fmt::format("{} object(s) on a locked layer.", merged->locked_count);
  // Nothing created counts as an error. If locked objects were met, the message names them as the
  // cause.
  if (merged->created.empty())
    return std::unexpected(CommandError::message(merged->locked_count ? locked : "No text objects selected."));
  // Cleared only on success, as merged handles may no longer exist; after an error the user keeps
  // the selection.
  set_selection(session, {});
  Json out = created_handles_json(merged->created);
  if (merged->locked_count) out["message"] = locked;
  return out;
}

}  // namespace quodra::engine
