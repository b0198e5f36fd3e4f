#include "ui/canvas/constraint_overlay.h"

#include <imgui.h>

#include <algorithm>
#include <ranges>
#include <array>
#include <cfloat>
#include <cmath>
#include <numbers>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "constraints/kinds.h"
#include "doc/constraint.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "base/ascii.h"
#include "base/utf8.h"
#include "engine/units/unit_format.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "ui/canvas/frame_paint.h"
#include "ui/canvas/overlay_points.h"
#include "ui/look/overlay_frames.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/translation.h"
#include "ui/observe/observe_ui.h"
#include "ui/shell/app_state.h"
#include "ui/shell/run_commands.h"

namespace quodra::ui {

namespace {

constexpr std::size_t kMaxDimensions = 2000;
// The dimensions' name=value labels and the drawing's degrees of freedom are laid out at
// this size, whatever the interface font.
constexpr float kLabelTextSize = 11.5f;
constexpr std::size_t kMaxBarRecords = 5000;
constexpr Rgba kDimColour{159, 182, 214, 255};
constexpr Rgba kUnsatisfiedColour{255, 138, 106, 255};

double cov_angle_norm(double a) {
  if (!std::isfinite(a)) return 0;
  a = std::fmod(a, 2 * std::numbers::pi);
  return a < 0 ? a + 2 * std::numbers::pi : a;
}

geom::Vec2 cov_arc_point(const doc::Arc& a, double angle) {
  const double r = std::fabs(a.radius);
  return {a.center.x + r * std::cos(angle), a.center.y + r * std::sin(angle)};
}

// The two ends of a line referenced whole or of a polyline segment.
std::optional<std::pair<geom::Vec2, geom::Vec2>> cov_ref_segment(const doc::Drawing& d, const doc::GeomRef& ref) {
  const doc::SharedEntity* e = doc::entity_by_handle(d, ref.handle);
  if (!e || !*e) return std::nullopt;
  if (const auto* l = (*e)->kind.get_if<doc::Line>(); l && std::holds_alternative<doc::Sub::Whole>(ref.sub.v))
    return std::pair{geom::Vec2{l->a.x, l->a.y}, geom::Vec2{l->b.x, l->b.y}};
  const auto* p = (*e)->kind.get_if<doc::LwPolyline>();
  const auto* seg = std::get_if<doc::Sub::Segment>(&ref.sub.v);
  if (!p || !seg) return std::nullopt;
  const std::size_t n = p->vertices.size(), i = seg->index;
  if (i >= n) return std::nullopt;
  if (i + 1 < n) return std::pair{p->vertices[i].p, p->vertices[i + 1].p};
  if (p->closed && n > 1) return std::pair{p->vertices[i].p, p->vertices[0].p};
  return std::nullopt;
}

float cov_scaled_channel(std::uint8_t c, double f) { return std::clamp(std::floor(c * f + 0.5), 0.0, 255.0); }
Rgba cov_at_factor(Rgba c, double f) {
  return {std::uint8_t(cov_scaled_channel(c.r, f)), std::uint8_t(cov_scaled_channel(c.g, f)),
          std::uint8_t(cov_scaled_channel(c.b, f)), std::uint8_t(cov_scaled_channel(c.a, f))};
}

ImVec2 cov_im(ScreenPoint p) { return {p.x, p.y}; }

bool cov_inside(const CanvasTransform& t, ScreenPoint p) {
  return p.x >= t.min_x && p.x <= t.max_x && p.y >= t.min_y && p.y <= t.max_y;
}

bool cov_listed(const std::vector<doc::Handle>& list, doc::Handle h) { return std::ranges::find(list, h) != list.end(); }

void cov_arrowhead(ImDrawList& draw, ScreenPoint tip, ScreenPoint from, ImU32 colour) {
  float ux = tip.x - from.x, uy = tip.y - from.y;
  const float len = std::max(std::hypot(ux, uy), 0.001f);
  ux /= len, uy /= len;
  const ImVec2 base{tip.x - 8 * ux, tip.y - 8 * uy};
  draw.AddTriangleFilled({tip.x, tip.y}, {base.x - 2.5f * uy, base.y + 2.5f * ux}, {base.x + 2.5f * uy, base.y - 2.5f * ux},
                         colour);
}

// A padlock on a 16-unit grid: a filled body under the shackle's arch.
void cov_lock_icon(ImDrawList& draw, float x, float y, float side, ImU32 colour) {
  const float g = side / 16;
  draw.AddRectFilled({x + 3.5f * g, y + 7 * g}, {x + 12.5f * g, y + 14 * g}, colour, 1.0f);
  draw.PathClear();
  for (int i = 0; i <= 10; ++i) {
    const float t = std::numbers::pi_v<float> * float(i) / 10;
    draw.PathLineTo({x + g * (8 + 3 * std::cos(t)), y + g * (7 - 4 * std::sin(t))});
  }
  draw.PathStroke(colour, ImDrawFlags_None, 1.4f * std::max(g, 0.8f));
}

// Whether a text is a plain decimal number: sign, digits, point and exponent, or the
// words inf, infinity and nan; anything else is a formula the label keeps.
bool cov_plain_number(std::string_view t) {
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  const std::string word = base::ascii_to_lower(t.substr(i));
  if (word == "inf" || word == "infinity" || word == "nan") return true;
  std::size_t digits = 0;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
  if (i < t.size() && t[i] == '.')
    for (++i; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) ++digits;
  if (digits == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    const std::size_t exponent = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    if (i == exponent) return false;
  }
  return i == t.size();
}

void cov_refresh(AppState& app, ConstraintOverlayState& state, const engine::DocumentSlot& slot) {
  const auto key = std::tuple{engine::content_revision(slot), slot.display_generation, static_cast<const void*>(slot.drawing.get())};
  if (state.key == key) return;
  state.key = key;
  state.glyphs.clear();
  state.dof = {};
  state.glyph_of.clear();
  state.dof_of.clear();
  ++state.refreshes;
  if (slot.drawing->constraints.empty()) return;
  if (auto r = engine::run_command_handler(app.session, "constraints.inspect", nlohmann::json::object());
      r && r->is_object() && r->contains("glyphs"))
    if (auto g = engine_records::read_glyphs((*r)["glyphs"])) state.glyphs = std::move(*g);
  if (auto r = engine::run_command_handler(app.session, "constraints.dof", {{"handles", nlohmann::json::array()}}))
    if (auto d = engine_records::read_dof(*r)) state.dof = std::move(*d);
  for (std::size_t i = 0; i < state.glyphs.size(); ++i) state.glyph_of.try_emplace(state.glyphs[i].id, i);
  for (std::size_t i = 0; i < state.dof.objects.size(); ++i)
    if (auto h = doc::parse_hex_handle(state.dof.objects[i].handle)) state.dof_of.try_emplace(*h, i);
}

// The screen layout of everything the overlay draws: the dimensions with their label
// texts and boxes, the coincident markers and the stacked bars. Building it formats,
// measures and places thousands of items, so it is kept while nothing it reads changes.
void cov_build_layout(ConstraintOverlayState& state, const doc::Drawing& d, const CanvasTransform& view,
                      OverlayLayout::Key key) {
  OverlayLayout& out = state.layout;
  out.key = std::move(key);
  ++out.builds;
  out.dimensions.clear();
  out.coincident.clear();
  out.placed.clear();
  const doc::ParametricSettings& p = d.parametric.settings;
  std::size_t considered = 0;
  for (std::size_t i = 0; i < d.constraints.size(); ++i) {
    const doc::Constraint& c = d.constraints[i];
    // The shapes go by display names ("Aligned", "HorizontalDistance" …).
    if (!constraints::is_dimensional(c.kind)) continue;
    const std::string_view kind = constraints::kind_display_name(c.kind);
    if (++considered > kMaxDimensions) break;
    const bool listed = std::ranges::any_of(c.refs, [&](const doc::GeomRef& r) { return cov_listed(p.dim_exceptions, r.handle); });
    if (p.dims_visible == listed) continue;
    std::optional<DimensionShape> shape = dimension_shape(d, kind, c.refs, view);
    if (!shape) continue;
    const auto found = state.glyph_of.find(c.id);
    const engine_records::Glyph* glyph = found != state.glyph_of.end() ? &state.glyphs[found->second] : nullptr;
    PlacedDimension& placed = out.dimensions.emplace_back();
    placed.constraint = i;
    placed.shape = std::move(*shape);
    placed.unsatisfied = glyph && !glyph->satisfied;
    // Labels far off the canvas are neither laid out nor hit: a zoomed-in view of a
    // large model has thousands of them.
    const ScreenPoint at = placed.shape.label;
    placed.labelled = at.x >= view.min_x - 40 && at.x <= view.max_x + 40 && at.y >= view.min_y - 40 &&
                      at.y <= view.max_y + 40;
    if (!placed.labelled) continue;
    placed.label = c.name + "=" +
                   dimension_value_text(kind, c.expr,
                                        glyph ? glyph->value : std::nullopt, out.key->units, out.key->decimals);
    const ImVec2 size = ImGui::GetFont()->CalcTextSizeA(kLabelTextSize, FLT_MAX, 0, placed.label.c_str(),
                                                        placed.label.c_str() + placed.label.size());
    // Room for the padlock on the left of the text.
    placed.lo_x = at.x - (size.x + 22) / 2, placed.lo_y = at.y - (size.y + 4) / 2;
    placed.hi_x = at.x + (size.x + 22) / 2, placed.hi_y = at.y + (size.y + 4) / 2;
  }
  out.bars = collect_constraint_bars(state.glyphs,
                                     [&](doc::Handle h) { return p.bars_visible != cov_listed(p.bar_exceptions, h); });
  for (geom::Vec2 c : out.bars.coincident)
    if (const ScreenPoint q = world_to_screen(view, c.x, c.y); cov_inside(view, q)) out.coincident.push_back(q);
  BarPlacer placer;
  for (std::size_t i = 0; i < out.bars.groups.size(); ++i) {
    const BarGroup& g = out.bars.groups[i];
    const ScreenPoint q = world_to_screen(view, g.anchor.x, g.anchor.y);
    if (!cov_inside(view, q)) continue;
    PlacedBar bar;
    bar.group = i;
    bar.icons = std::min<std::size_t>(g.entries.size(), 16);
    if (auto o = state.dof_of.find(g.handle); o != state.dof_of.end())
      bar.badge = dof_badge(state.dof.objects[o->second].status, state.dof.objects[o->second].dof);
    bar.rect = placer.place({q.x + 8, q.y + 8, 18.0f * float(bar.icons) + 4 + (bar.badge ? 6.0f : 0.0f), 22});
    out.placed.push_back(std::move(bar));
  }
}

// Whether a point lies in a box (left and top edges included) and on the canvas.
bool cov_over(const CanvasTransform& view, ImVec2 p, ImVec2 a, ImVec2 b) {
  return p.x >= a.x && p.x < b.x && p.y >= a.y && p.y < b.y && p.x >= view.min_x && p.x <= view.max_x &&
         p.y >= view.min_y && p.y <= view.max_y;
}

// The 18-point cell of a bar's icon i.
std::pair<ImVec2, ImVec2> cov_cell(const BarRect& r, std::size_t i) {
  const float x = r.x + 2 + 18.0f * float(i), y = r.y + 2;
  return {{x, y}, {x + 18, y + 18}};
}

// The degrees-of-freedom strip at a bar's right end.
std::pair<ImVec2, ImVec2> cov_strip(const BarRect& r) { return {{r.x + r.w - 7, r.y + 3}, {r.x + r.w - 2, r.y + r.h - 3}}; }

// The item of a bar under a point: the index of an icon, or the icon count for the strip.
// Painting and clicks both go by it, so a click lands on what lights up.
std::optional<std::size_t> cov_bar_item_at(const CanvasTransform& view, const PlacedBar& bar, ImVec2 p) {
  const BarRect& r = bar.rect;
  if (!cov_over(view, p, {r.x, r.y}, {r.x + r.w, r.y + r.h})) return std::nullopt;
  for (std::size_t i = 0; i < bar.icons; ++i)
    if (const auto [lo, hi] = cov_cell(r, i); cov_over(view, p, lo, hi)) return i;
  if (bar.badge)
    if (const auto [lo, hi] = cov_strip(r); cov_over(view, p, {lo.x - 2, lo.y - 2}, {hi.x + 2, hi.y + 2})) return bar.icons;
  return std::nullopt;
}

struct CovFrame {
  ImDrawList& draw;
  const CanvasTransform& view;
  ConstraintOverlayState& state;
  ImVec2 mouse = ImGui::GetIO().MousePos;

