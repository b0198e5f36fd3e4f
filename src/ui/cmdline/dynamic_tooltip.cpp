/*
 * Draws the dynamic-input box for one frame and answers clicks on its options list.
 * dynamic_input_tooltip chooses between point_field_box, for a point entry, and prompt_box, for
 * the plain prompt; both return their rectangle, from which the marker and the options list are
 * placed. What outlives the frame sits in CommandLineState: options_anchor holds the box still
 * while the list is open, and option_rows carries the drawn rows to choose_dynamic_option_at. So a
 * frame must have been drawn before a click can find a row.
 */
#include "ui/cmdline/dynamic_tooltip.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>
#include <vector>

#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "engine/session/operations.h"
#include "engine/units/unit_format.h"
#include "engine/units/unit_parse.h"
#include "fmt/format.h"
#include "ui/canvas/canvas.h"
#include "ui/canvas/canvas_marks.h"
#include "ui/cmdline/command_line.h"
#include "ui/cmdline/layout.h"
#include "ui/cmdline/point_entry.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/theme.h"
#include "ui/look/translation.h"
#include "ui/observe/observe_ui.h"
#include "ui/shell/app_state.h"

namespace quodra::ui {

namespace {

namespace tip_colour {
constexpr std::size_t kFill = 40, kBorder = 46, kText = 20, kSecondary = 21, kLabel = 22, kFieldFill = 9,
                      kFieldBorder = 14, kAccent = 26, kSelected = 48;
}

constexpr float kTipTextSize = 11.5f;
// The values in a point display's fields are a size smaller than the prompt, typed or live.
constexpr float kFieldTextSize = 10.0f;
// The box sits right of and above the pointer by these many points.
constexpr float kTipRight = 18.0f, kTipAbove = 14.0f;
// Extra width at the box's right end for the options marker, which draw_options_marker paints
// between 13 and 5 points from that edge.
constexpr float kMarkerRoom = 14.0f;

ImU32 tip_colour_of(std::size_t i) {
  const Rgba c = theme_palette()[i];
  return IM_COL32(c.r, c.g, c.b, c.a);
}

// The end pointer is passed because a string_view need not end in a null character.
ImVec2 tip_text_size(float size, std::string_view t) {
  return ImGui::GetFont()->CalcTextSizeA(size, FLT_MAX, 0, t.data(), t.data() + t.size());
}

void tip_text(ImDrawList* dl, float size, float x, float y, std::size_t colour, std::string_view t) {
  dl->AddText(ImGui::GetFont(), size, v2(x, y), tip_colour_of(colour), t.data(), t.data() + t.size());
}

void tip_frame(ImDrawList* dl, const CmdRect& r) {
  dl->AddRectFilled(v2(r.min_x, r.min_y), v2(r.max_x, r.max_y), tip_colour_of(tip_colour::kFill), 3);
  dl->AddRect(v2(r.min_x, r.min_y), v2(r.max_x, r.max_y), tip_colour_of(tip_colour::kBorder), 3, 0, 1);
}

std::string prompt_caption(const engine::Prompt& p) {
  return std::string(tr(p.verbatim ? engine::prompt_line_text(p) : p.text));
}

std::optional<geom::Vec2> canvas_cursor(AppState& app) {
  const std::optional<WorldPoint>& c = canvas_state(app).cursor_point;
  if (!c) return std::nullopt;
  return geom::Vec2{c->x, c->y};
}

// One value field of a point display; `fixed` widens it and shows the lock, `active` gives it the
// accent border and the caret.
struct TipField {
  std::string label, value;
  bool active = false, fixed = false;
  bool typed = false;  ///< the value is what the user typed; it is drawn like a live value, in the text colour
};

// The point being typed: its two fields with typed parts or live values.
CmdRect point_field_box(AppState& app, ImDrawList* dl, float ax, float ay, const engine::Prompt& p,
                        const PointEntry& e, const PointInputContext& c, geom::Vec2 cursor, bool marker) {
  CommandLineState& cl = command_line_state(app);
  engine::Session& s = app.session;
  const geom::Vec2 last{s.last_point.x, s.last_point.y};
  const bool relative = c.base_point && !c.absolute;
  const bool polar_from_base = e.polar && c.base_point;
  geom::Vec2 origin{0, 0};
  // A polar entry is measured from the base point, another relative entry from the session's last
  // point, and the rest from the drawing's origin. With the cursor at (5, 10) and the base at (2,
  // 6), a polar entry shows the length of (3, 4), which is 5.
  if (polar_from_base) origin = *c.base_point;
  else if (relative) origin = last;
  const geom::Vec2 v{cursor.x - origin.x, cursor.y - origin.y};
  std::vector<TipField> fields(2);
  if (e.polar) {
    fields[0] = {"", format_distance_for_drawing(app, std::hypot(v.x, v.y))};
    // The angle is not reduced here, so directions below the x axis read as negative, such as -90.
    fields[1] = {"<", tooltip_degrees(std::atan2(v.y, v.x), false) + "\u00B0"};
  } else {
    fields[0] = {"X", format_distance_for_drawing(app, v.x)};
    fields[1] = {"Y", format_distance_for_drawing(app, v.y)};
  }
  // Typed parts replace the live values, while an empty part keeps following the cursor. The pairs
  // hold pointers so that the loop writes to the fields themselves.
  for (const auto& [field, typed] : {std::pair{&fields[0], &e.first}, {&fields[1], &e.second}}) {
    if (typed->empty()) continue;
    field->value = *typed;
    field->typed = true;
  }
  // An empty line never counts as fixed, whatever the locked text is.
  const bool second_fixed = !cl.line.empty() && typed_text_unchanged({cl.line, cl.locked_text});
  fields[0].fixed = e.split && engine::parse_distance(e.first).has_value();
  fields[1].fixed = second_fixed;
  // Typing goes to the second field once the entry is split, else to the first. When a split
  // entry's second value is fixed, neither field is active and no caret is drawn.
  fields[e.split ? 1 : 0].active = !(e.split && second_fixed);
  // The "@" is left out when a polar entry is measured from a base point other than the last
  // point: with the base at (0, 0) and the last point at (5, 0), a relative X/Y entry shows it and
  // a polar one does not.
  const bool at_sign = relative && !(polar_from_base && !(c.base_point->x == last.x && c.base_point->y == last.y));

  const std::string prompt = s.settings.dynprompt ? prompt_caption(p) : std::string();
  const ImVec2 prompt_size = tip_text_size(kTipTextSize, prompt);
  const float text_h = std::max(prompt_size.y, kTipTextSize);
  // The whole width is summed before anything is drawn, because the frame goes under the text.
  // These sums must match the steps of x below: a 100-point prompt and two fields of 7 + 3 + 48 +
  // 6 give 246, the drawing ends at 234, and 12 remain as right margin.
  float width = prompt_size.x + 12;
  const float at_w = at_sign ? tip_text_size(kTipTextSize, "@").x + 6 : 0;
  width += at_w;
  std::vector<float> label_w, field_w;
  for (const TipField& f : fields) {
    label_w.push_back(tip_text_size(kTipTextSize, f.label).x);
    field_w.push_back(input_field_width(tip_text_size(kFieldTextSize, f.value).x, f.fixed));
    width += label_w.back() + 3 + field_w.back() + 6;
  }
  width += 6 + (marker ? kMarkerRoom : 0);
  // The bottom edge is fixed and taller text grows the box upwards, since y runs down. With the
  // pointer at (400, 400) the left edge is 418 and the bottom 386.
  const CmdRect box{ax + kTipRight, ay - kTipAbove - (text_h + 16), ax + kTipRight + width, ay - kTipAbove};
  tip_frame(dl, box);
  const float mid = (box.min_y + box.max_y) / 2;
  float x = box.min_x + 6;
  if (!prompt.empty()) tip_text(dl, kTipTextSize, x, mid - prompt_size.y / 2, tip_colour::kText, prompt);
  x += prompt_size.x;
  if (at_sign) {
    tip_text(dl, kTipTextSize, x + 6, mid - kTipTextSize / 2, tip_colour::kLabel, "@");
    x += at_w;
  }
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const TipField& f = fields[i];
    x += 6;
    tip_text(dl, kTipTextSize, x, mid - kTipTextSize / 2, tip_colour::kLabel, f.label);
    x += label_w[i] + 3;
    // The box is 16 points taller than the text and a field 6, which leaves 5 above and below each
    // field.
    const float h = text_h + 6;
    const ImVec2 a = v2(x, mid - h / 2), b = v2(x + field_w[i], mid + h / 2);
    dl->AddRectFilled(a, b, tip_colour_of(tip_colour::kFieldFill), 2);
    dl->AddRect(a, b, tip_colour_of(f.active ? tip_colour::kAccent : tip_colour::kFieldBorder), 2, 0,
                f.active ? 1.5f : 1.0f);
    tip_text(dl, kFieldTextSize, a.x + 5, mid - kFieldTextSize / 2, tip_colour::kText, f.value);
    if (f.active) {
      const float end = a.x + 5 + tip_text_size(kFieldTextSize, f.value).x + 1;
      dl->AddLine(v2(end, a.y + 3), v2(end, b.y - 3), tip_colour_of(tip_colour::kText), 1);
    }
    if (f.fixed) draw_lock_glyph(*dl, b.x - 8, mid, theme_palette()[tip_colour::kAccent]);
    x = b.x;
  }
  return box;
}

CmdRect prompt_box(AppState& app, ImDrawList* dl, float ax, float ay, const engine::Prompt& p,
                   std::optional<geom::Vec2> cursor, bool dimension_input_shown, bool marker) {
  const std::string text = dynamic_prompt_text(app, p, cursor, dimension_input_shown);
  const ImVec2 size = tip_text_size(kTipTextSize, text);
  // Keeps one line's height even when the text is empty.
  const float h = std::max(size.y, kTipTextSize);
  const CmdRect box{ax + kTipRight, ay - kTipAbove - (h + 8), ax + kTipRight + size.x + 12 + (marker ? kMarkerRoom : 0),
                    ay - kTipAbove};
  tip_frame(dl, box);
  if (!text.empty()) tip_text(dl, kTipTextSize, box.min_x + 6, box.min_y + 4, tip_colour::kText, text);
  return box;
}

}  // namespace

