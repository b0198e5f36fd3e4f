// The z the inquiry commands give a point picked or typed with x and y only: the
// height of the object under it where that object can tell one, else ELEVATION.
#pragma once

namespace quodra::engine {

struct Session;

/// The z of the object nearest (x, y) within the pick aperture of the current space,
/// when it has one, else the drawing's ELEVATION (0 when missing, not a number or not
/// finite); 0 without a drawing. Always finite.
double elevation_at_point(const Session& session, double x, double y);

}  // namespace quodra::engine