  bool hovering(ImVec2 a, ImVec2 b) const { return cov_over(view, mouse, a, b); }
};

// The labels listed for the control channel each frame: enough for any one drawing a
// person works on at a time, while listing thousands would cost more than drawing them.
constexpr std::size_t kListedLabels = 32;

void cov_paint_dimensions(AppState& app, CovFrame& f, const doc::Drawing& d, ImU32 label_box) {
  const ImU32 normal = packed(kDimColour), unsatisfied = packed(kUnsatisfiedColour);
  // Arrowheads are a few points across: their edges need no smoothing fringe, which
  // would more than double what thousands of them cost.
  const ImDrawListFlags flags = f.draw.Flags;
  std::size_t listed = 0;
  for (const PlacedDimension& p : f.state.layout.dimensions) {
    const ImU32 colour = p.unsatisfied ? unsatisfied : normal;
    for (auto [a, b] : p.shape.lines) f.draw.AddLine(cov_im(a), cov_im(b), colour, 1.0f);
    if (p.shape.arc.size() >= 2) {
      f.draw.PathClear();
      for (ScreenPoint q : p.shape.arc) f.draw.PathLineTo(cov_im(q));
      f.draw.PathStroke(colour, ImDrawFlags_None, 1.0f);
    }
    f.draw.Flags &= ~ImDrawListFlags_AntiAliasedFill;
    for (auto [tip, from] : p.shape.arrows) cov_arrowhead(f.draw, tip, from, colour);
    f.draw.Flags = flags;
    if (!p.labelled) continue;
    const ImVec2 lo{p.lo_x, p.lo_y}, hi{p.hi_x, p.hi_y};
    f.draw.AddRectFilled(lo, hi, label_box, 2.0f);
    cov_lock_icon(f.draw, lo.x + 3, lo.y + (hi.y - lo.y - 13) / 2, 13, colour);
    f.draw.AddText(ImGui::GetFont(), kLabelTextSize, {lo.x + 19, lo.y + 2}, colour, p.label.c_str(),
                   p.label.c_str() + p.label.size());
    const doc::Constraint& c = d.constraints[p.constraint];
    if (listed < kListedLabels && cov_inside(f.view, p.shape.label))
      ++listed, observe_area(app.control, "constraint_label " + c.name, p.label, "label", lo.x, lo.y, hi.x, hi.y);
    if (f.hovering(lo, hi)) {
      for (const doc::GeomRef& r : c.refs) f.state.hovered.push_back(r.handle);
      const std::string_view shown = constraints::kind_display_name(c.kind);
      ImGui::SetTooltip("%s", tr_fill("{kind} constraint {name} = {expression}  (double-click to edit)",
                                      {{"kind", tr(shown)}, {"name", c.name}, {"expression", c.expr}})
                                  .c_str());
    }
  }
}

void cov_paint_bars(CovFrame& f, const doc::Drawing& d, ImU32 label_box) {
  const OverlayLayout& layout = f.state.layout;
  const double t = std::min<double>(d.parametric.settings.bar_transparency, 90);
  const double v = 1 - 0.75 * t / 100, m = std::max(v, 0.5);
  const ImU32 marker = packed(cov_at_factor({61, 139, 253, 255}, m));
  for (ScreenPoint q : layout.coincident) f.draw.AddRectFilled({q.x - 3, q.y - 3}, {q.x + 3, q.y + 3}, marker);
  const ImU32 fill = packed(cov_at_factor({185, 190, 198, 255}, v)), outline = packed(cov_at_factor({110, 117, 128, 255}, v));
  const ImU32 icon = packed(Rgba{38, 43, 51, 255}), hot = packed(Rgba{242, 244, 247, 255});
  for (const PlacedBar& bar : layout.placed) {
    const BarGroup& g = layout.bars.groups[bar.group];
    const BarRect& r = bar.rect;
    f.draw.AddRectFilled({r.x, r.y}, {r.x + r.w, r.y + r.h}, fill, 4.0f);
    f.draw.AddRect({r.x, r.y}, {r.x + r.w, r.y + r.h}, outline, 4.0f);
    const std::optional<std::size_t> hot_item = cov_bar_item_at(f.view, bar, f.mouse);
    for (std::size_t i = 0; i < bar.icons; ++i) {
      const auto [cx, cy] = cov_cell(r, i).first;
      const auto& [kind, id] = g.entries[i];
      if (hot_item == i) {
        f.draw.AddRectFilled({cx + 1, cy + 1}, {cx + 17, cy + 17}, hot, 3.0f);
        // The icon's whole constraint lights up: every object it binds.
        if (auto gl = f.state.glyph_of.find(id); gl != f.state.glyph_of.end())
          for (const std::string& h : f.state.glyphs[gl->second].handles)
            if (auto parsed = doc::parse_hex_handle(h)) f.state.hovered.push_back(*parsed);
        ImGui::SetTooltip("%s", tr_fill("{kind} (constraint {id})", {{"kind", tr(kind)}, {"id", std::to_string(id)}}).c_str());
      }
      paint_constraint_icon(f.draw, kind, cx + 9, cy + 9, icon);
    }
    if (bar.badge) {
      const auto [lo, hi] = cov_strip(r);
      f.draw.AddRectFilled(lo, hi, packed(cov_at_factor(bar.badge->colour, m)), 2.0f);
      if (hot_item == bar.icons) ImGui::SetTooltip("%s", bar.badge->text.c_str());
    }
  }
  // The drawing's count goes with the bars: hidden with them unless some object shows its own.
  const doc::ParametricSettings& settings = d.parametric.settings;
  if (!settings.bars_visible && settings.bar_exceptions.empty()) return;
  if (std::optional<DofBadge> b = dof_badge(f.state.dof.status, f.state.dof.dof)) {
    const ImVec2 size = ImGui::GetFont()->CalcTextSizeA(kLabelTextSize, FLT_MAX, 0, b->text.c_str());
    // Clear of the coordinate-system icon in the canvas's bottom-left corner.
    const ImVec2 lo{f.view.min_x + 96, f.view.max_y - 10 - size.y};
    f.draw.AddRectFilled(lo, {lo.x + size.x + 8, lo.y + size.y + 4}, label_box, 2.0f);
    f.draw.AddText(ImGui::GetFont(), kLabelTextSize, {lo.x + 4, lo.y + 2}, packed(b->colour), b->text.c_str());
  }
}

}  // namespace

std::optional<geom::Vec2> geom_ref_point(const doc::Drawing& d, const doc::GeomRef& ref) {
  const doc::SharedEntity* e = doc::entity_by_handle(d, ref.handle);
  if (!e || !*e) return std::nullopt;
  const auto& sub = ref.sub.v;
  if (const auto* l = (*e)->kind.get_if<doc::Line>()) {
    const geom::Vec2 a{l->a.x, l->a.y}, b{l->b.x, l->b.y};
    if (std::holds_alternative<doc::Sub::Start>(sub)) return a;
    if (std::holds_alternative<doc::Sub::End>(sub)) return b;
    if (std::holds_alternative<doc::Sub::Mid>(sub) || std::holds_alternative<doc::Sub::Whole>(sub))
      return geom::Vec2{(a.x + b.x) / 2, (a.y + b.y) / 2};
    return std::nullopt;
  }
  if (const auto* p = (*e)->kind.get_if<doc::Point>()) return geom::Vec2{p->p.x, p->p.y};
  if (const auto* c = (*e)->kind.get_if<doc::Circle>()) return geom::Vec2{c->center.x, c->center.y};
  if (const auto* a = (*e)->kind.get_if<doc::Arc>()) {
    const double s = cov_angle_norm(a->start), en = cov_angle_norm(a->end);
    if (std::holds_alternative<doc::Sub::Start>(sub)) return cov_arc_point(*a, s);
    if (std::holds_alternative<doc::Sub::End>(sub)) return cov_arc_point(*a, en);
    if (std::holds_alternative<doc::Sub::Mid>(sub)) {
      const double sweep = cov_angle_norm(en - s);
      return cov_arc_point(*a, sweep <= 1e-14 ? s + std::numbers::pi : s + sweep / 2);
    }
    return geom::Vec2{a->center.x, a->center.y};
  }
  if (const auto* p = (*e)->kind.get_if<doc::LwPolyline>()) {
    if (const auto* v = std::get_if<doc::Sub::Vertex>(&sub))
      return v->index < p->vertices.size() ? std::optional(p->vertices[v->index].p) : std::nullopt;
    if (std::holds_alternative<doc::Sub::Segment>(sub))
      if (auto s = cov_ref_segment(d, ref)) return geom::Vec2{(s->first.x + s->second.x) / 2, (s->first.y + s->second.y) / 2};
  }
  return std::nullopt;
}

std::string format_trimmed(double value, unsigned decimals) {
  std::string s = fmt::format("{:.{}f}", value, std::min(decimals, 65535u));
  if (s.find('.') == std::string::npos) return s;
  while (s.ends_with('0')) s.pop_back();
  if (s.ends_with('.')) s.pop_back();
  return s;
}

std::string dimension_value_text(std::string_view kind, std::string_view expr, std::optional<double> value,
                                 std::int64_t lunits, std::int64_t luprec) {
  if (!value || !cov_plain_number(base::trim_unicode(expr))) return std::string(expr);
  if (kind == "Angular") return format_trimmed(*value, 2) + "\u00b0";
  return engine::format_distance(*value, lunits, luprec);
}

std::optional<DofBadge> dof_badge(std::string_view status, std::optional<std::uint64_t> count) {
  if (status == "over") return DofBadge{tr("Over-constrained"), kUnsatisfiedColour};
  if (status == "fully") return DofBadge{tr_fill("Degrees of freedom: {n}", {{"n", "0"}}), {76, 175, 80, 255}};
  if (status == "under" && count) return DofBadge{tr_fill("Degrees of freedom: {n}", {{"n", std::to_string(*count)}}), kDimColour};
  return std::nullopt;
}

std::optional<DimensionShape> dimension_shape(const doc::Drawing& d, std::string_view kind,
                                              const std::vector<doc::GeomRef>& refs, const CanvasTransform& view) {
  const double off = 26 / std::max(view.scale, 1e-300);
  auto screen = [&](geom::Vec2 p) { return world_to_screen(view, p.x, p.y); };
  DimensionShape shape;
  if (kind == "Aligned" || kind == "HorizontalDistance" || kind == "VerticalDistance") {
    geom::Vec2 p1, p2;
    if (refs.size() == 1) {
      auto s = cov_ref_segment(d, refs[0]);
      if (!s) return std::nullopt;
      p1 = s->first, p2 = s->second;
    } else if (refs.size() >= 2) {
      auto a = geom_ref_point(d, refs[0]), b = geom_ref_point(d, refs[1]);
      if (!a || !b) return std::nullopt;
      p1 = *a, p2 = *b;
    } else {
      return std::nullopt;
    }
    geom::Vec2 a1, a2;
    if (kind == "Aligned") {
      const double dx = p2.x - p1.x, dy = p2.y - p1.y, len = std::hypot(dx, dy);
      if (!(len >= 1e-12)) return std::nullopt;
      const double ux = dx / len, uy = dy / len;
      double nx = -uy, ny = ux;
      if (ux < -1e-9 || (std::fabs(ux) <= 1e-9 && uy < 0)) nx = uy, ny = -ux;
      a1 = {p1.x + off * nx, p1.y + off * ny}, a2 = {p2.x + off * nx, p2.y + off * ny};
    } else if (kind == "HorizontalDistance") {
      const double y = std::fmax(p1.y, p2.y) + off;
      a1 = {p1.x, y}, a2 = {p2.x, y};
    } else {
      const double x = std::fmax(p1.x, p2.x) + off;
      a1 = {x, p1.y}, a2 = {x, p2.y};
    }
    const ScreenPoint s1 = screen(p1), s2 = screen(p2), e1 = screen(a1), e2 = screen(a2);
    for (auto [p, a] : {std::pair{s1, e1}, std::pair{s2, e2}}) {
      const float dx = a.x - p.x, dy = a.y - p.y, len = std::hypot(dx, dy);
      shape.lines.push_back({p, len > 0.001f ? ScreenPoint{a.x + 4 * dx / len, a.y + 4 * dy / len} : a});
    }
    shape.lines.push_back({e1, e2});
    if (std::hypot(e2.x - e1.x, e2.y - e1.y) > 18) shape.arrows = {{e1, e2}, {e2, e1}};
    shape.label = {(e1.x + e2.x) / 2, (e1.y + e2.y) / 2};
  } else if (kind == "Angular") {
    if (refs.size() < 2) return std::nullopt;
    auto l1 = cov_ref_segment(d, refs[0]), l2 = cov_ref_segment(d, refs[1]);
    if (!l1 || !l2) return std::nullopt;
    const geom::Vec2 d1{l1->second.x - l1->first.x, l1->second.y - l1->first.y};
    const geom::Vec2 d2{l2->second.x - l2->first.x, l2->second.y - l2->first.y};
    const double c = d1.x * d2.y - d1.y * d2.x;
    if (!(std::fabs(c) >= 1e-12 * std::max(std::hypot(d1.x, d1.y), 1e-12) * std::max(std::hypot(d2.x, d2.y), 1e-12)))
      return std::nullopt;
    const geom::Vec2 w{l2->first.x - l1->first.x, l2->first.y - l1->first.y};
    const double t = (w.x * d2.y - w.y * d2.x) / c;
    const geom::Vec2 corner{l1->first.x + t * d1.x, l1->first.y + t * d1.y};
    if (!std::isfinite(corner.x) || !std::isfinite(corner.y)) return std::nullopt;
    auto far_dir = [&](const std::pair<geom::Vec2, geom::Vec2>& l) {
      const double da = std::hypot(l.first.x - corner.x, l.first.y - corner.y);
      const double db = std::hypot(l.second.x - corner.x, l.second.y - corner.y);
      const geom::Vec2 e = da > db ? l.first : l.second;
      return cov_angle_norm(std::atan2(e.y - corner.y, e.x - corner.x));
    };
    const double t1 = far_dir(*l1);
    double s = far_dir(*l2) - t1;
    if (s > std::numbers::pi) s -= 2 * std::numbers::pi;
    if (s < -std::numbers::pi) s += 2 * std::numbers::pi;
    const double r = 1.6 * off;
    shape.arc = world_arc_screen_points(view, corner, r, t1, s);
    shape.arrows = {{shape.arc.front(), shape.arc[2]}, {shape.arc.back(), shape.arc[shape.arc.size() - 3]}};
    const double mid = t1 + s / 2;
    shape.label = screen({corner.x + 1.35 * r * std::cos(mid), corner.y + 1.35 * r * std::sin(mid)});
  } else if (kind == "Radius" || kind == "Diameter") {
    if (refs.empty()) return std::nullopt;
    const doc::SharedEntity* e = doc::entity_by_handle(d, refs[0].handle);
    if (!e || !*e) return std::nullopt;
    geom::Vec2 centre;
    double radius = 0;
    if (const auto* c = (*e)->kind.get_if<doc::Circle>()) centre = {c->center.x, c->center.y}, radius = c->radius;
    else if (const auto* a = (*e)->kind.get_if<doc::Arc>()) {
      centre = {a->center.x, a->center.y}, radius = a->radius;
    } else {
      return std::nullopt;
    }
    radius = std::fabs(radius);
    // Drawn at 45 degrees: the radius from the centre, the diameter across.
    const double k = std::numbers::sqrt2 / 2;
    const geom::Vec2 rim{centre.x + radius * k, centre.y + radius * k};
    const geom::Vec2 from = kind == "Diameter" ? geom::Vec2{centre.x - radius * k, centre.y - radius * k} : centre;
    const ScreenPoint a = screen(from), b = screen(rim);
    shape.lines.push_back({a, b});
    shape.arrows.push_back({b, a});
    if (kind == "Diameter") shape.arrows.push_back({a, b});
    // The label stands off the rim point, up and to the right, clear of the line.
    shape.label = {b.x + 18, b.y - 12};
  } else {
    return std::nullopt;
  }
  return shape;
}

BarLayout collect_constraint_bars(const std::vector<engine_records::Glyph>& glyphs,
                                  const std::function<bool(doc::Handle)>& shows_bar) {
  BarLayout out;
  std::unordered_map<doc::Handle, std::size_t> group_of;
  std::size_t taken = 0;
  for (const engine_records::Glyph& g : glyphs) {
    if (g.dimensional) continue;
    if (++taken > kMaxBarRecords) break;
    std::vector<doc::Handle> handles;
    for (const std::string& h : g.handles)
      if (auto parsed = doc::parse_hex_handle(h)) handles.push_back(*parsed);
    if (g.kind == "Coincident") {
      if (!g.anchors.empty() && std::ranges::any_of(handles, shows_bar)) out.coincident.push_back(g.anchors.front());
      continue;
    }
    for (std::size_t i = 0; i < handles.size(); ++i) {
      const doc::Handle h = handles[i];
      if (std::find(handles.begin(), handles.begin() + std::ptrdiff_t(i), h) != handles.begin() + std::ptrdiff_t(i)) continue;
      if (!shows_bar(h)) continue;
      geom::Vec2 anchor;
      if (g.anchors.size() == handles.size()) anchor = g.anchors[i];
      else if (!g.anchors.empty()) anchor = g.anchors.front();
      else continue;
      const auto [group, fresh] = group_of.try_emplace(h, out.groups.size());
      if (fresh) out.groups.push_back({anchor, h, {{g.kind, g.id}}});
      else out.groups[group->second].entries.push_back({g.kind, g.id});
    }
  }
  return out;
}

BarRect BarPlacer::place(BarRect r) {
  constexpr float kCell = 64;
  auto cell_range = [&](const BarRect& b) {
    return std::array{std::int64_t(std::floor(b.x / kCell)), std::int64_t(std::floor((b.x + b.w) / kCell)),
                      std::int64_t(std::floor(b.y / kCell)), std::int64_t(std::floor((b.y + b.h) / kCell))};
  };
  auto cell_key = [](std::int64_t cx, std::int64_t cy) { return (cx << 32) ^ (cy & 0xffffffff); };
  auto meets_any = [&] {
    const auto [x0, x1, y0, y1] = cell_range(r);
    for (std::int64_t cx = x0; cx <= x1; ++cx)
      for (std::int64_t cy = y0; cy <= y1; ++cy)
        if (auto it = cells.find(cell_key(cx, cy)); it != cells.end())
          for (std::uint32_t i : it->second) {
            const BarRect& o = placed[i];
            if (r.x <= o.x + o.w && o.x <= r.x + r.w && r.y <= o.y + o.h && o.y <= r.y + r.h) return true;
          }
    return false;
  };
  // A bar far off screen would span cells without end: such bars are kept out of the buckets.
  if (!std::isfinite(r.x) || !std::isfinite(r.y) || r.w > 1e5f || std::fabs(r.x) > 1e7f || std::fabs(r.y) > 1e7f) return r;
  for (int moves = 0; moves < 12 && meets_any(); ++moves) r.y += 24;
  const auto [x0, x1, y0, y1] = cell_range(r);
  for (std::int64_t cx = x0; cx <= x1; ++cx)
    for (std::int64_t cy = y0; cy <= y1; ++cy) cells[cell_key(cx, cy)].push_back(std::uint32_t(placed.size()));
  placed.push_back(r);
  return r;
}

void paint_constraint_overlay(AppState& app, ConstraintOverlayState& state, ImDrawList& draw, const CanvasTransform& view) {
  state.hovered.clear();
  const engine::DocumentSlot* slot = app.session.current_document();
  if (!slot || !slot->drawing) return;
  cov_refresh(app, state, *slot);
  const doc::Drawing& d = *slot->drawing;
  if (d.constraints.empty()) {
    // Nothing is left to edit: an open expression editor goes with the last constraint.
    state.layout = {};
    state.editing.reset();
    return;
  }
  const doc::ParametricSettings& p = d.parametric.settings;
  OverlayLayout::Key key{*state.key, view, p.bars_visible, p.dims_visible, p.bar_exceptions, p.dim_exceptions,
                         doc::header_int_or(d.header, "LUNITS", 2),
                         std::clamp<std::int64_t>(doc::header_int_or(d.header, "LUPREC", 4), 0, 16), ImGui::GetFontSize(),
                         std::string(current_interface_language())};
  if (state.layout.key != key) cov_build_layout(state, d, view, std::move(key));
  const ImU32 label_box = packed(cov_at_factor(theme_palette()[palette_index::kModelBackground], 0.85));
  CovFrame f{draw, view, state};
  cov_paint_dimensions(app, f, d, label_box);
  cov_paint_bars(f, d, label_box);
  state.bars_frame = ImGui::GetFrameCount();
  if (state.hovered.empty()) return;
  std::ranges::sort(state.hovered, {}, &doc::Handle::value);
  state.hovered.erase(std::unique(state.hovered.begin(), state.hovered.end()), state.hovered.end());
  rebuild_selection_display_list(state.hover_list, *slot, state.hovered, view.scale);
  const Rgba hover_colour = theme_palette()[palette_index::kHoverHighlight];
  paint_highlight(draw, view, state.hover_list.list, hover_colour, {3.0f, false});
}

bool paint_constraint_icon(ImDrawList& draw, std::string_view kind, float cx, float cy, unsigned colour) {
  // A 14-point square on a 16-unit grid, (8, 8) at the centre. Strokes are 1.4 points,
  // Equal's 1.6; a bar per object keeps the untextured lines cheap.
  constexpr float kStroke = 1.4f, kSide = 14, u = kSide / 16;
  auto at = [&](float x, float y) { return ImVec2{cx + (x - 8) * u, cy + (y - 8) * u}; };
  auto line = [&](float x0, float y0, float x1, float y1, float width) {
    draw.AddLine(at(x0, y0), at(x1, y1), colour, width);
  };
  auto stroke = [&](float x0, float y0, float x1, float y1) { line(x0, y0, x1, y1, kStroke); };
  auto dot = [&](float x, float y, float r) { draw.AddCircleFilled(at(x, y), r * u, colour, 8); };
  if (kind == "Fix") {
    cov_lock_icon(draw, cx - kSide / 2, cy - kSide / 2, kSide, colour);
  } else if (kind == "Parallel") {
    stroke(3, 13, 9, 3), stroke(7, 13, 13, 3);
  } else if (kind == "Perpendicular") {
    stroke(2.5f, 13, 13.5f, 13), stroke(8, 3, 8, 13);
  } else if (kind == "Horizontal") {
    stroke(2, 8, 14, 8), stroke(2, 5, 2, 11), stroke(14, 5, 14, 11);
  } else if (kind == "Vertical") {
    stroke(8, 2, 8, 14), stroke(5, 2, 11, 2), stroke(5, 14, 11, 14);
  } else if (kind == "Collinear") {
    stroke(2, 13, 14, 3);
    dot(4, 11.3f, 1.6f), dot(8, 8, 1.6f), dot(12, 4.7f, 1.6f);
  } else if (kind == "Coincident") {
    stroke(2, 13, 8, 8), stroke(8, 8, 14, 12);
    dot(8, 8, 2.4f);
  } else if (kind == "Concentric") {
    draw.AddCircle(at(8, 8), 6 * u, colour, 12, kStroke);
    draw.AddCircle(at(8, 8), 2.6f * u, colour, 8, kStroke);
  } else if (kind == "Tangent") {
    draw.AddCircle(at(8, 10), 4 * u, colour, 12, kStroke);
    stroke(1.5f, 5.6f, 14.5f, 5.6f);
  } else if (kind == "Equal") {
    line(3, 6, 13, 6, 1.6f), line(3, 10.5f, 13, 10.5f, 1.6f);
  } else if (kind == "Smooth") {
    draw.AddBezierCubic(at(2, 13), at(8, 13), at(8, 3), at(14, 3), colour, kStroke, 8);
  } else if (kind == "Symmetric") {
    for (float y : {2.0f, 6.0f, 10.0f}) stroke(8, y, 8, y + 2.4f);
    draw.AddTriangleFilled(at(6.5f, 4), at(6.5f, 12), at(1.5f, 8), colour);
    draw.AddTriangleFilled(at(9.5f, 4), at(14.5f, 8), at(9.5f, 12), colour);
  } else {
    // A kind this version does not know: a plain ring.
    draw.AddCircle(at(8, 8), 5 * u, colour, 12, kStroke);
    return false;
  }
  return true;
}

std::optional<ConstraintBarItem> constraint_bar_hit(const ConstraintOverlayState& state, ScreenPoint at) {
  const OverlayLayout& layout = state.layout;
  if (!layout.key || state.bars_frame < 0 || ImGui::GetFrameCount() - state.bars_frame > 1) return std::nullopt;
  // Bars are painted in order, so of overlapping ones the last lies on top.
  for (const PlacedBar& bar : std::views::reverse(layout.placed)) {
    const std::optional<std::size_t> item = cov_bar_item_at(layout.key->view, bar, {at.x, at.y});
    if (!item || bar.group >= layout.bars.groups.size()) continue;
    const BarGroup& g = layout.bars.groups[bar.group];
    if (*item < bar.icons && *item < g.entries.size()) return ConstraintBarItem{g.handle, g.entries[*item].second};
    return ConstraintBarItem{g.handle, std::nullopt};
  }
  return std::nullopt;
}

bool start_constraint_label_edit(const doc::Drawing& d, ConstraintOverlayState& state, ScreenPoint mouse) {
  // Labels are drawn in order, so of overlapping ones the last lies on top.
  for (const PlacedDimension& p : std::views::reverse(state.layout.dimensions)) {
    if (!p.labelled) continue;
    if (!(mouse.x >= p.lo_x && mouse.x < p.hi_x && mouse.y >= p.lo_y && mouse.y < p.hi_y)) continue;
    if (p.constraint >= d.constraints.size()) return false;
    const doc::Constraint& c = d.constraints[p.constraint];
    state.editing = DimconEdit{c.name, c.expr, kDimconEditing};
    state.edit_x = p.lo_x, state.edit_y = (p.lo_y + p.hi_y) / 2;
    state.edit_refusal.reset();
    ++state.edits;
    return true;
  }
  return false;
}

void constraint_label_editor(AppState& app, ConstraintOverlayState& state) {
  if (!state.editing) return;
  DimconEdit& edit = *state.editing;
  edit.outcome = kDimconEditing;
  // The field's row starts at the label's left edge, 12 points above its middle, in the
  // standard popup frame, as the other tool popup over the canvas.
  const ImVec2 padding = ImGui::GetStyle().WindowPadding;
  show_popup_framed_area({"dimcon_edit", state.edit_x - padding.x, state.edit_y - 12 - padding.y}, [&] {
    // The field "dimcon_edit_te" gets a scope of its own for each edit: the toolkit would
    // otherwise hand a new edit the last one's caret and undo state.
    ImGui::PushID(int(state.edits));
    dimcon_expression_field(edit);
    ImGui::PopID();
    observe_last_item(app.control, edit.name + " Expression", "text");
    if (state.edit_refusal) {
      ImGui::SameLine();
      ImGui::TextColored(ImVec4(1.0f, 0.54f, 0.42f, 1.0f), "%s", state.edit_refusal->c_str());
      observe_last_item(app.control, *state.edit_refusal, "label");
    }
  });
  if (edit.outcome == kDimconCancel) {
    state.editing.reset();
  } else if (edit.outcome == kDimconApply) {
    // A refused value leaves the drawing as it was and the field open for another try,
    // with the solver's message beside it.
    if (auto ran = run_command_from_ui(app, "parameters", base::JsonValue(dimcon_apply_params(edit))))
      state.editing.reset();
    else
      state.edit_refusal = ran.error();
  }
}

}  // namespace quodra::ui
