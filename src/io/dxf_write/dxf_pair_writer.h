// The state every DXF writer function appends to: the growing pair list, the handle
// counter of objects that exist only in the file, and the handle maps filled on the way.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "doc/handle.h"
#include "dxf/code_page.h"
#include "dxf/pair.h"
#include "geom/types.h"

namespace quodra::io {

/// Upper-case hexadecimal without leading zeros ("0" for none).
std::string handle_text(std::uint64_t value);

/// The writer of a file form: the bytes of a run of pairs.
using SliceWriter = std::function<std::string(std::span<const dxf::DxfPair>)>;

/// A finished piece of the file: its pairs or, where a share of a section was made on a
/// worker thread with the file's form known, its bytes in that form and the number of
/// its records of each type (the CLASS records carry such counts).
struct FilePiece {
  std::vector<dxf::DxfPair> pairs;
  std::optional<std::string> bytes;  ///< made: `pairs` is empty
  std::vector<std::pair<std::string, std::int64_t>> records;
  /// Still being made on a worker thread: its number among the PendingShares, whose
  /// bytes come from there (`pairs` and `bytes` are empty).
  std::optional<std::size_t> pending;
};

/// The shares of a section that worker threads are still making into bytes while the
/// rest of the file is written, so that the file can take them as each is done.
class PendingShares {
 public:
  virtual ~PendingShares() = default;
  /// The bytes of share i, once it is made; a worker's failure is thrown here.
  virtual std::string take(std::size_t i) = 0;
  /// The number of records of each type of all shares, once all are made.
  virtual std::vector<std::pair<std::string, std::int64_t>> records() = 0;
};

/// Entity handle -> handle texts of the associative hatches that use it as boundary.
using HatchReactorMap = std::unordered_map<std::uint64_t, std::vector<std::string>>;

/// A value on its way to a pair, typed so that one helper can place it both in a record
/// and in extended data, where each type has its own group code.
struct DxfTypedValue {
  struct Text {
    std::string value;
  };
  struct Handle {
    std::string value;
  };
  std::variant<double, std::int64_t, Text, Handle> value;
};

/// The pair list under construction and the handle counter. Invariant: every handle
/// handed out by new_handle is at or above the start value and unique within one file
/// (until the counter saturates at 2^64 - 1).
class DxfPairWriter {
 public:
  /// The counter starts at max(seed, 256) + 4096, so that file-only objects never meet
  /// the handles the drawing hands out below its seed.
  explicit DxfPairWriter(std::uint64_t handle_seed);

  std::vector<dxf::DxfPair> pairs;
  /// Finished pieces of the file, in order, before `pairs`: a section written in
  /// parallel arrives as several pieces.
  std::vector<FilePiece> pieces;
  /// When set, the bytes of a run of pairs in the file's form: the shares of a section
  /// that worker threads write become their bytes there and then, and their pairs go.
  SliceWriter format;
  /// The file's form is DXF text with values in this charset: a share's pairs can go
  /// straight into its bytes as they are made (write_bytes_to), never held as pairs.
  std::optional<dxf::DxfCharset> format_text;
  /// With format_text: the shares need not be done before the section's end,
  /// and those still being made are left in `pending` (pieces with their number).
  bool shares_may_pend = false;
  std::shared_ptr<PendingShares> pending;
  /// Upper-cased plot style name -> placeholder handle text.
  std::unordered_map<std::string, std::string> plot_style_handles;
  /// Upper-cased layer name -> LAYER record handle text.
  std::unordered_map<std::string, std::string> layer_handles;
  /// Entity handle -> handle texts of the associative hatches that use it as boundary.
  HatchReactorMap reactors;
  /// Handle of the file read -> the output handle of the symbol record (or named-object
  /// dictionary entry) it named there, "0" when the output has no such record: where a
  /// kept pair's reference goes.
  std::unordered_map<std::uint64_t, std::string> kept_record_refs;
  /// Whether the output writes a drawing entity under a handle (of a space or of a block
  /// written); unset outside a whole document.
  std::function<bool(std::uint64_t)> holds_entity;

