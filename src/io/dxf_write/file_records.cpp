/*
 * Gathers pointers to the drawing's records and the added ones into one list per table, and
 * answers lookups by name. The constructor fills the lists once, so adding or removing records in
 * the drawing's vectors afterwards can leave them dangling. Text styles are searched in their
 * list, while blocks are looked up in the drawing and the added map on each call.
 */
#include "io/dxf_write/file_records.h"

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/drawing_lookup.h"

namespace quodra::io {

namespace {

template <class Record>
void add_all(std::vector<const Record*>& out, const std::vector<Record>& records) {
  for (const Record& r : records) out.push_back(&r);
}

template <class Record>
const Record* first_named(const std::vector<const Record*>& records, std::string_view name) {
  // The earliest match wins, so a drawing's record hides an added one of the same name.
  for (const Record* r : records)
    if (base::ascii_iequal(r->name, name)) return r;
  return nullptr;
}

}  // namespace

FileRecords::FileRecords(const doc::Drawing& d, Added added)
    : d_(&d), added_(std::make_shared<const Added>(std::move(added))) {
  // `added` has been moved from by now; the pointers must be taken from the shared object, which
  // copies of this share too.
  const Added& a = *added_;
  linetypes_.reserve(d.linetypes.size() + a.linetypes.size());
  add_all(linetypes_, d.linetypes);
  add_all(linetypes_, a.linetypes);
  text_styles_.reserve(d.text_styles.size() + a.text_styles.size());
  add_all(text_styles_, d.text_styles);
  add_all(text_styles_, a.text_styles);
  dim_styles_.reserve(d.dim_styles.size() + a.dim_styles.size());
  add_all(dim_styles_, d.dim_styles);
  add_all(dim_styles_, a.dim_styles);
  if (a.mleader_standard) mleader_styles_.push_back(&*a.mleader_standard);
  add_all(mleader_styles_, d.mleader_styles);
  if (a.table_standard) table_styles_.push_back(&*a.table_standard);
  add_all(table_styles_, d.table_styles);
  std::vector<const doc::MLineStyle*> mlines;
  if (a.mline_standard) mlines.push_back(&*a.mline_standard);
  add_all(mlines, d.mline_styles);
  add_all(mlines, a.mline_styles);
  // A name of blanks only counts as no name.
  for (const doc::MLineStyle* s : mlines)
    if (!base::trim_unicode(s->name).empty()) mline_styles_.push_back(s);
}

const doc::TextStyle* FileRecords::text_style(std::string_view name) const { return first_named(text_styles_, name); }

doc::SharedBlock FileRecords::block(std::string_view name) const {
  if (!d_) return nullptr;
  if (doc::SharedBlock own = doc::block_by_name(*d_, name)) return own;
  if (!added_) return nullptr;
  // No added name matches a block of the drawing, ignoring case: the drawing's own go first.
  if (auto it = added_->blocks.find(std::string(name)); it != added_->blocks.end()) return it->second;
  // The map's find matches exact spelling only; "door" reaches a key "DOOR" through this scan.
  for (const auto& [key, block] : added_->blocks)
    if (base::ascii_iequal(key, name)) return block;
  return nullptr;
}

}  // namespace quodra::io
