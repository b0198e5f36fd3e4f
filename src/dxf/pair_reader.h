// The DXF pair reader: the bytes of a text or binary DXF file in, typed pairs out.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "dxf/pair.h"

namespace quodra::dxf {

class FileArrival;

/// Why a file cannot be read; message() is the text shown to the user.
struct DxfReadError {
  struct NotDxf {};
  /// The message names the line only: what is not DXF may be any file, and its text is
  /// not for showing (a caller may be reading a file the user could not).
  struct BadGroupCode {
    std::uint64_t line;  ///< counted from 1
  };
  struct UnexpectedEnd {};
  struct TooLarge {
    std::uint64_t count;  ///< pairs reached
    std::uint64_t limit;  ///< the caller's limit
  };
  std::variant<NotDxf, BadGroupCode, UnexpectedEnd, TooLarge> detail;

  std::string message() const;
};

/// Whether a pair begins a record of its own, where a stream's chunks may be cut: a
/// code-0 pair other than VERTEX, ATTRIB and SEQEND, which go on with the record before.
bool starts_record(const DxfPair& p);

/// The first 22 bytes of a binary DXF file.
inline constexpr std::string_view kBinaryDxfSentinel{"AutoCAD Binary DXF\r\n\x1a\0", 22};

/// Reads a text or binary DXF file (told apart by the binary sentinel) into its pairs, in
/// file order, ending with the EOF pair when the file has one; nothing after it is read.
/// Text is decoded by the file's version and code page and its escapes are decoded.
/// Fails, never returning a partial list, on a malformed file or on more than `limit`
/// pairs (counted on the raw bytes of a text file before anything is decoded).
std::expected<std::vector<DxfPair>, DxfReadError> parse_dxf_text(std::string_view bytes, std::uint64_t limit);

/// The same pairs a chunk at a time, so that a reader need not hold them all: the bytes
/// must outlive the stream. A chunk ends in front of a code-0 pair that starts a record
/// of its own (never in front of VERTEX, ATTRIB or SEQEND, which continue the record
/// before them). An error can come with any chunk; the chunks before it are then void.
class DxfPairStream {
 public:
  /// Checks the form and the pair limit before any value is built.
  /// With drop_read_bytes the stream may give the memory of bytes it has read back to
  /// the system (the caller owns them and reads them no more), so that a large file is
  /// not held whole while the drawing is built.
  static std::expected<std::unique_ptr<DxfPairStream>, DxfReadError> open(std::string_view bytes,
                                                                          std::uint64_t limit,
                                                                          bool drop_read_bytes = false);
  /// A large text file while it is still being read, the pairs of its leading bytes
  /// given while the rest arrives; null when the file is not for this road (small,
  /// binary, or ended short already). The pairs are those of the bytes in, as the file
  /// would give them read whole, only if the file turns out whole and its text is taken as
  /// it is: all ASCII, or valid UTF-8 that its header keeps (valid_utf8_text_kept, which
  /// the stream tells the file when the header is in its first bytes). Otherwise the
  /// caller reads the bytes the plain way; a file found to need decoding ends the stream
  /// early with an error. The file must outlive the stream.
  static std::unique_ptr<DxfPairStream> open_arriving(FileArrival& file, std::uint64_t limit);
  /// Whether open_arriving may take a file of `size` bytes that begins with `first` (at
  /// least its first 22 bytes, or all of a shorter file).
  static bool takes_arriving(std::size_t size, std::string_view first, std::uint64_t limit);
  virtual ~DxfPairStream() = default;
  /// An upper bound of the pairs the whole file gives, for reserving.
  virtual std::uint64_t pair_bound() const = 0;
  /// Replaces the chunk's pairs by the next ones: at least max_pairs unless the file
  /// ends first, then up to the next record start (a large text file, read ahead on
  /// threads, gives chunks of about half max_pairs, still cut at record starts). False
  /// when no pairs were left.
  virtual std::expected<bool, DxfReadError> next(std::vector<DxfPair>& chunk, std::size_t max_pairs) = 0;
  /// The threads a large text stream reads ahead on, beside its caller: about a quarter
  /// of the cores this process may use, so the caller's later stages keep the rest.
  static std::size_t read_ahead_threads();
};

}  // namespace quodra::dxf
