// The outline walk of a closed multiline.
#include "engine/curves/mline_vertices.h"

namespace quodra::engine {

void mline_vertices_after(const doc::MLine& closed, std::size_t a, std::vector<doc::MLineVertex>& out) {
  const std::size_t n = closed.vertices.size();
  if (n == 0) return;
  out.reserve(out.size() + n);
  for (std::size_t k = 1; k <= n; ++k) out.push_back(closed.vertices[(a % n + k) % n]);
}

}  // namespace quodra::engine
