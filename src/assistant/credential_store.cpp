/*
 * Keeps the sign-in record as one JSON text in the desktop's Secret Service, or in memory for the
 * other kind of store. libsecret is opened at run time, so the program can start on a system
 * without it. Opening gives a store object in either case; if the library or the service is
 * unavailable, that store holds the error text and returns it from each operation. On the way back
 * the text is parsed strictly, and a record that cannot be used counts as no sign-in.
 */
#include "assistant/credential_store.h"

#include <libsecret/secret.h>

#include <nlohmann/json.hpp>

#include "base/system_library.h"
#include "assistant/texts.h"
#include "base/json_parse.h"
#include "base/utf8.h"

namespace quodra::assistant {

namespace {

// In bytes, applied to the stored text before it is parsed.
constexpr std::size_t kRecordLimit = 8192;
constexpr const char* kSecretFile = "libsecret-1.so.0";

// The functions of libsecret (and of the GLib it brings) the store calls.
struct SecretLibrary {
  // decltype takes only the type from the libsecret header and does not refer to the function
  // itself, so these pointers create no link-time dependency.
  decltype(&secret_password_lookup_sync) password_lookup_sync = nullptr;
  decltype(&secret_password_store_sync) password_store_sync = nullptr;
  decltype(&secret_password_clear_sync) password_clear_sync = nullptr;
  decltype(&secret_password_free) password_free = nullptr;
  decltype(&secret_service_get_sync) service_get_sync = nullptr;
  decltype(&g_error_free) error_free = nullptr;
  decltype(&g_object_unref) object_unref = nullptr;
};

std::expected<SecretLibrary, std::string> load_secret() {
  auto library = base::open_system_library(kSecretFile);
  if (!library) return std::unexpected(library.error());
  SecretLibrary l;
  std::string error;
  // All lookups share one error text, which is tested once after the last of them. A table with a
  // missing function is therefore not handed out.
  auto take = [&](const char* name, auto& out) {
    base::take_library_function(*library, kSecretFile, name, out, error);
  };
  take("secret_password_lookup_sync", l.password_lookup_sync);
  take("secret_password_store_sync", l.password_store_sync);
  take("secret_password_clear_sync", l.password_clear_sync);
  take("secret_password_free", l.password_free);
  take("secret_service_get_sync", l.service_get_sync);
  // The two GLib functions are taken through libsecret's handle; no second library is opened.
  take("g_error_free", l.error_free);
  take("g_object_unref", l.object_unref);
  if (!error.empty()) return std::unexpected(error);
  return l;
}

// Loaded by the first store opened and kept for the run.
const std::expected<SecretLibrary, std::string>& secret_library() {
  // A static local is initialised once, even when several threads arrive together. A failed load
  // is kept too, so it is not tried again during the run.
  static const std::expected<SecretLibrary, std::string> loaded = load_secret();
  return loaded;
}

const SecretSchema* sign_in_schema() {
  // Static because callers receive its address. The entry with the null name ends the attribute
  // list. Changing the schema name or the attributes would leave records saved earlier out of
  // reach of the lookup.
  static const SecretSchema schema = {
      "org.quodra.SignIn",
      SECRET_SCHEMA_NONE,
      {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"user", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, {}}},
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &schema;
}

// Takes over the GError and frees it, so the caller must not use it afterwards. The message is
// copied first because it belongs to the error. A null error gives the general text.
std::string take_error(const SecretLibrary& secret, GError* error) {
  std::string text = error && error->message ? error->message : "the credential store failed";
  if (error) secret.error_free(error);
  return credential_error_text(text);
}

// The mutex lets one libsecret call run at a time per store. secret_ is not owned; it points at
// the table that secret_library() keeps for the run.
class SecretServiceStore final : public CredentialStore {
 public:
  // Without the library there is always an open error.
  SecretServiceStore(const SecretLibrary* secret, std::optional<std::string> open_error)
      : secret_(secret), open_error_(std::move(open_error)) {}

  // An empty optional means that no usable sign-in is stored; an error means that the store itself
  // failed.
  std::expected<std::optional<StoredSignIn>, std::string> load() override {
    if (open_error_) return std::unexpected(*open_error_);
    GError* error = nullptr;
    gchar* password = nullptr;
    {
      std::lock_guard lock(mutex_);
      // The attributes are name and value pairs ended by a null pointer. save() and forget() must
      // pass the same pairs to reach the same item.
      password = secret_->password_lookup_sync(sign_in_schema(), nullptr, &error, "service", "Quodra", "user", "device",
                                              nullptr);
    }
    // Tested before the password, because a null password is returned both on failure and when
    // nothing is stored.
    if (error) return std::unexpected(take_error(*secret_, error));
    if (!password) return std::nullopt;
    std::string text(password);
    // The text was allocated by libsecret and has to be released by its own function, after the
    // copy is made.
    secret_->password_free(password);
    // Damaged text is reported as no sign-in rather than as an error, as parse_stored_sign_in()
    // does with a malformed record.
    if (!base::is_valid_utf8(text)) return std::nullopt;
    return parse_stored_sign_in(text);
  }

