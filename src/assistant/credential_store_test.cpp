// The secret-service store needs a private session bus with a keyring; the driver
// testing/keyring_check.py provides one and then looks the entry up with secret-tool.
#include "assistant/credential_store.h"

#include <cstdlib>

#include <gtest/gtest.h>

namespace quodra::assistant {
namespace {

TEST(KeptSignInKeyring, SavesLoadsAndForgets) {
  const char* token = std::getenv("QUODRA_KEYRING_TOKEN");
  if (!token) GTEST_SKIP() << "run by testing/keyring_check.py under a private keyring";
  auto store = open_credential_store();
  ASSERT_TRUE(store->forget());
  EXPECT_EQ(*store->load(), std::nullopt);
  StoredSignIn record{"http://127.0.0.1:1", "00112233445566778899aabbccddeeff", token, "user@example.com"};
  auto saved = store->save(record);
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_EQ(*store->load(), record);
  if (std::getenv("QUODRA_KEYRING_FORGET")) {
    EXPECT_TRUE(store->forget());
    EXPECT_EQ(*store->load(), std::nullopt);
  }
}

TEST(KeptSignInKeyring, NoSecretServiceIsAnErrorNeverAFile) {
  if (!std::getenv("QUODRA_KEYRING_ABSENT")) GTEST_SKIP() << "run by testing/keyring_check.py without a session bus";
  auto store = open_credential_store();
  auto loaded = store->load();
  ASSERT_FALSE(loaded);
  EXPECT_FALSE(loaded.error().empty());
  EXPECT_FALSE(store->save(StoredSignIn{"s", "d", "t", "e"}));
  EXPECT_FALSE(store->forget());
}

}  // namespace
}  // namespace quodra::assistant