  /// Ends the current piece: `pairs` goes to `pieces` and starts empty.
  void cut_piece();
  /// A writer for one thread's share of a section: the same handle maps, its own pairs.
  /// It must not hand out handles (that would depend on the thread's share).
  DxfPairWriter share() const;

  /// The next file-only handle as text; the counter saturates at 2^64 - 1.
  std::string new_handle();
  /// The next handle number without taking it.
  std::uint64_t counter() const { return counter_; }
  /// Takes the current number as a numeric handle.
  std::uint64_t take_number();
  /// Handles the counter passes over: those the drawing's own objects hold at or above
  /// the counter's start (a drawing read back keeps records that an earlier save took from
  /// the counter, and a drawing made without the seed's care may hold any).
  void skip_held(std::vector<std::uint64_t> held);
  /// The first number past every handle taken and every one passed over: the file's
  /// $HANDSEED.
  std::uint64_t next_free() const;

  /// From now on the pairs go into `bytes` as DXF text with values in `charset` (UTF-8
  /// when none), in place of `pairs`, and `records` counts the records begun by type, as
  /// record_type_counts does; null ends that. All must outlive the writing.
  void write_bytes_to(std::string* bytes, std::vector<std::pair<std::string, std::int64_t>>* records,
                      const dxf::DxfCharset* charset = nullptr) {
    bytes_ = bytes;
    records_ = records;
    charset_ = charset && !std::holds_alternative<dxf::Utf8>(*charset) ? charset : nullptr;
  }

  /// Any pair, as it is.
  void pair(dxf::DxfPair p);
  void text(std::int32_t code, std::string_view v) {
    if (bytes_) text_bytes(code, v);
    else pairs.push_back(dxf::DxfPair::text(code, v));
  }
  /// A finite real; anything else is written as 0.0.
  void real(std::int32_t code, double v);
  /// An angle held in radians, written in degrees.
  void angle_deg(std::int32_t code, double radians);
  void push_int_pair(std::int32_t code, std::int64_t v) {
    if (bytes_) integer_bytes(code, v);
    else pairs.push_back(dxf::DxfPair::integer(code, v));
  }
  void handle(std::int32_t code, std::uint64_t h) { text(code, handle_text(h)); }
  /// x, y, z under code, code + 10, code + 20.
  void push_point_pairs(std::int32_t code, const geom::Vec3& p);
  void push_point_pairs(std::int32_t code, double x, double y, double z);
  /// x, y under code, code + 10.
  void push_point2_pairs(std::int32_t code, double x, double y);
  /// One pair of `v` under `code`, or in extended data under 1040, 1070, 1000 or 1005 by
  /// its type. Outside extended data an empty text and the null handle "0" are left out:
  /// readers take their defaults for a missing group, not for an empty one.
  void push_typed_value(std::int32_t code, DxfTypedValue v, bool xdata);
  /// 102 "{name", the handles under `inner`, 102 "}".
  void push_brace_group(std::string_view name, std::int32_t inner, const std::vector<std::string>& handles);

 private:
  void text_bytes(std::int32_t code, std::string_view v);
  void integer_bytes(std::int32_t code, std::int64_t v);
  void count_record(std::string_view type);

  std::string* bytes_ = nullptr;
  std::vector<std::pair<std::string, std::int64_t>>* records_ = nullptr;
  const dxf::DxfCharset* charset_ = nullptr;  ///< null: UTF-8
  std::uint64_t counter_;
  std::vector<std::uint64_t> held_;  // sorted, all at or above the start
  std::size_t next_held_ = 0;
};

/// Radians to degrees as the angle groups 50-53 want them.
inline constexpr double kDegPerRad = 57.29577951308232;
/// Degrees to radians, for the dimension variables held in degrees.
inline constexpr double kRadPerDeg = 0.017453292519943295;

}  // namespace quodra::io
