// DrawingPtr: how the session and its undo history hold drawings — shared and never
// changed in place while shared.
#pragma once

#include <memory>

namespace quodra::doc {
struct Drawing;
}

namespace quodra::engine {

using DrawingPtr = std::shared_ptr<const doc::Drawing>;

}  // namespace quodra::engine
