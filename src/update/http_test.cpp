/*
 * Runs the updater's HTTP client against small servers on this computer and checks how statuses,
 * headers, body sizes and broken transfers turn into outcomes and messages. The servers choose
 * their answer by request path and record what they were asked, which lets the tests check the
 * headers sent and the route taken. Clients are built with the plain constructor, so the proxy
 * settings of the system do not influence the results.
 */
#include "update/http.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "update/testing/test_http_server.h"

namespace quodra::update {
namespace {

using testing::TestConnection;
using testing::TestHttpServer;
using testing::TestRequest;

TEST(UpdateHttp, LoopbackTestUrlsAndHostTexts) {
  struct Case { const char* url; bool loopback; };
  // The accepted addresses include the highest port, 65535. The refused ones show the wrong
  // scheme, a missing port, an empty port, a port one past the range and a host in capitals.
  for (const Case& c : {Case{"http://localhost:8080/x", true}, {"http://127.0.0.1:1/", true},
                        {"http://[::1]:65535/a?b", true}, {"https://localhost:8080/", false},
                        {"http://localhost/", false}, {"http://localhost:/", false},
                        {"http://127.0.0.1:65536/", false}, {"http://LOCALHOST:80/", false}})
    EXPECT_EQ(is_loopback_test_url(c.url), c.loopback) << c.url;
  EXPECT_EQ(url_host_text("https://h:8443/a/b"), "h:8443");
  EXPECT_EQ(url_host_text("https://h"), "h");
  EXPECT_EQ(url_host_text("no scheme"), "no scheme");
}

TEST(UpdateHttp, ReleaseQueryTellsRateLimitsFromRefusals) {
  // Each path stands for one kind of answer. A path without a branch, such as "/missing", gets the
  // 404 at the end.
  TestHttpServer server([](const TestRequest& r, TestConnection& c) {
    if (r.path == "/ok") c.answer(200, "[]");
    else if (r.path == "/remaining0") c.answer(403, "", {"x-ratelimit-remaining: 0"});
    else if (r.path == "/remaining12") c.answer(403, "", {"x-ratelimit-remaining: 12"});
    else if (r.path == "/retry30") c.answer(403, "", {"Retry-After: 30"});
    else if (r.path == "/retry-5") c.answer(403, "", {"Retry-After: -5"});
    else if (r.path == "/retryhuge") c.answer(403, "", {"Retry-After: 9223372036854775808"});
    else if (r.path == "/retrymin") c.answer(403, "", {"Retry-After: -9223372036854775808"});
    else if (r.path == "/retrydate") c.answer(403, "", {"Retry-After: Wed, 21 Oct 2015 07:28:00 GMT"});
    else if (r.path == "/retryplus") c.answer(403, "", {"Retry-After:  +7 "});
    else if (r.path == "/retryplusminus") c.answer(403, "", {"Retry-After: +-5"});
    else if (r.path == "/429") c.answer(429, "");
    else if (r.path == "/401") c.answer(401, "");
    else if (r.path == "/304") c.answer(304, "");
    else if (r.path == "/utf8") c.answer(200, "\xff\xfe");
    else c.answer(404, "");
  });
  UpdateHttpClient client("Quodra/Update");
  // Flattens success, outcome type and error into one text, so that the table below can hold every
  // expectation as a string.
  auto kind = [&](const char* path) -> std::string {
    auto r = query_releases(client, server.url(path));
    if (!r) return r.error();
    if (std::holds_alternative<ReleasesFresh>(*r)) return "fresh:" + std::get<ReleasesFresh>(*r).body;
    return std::holds_alternative<ReleasesNotFound>(*r) ? "not found" : "rate limited";
  };
  struct Case { const char* path; const char* outcome; };
  // The 403 cases differ only in their headers. "/remaining12" still has requests left and names
  // no waiting time, so it is a refusal. "/retrymin" is the lowest signed 64-bit number and still
  // counts, while "/retryhuge" lies one past the highest.
  for (const Case& c : {Case{"/ok", "fresh:[]"}, {"/remaining0", "rate limited"},
                        {"/remaining12", "GitHub refused the request (HTTP 403)"}, {"/retry30", "rate limited"},
                        {"/retry-5", "rate limited"}, {"/retrymin", "rate limited"},
                        {"/retryplus", "rate limited"}, {"/retryplusminus", "GitHub refused the request (HTTP 403)"},
                        {"/retryhuge", "GitHub refused the request (HTTP 403)"},
                        {"/retrydate", "GitHub refused the request (HTTP 403)"},
                        {"/429", "rate limited"}, {"/401", "GitHub answered HTTP 401"}, {"/missing", "not found"},
                        {"/304", "GitHub answered HTTP 304"},
                        {"/utf8", "unreadable answer from GitHub (stream did not contain valid UTF-8)"}})
    EXPECT_EQ(kind(c.path), c.outcome) << c.path;
  // The first recorded request is the one for "/ok", the first row of the table. The conditional
  // gives an empty text if the header is missing, so the comparison fails instead of reading
  // through a null pointer.
  EXPECT_EQ(server.requests().front().header("accept") ? *server.requests().front().header("accept") : "",
            "application/vnd.github+json");
  EXPECT_EQ(*server.requests().front().header("user-agent"), "Quodra/Update");
  // Nothing is expected to listen on port 1, so the connection fails and no HTTP status exists.
  auto down = query_releases(client, "http://127.0.0.1:1/repos");
  ASSERT_FALSE(down);
  // Only the beginning is compared, because the rest is libcurl's own text.
  EXPECT_TRUE(down.error().starts_with("couldn't reach GitHub (")) << down.error();
}

TEST(UpdateHttp, SmallFetchesAreHeldToTheirLimit) {
  // One body exactly at the limit of 1000 used below and one a single byte past it.
  const std::string k1000(1000, 'x'), k1001(1001, 'x');
  TestHttpServer server([&](const TestRequest& r, TestConnection& c) {
    if (r.path == "/exact") c.answer(200, k1000);
    else if (r.path == "/declared") c.answer(200, k1001);
    else if (r.path == "/undeclared") {
      c.send("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");  // length told by the close
      c.send(k1001);
    } else if (r.path == "/cut") {
      // Promises 1000 bytes and delivers 10, so the client can tell that the body broke off.
      // Without the length, the close would look like the normal end.
      c.send("HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 1000\r\n\r\n");
      c.send(k1000.substr(0, 10));  // and the connection closes
    } else if (r.path == "/lengthabc" || r.path == "/length-5") {
      // "/length" has 7 characters, so the rest of the path becomes the header value: "abc" or
      // "-5".
      c.send("HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: " + r.path.substr(7) + "\r\n\r\n");
      c.send(k1000);
    } else if (r.path == "/huge-text") {
      c.send("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
      // One byte more than the 4 MiB allowed for a text file, with no length announced, so the
      // excess shows only while reading.
      c.send(std::string(4194305, 'x'));
    } else if (r.path == "/gone") c.answer(500, "");
    else c.answer(404, "");
  });
  UpdateHttpClient client("");
  // Messages name the host and port, not the whole address.
  const std::string host = server.url("").substr(std::string_view("http://").size());
  // A body of exactly the limit is accepted whole; the boundary itself belongs to the allowed
  // range.
  auto exact = fetch_release_bytes(client, server.url("/exact"), 1000);
  ASSERT_TRUE(std::holds_alternative<Fetched>(exact));
  EXPECT_EQ(std::get<Fetched>(exact).bytes->size(), 1000u);
  auto declared = fetch_release_bytes(client, server.url("/declared"), 1000);
  ASSERT_TRUE(std::holds_alternative<TooLarge>(declared));
  // This message comes from the declared length alone and names the limit, 1000. The one for a
  // body found too long while reading names 1001.
  EXPECT_EQ(std::get<TooLarge>(declared).message, host + " sent more than 1000 bytes");
  // Without a length the size shows only on reading: an unreadable answer, marked over the limit.
  auto undeclared = fetch_release_bytes(client, server.url("/undeclared"), 1000);
  ASSERT_TRUE(std::holds_alternative<FetchFailed>(undeclared));
  EXPECT_EQ(std::get<FetchFailed>(undeclared).message,
            "unreadable answer (the response body is larger than request limit: 1001)");
  EXPECT_TRUE(std::get<FetchFailed>(undeclared).over_limit);
  auto missing = fetch_release_bytes(client, server.url("/nothing"), 1000);
  ASSERT_TRUE(std::holds_alternative<Fetched>(missing));
  // A 404 counts as fetched with no bytes, which differs from an empty file and from a failure.
  EXPECT_FALSE(std::get<Fetched>(missing).bytes);
  // std::get throws if the outcome is of another type, so this line also checks that a 500 is a
  // FetchFailed.
  EXPECT_EQ(std::get<FetchFailed>(fetch_release_bytes(client, server.url("/gone"), 10)).message,
            host + " answered HTTP 500");
  EXPECT_EQ(fetch_release_text(client, server.url("/gone")).error(), host + " answered HTTP 500");
  // Both fetch functions must word an unreachable host alike, including the port.
  for (const std::string& down : {std::get<FetchFailed>(fetch_release_bytes(client, "http://127.0.0.1:1/x", 10)).message,
                                  fetch_release_text(client, "http://127.0.0.1:1/x").error()})
    EXPECT_TRUE(down.starts_with("couldn't reach 127.0.0.1:1 (")) << down;

  // A length that cannot be read leaves the answer's end unknown: it is refused, and said
  // so, not taken for an unreachable host.
  for (const char* path : {"/lengthabc", "/length-5"}) {
    const std::string said = host + " sent an answer with an unreadable length";
    auto bad = fetch_release_bytes(client, server.url(path), 1000);
    ASSERT_TRUE(std::holds_alternative<FetchFailed>(bad)) << path;
    // The same sentence is expected from both functions, whatever the unreadable value was.
    EXPECT_EQ(std::get<FetchFailed>(bad).message, said);
    EXPECT_EQ(fetch_release_text(client, server.url(path)).error(), said);
  }

  // A body that breaks off is an unreadable answer, not an unreachable host.
  auto cut = fetch_release_bytes(client, server.url("/cut"), 1000);
  ASSERT_TRUE(std::holds_alternative<FetchFailed>(cut));
  EXPECT_TRUE(std::get<FetchFailed>(cut).message.starts_with("unreadable answer (")) << std::get<FetchFailed>(cut).message;
  // The body ended far below the limit, 10 of 1000 bytes, so the mark for an oversized one must
  // stay off.
  EXPECT_FALSE(std::get<FetchFailed>(cut).over_limit);
  auto cut_text = fetch_release_text(client, server.url("/cut"));
  ASSERT_FALSE(cut_text);
  EXPECT_TRUE(cut_text.error().starts_with("unreadable answer (")) << cut_text.error();

  auto huge = fetch_release_text(client, server.url("/huge-text"));
  ASSERT_FALSE(huge);
  EXPECT_EQ(huge.error(), "unreadable answer (the response body is larger than request limit: 4194305)");

  auto text = fetch_release_text(client, server.url("/exact"));
  // Two layers are checked: the request succeeded, and the optional inside holds a text. In the
  // next line the request succeeds too, but the inner optional is empty because of the 404.
  ASSERT_TRUE(text && *text);
  EXPECT_FALSE(*fetch_release_text(client, server.url("/nothing")));
}

TEST(UpdateHttp, ProxyCarriesOtherHostsAndLoopbackGoesDirect) {
  // For an https address libcurl first asks the proxy for a tunnel, and the recorded path is then
  // host and port instead of a file path. That is how the test sees which host was requested,
  // without any TLS server.
  TestHttpServer proxy([](const TestRequest& r, TestConnection& c) {
    if (r.path == "releases.example:443") c.answer(403, "");  // a tunnel asked for: refused here
    else c.answer(200, "via proxy " + r.path);
  });
  TestHttpServer direct([](const TestRequest&, TestConnection& c) { c.answer(200, "direct"); });
  UpdateHttpClient client("");
  client.proxy = parse_proxy_address(proxy.url(""));
  ASSERT_TRUE(client.proxy);
  // The loopback hosts are listed as exceptions, while the example hosts are not and must go
  // through the proxy.
  client.proxy->exceptions = {"localhost", "127.0.0.1", "[::1]"};
  // Another host is reached through the proxy, and only over https: plain http off this
  // computer is refused before anything is sent.
  auto far = fetch_release_bytes(client, "https://releases.example/list", 100);
  // The refused tunnel is a transport failure: the 403 came from the proxy, not from the host
  // asked for, so it is not reported as that host's answer.
  ASSERT_TRUE(std::holds_alternative<FetchFailed>(far));
  ASSERT_EQ(proxy.requests().size(), 1u);
  EXPECT_EQ(proxy.requests().front().path, "releases.example:443");
  // The exceptions are the updater's alone: no_proxy variables read by the transport's own
  // rules would send b.example direct here.
  struct Env { const char* upper; const char* lower; };
  // The first round sets only the upper-case variable, with a leading dot; the second sets it
  // empty and names the host in the lower-case one. Neither may keep the request away from the
  // proxy.
  for (const Env& e : {Env{".b.example", nullptr}, {"", "b.example"}}) {
    setenv("NO_PROXY", e.upper, 1);
    if (e.lower) setenv("no_proxy", e.lower, 1);
    const auto before = proxy.requests().size();
    // The outcome is ignored, because only the proxy's record matters here.
    fetch_release_bytes(client, "https://b.example/f", 100);
    // Both variables are cleared before the assertion, which leaves the test at once on failure
    // and would otherwise pass them on to later tests.
    unsetenv("NO_PROXY");
    unsetenv("no_proxy");
    ASSERT_EQ(proxy.requests().size(), before + 1) << e.upper;
    EXPECT_EQ(proxy.requests().back().path, "b.example:443");
  }
  auto plain = fetch_release_bytes(client, "http://releases.example/list", 100);
  ASSERT_TRUE(std::holds_alternative<FetchFailed>(plain));
  // One tunnel request for releases.example and two for b.example make three; the plain http
  // address added none.
  EXPECT_EQ(proxy.requests().size(), 3u);
  // The release query uses the proxied profile even for loopback; the exception keeps it direct.
  auto near = query_releases(client, direct.url("/repos"));
  ASSERT_TRUE(near) << near.error();
  // The text shows which server replied: the proxy's would begin with "via proxy".
  EXPECT_EQ(std::get<ReleasesFresh>(*near).body, "direct");
}

}  // namespace
}  // namespace quodra::update
