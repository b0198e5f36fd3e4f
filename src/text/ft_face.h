// Faces opened with the font parser, kept open per thread: the parser's objects are not
// shared between threads, so each thread holds its own small set of open faces.
#pragma once

#include <cstdint>
#include <memory>

#include "text/font_face.h"

struct FT_FaceRec_;

namespace quodra::text::detail {

/// What the layouts need of a face besides its glyphs, in units of 1000 per em.
struct FaceInfo {
  double units_per_em = 1000.0;
  double cap_height = 1.0;  // never below 1
  double ascent = 0.0;
  double descent = 0.0;     // negative below the baseline
  bool has_cmap = false;    // a 'cmap' table of at least 4 bytes
};

/// An open face of this thread; empty when the face could not be opened. Do not pass it
/// to another thread.
class FtFace {
 public:
  FtFace() = default;
  FtFace(FT_FaceRec_* face, std::shared_ptr<const FaceInfo> info, FontData data);
  FtFace(const FtFace&) = delete;
  FtFace& operator=(const FtFace&) = delete;
  FtFace(FtFace&& o) noexcept;
  FtFace& operator=(FtFace&& o) noexcept;
  ~FtFace();

  explicit operator bool() const { return face_ != nullptr; }
  FT_FaceRec_* get() const { return face_; }
  const FaceInfo& info() const { return *info_; }

 private:
  FT_FaceRec_* face_ = nullptr;
  std::shared_ptr<const FaceInfo> info_;
  FontData data_;  // keeps the bytes alive while the face is in use
};

/// Opens (or finds already open on this thread) the face; scalable faces only.
FtFace open_ft_face(const FontFace& face);
/// Whether open_ft_face gives a face, without handing one out.
bool ft_face_opens(const FontFace& face);

/// The glyph id of a character through the face's character map (0 when unmapped or the
/// face has no usable 'cmap').
std::uint32_t ft_char_index(const FtFace& face, char32_t c);

}  // namespace quodra::text::detail

namespace quodra::text {

/// A share of the face's bytes at the same address, counted in a count of the calling
/// thread's own (which holds one share of the face): a render thread copies the face of
/// every glyph it places, and one count changed by every thread for every glyph cost
/// more than placing them.
FontData thread_font_share(const FontData& face);

}  // namespace quodra::text