std::string format_distance_for_drawing(AppState& app, double length) {
  std::int64_t lunits = 2, luprec = 4;
  if (const engine::DocumentSlot* doc = app.session.current_document(); doc && doc->drawing) {
    lunits = doc::header_int_or(doc->drawing->header, "LUNITS", 2);
    luprec = doc::header_int_or(doc->drawing->header, "LUPREC", 4);
  }
  return engine::format_distance(length, lunits, luprec);
}

std::string tooltip_degrees(double radians, bool reduce) {
  double d = radians * 180.0 / std::numbers::pi;
  if (reduce) {
    if (d < 0) d += 360.0;
    // Only one turn was added, which is enough for the angles of atan2; anything still outside,
    // such as 450, becomes 0. The comparison is negated so that NaN fails it and also ends as 0.
    if (!(d >= 0 && d < 360.0)) d = 0;
  }
  // Needed when `reduce` is off, since the range test above was then skipped.
  if (!std::isfinite(d)) d = 0;
  // Reduced first, then kept to one decimal: just below a full turn reads 360.
  d = std::round(d * 10.0) / 10.0;
  // An unreduced -0.04 rounds to negative zero, which the addition turns into plain 0.
  return fmt::format("{}", d + 0.0);  // + 0.0: no "-0"
}

