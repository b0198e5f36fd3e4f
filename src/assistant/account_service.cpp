/*
 * Runs the account's service calls one at a time on a thread of its own, so the interface doesn't
 * wait for the network. An action is checked and normalised in submit_account_action, queued, sent
 * by call_account_service and ends as changes to the SharedAccount, followed by a repaint. Taking
 * a snapshot also decides whether a refresh is due, so the refresh timing depends on the interface
 * asking. thread_state_lock guards the queue, the refresh flags and the pending sign-in; it is not
 * held during a request or the repaint hook. Results are written under the token that the request
 * started with, so a sign-out in between drops them.
 */
#include "assistant/account_service.h"

#include <sys/random.h>

#include <chrono>
#include <cstdlib>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "assistant/account_inputs.h"
#include "assistant/thread_name.h"
#include "base/utf8.h"
#include "engine/log/engine_log.h"

namespace quodra::assistant {

namespace {

constexpr const char* kLogTarget = "vantel_assistant::account::service";
constexpr std::string_view kTryLater = "Scrivel couldn't do that. Try again later.";
constexpr std::string_view kUnreachable = "Can't reach the Scrivel service. Check your connection.";
constexpr std::string_view kWrongCode = "That code is wrong or has expired. Check it, or send a new one.";
constexpr std::string_view kApplyNotice = "Enter your name, your company and what you use Quodra for.";
constexpr std::string_view kStartFailed = "Scrivel couldn't start; restart Quodra to use it.";

void warn(std::string text) { engine::log_record(engine::LogLevel::Warning, kLogTarget, text); }
void error(std::string text) { engine::log_record(engine::LogLevel::Error, kLogTarget, text); }

// The window's hook runs on the account thread too, where an escaping exception would end
// the program; a failing hook costs one frame, not the run.
void call_repaint_hook(const std::function<void()>& repaint) {
  if (!repaint) return;
  try {
    repaint();
  } catch (...) {
    error("the assistant's repaint hook panicked");
  }
}

// Without trailing slashes the server can be joined directly to paths that start with one, and a
// stored server compares equal to the configured one however it was typed.
std::string trim_server(std::string_view s) {
  s = base::trim_unicode(s);
  while (!s.empty() && s.back() == '/') s.remove_suffix(1);
  return std::string(s);
}

// Every byte a visible ASCII character: no space, no control, nothing beyond 0x7E.
bool visible_ascii(std::string_view t) {
  for (unsigned char c : t)
    if (c < 0x21 || c > 0x7E) return false;
  return true;
}

// The emptiness test is needed because visible_ascii accepts an empty text. The same rule also
// serves for pack ids, whose callers add a tighter limit of 64.
bool usable_token(std::string_view t) { return !t.empty() && t.size() <= 512 && visible_ascii(t); }

// Sixteen random bytes become 32 lower-case hex digits, the form that is_device_id accepts. A
// failed or short read gives nothing, and the caller stops instead of using a weak id.
std::optional<std::string> random_id() {
  unsigned char bytes[16];
  if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) return std::nullopt;
  std::string id;
  for (unsigned char b : bytes) id += fmt::format("{:02x}", b);
  return id;
}

// A signed 64-bit integer: negatives taken, fractions and larger unsigned values not.
std::optional<std::int64_t> i64_of(const Json& o, const char* key) {
  if (!o.is_object()) return std::nullopt;
  auto it = o.find(key);
  if (it == o.end()) return std::nullopt;
  // The JSON library counts unsigned values as integers as well, so they are handled first. A
  // value above INT64_MAX is refused here and not wrapped to a negative one.
  if (it->is_number_unsigned())
    return it->get<std::uint64_t>() <= std::uint64_t(INT64_MAX) ? std::optional(std::int64_t(it->get<std::uint64_t>()))
                                                                : std::nullopt;
  if (it->is_number_integer()) return it->get<std::int64_t>();
  return std::nullopt;
}

// Trimmed, without controls and direction marks, at most `limit` UTF-16 units.
std::string clean_display_text(std::string_view text, std::size_t limit) {
  text = base::trim_unicode(text);
  std::string out;
  std::size_t units = 0;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t at = i;
    char32_t c = base::next_code_point(text, i);
    // Drops control characters and the marks that change text direction, so a name from outside
    // can't reorder the text shown around it.
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
        (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069))
      continue;
    // A code point above 0xFFFF takes two UTF-16 units and is kept or left out whole. With a limit
    // of 64 and 63 units used, such a character ends the text at 63.
    std::size_t u = c > 0xFFFF ? 2 : 1;
    if (units + u > limit) break;
    units += u;
    out.append(text.substr(at, i - at));
  }
  // Trimmed a second time, since dropping a mark or stopping at the limit can leave a blank at
  // either end.
  return std::string(base::trim_unicode(out));
}

