// The align operation and its structured call.
#include "engine/cmd/mleader/mleader_align.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "engine/args/call_args.h"
#include "engine/args/sort_orders.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

constexpr std::string_view kAlign = "mleaderalign";

CommandError refused(std::string_view message) { return invalid_params_str(kAlign, message); }

// A multileader's handle and landing point as they were before any move; `s` stays 0 until an
// alignment direction is known.
struct Placed {
  doc::Handle handle;
  geom::Vec2 landing;
  double s;  // position along the line
};

// In the shared alignment order: a NaN position sorts to a fixed place instead of
// breaking the sort.
void sort_by_position(std::vector<Placed>& items, geom::Vec2 origin, geom::Vec2 dir, bool descending) {
  // Compares the landings themselves, not `s`. The stable sort keeps multileaders with equal
  // positions in the order they were gathered.
  std::stable_sort(items.begin(), items.end(), [&](const Placed& a, const Placed& b) {
    return mleader_align_order(a.landing, b.landing, origin, dir, descending);
  });
}

}  // namespace

// Turns each landing about the last point of its first leader line until it points the way the
// reference does, keeping its distance. With a reference direction of (1, 0), a leader point at
// (0, 0) and a landing at (3, 4), the distance is 5, the new landing is (5, 0) and the move is (2,
// -4).
std::expected<std::vector<MleaderMove>, CommandError> parallel_landing_moves(
    const std::vector<GatheredMleader>& gathered, const doc::MLeader& reference) {
  const geom::Vec2 ref_landing = reference.landing.xy();
  // Must come before the read of the last leader point below, which needs a non-empty list.
  if (reference.leaders.empty() || reference.leaders.front().empty())
    return std::unexpected(refused("the reference multileader has no leader"));
  const geom::Vec2 d = ref_landing - reference.leaders.front().back().xy();
  // Written as a negated comparison so that a length that is not a number is refused too.
  if (!(geom::length(d) > 1e-12)) return std::unexpected(refused("the reference multileader has no leader"));
  const geom::Vec2 u = geom::unit_or_zero(d);
  std::vector<MleaderMove> moves;
  for (const GatheredMleader& g : gathered) {
    // Without a leader there is no point to turn about, so the multileader is left out and the
    // result can be shorter than the input.
    if (g.data.leaders.empty() || g.data.leaders.front().empty()) continue;
    const geom::Vec2 t = g.data.leaders.front().back().xy();
    const geom::Vec2 landing = g.data.landing.xy();
    const double len = geom::length(landing - t);
    moves.push_back({g.handle, t + len * u - landing});
  }
  return moves;
}

// Works in two phases: it plans a move for each gathered multileader from the landings as they
// stand, then applies the moves at the end. A refusal while planning therefore leaves the drawing
// untouched.
std::expected<std::size_t, CommandError> align_mleaders(Session& session, const std::vector<doc::Handle>& handles,
                                                        std::optional<doc::Handle> reference,
                                                        MleaderAlignOption option, double spacing,
                                                        std::optional<std::pair<geom::Vec2, geom::Vec2>> pair) {
  const std::vector<GatheredMleader> gathered = gather_mleaders(session, handles, reference, false);
  if (gathered.empty()) return std::unexpected(refused("no multileaders to align"));
  if (gathered.size() > kMaxMleaderEdits) return std::unexpected(refused("too many multileaders"));

  std::vector<Placed> placed;
  for (const GatheredMleader& g : gathered) placed.push_back({g.handle, g.data.landing.xy(), 0});
  std::vector<MleaderMove> moves;
  // Moves are stored as offsets from the current landing, since the content is shifted as a whole.
  auto move_to = [&](const Placed& p, geom::Vec2 target) { moves.push_back({p.handle, target - p.landing}); };

  if (option == MleaderAlignOption::Distribute) {
    if (!pair) return std::unexpected(refused("`points` (first and last position) are required"));
    const geom::Vec2 first = pair->first, d = (pair->second - pair->first);
    if (geom::length(d) < 1e-12) return std::unexpected(refused("the two points coincide"));
    const geom::Vec2 u = geom::unit_or_zero(d);
    for (Placed& p : placed) p.s = geom::dot(p.landing - first, u);
    // Sorting along the line first keeps the multileaders in their present sequence, so they don't
    // swap places when spread out.
    sort_by_position(placed, first, u, false);
    const std::size_t n = placed.size();
    for (std::size_t k = 0; k < n; ++k) {
      // A single multileader goes to the first point, which also avoids dividing by zero. Four
      // between (0, 0) and (30, 0) land at x = 0, 10, 20 and 30.
      const double f = n == 1 ? 0.0 : static_cast<double>(k) / static_cast<double>(n - 1);
      move_to(placed[k], first + f * d);
    }
  } else {
    if (!reference) return std::unexpected(refused("`to` (the multileader to align to) is required"));
    // The pointer is used for planning alone; nothing reads it once the moves start.
    const doc::MLeader* ref = find_current_mleader(session, *reference);
    if (!ref) return std::unexpected(refused("`to` is not a multileader"));
    if (option == MleaderAlignOption::Parallel) {
      auto m = parallel_landing_moves(gathered, *ref);
      if (!m) return std::unexpected(m.error());
      moves = std::move(*m);
    } else {
      if (!pair) return std::unexpected(refused("`direction` (two points or an angle) is required"));
      const geom::Vec2 d = (pair->second - pair->first);
      if (geom::length(d) < 1e-12) return std::unexpected(refused("the direction is zero"));
      const geom::Vec2 u = geom::unit_or_zero(d), base = ref->landing.xy();
      for (Placed& p : placed) p.s = geom::dot(p.landing - base, u);
      if (option == MleaderAlignOption::Current) {
        // Projects each landing onto the line through the reference: with base (0, 0) and
        // direction (1, 0), a landing at (7, 3) moves to (7, 0).
        for (const Placed& p : placed) move_to(p, base + p.s * u);
      } else {
        std::vector<Placed> ahead, behind;
        // Each multileader stays on its own side of the reference; one exactly level with it
        // counts as ahead.
        for (const Placed& p : placed) (p.s >= 0 ? ahead : behind).push_back(p);
        sort_by_position(ahead, base, u, false);
        // Descending order puts the one nearest the reference first, as these positions are
        // negative.
        sort_by_position(behind, base, u, true);
        for (std::size_t k = 0; k < ahead.size(); ++k) {
          // Counting starts at 1 because the reference holds the base position. With a spacing of
          // 5, positions 2 and 9 become 5 and 10, and a position of -4 becomes -5.
          const double at = static_cast<double>(k + 1) * spacing;
          move_to(ahead[k], base + at * u);
        }
        for (std::size_t k = 0; k < behind.size(); ++k) {
          const double at = static_cast<double>(k + 1) * spacing;
          move_to(behind[k], base - at * u);
        }
      }
    }
  }

  for (const MleaderMove& m : moves) {
    // Extreme coordinates can overflow to an infinite or undefined offset, which must not reach
    // the drawing.
    if (!std::isfinite(m.delta.x) || !std::isfinite(m.delta.y)) continue;
    if (auto r = move_mleader_content(session, m.handle, m.delta); !r) return std::unexpected(r.error());
  }
  return moves.size();
}