  std::expected<void, std::string> save(const StoredSignIn& record) override {
    if (open_error_) return std::unexpected(*open_error_);
    std::string text = stored_sign_in_json(record);
    GError* error = nullptr;
    {
      std::lock_guard lock(mutex_);
      // libsecret updates an item that has the same attributes, so a second save replaces the
      // first. Success is judged by the error pointer below, not by the return value.
      secret_->password_store_sync(sign_in_schema(), SECRET_COLLECTION_DEFAULT, "Quodra sign-in", text.c_str(), nullptr,
                                  &error, "service", "Quodra", "user", "device", nullptr);
    }
    if (error) return std::unexpected(take_error(*secret_, error));
    return {};
  }

  std::expected<void, std::string> forget() override {
    if (open_error_) return std::unexpected(*open_error_);
    GError* error = nullptr;
    {
      std::lock_guard lock(mutex_);
      // FALSE without an error means there was nothing to remove.
      secret_->password_clear_sync(sign_in_schema(), nullptr, &error, "service", "Quodra", "user", "device", nullptr);
    }
    if (error) return std::unexpected(take_error(*secret_, error));
    return {};
  }

 private:
  const SecretLibrary* secret_;
  std::optional<std::string> open_error_;
  std::mutex mutex_;
};

// Holds at most one record, for as long as the object lives. Its operations report no errors, and
// load() hands out a copy made under the lock.
class MemoryStore final : public CredentialStore {
 public:
  std::expected<std::optional<StoredSignIn>, std::string> load() override {
    std::lock_guard lock(mutex_);
    return record_;
  }
  std::expected<void, std::string> save(const StoredSignIn& record) override {
    std::lock_guard lock(mutex_);
    record_ = record;
    return {};
  }
  std::expected<void, std::string> forget() override {
    std::lock_guard lock(mutex_);
    record_.reset();
    return {};
  }

 private:
  std::mutex mutex_;
  std::optional<StoredSignIn> record_;
};

}  // namespace

// The four keys must match those read in parse_stored_sign_in(), which rejects a record if one of
// them is missing.
std::string stored_sign_in_json(const StoredSignIn& r) {
  return compact(Json{{"device_id", r.device_id}, {"email", r.email}, {"server", r.server}, {"token", r.token}});
}

std::optional<StoredSignIn> parse_stored_sign_in(std::string_view text) {
  if (text.size() > kRecordLimit) return std::nullopt;
  auto parsed = base::parse_json_as<Json>(text);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  StoredSignIn r;
  // Each key is paired with the address of its field in `r`. All four must be present as strings;
  // a failure part-way drops the half-filled record.
  for (auto [key, field] : {std::pair{"server", &r.server}, std::pair{"device_id", &r.device_id},
                            std::pair{"token", &r.token}, std::pair{"email", &r.email}}) {
    auto it = parsed->find(key);
    if (it == parsed->end() || !it->is_string()) return std::nullopt;
    *field = it->get<std::string>();
  }
  // A record without a token is no sign-in. The other three fields may be empty.
  if (r.token.empty()) return std::nullopt;
  return r;
}

std::string credential_error_text(std::string_view text) {
  std::string folded = base::fold_unicode_spaces(text);
  // Equal sizes mean that the 300-character prefix is the whole text, so no ellipsis is needed. A
  // longer text ends up as 300 characters plus the ellipsis.
  if (base::first_chars(folded, 300).size() == folded.size()) return folded;
  return std::string(base::first_chars(folded, 300)) + "\xE2\x80\xA6";
}

// Does not return null. A caller learns of a failed opening from the first operation on the store.
std::shared_ptr<CredentialStore> open_credential_store() {
  const auto& secret = secret_library();
  if (!secret) return std::make_shared<SecretServiceStore>(nullptr, credential_error_text(secret.error()));
  GError* error = nullptr;
  // Connects once just to find out whether the service answers. The returned reference is released
  // at once, since the password functions are called without a service object.
  SecretService* service = secret->service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
  if (service) secret->object_unref(service);
  std::optional<std::string> open_error;
  // A null service without an error also counts as a failure; take_error() then supplies the
  // general text.
  if (error || !service) open_error = take_error(*secret, error);
  // The pointer stays valid because the table lives in a static, not in this function.
  return std::make_shared<SecretServiceStore>(&*secret, std::move(open_error));
}

std::shared_ptr<CredentialStore> new_memory_credential_store() { return std::make_shared<MemoryStore>(); }

}  // namespace quodra::assistant
