// Override maps, break candidates, style indexes, the override call and associations.
#include "engine/dimensions/dimension_overrides.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/dim_overrides.h"
#include "doc/dim_style.h"
#include "doc/drawing_lookup.h"
#include "doc/entity_edits.h"
#include "engine/args/call_args.h"
#include "doc/entity/entity_curves.h"
#include "engine/args/call_args.h"
#include "engine/dimensions/dimension_edits.h"
#include "engine/dimensions/trim_associations.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

using Json = nlohmann::json;

ArgumentMap argument_map(const Json& members) {
  ArgumentMap out;
  for (auto it = members.begin(); it != members.end(); ++it) out.emplace(it.key(), base::JsonValue(it.value()));
  return out;
}

template <class F>
std::unordered_map<std::string, F> styles_by_name(const std::vector<doc::DimStyle>& styles,
                                                  F (*value)(const doc::DimStyle&)) {
  std::unordered_map<std::string, F> out;
  for (const doc::DimStyle& s : styles) out.insert_or_assign(base::ascii_to_lower(s.name), value(s));
  return out;
}

// The value an override of the field takes, when the field can hold it: numbers must be
// finite, the style must accept the value within its range, and a text style must exist:
// drawing files hold a dimension's text style override as a reference to the style's
// record, so one naming a missing style could not be saved and would be lost.
std::optional<Json> accepted_override(const doc::Drawing& drawing, std::string_view field, const Json& value) {
  if (value.is_number() && !std::isfinite(value.get<double>())) return std::nullopt;
  if (field == "textStyle" && !(value.is_string() && doc::text_style_by_name(drawing, value.get<std::string>())))
    return std::nullopt;
  return doc::normalize_dim_override(field, value);
}

bool near(geom::Vec2 a, geom::Vec2 b) {
  const double scale = 1 + std::max(std::hypot(a.x, a.y), std::hypot(b.x, b.y));
  return std::hypot(a.x - b.x, a.y - b.y) <= scale * 1e-9;
}

}  // namespace

std::vector<BreakObject> break_object_curves(const doc::EntityStore& space,
                                             const std::optional<std::vector<doc::Handle>>& handles,
                                             std::size_t limit) {
  std::vector<BreakObject> out;
  space.for_each([&](const doc::Entity& e) {
    if (out.size() >= limit) return;
    if (handles) {
      if (std::find(handles->begin(), handles->end(), e.handle) == handles->end()) return;
    } else if (e.kind.get_if<doc::Text>() || e.kind.get_if<doc::MText>() || e.kind.get_if<doc::Dimension>()) {
      return;
    }
    out.push_back(BreakObject{e.handle, doc::entity_curves(e.kind)});
  });
  return out;
}

std::vector<std::pair<std::string, base::JsonValue>> take_overrides_of_field(doc::DimOverrides& overrides,
                                                                            std::string_view name) {
  std::vector<std::pair<std::string, base::JsonValue>> taken;
  const std::optional<std::string_view> field = doc::dim_style_field_name(name);
  if (!field) return taken;
  for (auto it = overrides.begin(); it != overrides.end();) {
    if (doc::dim_style_field_name(it->first) == field) {
      taken.emplace_back(it->first, it->second);
      it = overrides.erase(it);
    } else {
      ++it;
    }
  }
  return taken;
}

// "text" is no style variable: the call that takes an override text removes it before
// it comes here, so one that reaches this point is an unknown name like any other.
ArgumentMap override_args_map(const Json& args) { return argument_map(free_arguments(args, {"clear", "handle", "handles"})); }
ArgumentMap dim_style_args_map(const Json& args) { return argument_map(free_arguments(args, {"name", "current"})); }

std::unordered_map<std::string, std::pair<std::string, std::string>> dim_style_posts_by_name(
    const std::vector<doc::DimStyle>& styles) {
  return styles_by_name<std::pair<std::string, std::string>>(
      styles, [](const doc::DimStyle& s) { return std::pair{s.post, s.alt_post}; });
}

std::unordered_map<std::string, std::string> dim_style_text_styles_by_name(const std::vector<doc::DimStyle>& styles) {
  return styles_by_name<std::string>(styles, [](const doc::DimStyle& s) { return s.text_style; });
}

