#include "assistant/credential_store.h"

#include <libsecret/secret.h>

#include <nlohmann/json.hpp>

#include "assistant/texts.h"
#include "base/json_parse.h"
#include "base/utf8.h"

namespace quodra::assistant {

namespace {

constexpr std::size_t kRecordLimit = 8192;

const SecretSchema* sign_in_schema() {
  static const SecretSchema schema = {
      "org.quodra.SignIn",
      SECRET_SCHEMA_NONE,
      {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"user", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, {}}},
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &schema;
}

std::string take_error(GError* error) {
  std::string text = error && error->message ? error->message : "the credential store failed";
  if (error) g_error_free(error);
  return credential_error_text(text);
}

class SecretServiceStore final : public CredentialStore {
 public:
  explicit SecretServiceStore(std::optional<std::string> open_error) : open_error_(std::move(open_error)) {}

  std::expected<std::optional<StoredSignIn>, std::string> load() override {
    if (open_error_) return std::unexpected(*open_error_);
    GError* error = nullptr;
    gchar* password = nullptr;
    {
      std::lock_guard lock(mutex_);
      password = secret_password_lookup_sync(sign_in_schema(), nullptr, &error, "service", "Quodra", "user", "device",
                                             nullptr);
    }
    if (error) return std::unexpected(take_error(error));
    if (!password) return std::nullopt;
    std::string text(password);
    secret_password_free(password);
    if (!base::is_valid_utf8(text)) return std::nullopt;
    return parse_stored_sign_in(text);
  }

  std::expected<void, std::string> save(const StoredSignIn& record) override {
    if (open_error_) return std::unexpected(*open_error_);
    std::string text = stored_sign_in_json(record);
    GError* error = nullptr;
    {
      std::lock_guard lock(mutex_);
      secret_password_store_sync(sign_in_schema(), SECRET_COLLECTION_DEFAULT, "Quodra sign-in", text.c_str(), nullptr,
                                 &error, "service", "Quodra", "user", "device", nullptr);
    }
    if (error) return std::unexpected(take_error(error));
    return {};
  }

  std::expected<void, std::string> forget() override {
    if (open_error_) return std::unexpected(*open_error_);
    GError* error = nullptr;
    {
      std::lock_guard lock(mutex_);
      // FALSE without an error means there was nothing to remove.
      secret_password_clear_sync(sign_in_schema(), nullptr, &error, "service", "Quodra", "user", "device", nullptr);
    }
    if (error) return std::unexpected(take_error(error));
    return {};
  }

 private:
  std::optional<std::string> open_error_;
  std::mutex mutex_;
};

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

std::string stored_sign_in_json(const StoredSignIn& r) {
  return compact(Json{{"device_id", r.device_id}, {"email", r.email}, {"server", r.server}, {"token", r.token}});
}

std::optional<StoredSignIn> parse_stored_sign_in(std::string_view text) {
  if (text.size() > kRecordLimit) return std::nullopt;
  auto parsed = base::parse_json_as<Json>(text);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  StoredSignIn r;
  for (auto [key, field] : {std::pair{"server", &r.server}, std::pair{"device_id", &r.device_id},
                            std::pair{"token", &r.token}, std::pair{"email", &r.email}}) {
    auto it = parsed->find(key);
    if (it == parsed->end() || !it->is_string()) return std::nullopt;
    *field = it->get<std::string>();
  }
  if (r.token.empty()) return std::nullopt;
  return r;
}

std::string credential_error_text(std::string_view text) {
  std::string folded = base::fold_unicode_spaces(text);
  if (base::first_chars(folded, 300).size() == folded.size()) return folded;
  return std::string(base::first_chars(folded, 300)) + "\xE2\x80\xA6";
}

std::shared_ptr<CredentialStore> open_credential_store() {
  GError* error = nullptr;
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
  if (service) g_object_unref(service);
  std::optional<std::string> open_error;
  if (error || !service) open_error = take_error(error);
  return std::make_shared<SecretServiceStore>(std::move(open_error));
}

std::shared_ptr<CredentialStore> new_memory_credential_store() { return std::make_shared<MemoryStore>(); }

}  // namespace quodra::assistant
