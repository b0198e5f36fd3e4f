// Bytes handed on as they are made: an output too large to hold whole besides what it is
// made from goes through a sink to where it is kept (a file being written, or memory).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quodra::base {

/// The failure of a writer whose sink refused its bytes; the sink knows why.
inline constexpr std::string_view kOutputNotTaken = "the output could not be written";

/// Takes the bytes of one output, in order. A sink that cannot take them (a full disk)
/// answers false and the writer stops; `restart` drops everything taken so far, for a
/// writer that begins its output again.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual bool write(std::string_view bytes) = 0;
  virtual bool restart() = 0;
};

/// Keeps the bytes in a string.
class StringSink final : public ByteSink {
 public:
  bool write(std::string_view bytes) override {
    text.append(bytes);
    return true;
  }
  bool restart() override {
    text.clear();
    return true;
  }
  std::string text;
};

/// Keeps the bytes in a vector.
class VectorSink final : public ByteSink {
 public:
  bool write(std::string_view bytes) override {
    data.insert(data.end(), bytes.begin(), bytes.end());
    return true;
  }
  bool restart() override {
    data.clear();
    return true;
  }
  std::vector<std::uint8_t> data;
};

/// Collects small writes and hands them on in pieces of about `piece` bytes, so that a
/// writer of many small strings costs the sink few calls; `flush` hands on the rest.
class BufferedSink {
 public:
  explicit BufferedSink(ByteSink& into, std::size_t piece = 1 << 20) : into_(into), piece_(piece) {
    buffer_.reserve(piece);
  }
  bool write(std::string_view bytes) {
    buffer_.append(bytes);
    return buffer_.size() < piece_ || flush();
  }
  bool flush() {
    const bool ok = ok_ && (buffer_.empty() || into_.write(buffer_));
    ok_ = ok;
    buffer_.clear();
    return ok;
  }
  bool ok() const { return ok_; }

 private:
  ByteSink& into_;
  std::size_t piece_;
  std::string buffer_;
  bool ok_ = true;
};

}  // namespace quodra::base
