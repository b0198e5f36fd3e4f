#include "update/proxy.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace quodra::update {
namespace {

// Each test sets only the variables it needs; the rest are cleared so that the machine's
// own proxy settings cannot leak in.
struct ProxyEnv : ::testing::Test {
  void SetUp() override {
    for (const char* n : {"ALL_PROXY", "all_proxy", "HTTPS_PROXY", "https_proxy", "HTTP_PROXY", "http_proxy",
                          "NO_PROXY", "no_proxy"})
      unsetenv(n);
  }
  void TearDown() override { SetUp(); }
};

TEST_F(ProxyEnv, NoVariableMeansDirect) { EXPECT_FALSE(system_proxy_settings()); }

TEST_F(ProxyEnv, EnvironmentProxyKeepsLoopbackDirect) {
  setenv("HTTPS_PROXY", "http://proxy.corp:3128", 1);
  auto p = system_proxy_settings();
  ASSERT_TRUE(p);
  EXPECT_EQ(p->host, "proxy.corp");
  EXPECT_EQ(p->port, 3128);
  EXPECT_EQ(p->address(), "http://proxy.corp:3128");
  for (const char* h : {"localhost", "127.0.0.1", "[::1]"}) EXPECT_TRUE(p->bypasses(h)) << h;
  EXPECT_FALSE(p->bypasses("github.com"));
}

TEST_F(ProxyEnv, NoProxyPiecesAndTheirMatching) {
  setenv("ALL_PROXY", "socks5h://u:pw@[::1]:1081", 1);
  setenv("NO_PROXY", " a.example , ,, .b.example ,*.c.example, 10.*,192.168.", 1);
  setenv("no_proxy", "ignored.example", 1);
  auto p = system_proxy_settings();
  ASSERT_TRUE(p);
  EXPECT_EQ(p->protocol, ProxyProtocol::Socks5h);
  EXPECT_EQ(p->host, "[::1]");
  EXPECT_EQ(p->user_name, "u");
  EXPECT_EQ(p->password, "pw");
  struct Case { const char* host; bool direct; };
  for (const Case& c : {Case{"a.example", true}, {"A.EXAMPLE", true}, {"x.b.example", true}, {"b.example", false},
                        {"y.c.example", true}, {"10.1.2.3", true}, {"192.168.0.1", true}, {"ignored.example", false},
                        {"x.a.example", false}})
    EXPECT_EQ(p->bypasses(c.host), c.direct) << c.host;
  setenv("NO_PROXY", ".", 1);
  p = system_proxy_settings();
  ASSERT_TRUE(p);
  EXPECT_TRUE(p->bypasses("host."));
  EXPECT_FALSE(p->bypasses("host"));
}

TEST_F(ProxyEnv, EmptyNoProxyWinsOverLowerCase) {
  setenv("http_proxy", "proxy.corp", 1);
  setenv("NO_PROXY", "", 1);
  setenv("no_proxy", "corp.example", 1);
  auto p = system_proxy_settings();
  ASSERT_TRUE(p);
  EXPECT_EQ(p->port, 80);
  EXPECT_EQ(p->exceptions, (std::vector<std::string>{"localhost", "127.0.0.1", "[::1]"}));
}

TEST_F(ProxyEnv, UnusableAddressesAreSkipped) {
  for (const char* bad : {"ftp://h:21", "h:70000", "h:", "[::1", "h/x?y", ""}) EXPECT_FALSE(parse_proxy_address(bad)) << bad;
  setenv("ALL_PROXY", "gopher://x", 1);
  setenv("HTTP_PROXY", "https://p.example", 1);
  auto p = system_proxy_settings();
  ASSERT_TRUE(p);
  EXPECT_EQ(p->protocol, ProxyProtocol::Https);
  EXPECT_EQ(p->port, 443);
}

}  // namespace
}  // namespace quodra::update