std::string dynamic_prompt_text(AppState& app, const engine::Prompt& p, std::optional<geom::Vec2> cursor,
                                bool dimension_input_shown) {
  const std::string prompt = prompt_caption(p);
  const std::string& typed = command_line_state(app).line;
  // Tested before the typed text, because the dimension fields already show that and the live
  // values.
  if (dimension_input_shown) return prompt;
  if (!typed.empty()) return prompt + ": " + typed;
  if (cursor && p.base_point) {
    const geom::Vec2 v{cursor->x - p.base_point->x, cursor->y - p.base_point->y};
    return prompt + "   " + format_distance_for_drawing(app, std::hypot(v.x, v.y)) + "  <  " +
           tooltip_degrees(std::atan2(v.y, v.x), true) + "\u00B0";
  }
  if (cursor)
    return prompt + "   " + format_distance_for_drawing(app, cursor->x) + ", " +
           format_distance_for_drawing(app, cursor->y);
  return prompt;
}

void dynamic_input_tooltip(AppState& app, ImDrawList* dl, float x, float y, bool dimension_input_shown) {
  CommandLineState& cl = command_line_state(app);
  engine::Session& s = app.session;
  // Cleared before any early return, so that a frame without a list leaves no old rows to click.
  cl.option_rows.clear();
  // The pointer's position is kept from the first frame with the list open until the list closes.
  // Without it the box would move along with the pointer and its rows could not be reached.
  if (!cl.option_chips) cl.options_anchor.reset();
  else if (!cl.options_anchor) cl.options_anchor = std::pair{x, y};
  const float ax = cl.options_anchor ? cl.options_anchor->first : x;
  const float ay = cl.options_anchor ? cl.options_anchor->second : y;
  const std::optional<engine::Prompt> p = engine::active_prompt(s);
  if (!p) return;
  const bool marker = s.settings.dynprompt && !p->keywords.empty();
  const std::optional<geom::Vec2> cursor = canvas_cursor(app);
  const std::optional<PointInputContext> context = point_input_context(s);
  const std::optional<PointEntry> entry = context ? classify_point_entry(cl.line, *context) : std::nullopt;
  CmdRect box;
  // The point fields appear even with dynprompt off, then without prompt text; the plain box needs
  // dynprompt. When neither is drawn, the function returns before the options list.
  if (!dimension_input_shown && entry && cursor)
    box = point_field_box(app, dl, ax, ay, *p, *entry, *context, *cursor, marker);
  else if (s.settings.dynprompt)
    box = prompt_box(app, dl, ax, ay, *p, cursor, dimension_input_shown, marker);
  else
    return;
  if (marker) draw_options_marker(dl, box);
  // The list hangs from the box, but hovering is tested against the live pointer, not the anchor.
  dynamic_input_options_list(app, dl, box.min_x, box.max_y, x, y);
}

