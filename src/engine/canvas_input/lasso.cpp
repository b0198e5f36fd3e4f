/*
 * Turns a freehand stroke into one points input for the running command, dropping it unless the
 * current prompt takes strokes and thinning it before it is submitted.
 */
#include "engine/canvas_input/lasso.h"

#include <utility>

#include "engine/session/operations.h"
#include "engine/session/session.h"

namespace quodra::engine {

std::vector<geom::Vec2> thin_lasso_points(std::span<const geom::Vec2> points) {
  std::vector<geom::Vec2> out;
  if (points.empty()) return out;
  // Rounds up, so the stride is 1 up to the limit and 2 from one point more.
  const std::size_t k = (points.size() + kLassoPointLimit - 1) / kLassoPointLimit;
  out.reserve(points.size() / k + 1);
  auto keep = [&](geom::Vec2 p) {
    if (out.empty() || !(out.back() == p)) out.push_back(p);
  };
  for (std::size_t i = 0; i < points.size(); i += k) keep(points[i]);
  // The stride can step over the stroke's end, so it is added here unless it equals the last point
  // kept.
  keep(points.back());
  return out;
}

bool prompt_accepts_lasso(Session& session) {
  if (!session.running || session.selection_mode || session.window_corner) return false;
  const std::optional<Prompt> prompt = active_prompt(session);
  return prompt && ((prompt->select && !prompt->single_object && !prompt->request) || prompt->accepts_path);
}

std::expected<void, CommandError> submit_stroke(Session& session, std::span<const geom::Vec2> points, bool shift) {
  if (!prompt_accepts_lasso(session)) return {};
  std::vector<geom::Vec2> kept = thin_lasso_points(points);
  // A stroke that never moved thins to one point and is ignored without an error.
  if (kept.size() < 2) return {};
  // The command reads Shift as held for this input (TRIM's path extends with it).
  const bool was = std::exchange(session.shift_held, shift);
  auto r = submit_input(session, CommandInput{CommandInput::Points{std::move(kept)}});
  // Restored for a failed input too, since the result is returned only afterwards.
  session.shift_held = was;
  return r;
}

}  // namespace quodra::engine
