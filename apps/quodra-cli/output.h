// The output of a subcommand: results on standard output, notes on standard error,
// the one-time handling of a standard output that cannot be written, and CliError.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>

#include <nlohmann/json_fwd.hpp>

namespace quodra::engine {
struct CommandError;
}

namespace quodra::cli {

/// A writable text stream; a write or flush reports the system's error.
class Writer {
 public:
  virtual ~Writer() = default;
  virtual std::error_code write(std::string_view text) = 0;
  virtual std::error_code flush() = 0;
};

/// Writes straight to a file descriptor (no buffering, so a failure shows at once).
class FdWriter : public Writer {
 public:
  explicit FdWriter(int fd) : fd_(fd) {}
  std::error_code write(std::string_view text) override;
  std::error_code flush() override;

 private:
  int fd_;
};

/// The system's text of an error.
std::string error_text(const std::error_code& ec);
bool is_broken_pipe(const std::error_code& ec);

/// The writers of one subcommand and its two failure flags (they only go to true).
struct OutputContext {
  Writer* out = nullptr;
  Writer* err = nullptr;
  bool stdout_failed = false;
  bool failure_reported = false;
};

/// The error every subcommand returns, one alternative per way a subcommand fails;
/// `text()` is what follows "error: ".
struct CliError {
  /// A structured command failed (its own text is kept, as the command gave it).
  struct Command {
    std::string text;
  };
  struct Message {
    std::string text;
  };
  /// The drawing could not be encoded for the output path.
  struct Output {
    std::string text;
  };
  struct Io {
    std::error_code error;
  };
  struct ReadFile {
    std::string path, error;
  };
  struct NoLastHandle {
    std::string id;
  };
  struct WriteFile {
    std::string path, error;
  };
  struct NoModelView {};
  struct EmptyDrawing {};
  struct NotUnicode {
    std::string path;
  };
  struct Connect {
    std::string address, error;
  };
  using Alternative = std::variant<Command, Message, Output, Io, ReadFile, NoLastHandle, WriteFile, NoModelView,
                                   EmptyDrawing, NotUnicode, Connect>;
  Alternative alternative;

  std::string text() const;

  static CliError command(const engine::CommandError& e);
  static CliError message(std::string text) { return {Message{std::move(text)}}; }
  static CliError output(std::string output_error_text) { return {Output{std::move(output_error_text)}}; }
  static CliError io(const std::error_code& ec) { return {Io{ec}}; }
  static CliError read_file(std::string_view path, std::string_view error) {
    return {ReadFile{std::string(path), std::string(error)}};
  }
  static CliError no_last_handle(std::string_view id) { return {NoLastHandle{std::string(id)}}; }
  static CliError write_file(std::string_view path, std::string_view error) {
    return {WriteFile{std::string(path), std::string(error)}};
  }
  static CliError no_model_view() { return {NoModelView{}}; }
  static CliError empty_drawing() { return {EmptyDrawing{}}; }
  static CliError not_unicode(std::string_view path) { return {NotUnicode{std::string(path)}}; }
  static CliError connect(std::string_view address, std::string_view error) {
    return {Connect{std::string(address), std::string(error)}};
  }
};

using CliResult = std::expected<void, CliError>;

void print_json(OutputContext& ctx, const nlohmann::json& value, bool compact);
void print_line(OutputContext& ctx, std::string_view text);
void print_note(OutputContext& ctx, std::string_view text);
void report_stdout_error(OutputContext& ctx, const std::error_code& ec);

}  // namespace quodra::cli
