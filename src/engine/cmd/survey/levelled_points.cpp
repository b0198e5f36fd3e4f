// Gathering levelled points and spot-level texts, matched through a 2-d tree of marks.
#include "engine/cmd/survey/levelled_points.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/drawing.h"
#include "engine/args/call_args.h"
#include "engine/cmd/survey/survey_import.h"
#include "engine/cmd/survey/survey_inputs.h"
#include "engine/cmd/survey/survey_output.h"
#include "engine/session/session.h"
#include "engine/session/space_access.h"
#include "survey/point_file.h"
#include "text/mtext_codes.h"

namespace quodra::engine {

namespace {

// Measured on the raw contents, formatting codes included, so longer MTEXT is passed over before
// any conversion.
constexpr std::size_t kMaxMTextBytes = 400;

// The index is the mark's place in the order the drawing was read. It travels with the mark
// because building the tree reorders the array.
struct Mark {
  double x, y;
  std::size_t index;
};

// An implicit 2-d tree in one array: a run's splitting entry sits at its middle, the
// runs before and after it split on the other axis.
void build_mark_tree(std::span<Mark> run, unsigned depth) {
  if (run.size() < 2) return;
  // nearest_mark must pick the same middle and start from the same depth, or it would compare on
  // the wrong axis. Five marks split into two, the middle one, and two.
  const std::size_t mid = run.size() / 2;
  const bool by_x = depth % 2 == 0;
  std::nth_element(run.begin(), run.begin() + std::ptrdiff_t(mid), run.end(), [&](const Mark& a, const Mark& b) {
    return by_x ? std::strong_order(a.x, b.x) < 0 : std::strong_order(a.y, b.y) < 0;
  });
  build_mark_tree(run.first(mid), depth + 1);
  build_mark_tree(run.subspan(mid + 1), depth + 1);
}

// `best` is a squared distance and means nothing until `found` is set. `mark` points into the
// searched array, which must stay in place while the result is used.
struct Nearest {
  bool found = false;
  double best = 0;
  const Mark* mark = nullptr;
};

// The depth is bounded by the tree's height, about log2 of the marks.
void nearest_mark(std::span<const Mark> run, unsigned depth, double qx, double qy, double r2, Nearest& n) {
  if (run.empty()) return;
  const std::size_t mid = run.size() / 2;
  const Mark& m = run[mid];
  const double d2 = (m.y - qy) * (m.y - qy) + (m.x - qx) * (m.x - qx);
  // The first hit must lie within the radius, edge included; after that only a nearer mark wins,
  // or an equally near one with a lower index. The answer therefore does not depend on how the
  // tree was laid out.
  if (!n.found) {
    if (d2 <= r2) n = {true, d2, &m};
  } else if (d2 < n.best || (d2 == n.best && m.index < n.mark->index)) {
    n.best = d2, n.mark = &m;
  }
  const double d = depth % 2 == 0 ? qx - m.x : qy - m.y;
  const auto before = run.first(mid), after = run.subspan(mid + 1);
  // The side holding the query point goes first, so that `best` is already small when the other
  // side is considered.
  nearest_mark(d < 0 ? before : after, depth + 1, qx, qy, r2, n);
  // The other side is skipped only when the splitting line is farther than the best hit, or than
  // the radius if there is none. Equality still searches, because a mark there may tie and have
  // the lower index.
  if (d * d <= (n.found ? n.best : r2)) nearest_mark(d < 0 ? after : before, depth + 1, qx, qy, r2, n);
}

bool usable3(const doc::Vec3& p) { return survey::survey_usable(p.x) && survey::survey_usable(p.y) && survey::survey_usable(p.z); }

std::optional<doc::Vec3> mark_position(const doc::EntityKind& k) {
  std::optional<doc::Vec3> p;
  if (const auto* pt = k.get_if<doc::Point>()) p = pt->p;
  if (const auto* c = k.get_if<doc::Circle>()) p = c->center;
  if (const auto* i = k.get_if<doc::Insert>()) p = i->insert;
  if (p && !usable3(*p)) return std::nullopt;
  return p;
}

bool on_survey_output_layer(std::string_view layer) {
  // Spaces around the name and ASCII case are ignored, so "section-text" is recognised as an
  // output layer.
  layer = base::trim_unicode(layer);
  for (SurveyLayer l : survey::ALL_SURVEY_LAYERS)
    if (base::ascii_iequal(layer, survey_layer_name(l))) return true;
  return false;
}

struct LevelText {
  double x, y, level, radius;
};

// The level a selected TEXT or MTEXT states, at its position, with its search radius.
std::optional<LevelText> level_text(const doc::Entity& e, std::optional<double> radius, bool integers) {
  // Labels drawn by the survey tools are passed over, otherwise their figures would be taken as
  // new ground levels.
  if (on_survey_output_layer(e.common.layer) || is_survey_output(e.common)) return std::nullopt;
  std::string plain;
  doc::Vec3 at;
  double height = 0;
  if (const auto* m = e.kind.get_if<doc::MText>()) {
    if (m->contents.size() > kMaxMTextBytes) return std::nullopt;
    plain = text::mtext_to_plain_text(m->contents);
    at = m->insert;
    height = m->height;
  } else if (const auto* t = e.kind.get_if<doc::Text>()) {
    plain = t->value;
    // Left baseline, aligned and fitted text is placed by its insertion point; other
    // justifications use the alignment point when there is one.
    const bool at_insert = t->halign == doc::TextHAlign::Aligned || t->halign == doc::TextHAlign::Fit ||
                           (t->halign == doc::TextHAlign::Left && t->valign == doc::TextVAlign::Baseline);
    at = at_insert || !t->align_pt ? t->insert : *t->align_pt;
    height = t->height;
  } else {
    return std::nullopt;
  }
  const std::optional<double> level = survey::parse_level_text(plain, integers);
  if (!level || !survey::survey_usable(at.x) || !survey::survey_usable(at.y)) return std::nullopt;
  // Without a given radius the search reaches twice the text height, so text 0.5 high looks 1 unit
  // around itself.
  return LevelText{at.x, at.y, *level, radius ? *radius : 2 * height};
}

}  // namespace

LevelledPoints collect_levelled_points(const Session& session, const std::vector<doc::Handle>& handles,
                                       std::optional<double> radius, bool integers) {
  // A set, so a handle given twice is counted once.
  const std::unordered_set<doc::Handle> selected(handles.begin(), handles.end());
  LevelledPoints out;
  const doc::EntityStore* store = current_space_store(session);
  if (!store) {
    out.ignored = selected.size();
    return out;
  }
  struct Candidate {
    std::size_t mark;
    doc::Vec3 at;
    doc::Handle handle;
    bool survey_data;
  };
  std::vector<Mark> marks;
  std::vector<Candidate> candidates;
  std::vector<LevelText> texts;
  std::size_t found = 0;
  store->for_each([&](const doc::Entity& e) {
    const std::optional<doc::Vec3> mark = mark_position(e.kind);
    // Marks are taken from the whole space, selected or not, because a selected text may belong to
    // a mark the user did not pick. The index is the size before the push, so it equals the mark's
    // position.
    if (mark) marks.push_back({mark->x, mark->y, marks.size()});
    if (!selected.contains(e.handle)) return;
    ++found;
    // Only POINTs and blocks can supply a level themselves. A selected circle serves as a mark and
    // is then counted as ignored.
    if (mark && (e.kind.is<doc::Point>() || e.kind.is<doc::Insert>())) {
      candidates.push_back({marks.size() - 1, *mark, e.handle, survey_point_data(e.common).has_value()});
      return;
    }
    if (auto t = level_text(e, radius, integers)) {
      texts.push_back(*t);
      return;
    }
    ++out.ignored;
  });
  // Handles that match nothing in the current space are counted as ignored too.
  out.ignored += selected.size() - found;

  // Marks at equal positions are one, under the index of the first. Equal, not bit-equal:
  // 0 and -0 are one place, and two marks there would leave a level-0 point under the very
  // text that gives it its level.
  std::vector<std::size_t> merged_index(marks.size());
  std::vector<bool> used(marks.size(), false);
  if (!texts.empty()) {
    struct PairHash {
      std::size_t operator()(const std::pair<double, double>& p) const {
        // Equal doubles hash alike, 0 and -0 included, so the map agrees with the comparison by
        // value.
        return std::hash<double>{}(p.first) * 31 ^ std::hash<double>{}(p.second);
      }
    };
    std::unordered_map<std::pair<double, double>, std::size_t, PairHash> first;
    std::vector<Mark> distinct;
    for (const Mark& m : marks) {
      auto [it, fresh] = first.try_emplace({m.x, m.y}, m.index);
      merged_index[m.index] = it->second;
      if (fresh) distinct.push_back(m);
    }
    build_mark_tree(distinct, 0);
    for (const LevelText& t : texts) {
      Nearest n;
      // A negative radius must be ruled out before it is squared, which would lose the sign. A
      // text with an unusable radius keeps its own position, while radius 0 matches only a mark
      // exactly there.
      const bool searchable = t.radius == 0 || (t.radius > 0 && std::isfinite(t.radius));
      if (searchable) nearest_mark(distinct, 0, t.x, t.y, t.radius * t.radius, n);
      if (n.found) {
        // Flags the first mark at this place; merged_index leads every other mark at the same
        // place to the same flag.
        used[n.mark->index] = true;
        out.text_levels.push_back({n.mark->x, n.mark->y, t.level});
        ++out.texts_at_mark;
      } else {
        out.text_levels.push_back({t.x, t.y, t.level});
        ++out.texts_at_text;
      }
    }
  }
  for (const Candidate& c : candidates) {
    // A point with its own level is kept even if a text chose its mark, so both levels are then in
    // the result. Only a level-0 point gives way to the text.
    if (c.at.z != 0) {
      out.own_levels.push_back(c.at);
    } else if (!texts.empty() && used[merged_index[c.mark]]) {
      ++out.ignored;
      continue;
    } else {
      // Writing a plain 0 turns a level of -0 into 0.
      out.zero_levels.push_back({c.at.x, c.at.y, 0});
      if (!c.survey_data) ++out.zero_level_plain;
    }
    // Points that gave way to a text have already been skipped, so neither the count nor the list
    // includes them.
    ++out.point_count;
    out.points.push_back({c.handle, c.at.z != 0 ? c.at : doc::Vec3{c.at.x, c.at.y, 0}});
  }
  return out;
}

std::expected<void, CommandError> check_levelled_selection(std::string_view command, std::size_t count) {
  if (count == 0) return std::unexpected(invalid_params(command, "select the levelled points (POINTs, blocks) and the level text"));
  // The limit itself is still accepted.
  if (count > kMaxSurveySelection)
    return std::unexpected(invalid_params(command, fmt::format("{} objects given; the limit is {}", count, kMaxSurveySelection)));
  return {};
}

std::string zero_level_warning(std::uint64_t count) {
  if (count == 1) return "1 point at level 0.000 was used as a ground level: if it is a 2D spot mark, select its level text too.";
  return fmt::format(
      "{} points at level 0.000 were used as ground levels: if they are 2D spot marks, select their level text too.",
      count);
}

}  // namespace quodra::engine