HandlerResult dimoverride_apply(Session& session, const Json& args) {
  if (auto read = args_handles(session, args); !read) return std::unexpected(read.error());
  const bool clear = args.is_object() && args.contains("clear") && args["clear"].is_boolean() && args["clear"].get<bool>();
  const DocumentSlot* slot = session.current_document();
  const ArgumentMap named = override_args_map(args);

  // Every name and value is judged before any dimension changes.
  Json ignored = Json::array();
  std::string ignored_text;
  std::vector<std::pair<std::string, Json>> settings;  // name as given, value
  for (const auto& [key, value] : named) {
    const std::optional<std::string_view> field = doc::dim_style_field_name(key);
    if (!field || *field == "name") {
      ignored.push_back(key);
      ignored_text += (ignored_text.empty() ? "" : ", ") + key;
      continue;
    }
    std::optional<Json> accepted = slot && slot->drawing ? accepted_override(*slot->drawing, *field, value.get())
                                                         : std::nullopt;
    if (!accepted) {
      ignored.push_back(key);
      ignored_text += (ignored_text.empty() ? "" : ", ") + key;
      continue;
    }
    settings.emplace_back(key, std::move(*accepted));
  }
  // Clear empties each dimension's overrides before the valid ones are stored.
  if (!clear && settings.empty())
    return std::unexpected(invalid_params("dimoverride", fmt::format("no valid dimension variables given (ignored: {})", ignored_text)));
  // Locked dimensions are left out only once the names are known to be usable.
  std::expected<UnlockedHandles, CommandError> targets = editable_handles_arg(session, args);
  if (!targets) return std::unexpected(targets.error());

  // Every dimension handled counts as changed and is drawn again, also when its
  // overrides already held these values. Each override keeps the name the caller gave
  // it and replaces those of every other name for its field.
  std::uint64_t changed = 0;
  if (!targets->handles.empty()) {
    DocumentSlot* w = session.current_document();
    if (!w || !w->drawing) return std::unexpected(CommandError::no_active_document());
    // Every handle is looked up before anything changes, so a missing one leaves the
    // drawing as it was; it is taken for writing only when a dimension is named, and
    // other kinds are left shared.
    bool any = false;
    for (doc::Handle h : targets->handles) {
      if (!doc::entity_by_handle(*w->drawing, h))
        return std::unexpected(command_error_from_display(doc::DocError::no_such_entity(h)));
      any = any || find_dimension(*w->drawing, h);
    }
    if (any) {
      std::vector<std::pair<std::string, base::JsonValue>> pairs;
      for (const auto& [name, value] : settings) pairs.emplace_back(name, base::JsonValue(value));
      const doc::EntityEdit edit = doc::set_dimension_overrides(clear, std::move(pairs), changed);
      doc::Drawing& d = doc::drawing_make_mut(w->drawing);
      for (doc::Handle h : targets->handles) {
        if (!find_dimension(d, h)) continue;
        if (auto r = doc::edit_entity(d, h, edit); !r)
          return std::unexpected(command_error_from_display(r.error()));
      }
    }
  }
  return json_set_locked_count(Json{{"changed", changed}, {"ignored", ignored}}, targets->locked);
}

DimensionSnapIndex::DimensionSnapIndex(const doc::EntityStore& space) {
  std::size_t order = 0;
  space.for_each([&](const doc::Entity& e) {
    if (e.kind.get_if<doc::Dimension>()) return;
    double radius = 0.0;
    if (const auto* c = e.kind.get_if<doc::Circle>()) radius = std::fabs(c->radius);
    if (const auto* a = e.kind.get_if<doc::Arc>()) radius = std::fabs(a->radius);
    for (AssocSnapPoint& s : entity_assoc_snap_points(e.kind)) {
      if (!std::isfinite(s.at.x) || !std::isfinite(s.at.y)) continue;
      const bool center = std::holds_alternative<doc::DimSnap::Center>(s.snap.v);
      entries_.push_back(Entry{s.at, order++, e.handle, std::move(s.snap), center ? radius : 0.0});
    }
  });
  std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) { return a.at.x < b.at.x; });
}

template <class Test>
const DimensionSnapIndex::Entry* DimensionSnapIndex::first_near(geom::Vec2 p, Test&& test) const {
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) return nullptr;
  // `near` allows (1 + the larger magnitude) × 1e-9: twice that bounds every match.
  const double reach = (1 + std::hypot(p.x, p.y)) * 2e-9 + 1e-9;
  auto it = std::lower_bound(entries_.begin(), entries_.end(), p.x - reach,
                             [](const Entry& e, double x) { return e.at.x < x; });
  const Entry* best = nullptr;
  for (; it != entries_.end() && it->at.x <= p.x + reach; ++it)
    if (near(it->at, p) && test(*it) && (!best || it->order < best->order)) best = &*it;
  return best;
}

std::vector<doc::DimAssoc> DimensionSnapIndex::associate(const doc::Dimension& dim) const {
  std::vector<doc::DimAssoc> out;
  auto attach = [&](std::string_view name, const doc::Vec3& point) {
    if (const Entry* e = first_near(point.xy(), [](const Entry&) { return true; }))
      out.push_back(doc::DimAssoc{std::string(name), e->handle, e->snap});
  };
  // The circle or arc a radius or diameter dimension measures: its centre lies at the
  // dimension's centre and the chord point on it.
  auto attach_circle = [&](geom::Vec2 center, geom::Vec2 on) {
    const double r = std::hypot(on.x - center.x, on.y - center.y);
    const Entry* e = first_near(center, [&](const Entry& c) {
      return std::holds_alternative<doc::DimSnap::Center>(c.snap.v) && c.radius > 0 &&
             std::fabs(c.radius - r) <= (1 + r) * 1e-9;
    });
    if (!e) return;
    const double angle = geom::normalize_angle(std::atan2(on.y - center.y, on.x - center.x));
    out.push_back(doc::DimAssoc{"p15", e->handle, doc::DimSnap{doc::DimSnap::OnCircle{angle}}});
  };
  std::visit(
      [&]<class K>(const K&) {
        using D = doc::DimKind;
        if constexpr (std::is_same_v<K, D::Linear> || std::is_same_v<K, D::Aligned>) {
          attach("p13", dim.p13), attach("p14", dim.p14);
        } else if constexpr (std::is_same_v<K, D::Angular>) {
          attach("p13", dim.p13), attach("p14", dim.p14), attach("defpt", dim.defpt), attach("p15", dim.p15);
        } else if constexpr (std::is_same_v<K, D::Angular3P> || std::is_same_v<K, D::ArcLength>) {
          attach("p13", dim.p13), attach("p14", dim.p14), attach("p15", dim.p15);
        } else if constexpr (std::is_same_v<K, D::Ordinate>) {
          attach("p13", dim.p13);
        } else if constexpr (std::is_same_v<K, D::Radius>) {
          attach_circle(dim.defpt.xy(), dim.p15.xy());
        } else {
          // A diameter runs from p15 through the centre to defpt.
          attach_circle(geom::point_midpoint(dim.defpt.xy(), dim.p15.xy()), dim.p15.xy());
        }
      },
      dim.kind.v);
  return out;
}

}  // namespace quodra::engine