// The returned pointer refers into the JSON value, so it is good only while that value lives
// unchanged. Null covers a missing key, a value that isn't a string, and an input that isn't an
// object.
const std::string* text_of(const Json& o, const char* key) {
  if (!o.is_object()) return nullptr;
  auto it = o.find(key);
  return it != o.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
}

// An entry needs a well-formed id and a name; a missing last_seen becomes 0. The early return also
// covers entries that aren't objects, on which the value() call below would throw.
std::optional<AccountDevice> parse_account_device(const Json& e) {
  const std::string* id = text_of(e, "id");
  const std::string* name = text_of(e, "name");
  if (!id || !is_device_id(*id) || !name) return std::nullopt;
  // Comparing with the JSON value true accepts just a real boolean: a missing field, the number 1
  // or the text "true" all mean false.
  return AccountDevice{*id, clean_display_text(*name, 64), i64_of(e, "last_seen").value_or(0),
                       e.value("this_device", Json()) == true};
}

// The time and the amount are required, while a missing reason becomes an empty text.
std::optional<CreditChange> parse_credit_change(const Json& e) {
  auto ts = i64_of(e, "ts");
  auto change = i64_of(e, "change_mcredits");
  if (!ts || !change) return std::nullopt;
  const std::string* reason = text_of(e, "reason");
  return CreditChange{reason ? clean_display_text(*reason, 32) : std::string(), *ts, *change};
}

// The id must pass the same test as in submit_account_action, so a pack taken from a reply can be
// sent back in a purchase request.
std::optional<CreditPack> parse_credit_pack(const Json& e) {
  const std::string* id = text_of(e, "id");
  const std::string* price = text_of(e, "price");
  auto credits = e.is_object() && e.contains("credits") && e["credits"].is_number_unsigned()
                     ? std::optional(e["credits"].get<std::uint64_t>())
                     : std::nullopt;
  if (!id || id->size() > 64 || !usable_token(*id) || !price || !credits) return std::nullopt;
  return CreditPack{*id, clean_display_text(*price, 32), *credits};
}

// Turns the JSON into a reply. The balance is the one required field, and everything else falls
// back to empty or false when it is missing or malformed.
std::optional<AccountReply> read_account_reply(const Json& v) {
  // This also establishes that v is an object, because i64_of gives nothing otherwise. The find
  // and value calls further down depend on that.
  auto balance = i64_of(v, "balance_mcredits");
  if (!balance) return std::nullopt;
  AccountReply r;
  r.balance_mcredits = *balance;
  if (auto s = v.find("starter"); s != v.end() && s->is_object()) {
    r.starter_pending = s->value("status", Json()) == "pending";
    if (auto a = s->find("applied"); a != s->end() && a->is_boolean()) r.applied = a->get<bool>();
  }
  if (const std::string* e = text_of(v, "email")) r.email = check_email_address(*e);
  if (auto f = v.find("free"); f != v.end() && f->is_object()) {
    auto m = i64_of(*f, "mcredits");
    auto x = i64_of(*f, "expires_at");
    bool precision = f->value("precision", Json()) == true;
    // A grant needs a positive amount and an expiry time; without them the reply carries no grant,
    // and applying it clears an older one.
    if (m && *m > 0 && x) r.free = FreeGrant{*m, *x, precision};
  }
  r.suspended = v.value("suspended", Json()) == true;
  if (auto d = v.find("devices"); d != v.end() && d->is_array())
    for (const Json& e : *d) {
      // The limit counts accepted entries, so malformed ones are skipped without using up a place.
      // The two lists below work the same way.
      if (r.devices.size() >= 100) break;
      if (auto device = parse_account_device(e)) r.devices.push_back(std::move(*device));
    }
  if (auto c = v.find("recent"); c != v.end() && c->is_array())
    for (const Json& e : *c) {
      if (r.recent.size() >= 50) break;
      if (auto change = parse_credit_change(e)) r.recent.push_back(std::move(*change));
    }
  if (auto p = v.find("packs"); p != v.end() && p->is_array())
    for (const Json& e : *p) {
      if (r.packs.size() >= 20) break;
      if (auto pack = parse_credit_pack(e)) r.packs.push_back(std::move(*pack));
    }
  return r;
}