// Reads the call's arguments into an option, a spacing and a pair of points, then hands them to
// align_mleaders, which checks whether the chosen option has what it needs.
HandlerResult mleaderalign_api(Session& session, const Json& args) {
  std::expected<std::vector<doc::Handle>, CommandError> handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  std::optional<doc::Handle> reference;
  MleaderAlignOption option = MleaderAlignOption::Current;
  double spacing = 0;
  std::optional<std::pair<geom::Vec2, geom::Vec2>> pair;
  if (args.is_object()) {
    // A key set to null counts as not given.
    auto present = [&](const char* key) { return args.contains(key) && !args[key].is_null(); };
    if (present("to")) {
      reference = json_handle_plus(args["to"]);
      if (!reference) return std::unexpected(refused("`to` must be an object handle"));
    }
    // An option that is not a string is treated as missing, which leaves the default of Current.
    const std::optional<std::string> option_text =
        args.contains("option") && args["option"].is_string()
            ? std::optional<std::string>(base::ascii_to_lower(args["option"].get<std::string>()))
            : std::nullopt;
    // A given spacing decides the option by itself; the `option` text is then neither used nor
    // checked.
    if (present("spacing")) {
      const Json& v = args["spacing"];
      // The type is tested first because get<double> throws on text; -1 is a placeholder that the
      // next check refuses.
      const double value = v.is_number() ? v.get<double>() : -1;
      if (!v.is_number() || !std::isfinite(value) || value < 0)
        return std::unexpected(refused("`spacing` must be a non-negative number"));
      option = MleaderAlignOption::Spacing;
      // Negative zero passes the check above, and this turns it into plain zero.
      spacing = value == 0 ? 0.0 : value;
    } else if (option_text) {
      if (*option_text == "current") option = MleaderAlignOption::Current;
      else if (*option_text == "distribute") option = MleaderAlignOption::Distribute;
      else if (*option_text == "parallel") option = MleaderAlignOption::Parallel;
      else if (*option_text == "spacing") return std::unexpected(refused("`spacing` (a number) is required"));
      else return std::unexpected(refused("`option` must be current, distribute, parallel or spacing"));
    }
    // A numeric angle takes precedence over `direction` and `points`.
    if (args.contains("angle") && args["angle"].is_number()) {
      const double a = args["angle"].get<double>();
      if (!std::isfinite(a)) return std::unexpected(refused("`angle` must be a finite number"));
      // std::cos and std::sin take radians: 90 becomes about 1.5708, which gives a direction of
      // about (0, 1).
      const double r = a * 0.017453292519943295;
      pair = std::pair{geom::Vec2{0, 0}, geom::Vec2{std::cos(r), std::sin(r)}};
    } else {
      // The first key present is used, so `points` is ignored when `direction` is given. Points
      // after the second are ignored as well.
      for (const char* key : {"direction", "points"}) {
        if (!present(key)) continue;
        std::optional<std::vector<geom::Vec2>> pts = arg_points(args, key);
        if (!pts) return std::unexpected(invalid_params(kAlign, fmt::format("`{}` must be [[x,y],[x,y]]", key)));
        if (pts->size() < 2) return std::unexpected(invalid_params(kAlign, fmt::format("`{}` needs two points", key)));
        pair = std::pair{(*pts)[0], (*pts)[1]};
        break;
      }
    }
  }
  std::expected<std::size_t, CommandError> n = align_mleaders(session, *handles, reference, option, spacing, pair);
  if (!n) return std::unexpected(n.error());
  return Json{{"aligned", *n}};
}

}  // namespace quodra::engine
