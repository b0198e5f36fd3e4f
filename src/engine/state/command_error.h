// CommandError: the one error of command work. Its text form is what the command line
// echoes and what structured callers receive.
#pragma once

#include <string>
#include <string_view>
#include <variant>

namespace quodra::doc {
struct DocError;
}

namespace quodra::engine {

struct CommandError {
  struct UnknownCommand {
    std::string name;
    friend bool operator==(const UnknownCommand&, const UnknownCommand&) = default;
  };
  struct NotAvailable {
    std::string name;
    std::string reason;
    friend bool operator==(const NotAvailable&, const NotAvailable&) = default;
  };
  struct InvalidParams {
    std::string name;
    std::string message;
    friend bool operator==(const InvalidParams&, const InvalidParams&) = default;
  };
  struct NoActiveDocument {
    friend bool operator==(NoActiveDocument, NoActiveDocument) = default;
  };
  struct Message {
    std::string text;
    friend bool operator==(const Message&, const Message&) = default;
  };
  /// A fault inside command work; the drawing was put back as it was.
  struct Internal {
    std::string name;
    std::string message;
    friend bool operator==(const Internal&, const Internal&) = default;
  };
  std::variant<UnknownCommand, NotAvailable, InvalidParams, NoActiveDocument, Message, Internal> v;

  static CommandError unknown_command(std::string name) { return {UnknownCommand{std::move(name)}}; }
  static CommandError not_available(std::string name, std::string reason) {
    return {NotAvailable{std::move(name), std::move(reason)}};
  }
  static CommandError invalid_params(std::string name, std::string message) {
    return {InvalidParams{std::move(name), std::move(message)}};
  }
  static CommandError no_active_document() { return {NoActiveDocument{}}; }
  static CommandError message(std::string text) { return {Message{std::move(text)}}; }
  static CommandError internal(std::string name, std::string message) {
    return {Internal{std::move(name), std::move(message)}};
  }

  bool is_internal() const { return std::holds_alternative<Internal>(v); }

  /// The text form: "unknown command `x`", "no active document", …
  std::string text() const;
  /// The text a typed command echoes: refused arguments as their message alone (the
  /// command line already names the command), anything else as text().
  std::string typed_text() const;
  friend bool operator==(const CommandError&, const CommandError&) = default;
};

/// A failure that carries its own message, copied from the given text.
inline CommandError command_failed(std::string_view text) { return CommandError::message(std::string(text)); }

/// Appends the text form to out (no line feed, no prefix).
void fmt_command_error(const CommandError& error, std::string& out);

/// A look-up failure of the drawing store as a command error: the store's own text,
/// unchanged, so the user reads the same wording whichever command met it.
CommandError command_error_from_display(doc::DocError error);

}  // namespace quodra::engine