std::string_view use_key(ApplicationUse u) {
  switch (u) {
    case ApplicationUse::Construction: return "construction";
    case ApplicationUse::CivilStructural: return "civil_structural";
    case ApplicationUse::Architecture: return "architecture";
    case ApplicationUse::Mne: return "mne";
    case ApplicationUse::Interior: return "interior";
    case ApplicationUse::Other: return "other";
  }
  return "other";
}

}  // namespace

bool is_device_id(std::string_view id) {
  return id.size() == 32 && id.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// The outcome of one call. Its kind tells which other field counts: value for Ok, error for
// ServiceError, status for Status, and none for Unreachable, which is also the starting state.
struct AccountCallResult {
  enum class Kind : std::uint8_t { Ok, ServiceError, Status, Unreachable } kind = Kind::Unreachable;
  Json value;
  AccountError error;
  std::uint16_t status = 0;
  bool is(AccountErrorKind k) const { return kind == Kind::ServiceError && error.kind == k; }
};

// Loads the kept sign-in before the thread starts, so the state set here needs no
// thread_state_lock. A usable sign-in is shown as being checked and gets a forced refresh.
AccountService::AccountService(AccountServiceOptions options)
    : shared_(std::make_shared<AccountServiceShared>()) {
  shared_->server = trim_server(options.server);
  shared_->app_version = std::move(options.app_version);
  shared_->http = new_http_client(!is_loopback_http(shared_->server));
  // Has to come before the next line, which moves options.account away.
  shared_->store = options.account->store_handle();
  shared_->account = std::move(options.account);
  shared_->repaint = std::move(options.repaint);
  shared_->clock = std::move(options.clock);
  shared_->env = std::move(options.env);
  auto kept = shared_->store->load();
  if (!kept) {
    warn("the assistant can't read its kept sign-in: " + kept.error());
    // Clearing the token writes the signed-out line, so the message follows it. token_for_step
    // recognises that message and leaves it in place.
    shared_->account->set_token(std::nullopt);
    shared_->account->set_credits_line(CreditsLine{CreditsLine::Message{std::string(kCannotKeepText)}});
  } else if (*kept) {
    const StoredSignIn& s = **kept;
    // The device id is kept even if the token below is refused or belongs to another server, so a
    // later sign-in here uses the same device.
    if (is_device_id(s.device_id)) shared_->thread_state.device_id = s.device_id;
    if (trim_server(s.server) == shared_->server && usable_token(s.token)) {
      AccountView view;
      view.email = check_email_address(s.email);
      view.credits_line = CreditsLine{CreditsLine::Message{"Checking your account\xE2\x80\xA6"}};
      shared_->account->set_signed_in(s.token, std::move(view));
      shared_->thread_state.force_refresh = true;
    }
  }
  try {
    thread_ = std::thread([this] {
      name_this_thread("assistant-account");
      account_thread_main();
    });
  } catch (const std::system_error& e) {
    error(std::string("the assistant's account thread didn't start: ") + e.what());
    // With the flag set and no joinable thread, later requests are refused in
    // queue_account_request instead of waiting in a queue that nobody empties.
    shared_->thread_state.gone = true;
    shared_->account->set_credits_line(CreditsLine{CreditsLine::Message{std::string(kStartFailed)}});
  }
}

std::unique_ptr<AccountService> start_account_service(std::string server, std::string app_version,
                                                      std::shared_ptr<SharedAccount> account, std::function<void()> repaint) {
  AccountServiceOptions options;
  options.server = std::move(server);
  options.app_version = std::move(app_version);
  options.account = std::move(account);
  options.repaint = std::move(repaint);
  return std::make_unique<AccountService>(std::move(options));
}

// The flag stops new requests, but the thread still works through those already queued before it
// returns. The join can therefore last as long as their network calls.
AccountService::~AccountService() {
  {
    std::lock_guard lock(shared_->thread_state_lock);
    shared_->thread_state.gone = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

std::uint64_t AccountService::now_millis() const {
  if (shared_->clock) return shared_->clock();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch());
  return ms.count() < 0 ? 0 : std::uint64_t(ms.count());
}

// Adds a request for the account thread, or shows the start failure if there is no thread to run
// it. A counted request makes the snapshot busy until it has finished.
void AccountService::queue_account_request(AccountRequest request, bool counted) {
  bool refused = false;
  {
    std::lock_guard lock(shared_->thread_state_lock);
    if (std::holds_alternative<Refresh>(request)) {
      // At most one refresh is queued or running through this path. A second is dropped silently,
      // and the flag goes back down when the thread has finished the first, or below if the
      // request is refused.
      if (shared_->thread_state.refreshing) return;
      shared_->thread_state.refreshing = true;
      shared_->thread_state.force_refresh = shared_->thread_state.refresh_soon = false;
    }
    if (shared_->thread_state.gone || !thread_.joinable()) {
      refused = true;
      if (std::holds_alternative<Refresh>(request)) shared_->thread_state.refreshing = false;
    } else {
      // The number stays at its maximum instead of wrapping to 0, which would show an account with
      // waiting work as idle.
      if (counted && shared_->thread_state.pending != UINT32_MAX) ++shared_->thread_state.pending;
      queue_.push_back({std::move(request), counted});
    }
  }
  // Handled after the lock is released, like the repaint at the end. The hook may ask for a
  // snapshot, which takes the same non-recursive lock.
  if (refused) {
    error("the assistant's account thread is gone");
    shared_->account->set_credits_line(CreditsLine{CreditsLine::Message{std::string(kStartFailed)}});
  }
  wake_.notify_one();
  call_repaint_hook(shared_->repaint);
}

// The thread's loop: it takes one request, runs it unlocked and then updates the counters under
// the lock. An exception from a request becomes a notice, and the bookkeeping after it still
// happens.
void AccountService::account_thread_main() {
  std::unique_lock lock(shared_->thread_state_lock);
  for (;;) {
    wake_.wait(lock, [&] { return shared_->thread_state.gone || !queue_.empty(); });
    // An empty queue after the wait means that the service is closing. While requests remain, the
    // loop goes on even with the flag set.
    if (queue_.empty()) return;
    Queued q = std::move(queue_.front());
    queue_.pop_front();
    running_ = true;
    lock.unlock();
    try {
      run_account_request(q.request);
    } catch (...) {
      error("an account request panicked");
      shared_->account->set_notice(std::string(kTryLater));
    }
    lock.lock();
    running_ = false;
    if (q.counted && shared_->thread_state.pending > 0) --shared_->thread_state.pending;
    if (std::holds_alternative<Refresh>(q.request)) shared_->thread_state.refreshing = false;
    idle_.notify_all();
    // Unlocked again for the hook, which may call back into the service. Since idle_ was notified
    // before this, wait_idle can return before the repaint has happened.
    lock.unlock();
    call_repaint_hook(shared_->repaint);
    lock.lock();
  }
}

// Waits for an empty queue and no running request. The second condition matters because a request
// leaves the queue before it runs.
void AccountService::wait_idle() {
  std::unique_lock lock(shared_->thread_state_lock);
  idle_.wait(lock, [&] { return queue_.empty() && !running_; });
}

// Checks the input and replaces it with its normalised form, so the thread sends the cleaned
// values. A refused action sets a notice and repaints but is neither queued nor counted.
void AccountService::submit_account_action(AccountRequest request) {
  auto refuse = [&](std::string_view notice) {
    shared_->account->set_notice(std::string(notice));
    call_repaint_hook(shared_->repaint);
  };
  if (auto* s = std::get_if<StartSignIn>(&request)) {
    auto email = check_email_address(s->email);
    if (!email) return refuse("Enter a valid email address.");
    s->email = *email;
  } else if (auto* v = std::get_if<VerifyCode>(&request)) {
    auto email = check_email_address(v->email);
    if (!email) return refuse("Enter a valid email address.");
    auto code = parse_sign_in_code(v->code);
    if (!code) return refuse("Enter the 8-digit code from the email.");
    v->email = *email;
    v->code = *code;
  } else if (auto* o = std::get_if<SignOut>(&request)) {
    if (o->device && !is_device_id(*o->device)) return refuse(kTryLater);
  } else if (auto* p = std::get_if<PurchaseLink>(&request)) {
    if (p->pack.size() > 64 || !usable_token(p->pack)) return refuse(kTryLater);
  } else if (auto* a = std::get_if<Apply>(&request)) {
    auto name = sanitize_display_name(a->name, 80);
    auto company = sanitize_display_name(a->company, 80);
    std::optional<std::string> other;
    // The free text is used only with the choice Other, where it is required. With another choice
    // it is cleared below, even if the user had typed something.
    if (a->use == ApplicationUse::Other && a->other) other = sanitize_display_name(*a->other, 100);
    if (!name || !company || (a->use == ApplicationUse::Other && !other)) return refuse(kApplyNotice);
    a->name = *name;
    a->company = *company;
    a->other = other;
  }
  // Cleared before queueing: in the other order the thread could finish first and its new notice
  // would be erased.
  shared_->account->clear_notice();
  queue_account_request(std::move(request), true);
}

// A copy of the view for the interface, adjusted to the present moment. The refresh check comes
// first, so a counted refresh that it queues can already show as busy here.
AccountView AccountService::account_snapshot() {
  refresh_if_due();
  const auto t = static_cast<std::int64_t>(now_millis());
  AccountView v = shared_->account->clone_account_view();
  // Worked out while v still has its original grant and balance. After the block below, the
  // expired part would no longer be known.
  v.credits_line = credits_line_at(v, t);
  if (v.free && v.free->expires_at < t) {
    // Takes the expired grant off the copied balance by the same rule as the credits line: 5000
    // with a grant of 2000 becomes 3000, and 1500 becomes 0. The shared view keeps its values
    // until a reply replaces them.
    if (v.balance_mcredits)
      *v.balance_mcredits -= std::min(std::max<std::int64_t>(*v.balance_mcredits, 0), std::max<std::int64_t>(v.free->mcredits, 0));
    v.free.reset();
  }
  std::lock_guard lock(shared_->thread_state_lock);
  v.busy = shared_->thread_state.pending > 0;
  return v;
}

// Queues a refresh when one is forced, wanted soon, due by time or due because the grant expired.
// An account whose last refresh succeeded and that shows no free-credits prompt is not polled by
// time.
void AccountService::refresh_if_due() {
  const std::uint64_t t = now_millis();
  const RefreshProbe probe = shared_->account->refresh_probe(static_cast<std::int64_t>(t));
  bool counted = false;
  {
    std::lock_guard lock(shared_->thread_state_lock);
    bool time_due = false;
    if (shared_->thread_state.last_refresh) {
      std::uint64_t d = t > *shared_->thread_state.last_refresh ? t - *shared_->thread_state.last_refresh : 0;
      // A clock set back would otherwise hold the refresh until it had caught up, so an earlier
      // time counts as due.
      bool before = t < *shared_->thread_state.last_refresh;
      // After a failure the next try comes after 30 seconds, and while the free-credits prompt is
      // shown the approval is looked for every 60 seconds. Both wait for a first recorded refresh.
      if (shared_->thread_state.last_refresh_failed) time_due = before || d >= 30000;
      else if (probe.free_credits_prompt) time_due = before || d >= 60000;
    }
    // One refresh per expiry time. The time is remembered below, so a reply that still carries the
    // same expired grant doesn't start another refresh with each snapshot.
    const bool expiry_due = probe.free_expired && shared_->thread_state.expiry_refreshed != probe.free_expires_at;
    if (shared_->thread_state.gone || shared_->thread_state.refreshing) return;
    if (!shared_->thread_state.force_refresh && !((probe.has_token && time_due) || expiry_due || shared_->thread_state.refresh_soon)) return;
    if (probe.has_token && expiry_due) shared_->thread_state.expiry_refreshed = probe.free_expires_at;
    // Read here because queue_account_request clears the flag. Of the automatic refreshes, just a
    // forced one shows as busy. The lock ends with this block, since that method takes it again
    // and repeats the test for a running refresh.
    counted = shared_->thread_state.force_refresh;
  }
  queue_account_request(Refresh{}, counted);
}

// Sends one request and sorts the answer into the kinds of AccountCallResult. A failure to reach
// the service leaves the initial Unreachable kind, and a known service error is returned without a
// log entry.
AccountCallResult AccountService::call_account_service(std::string_view path, const std::optional<std::string>& token,
                                          const Json* body) {
  AccountCallResult c;
  auto reply = post_json(shared_->http, shared_->server + std::string(path), token, body, std::chrono::seconds(30));
  if (!reply) {
    // The token is passed to redact so that an error text repeating it doesn't put it in the log.
    warn(fmt::format("couldn't reach the account service ({}): {}", path, redact(reply.error(), token.value_or(""))));
    return c;
  }
  const Json& value = *reply->body;
  if (reply->status >= 200 && reply->status <= 299) {
    c.kind = AccountCallResult::Kind::Ok;
    c.value = value;
    return c;
  }
  if (auto e = parse_service_error(reply->status, value)) {
    c.kind = AccountCallResult::Kind::ServiceError;
    c.error = *e;
    return c;
  }
  warn(fmt::format("the account service answered {} with {}: {}", path, reply->status,
                   server_error_message(value, token.value_or(""))));
  c.kind = AccountCallResult::Kind::Status;
  c.status = reply->status;
  return c;
}

// Picks the handler by the request's type at compile time. The last branch takes whatever type
// remains, so a new request type needs its own branch before it.
void AccountService::run_account_request(const AccountRequest& request) {
  std::visit([&](const auto& r) {
    using T = std::decay_t<decltype(r)>;
    if constexpr (std::is_same_v<T, StartSignIn>) start_sign_in(r);
    else if constexpr (std::is_same_v<T, VerifyCode>) verify_code(r);
    else if constexpr (std::is_same_v<T, SignOut>) sign_out(r);
    else if constexpr (std::is_same_v<T, Refresh>) refresh_account();
    else if constexpr (std::is_same_v<T, PurchaseLink>) purchase_link(r);
    else apply(r);
  }, request);
}

// Turns a failed sign-in call into a notice. A reply that a sign-in is needed gets the general
// sentence, since telling the user to sign in wouldn't help here.
void AccountService::report_signin_failure(const AccountCallResult& c) {
  std::string notice(kTryLater);
  if (c.is(AccountErrorKind::UpgradeRequired)) {
    // There may be no token yet, so the error is applied without one and changes the credits line
    // for whatever sign-in is current.
    shared_->account->apply_account_error(std::nullopt, c.error);
    notice = kUpgradeText;
  } else if (c.kind == AccountCallResult::Kind::ServiceError && !c.is(AccountErrorKind::SigninRequired)) {
    notice = account_error_message(c.error);
  } else if (c.kind == AccountCallResult::Kind::Unreachable) {
    notice = kUnreachable;
  }
  shared_->account->set_notice(std::move(notice));
}

// Applies the error and shows its sentence, both just for the given token. SigninRequired gets no
// notice: applying it removes the token and resets the view to signed out.
void AccountService::report_account_failure(const std::string& token, const AccountCallResult& c) {
  if (c.kind == AccountCallResult::Kind::ServiceError) {
    shared_->account->apply_account_error(token, c.error);
    if (!c.is(AccountErrorKind::SigninRequired)) shared_->account->set_notice_for(token, account_error_message(c.error));
    return;
  }
  shared_->account->set_notice_for(token, std::string(c.kind == AccountCallResult::Kind::Unreachable ? kUnreachable : kTryLater));
}

// Asks the service to send a code. The sign-in id is remembered after the service accepts,
// together with the address, and verify_code needs both; a repeated start replaces them.
void AccountService::start_sign_in(const StartSignIn& r) {
  auto id = random_id();
  if (!id) {
    error("the assistant couldn't make a sign-in id: the system's random source failed");
    shared_->account->set_notice(std::string(kTryLater));
    return;
  }
  Json body{{"app_version", shared_->app_version}, {"email", r.email}, {"signin_id", *id}};
  AccountCallResult c = call_account_service("/v1/auth/start", std::nullopt, &body);
  if (c.kind != AccountCallResult::Kind::Ok) return report_signin_failure(c);
  {
    std::lock_guard lock(shared_->thread_state_lock);
    shared_->thread_state.pending_sign_in = PendingSignIn{r.email, *id};
  }
  std::uint64_t wait = 30000;
  // The service may set the wait before another code, up to an hour: 60 becomes 60000
  // milliseconds, and 7200 is cut to 3600 seconds. Without a number it stays at 30000.
  if (c.value.is_object())
    if (auto s = c.value.find("resend_after_s"); s != c.value.end() && s->is_number())
      wait = std::min<std::uint64_t>(seconds_from_json(&*s), 3600) * 1000;
  std::uint64_t t = now_millis();
  // code_sent takes a point in time, not a duration. The sum stops at the maximum, because a
  // wrapped one would allow a new code at once.
  shared_->account->code_sent(r.email, t > UINT64_MAX - wait ? UINT64_MAX : t + wait);
}

// Exchanges the e-mailed code for a device token, then saves and publishes the sign-in. The needed
// ids are copied out under the lock, so the network call runs without it.
void AccountService::verify_code(const VerifyCode& r) {
  std::string signin_id, device_id;
  bool wrong_code = false, no_random = false;
  {
    std::lock_guard lock(shared_->thread_state_lock);
    // A code belongs to the address it was sent to. With no started sign-in or a different
    // address, the user gets the wrong-code notice and nothing is sent.
    if (!shared_->thread_state.pending_sign_in || shared_->thread_state.pending_sign_in->email != r.email) {
      wrong_code = true;
    } else {
      signin_id = shared_->thread_state.pending_sign_in->signin_id;
      // The id is made once and stays in the thread state, so a retry or a later sign-in in this
      // run is the same device for the service.
      if (!shared_->thread_state.device_id) shared_->thread_state.device_id = random_id();
      if (shared_->thread_state.device_id) device_id = *shared_->thread_state.device_id;
      else no_random = true;
    }
  }
  if (wrong_code) return shared_->account->set_notice(std::string(kWrongCode));
  if (no_random) {
    error("the assistant couldn't make a device id: the system's random source failed");
    return shared_->account->set_notice(std::string(kTryLater));
  }
  auto env = shared_->env ? shared_->env : [](const char* n) -> std::optional<std::string> {
    const char* v = std::getenv(n);
    return v ? std::optional<std::string>(v) : std::nullopt;
  };
  std::string device_name;
  // The first variable that is non-empty after cleaning gives the name. A value made up of blanks
  // or control characters falls through to the next one and finally to "Computer".
  for (const char* var : {"COMPUTERNAME", "HOSTNAME"})
    if (device_name.empty())
      if (auto v = env(var)) device_name = clean_display_text(*v, 64);
  if (device_name.empty()) device_name = "Computer";
  Json body{{"app_version", shared_->app_version}, {"code", r.code},           {"device_id", device_id},
            {"device_name", device_name},          {"email", r.email},         {"signin_id", signin_id}};
  AccountCallResult c = call_account_service("/v1/auth/verify", std::nullopt, &body);
  if (c.kind != AccountCallResult::Kind::Ok) return report_signin_failure(c);
  const std::string* token = text_of(c.value, "device_token");
  auto balance = i64_of(c.value, "balance_mcredits");
  // Token and balance are both required before anything is saved, so an incomplete reply leaves
  // the current state as it was apart from the notice.
  if (!token || !usable_token(*token) || !balance) {
    warn("the account service's sign-in reply had no usable token or balance");
    shared_->account->set_notice(std::string(kTryLater));
    return;
  }
  std::string email = r.email;
  if (const std::string* e = text_of(c.value, "email"))
    if (auto checked = check_email_address(*e)) email = *checked;
  const bool starter = c.value.value("starter", Json()) == "pending";
  std::optional<std::string> save_error;
  {
    // The store lock covers both the save and the switch to the new token. A sign-out of an older
    // token that is waiting in apply_account_error then finds the new token in the store and
    // leaves it there.
    auto store_guard = shared_->account->lock_store();
    auto saved = shared_->store->save(StoredSignIn{shared_->server, device_id, *token, email});
    if (!saved) save_error = saved.error();
    AccountView view;
    view.email = email;
    // A failed save doesn't stop the sign-in. It works from memory, and the notice says that it
    // ends with the program.
    view.notice = saved ? "Signed in." : "Signed in until Quodra closes: this computer can't keep the sign-in.";
    set_balance(view, *balance, starter);
    shared_->account->set_signed_in(*token, std::move(view));
  }
  if (save_error) warn("the assistant couldn't keep its sign-in; it lasts until the app closes: " + *save_error);
  std::lock_guard lock(shared_->thread_state_lock);
  shared_->thread_state.last_refresh = now_millis();
  shared_->thread_state.last_refresh_failed = false;
  shared_->thread_state.force_refresh = false;
  // The view built above has just the email, the notice and the balance, so a refresh follows to
  // fetch the devices, recent changes and packs. It isn't counted, so it doesn't show as busy.
  shared_->thread_state.refresh_soon = true;
  shared_->thread_state.pending_sign_in.reset();
}

// Applying SigninRequired removes the token, the view and the stored sign-in together. The refresh
// times are then reset so that the next account doesn't inherit them, while the device id stays
// for the next sign-in.
void AccountService::sign_out_locally(const std::string& token) {
  shared_->account->apply_account_error(token, AccountError{AccountErrorKind::SigninRequired, 0, {}});
  std::lock_guard lock(shared_->thread_state_lock);
  shared_->thread_state.last_refresh.reset();
  shared_->thread_state.last_refresh_failed = false;
  shared_->thread_state.expiry_refreshed.reset();
  shared_->thread_state.pending_sign_in.reset();
  shared_->thread_state.refresh_soon = false;
}

// With a device id it signs out that device and refreshes the list; without one it signs out this
// computer.
void AccountService::sign_out(const SignOut& r) {
  auto token = shared_->account->current_token();
  if (!token) return shared_->account->set_notice(std::string(kSignInText));
  Json body = r.device ? Json{{"device", *r.device}} : Json::object();
  AccountCallResult c = call_account_service("/v1/auth/signout", token, &body);
  if (r.device) {
    if (c.kind == AccountCallResult::Kind::Ok) return refresh_account();
    return report_account_failure(*token, c);
  }
  // A reply that a sign-in is needed means that the service no longer accepts the token, so it
  // counts as a finished sign-out.
  if (c.kind == AccountCallResult::Kind::Ok || c.is(AccountErrorKind::SigninRequired)) return sign_out_locally(*token);
  // If the service is paused, unreachable or failing with a 5xx status, the user is still signed
  // out here. Other errors leave the sign-in in place and are reported.
  if (c.is(AccountErrorKind::ServicePaused) || c.kind == AccountCallResult::Kind::Unreachable ||
      (c.kind == AccountCallResult::Kind::Status && c.status >= 500 && c.status <= 599)) {
    sign_out_locally(*token);
    // Set after the local sign-out, which replaces the whole view and would erase it. It uses the
    // plain setter because the token is no longer current.
    shared_->account->set_notice("Signed out on this computer. The server forgets it when its sign-in expires.");
    return;
  }
  report_account_failure(*token, c);
}

// Fetches the account and applies it if the token is still current. Without a token it returns
// early and the refresh times stay as they were.
void AccountService::refresh_account() {
  auto token = shared_->account->current_token();
  if (!token) return;
  AccountCallResult c = call_account_service("/v1/account", token, nullptr);
  std::optional<std::string> failure;
  if (c.kind == AccountCallResult::Kind::Ok) {
    if (auto reply = read_account_reply(c.value)) {
      shared_->account->apply_account_if_current(*token, *reply);
    } else {
      warn("the account service's account reply wasn't an account");
      failure = std::string(kUnreachable);
    }
  } else if (c.kind == AccountCallResult::Kind::ServiceError) {
    using K = AccountErrorKind;
    K k = c.error.kind;
    // These kinds describe the account's state and set their own credits line, so they don't count
    // as failures. Others, such as a paused service, put their sentence in the credits line and
    // are tried again after 30 seconds.
    if (k == K::SigninRequired || k == K::AccountSuspended || k == K::StarterPending || k == K::OutOfCredit ||
        k == K::UpgradeRequired)
      shared_->account->apply_account_error(*token, c.error);
    else
      failure = account_error_message(c.error);
  } else {
    failure = std::string(kUnreachable);
  }
  if (failure) shared_->account->set_credits_message_for(*token, *failure);
  std::lock_guard lock(shared_->thread_state_lock);
  // Recorded after the call, so the waiting time runs from the end of a slow request and not from
  // its start.
  shared_->thread_state.last_refresh = now_millis();
  shared_->thread_state.last_refresh_failed = failure.has_value();
}

// Fetches a checkout link and leaves it for take_checkout_url to hand out. A plain 404 without a
// known error code is reported as buying not being available yet.
void AccountService::purchase_link(const PurchaseLink& r) {
  auto token = shared_->account->current_token();
  if (!token) return shared_->account->set_notice(std::string(kSignInText));
  Json body{{"pack", r.pack}};
  AccountCallResult c = call_account_service("/v1/account/purchase-link", token, &body);
  if (c.kind == AccountCallResult::Kind::Status && c.status == 404)
    return shared_->account->set_notice_for(*token, "Buying credits isn't available yet.");
  if (c.kind != AccountCallResult::Kind::Ok) return report_account_failure(*token, c);
  const std::string* url = text_of(c.value, "url");
  if (!url || url->size() < 9 || url->size() > 2048 || url->rfind("https://", 0) != 0 || !visible_ascii(*url)) {
    warn("the account service's checkout link isn't an https page");
    return shared_->account->set_notice_for(*token, std::string(kTryLater));
  }
  shared_->account->set_checkout_url(*token, *url);
}

// Sends the application for free credits. The free text goes along just with the choice Other,
// matching the check in submit_account_action.
void AccountService::apply(const Apply& r) {
  auto token = shared_->account->current_token();
  if (!token) return shared_->account->set_notice(std::string(kSignInText));
  Json body{{"company", r.company}, {"name", r.name}, {"use", use_key(r.use)}};
  if (r.use == ApplicationUse::Other && r.other) body["other"] = *r.other;
  AccountCallResult c = call_account_service("/v1/account/application", token, &body);
  if (c.kind == AccountCallResult::Kind::Ok)
    return shared_->account->mark_applied(*token,
                                  "Your application is in. We approve each one by hand, usually within 3 working days.");
  // The decision has been made on the service's side, so a refresh brings its result into the view
  // in place of an error notice.
  if (c.is(AccountErrorKind::AlreadyDecided)) return refresh_account();
  // A locked application still exists, so it is marked as applied like a new one, and the apply
  // prompt gives way to the waiting text.
  if (c.is(AccountErrorKind::ApplicationLocked))
    return shared_->account->mark_applied(*token,
                                  "Your application can't be changed any more. We decide with the answers that we have.");
  // A 400 without a known code is taken as a problem with the answers, so the user sees the same
  // notice as for incomplete input.
  if (c.kind == AccountCallResult::Kind::Status && c.status == 400) return shared_->account->set_notice_for(*token, std::string(kApplyNotice));
  report_account_failure(*token, c);
}

}  // namespace quodra::assistant
