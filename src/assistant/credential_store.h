// The kept sign-in: one entry of the system's credential store (the secret service,
// reached through libsecret) holding the device credential as a small JSON record.
// Where no secret service runs the store reports that, and the sign-in lasts only for
// the run: it is never written to a plain file.
#pragma once

#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace quodra::assistant {

struct StoredSignIn {
  std::string server;
  std::string device_id;
  std::string token;  // never empty in a kept record
  std::string email;
  friend bool operator==(const StoredSignIn&, const StoredSignIn&) = default;
};

/// The record's one stored form: compact JSON, members in alphabetical order.
std::string stored_sign_in_json(const StoredSignIn& record);
/// The record read back, or none for anything that is not a complete record (over 8192
/// bytes, not a JSON object of four texts, an empty token).
std::optional<StoredSignIn> parse_stored_sign_in(std::string_view text);
/// A store's error text on one line, at most 300 characters and "…".
std::string credential_error_text(std::string_view text);

class CredentialStore {
 public:
  virtual ~CredentialStore() = default;
  /// The kept record, none when there is none (or it is unreadable), or an error text.
  virtual std::expected<std::optional<StoredSignIn>, std::string> load() = 0;
  virtual std::expected<void, std::string> save(const StoredSignIn& record) = 0;
  /// Succeeds when there was nothing to forget.
  virtual std::expected<void, std::string> forget() = 0;
};

/// The secret-service entry for service "Quodra", user "device". Never fails outright:
/// when no secret service can be reached, every operation returns that error text.
std::shared_ptr<CredentialStore> open_credential_store();

/// A store that keeps the record in memory for the run (the command-line runner's).
std::shared_ptr<CredentialStore> new_memory_credential_store();

}  // namespace quodra::assistant
