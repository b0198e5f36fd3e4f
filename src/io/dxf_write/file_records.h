// The records of the file's symbol tables and style dictionaries: the drawing's, and
// those the file adds for names that entities use but the drawing lacks (other readers
// strip an entity's linetype or text style, or fail on its dimension style, when the
// file has no such record). The added ones live here, never in the drawing; every
// writer and every lookup by name during a save sees both through this.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/drawing.h"

namespace quodra::io {

class FileRecords {
 public:
  /// The records the file adds, in the order the plan found their names. Linetypes,
  /// text styles and dimension styles follow the drawing's; the standard multileader,
  /// table and multiline styles, when the drawing lacks them, come first; added blocks
  /// go in name order among the drawing's.
  struct Added {
    std::vector<doc::Linetype> linetypes;
    std::vector<doc::TextStyle> text_styles;
    std::vector<doc::DimStyle> dim_styles;
    std::map<std::string, doc::SharedBlock> blocks;
    std::optional<doc::MLeaderStyle> mleader_standard;
    std::optional<doc::TableStyle> table_standard;
    std::optional<doc::MLineStyle> mline_standard;
    std::vector<doc::MLineStyle> mline_styles;
  };

  FileRecords() = default;
  /// The tables of `d` with `added` in their places; `d` may not change while this is in
  /// use.
  FileRecords(const doc::Drawing& d, Added added);

  // Every record of each table, in the order the file writes them (before the records
  // that attached references brought in are passed by).
  const std::vector<const doc::Linetype*>& linetypes() const { return linetypes_; }
  const std::vector<const doc::TextStyle*>& text_styles() const { return text_styles_; }
  const std::vector<const doc::DimStyle*>& dim_styles() const { return dim_styles_; }
  const std::vector<const doc::MLeaderStyle*>& mleader_styles() const { return mleader_styles_; }
  const std::vector<const doc::TableStyle*>& table_styles() const { return table_styles_; }
  /// Only those with a name: a style without one cannot be named, so it is not written.
  const std::vector<const doc::MLineStyle*>& mline_styles() const { return mline_styles_; }
  /// Each block of the drawing and each added one, in name order.
  template <class F>
  void for_each_block(F&& f) const;

  /// As the drawing's lookups by name (ASCII case ignored, the first of a name), over
  /// the drawing's records and then the added ones.
  const doc::TextStyle* text_style(std::string_view name) const;
  doc::SharedBlock block(std::string_view name) const;

 private:
  const doc::Drawing* d_ = nullptr;
  std::shared_ptr<const Added> added_;  // where the pointers below point, kept in place when this moves
  std::vector<const doc::Linetype*> linetypes_;
  std::vector<const doc::TextStyle*> text_styles_;
  std::vector<const doc::DimStyle*> dim_styles_;
  std::vector<const doc::MLeaderStyle*> mleader_styles_;
  std::vector<const doc::TableStyle*> table_styles_;
  std::vector<const doc::MLineStyle*> mline_styles_;
};

template <class F>
void FileRecords::for_each_block(F&& f) const {
  static const std::map<std::string, doc::SharedBlock> none;
  const auto& own = d_ ? d_->blocks : none;
  auto a = own.begin();
  static const Added nothing;
  const auto& more = added_ ? added_->blocks : nothing.blocks;
  auto b = more.begin();
  while (a != own.end() || b != more.end()) {
    if (b == more.end() || (a != own.end() && a->first < b->first)) {
      f(a->first, a->second);
      ++a;
    } else {
      f(b->first, b->second);
      ++b;
    }
  }
}

}  // namespace quodra::io