void draw_options_marker(ImDrawList* dl, const CmdRect& box) {
  // Relies on the box having been widened by kMarkerRoom; otherwise the triangle would cover its
  // content.
  const float cx = box.max_x - 9, cy = (box.min_y + box.max_y) / 2 + 1;
  dl->AddTriangleFilled(v2(cx - 4, cy - 2.5f), v2(cx + 4, cy - 2.5f), v2(cx, cy + 2.5f),
                        tip_colour_of(tip_colour::kSecondary));
}

void dynamic_input_options_list(AppState& app, ImDrawList* dl, float left, float bottom, float x, float y) {
  CommandLineState& cl = command_line_state(app);
  if (!cl.option_chips) return;
  OptionChips& options = *cl.option_chips;
  float tallest = 0, widest = 0;
  for (const std::string& k : options.keywords) {
    const ImVec2 size = tip_text_size(kTipTextSize, tr(k));
    tallest = std::max(tallest, size.y), widest = std::max(widest, size.x);
  }
  // The text starts 22 points inside the list, so 28 leaves 6 to the right of the widest label.
  // Rows are at least 18 points high and the list at least 88 wide.
  const float row_h = std::max(tallest, 12.0f) + 6, width = std::max(widest, 60.0f) + 28;
  // The 4 points are a margin of 2 above and 2 below the rows: three rows of 18 give a height of
  // 58.
  const CmdRect list{left, bottom + 2, left + width, bottom + 2 + float(options.keywords.size()) * row_h + 4};
  tip_frame(dl, list);
  const float rows_left = list.min_x + 2, rows_right = list.max_x - 2;
  for (std::size_t i = 0; i < options.keywords.size(); ++i) {
    const float top = list.min_y + 2 + float(i) * row_h;
    const CmdRect row{rows_left, top, rows_right, top + row_h};
    // A pointer outside the rows leaves the highlight as it was.
    if (row.contains(x, y)) options.highlighted = i;
    // The row keeps the untranslated keyword, because that is what a click submits; translation
    // happens only for display.
    cl.option_rows.push_back({row, options.keywords[i]});
    observe_area(app.control, fmt::format("dynamic_option_{}", i), std::string(tr(options.keywords[i])), "menuitem",
                 row.min_x, row.min_y, row.max_x, row.max_y);
  }
  // Painting waits for a second pass, when the highlight is settled; in one pass an earlier row
  // could be painted as selected before a later one took over.
  for (std::size_t i = 0; i < cl.option_rows.size(); ++i) {
    const CmdRect& row = cl.option_rows[i].rect;
    const float mid = (row.min_y + row.max_y) / 2;
    if (i == options.highlighted) {
      dl->AddRectFilled(v2(row.min_x, row.min_y), v2(row.max_x, row.max_y), tip_colour_of(tip_colour::kSelected), 2);
      dl->AddCircleFilled(v2(row.min_x + 9, mid), 2.5f, tip_colour_of(tip_colour::kAccent));
    }
    const std::string_view label = tr(cl.option_rows[i].label);
    const float top = mid - tip_text_size(kTipTextSize, label).y / 2;
    tip_text(dl, kTipTextSize, row.min_x + 20, top, tip_colour::kText, label);
  }
}

bool choose_dynamic_option_at(AppState& app, float x, float y) {
  CommandLineState& cl = command_line_state(app);
  if (!cl.option_chips) return false;
  for (const OptionRow& row : cl.option_rows)
    if (row.rect.contains(x, y)) {
      // Copied first, so that the keyword stays valid if answering the prompt changes option_rows,
      // which `row` refers to.
      const std::string keyword = row.label;
      submit_prompt_option(app, keyword);
      return true;
    }
  return false;
}

}  // namespace quodra::ui
