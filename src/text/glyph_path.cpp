// Glyph outlines decomposed by the font parser with their curves kept.
#include "text/glyph_path.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>

#include "text/ft_face.h"

namespace quodra::text {
namespace {

// Gathers one glyph's outline as FreeType walks it: the four callbacks get this sink as their user
// pointer, and each appends one op with its scaled points.
struct PathSink {
  GlyphPath* path;
  double k;  // font units to 1000 per em
  bool full = false;
  bool add(char op, std::initializer_list<const FT_Vector*> pts) {
    // Checked before anything is appended, so ops and points stay in step. With 65535 points held
    // an 'L' still fits, while a 'Q' would make 65537 and is refused.
    if (full || path->points.size() + pts.size() > kMaxGlyphPathPoints) {
      full = true;
      return false;
    }
    path->ops.push_back(op);
    for (const FT_Vector* v : pts) path->points.push_back({v->x * k, v->y * k});
    return true;
  }
};

// A nonzero return stops FreeType's walk and becomes its result.
int path_move(const FT_Vector* to, void* user) { return static_cast<PathSink*>(user)->add('M', {to}) ? 0 : 1; }
int path_line(const FT_Vector* to, void* user) { return static_cast<PathSink*>(user)->add('L', {to}) ? 0 : 1; }
int path_conic(const FT_Vector* c, const FT_Vector* to, void* user) {
  return static_cast<PathSink*>(user)->add('Q', {c, to}) ? 0 : 1;
}
int path_cubic(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  return static_cast<PathSink*>(user)->add('C', {c1, c2, to}) ? 0 : 1;
}

}  // namespace

GlyphPath glyph_path(const FontFace& face, std::uint32_t glyph_id) {
  GlyphPath out;
  detail::FtFace ft = detail::open_ft_face(face);
  if (!ft) return out;
  FT_Face f = ft.get();
  if (FT_Load_Glyph(f, glyph_id, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP | FT_LOAD_IGNORE_TRANSFORM) !=
          0 ||
      f->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
    return out;
  // At 2048 units per em k is 0.48828125, so 1024 units become 500.
  PathSink sink{&out, 1000.0 / ft.info().units_per_em};
  FT_Outline_Funcs funcs{path_move, path_line, path_conic, path_cubic, 0, 0};
  const FT_Error e = FT_Outline_Decompose(&f->glyph->outline, &funcs, &sink);
  bool finite = true;
  for (const geom::Vec2 p : out.points) finite = finite && std::isfinite(p.x) && std::isfinite(p.y);
  // A partly gathered outline is dropped whole, so callers get a complete path or an empty one.
  if (e != 0 || sink.full || !finite) return GlyphPath{};
  return out;
}

}  // namespace quodra::text
