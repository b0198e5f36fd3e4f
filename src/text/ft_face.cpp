// Per-thread FreeType library and a small most-recently-used set of open faces. A face
// handed out holds a reference of its own, so evicting it from the set never invalidates
// a face in use.
#include "text/ft_face.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <list>
#include <memory>
#include <utility>
#include <vector>

namespace quodra::text::detail {
namespace {

constexpr std::size_t kOpenFacesPerThread = 48;

struct Entry {
  FontData data;
  std::uint32_t index = 0;
  FT_Face face = nullptr;  // null when the face failed to open (remembered)
  std::shared_ptr<const FaceInfo> info;
};

FaceInfo compute_info(FT_Face face) {
  FaceInfo info;
  const double upem = face->units_per_EM > 0 ? face->units_per_EM : 1.0;
  info.units_per_em = upem;
  const double k = 1000.0 / upem;
  info.ascent = face->ascender * k;
  info.descent = face->descender * k;
  // An sfnt maps characters only through its own 'cmap' table: FreeType would otherwise
  // make up a map from the glyph names of 'post', which the font never declared.
  if (FT_IS_SFNT(face)) {
    FT_ULong cmap_len = 0;
    info.has_cmap = FT_Load_Sfnt_Table(face, TTAG_cmap, 0, nullptr, &cmap_len) == 0 && cmap_len >= 4;
  } else {
    info.has_cmap = face->charmap != nullptr;  // not an sfnt: trust the parser's map
  }

  double cap = 0.0;
  if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
      os2 != nullptr && os2->version != 0xFFFF && os2->version >= 2) {
    cap = os2->sCapHeight * k;
  }
  if (!(cap > 0.0 && std::isfinite(cap))) {
    cap = 0.0;
    const FT_UInt gid = info.has_cmap ? FT_Get_Char_Index(face, 'H') : 0;
    if (gid != 0 &&
        FT_Load_Glyph(face, gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0 &&
        face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
      FT_BBox box;
      FT_Outline_Get_CBox(&face->glyph->outline, &box);
      const double top = box.yMax * k;
      if (top > 0.0 && std::isfinite(top)) cap = top;
    }
  }
  if (!(cap > 0.0 && std::isfinite(cap))) cap = 0.72 * info.ascent;
  if (!(cap >= 1.0)) cap = 1.0;
  info.cap_height = cap;
  return info;
}

class ThreadFaces {
 public:
  ThreadFaces() {
    if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
  }
  ~ThreadFaces() {
    for (Entry& e : entries_)
      if (e.face != nullptr) FT_Done_Face(e.face);
    entries_.clear();
    if (library_ != nullptr) FT_Done_FreeType(library_);
  }
  ThreadFaces(const ThreadFaces&) = delete;
  ThreadFaces& operator=(const ThreadFaces&) = delete;

  FtFace open(const FontFace& ff) {
    Entry* e = find_or_open(ff);
    return e ? handle(*e) : FtFace{};
  }
  bool opens(const FontFace& ff) {
    const Entry* e = find_or_open(ff);
    return e && e->face != nullptr;
  }

 private:
  // The face's entry, made the most recent (opened first when there is none); none
  // without a library or bytes.
  Entry* find_or_open(const FontFace& ff) {
    if (library_ == nullptr || !ff.data) return nullptr;
    // Found by the bytes' address alone: reading the bytes' vector here, on every look-up,
    // meets a line that other threads write while they count their shares of it.
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->data.get() == ff.data.get() && it->index == ff.index) {
        entries_.splice(entries_.begin(), entries_, it);
        return &entries_.front();
      }
    }
    if (ff.data->empty()) return nullptr;
    Entry e;
    // Every handle copies the entry's bytes: counted on this thread, not on the count
    // every render thread shares.
    e.data = thread_font_share(ff.data);
    e.index = ff.index;
    FT_Face face = nullptr;
    if (ff.index <= 0x7FFF &&
        FT_New_Memory_Face(library_, ff.data->data(), static_cast<FT_Long>(ff.data->size()),
                           static_cast<FT_Long>(ff.index), &face) == 0) {
      if (FT_IS_SCALABLE(face)) {
        e.face = face;
        e.info = std::make_shared<const FaceInfo>(compute_info(face));
      } else {
        FT_Done_Face(face);
      }
    }
    entries_.push_front(std::move(e));
    if (entries_.size() > kOpenFacesPerThread) {
      if (entries_.back().face != nullptr) FT_Done_Face(entries_.back().face);
      entries_.pop_back();
    }
    return &entries_.front();
  }

  static FtFace handle(Entry& e) {
    if (e.face == nullptr) return {};
    FT_Reference_Face(e.face);
    return FtFace(e.face, e.info, e.data);
  }

  FT_Library library_ = nullptr;
  std::list<Entry> entries_;
};

ThreadFaces& thread_faces() {
  thread_local ThreadFaces faces;
  return faces;
}

}  // namespace

FtFace::FtFace(FT_FaceRec_* face, std::shared_ptr<const FaceInfo> info, FontData data)
    : face_(face), info_(std::move(info)), data_(std::move(data)) {}

FtFace::FtFace(FtFace&& o) noexcept
    : face_(std::exchange(o.face_, nullptr)), info_(std::move(o.info_)), data_(std::move(o.data_)) {}

FtFace& FtFace::operator=(FtFace&& o) noexcept {
  if (this != &o) {
    if (face_ != nullptr) FT_Done_Face(face_);
    face_ = std::exchange(o.face_, nullptr);
    info_ = std::move(o.info_);
    data_ = std::move(o.data_);
  }
  return *this;
}

FtFace::~FtFace() {
  if (face_ != nullptr) FT_Done_Face(face_);
}

FtFace open_ft_face(const FontFace& face) { return thread_faces().open(face); }

bool ft_face_opens(const FontFace& face) { return thread_faces().opens(face); }

std::uint32_t ft_char_index(const FtFace& face, char32_t c) {
  if (!face || !face.info().has_cmap) return 0;
  return FT_Get_Char_Index(face.get(), static_cast<FT_ULong>(c));
}

}  // namespace quodra::text::detail

namespace quodra::text {

FontData thread_font_share(const FontData& face) {
  if (!face) return face;
  // A few faces per thread; one dropped here lives on in the shares handed out.
  constexpr std::size_t kThreadFaces = 16;
  thread_local std::vector<FontData> mine;
  for (const FontData& f : mine)
    if (f.get() == face.get()) return f;
  if (mine.size() >= kThreadFaces) mine.erase(mine.begin());
  const auto* raw = face.get();
  return mine.emplace_back(raw, [held = face](const std::vector<std::uint8_t>*) {});
}

}  // namespace quodra::text
