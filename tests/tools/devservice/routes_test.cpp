// The rest of the service against the running process: subscription
// downloads and their device headers, account answers, public documents,
// telemetry, and the faults switched on through the control host.

#include <gtest/gtest.h>

#include <memory>

#include "tests/tools/devservice/client_manifest.h"
#include "tests/tools/devservice/devservice_process.h"
#include "tests/tools/devservice/trusted_client.h"

namespace orvantis::testing {
namespace {

constexpr const char* kApi = "/api/v1/public";
constexpr const char* kDemoCode = "demo-7Qm2kR9xWp";

using Headers = std::map<QByteArray, QByteArray>;

// The full set of headers a download is accepted with; the tests take one away or change one to
// see it refused. Calls without an argument share one hwid, so they count as the same device and
// take one slot between them.
Headers deviceHeaders(const QByteArray& hwid = "Hw1dOfTheTestMachine01") {
  return {{"User-Agent", "orvantis/1.0"},
          {"x-hwid", hwid},
          {"x-device-os", "Windows"},
          {"x-ver-os", "Windows 11 Pro 23H2"},
          {"x-device-model", "TEST-PC"}};
}

// Takes the map by value, so the caller's set stays whole and calls can be nested.
Headers without(Headers headers, const QByteArray& name) {
  headers.erase(name);
  return headers;
}

// Replaces the header if the set has it and adds it otherwise: User-Agent is overwritten this way,
// while Content-Type comes on top of the five.
Headers with(Headers headers, const QByteArray& name, const QByteArray& value) {
  headers[name] = value;
  return headers;
}

// Runs the tests of this suite against one service process, with a new client for each test.
// TearDown() switches the faults off, but device slots, accepted invitations and the journal stay
// as a test left them. A test that depends on such state has to read it or clear it first.
class DevServiceRoutes : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { service_ = new DevServiceProcess(ORVANTIS_DEVSERVICE_PROGRAM); }
  static void TearDownTestSuite() { delete std::exchange(service_, nullptr); }

  void SetUp() override {
    // A failure here skips the test body and leaves client_ null. GoogleTest still calls
    // TearDown(), which is why that asks ready() again before it talks to the control host.
    ASSERT_TRUE(service_->ready()) << service_->errorOutput().toStdString();
    client_ = std::make_unique<TrustedClient>(service_->caPath());
  }

  void TearDown() override {
    if (service_->ready()) {
      // Faults live in the shared process, so one left on would reach into the next test.
      EXPECT_EQ(control("DELETE", "/__control/faults").status, 204);
    }
  }

  // The host is a role such as "primary" or "cdn", which base() turns into the start of the
  // address. Documents like /status.json are asked for with url(); api() puts the public API
  // prefix in between.
  std::string url(const char* host, const std::string& path) const { return service_->base(host) + path; }
  std::string api(const char* host, const std::string& path) const { return url(host, kApi + path); }

  HttpResult control(const QByteArray& method, const std::string& path, const QByteArray& body = {}) {
    // Its own client, so a fault on another host never touches the switch itself.
    TrustedClient controlClient(service_->caPath());
    return controlClient.send(method, url("control", path), body,
                              {{"X-Control-Token", QByteArray::fromStdString(service_->controlToken())}});
  }

  // The ASSERT returns from this helper only: if the service refuses the faults, the test is
  // marked failed but its body runs on without them.
  void setFaults(const char* faults) { ASSERT_EQ(control("POST", "/__control/faults", faults).status, 200); }

  // Signs in and returns the cookies as a ready Cookie header value, such as "a=1; b=2; ". A
  // refused sign-in is reported with the email and the test goes on with whatever cookies came. It
  // uses EXPECT because a fatal assertion needs a function that returns void.
  QByteArray signIn(const char* email, const char* password) {
    const HttpResult result = client_->send(
        "POST", api("primary", "/auth/login"),
        QByteArray::fromStdString(nlohmann::json{{"email", email}, {"password", password}}.dump()));
    EXPECT_EQ(result.status, 200) << email;
    QByteArray cookies;
    for (const QNetworkCookie& cookie : result.setCookies) cookies += cookie.name() + "=" + cookie.value() + "; ";
    return cookies;
  }

  // Static because SetUpTestSuite() creates it before any fixture object exists.
  static DevServiceProcess* service_;
  std::unique_ptr<TrustedClient> client_;
};

DevServiceProcess* DevServiceRoutes::service_ = nullptr;

// Each refused row differs from an accepted one in a single point, so the status can be laid to
// that point. A missing or foreign user agent gives 403, while a missing device header, an empty
// hwid or a content type on a GET gives 400. The subscription host takes the bare code, the CDN
// the code under /sub/. The row with the older hwid is accepted as a second device of the demo
// subscription.
TEST_F(DevServiceRoutes, SubscriptionDownloadNeedsTheClientAndItsDeviceHeaders) {
  const struct {
    const char* name;
    const char* host;
    std::string path;
    Headers headers;
    int status;
  } cases[] = {
      {"complete", "subscription", std::string("/") + kDemoCode, deviceHeaders(), 200},
      {"through the CDN", "cdn", std::string("/sub/") + kDemoCode, deviceHeaders(), 200},
      {"no user agent", "subscription", std::string("/") + kDemoCode, without(deviceHeaders(), "User-Agent"), 403},
      {"foreign user agent", "subscription", std::string("/") + kDemoCode,
       with(deviceHeaders(), "User-Agent", "curl/8.0"), 403},
      {"no hwid", "subscription", std::string("/") + kDemoCode, without(deviceHeaders(), "x-hwid"), 400},
      {"hwid of an older shape", "subscription", std::string("/") + kDemoCode,
       with(deviceHeaders(), "x-hwid", "2f1c6a9e-legacy"), 200},
      {"empty hwid", "subscription", std::string("/") + kDemoCode, with(deviceHeaders(), "x-hwid", ""), 400},
      {"no os", "subscription", std::string("/") + kDemoCode, without(deviceHeaders(), "x-device-os"), 400},
      {"no os version", "subscription", std::string("/") + kDemoCode, without(deviceHeaders(), "x-ver-os"), 400},
      {"no model", "subscription", std::string("/") + kDemoCode, without(deviceHeaders(), "x-device-model"), 400},
      {"with a content type", "subscription", std::string("/") + kDemoCode,
       with(deviceHeaders(), "Content-Type", "application/json"), 400},
      {"mirror with a content type", "cdn", std::string("/sub/") + kDemoCode,
       with(deviceHeaders(), "Content-Type", "text/plain"), 400},
      {"unknown code", "subscription", "/no-such-code", deviceHeaders(), 404},
      {"expired subscription", "subscription", "/expired-H2cN5sYb", deviceHeaders(), 403},
      {"code on the wrong host", "primary", std::string("/") + kDemoCode, deviceHeaders(), 404},
  };
  for (const auto& testCase : cases) {
    const HttpResult result = client_->send("GET", url(testCase.host, testCase.path), {}, testCase.headers);
    EXPECT_EQ(result.status, testCase.status) << testCase.name;
    if (testCase.status == 200) {
      // trimmed() drops a final line break, which would otherwise split off an empty fourth line.
      const QList<QByteArray> lines = result.body.trimmed().split('\n');
      EXPECT_EQ(lines.size(), 3) << testCase.name;
      for (const QByteArray& line : lines) EXPECT_TRUE(line.startsWith("vless://")) << line.toStdString();
    }
  }
}

// Fills the free slots of the demo subscription with made-up devices, then checks that one more is
// refused while a known one still gets its download. It starts from the count the service reports,
// since earlier tests may have admitted devices to the same process.
TEST_F(DevServiceRoutes, DownloadsTakeDeviceSlotsUpToTheLimit) {
  const QByteArray cookies = signIn("demo@orvantis.test", "orvantis-demo-1");
  // Asks the service on every call, so the counts before and after the downloads are both fresh.
  const auto devices = [&] { return client_->send("GET", api("primary", "/subscription/devices"), {}, {{"Cookie", cookies}}).json(); };
  const int limit = devices().value("max_count", 0);
  // A missing max_count reads as 0 and stops the test here; otherwise the loop would admit nobody
  // and the checks below would mean little.
  ASSERT_GT(limit, 0);
  int admitted = devices().value("current_count", 0);
  // With a limit of 5 and 2 devices admitted, this runs three times and adds the hwids ending in
  // a, b and c. Each must differ from the others, as a repeated one would not take a new slot.
  for (int slot = 0; admitted < limit; ++slot, ++admitted) {
    const QByteArray hwid = QByteArray("SlotFillerDevice00000") + char('a' + slot);
    ASSERT_EQ(client_->send("GET", url("subscription", std::string("/") + kDemoCode), {}, deviceHeaders(hwid)).status,
              200);
  }
  EXPECT_EQ(devices().value("current_count", 0), limit);
  EXPECT_EQ(client_->send("GET", url("subscription", std::string("/") + kDemoCode), {},
                          deviceHeaders("OneDeviceTooManyXXXXXX"))
                .status,
            403);
  // No request in this test admitted the default hwid, so it must hold a slot before the loop
  // fills the rest, as it does once the download table above has run. Asking through the CDN also
  // shows that both hosts go by the same device list.
  EXPECT_EQ(client_->send("GET", url("cdn", std::string("/sub/") + kDemoCode), {}, deviceHeaders()).status, 200)
      << "a known device keeps its slot";
  const auto listed = devices()["devices"];
  ASSERT_TRUE(listed.is_array());
  EXPECT_EQ(listed.size(), static_cast<std::size_t>(limit));
  EXPECT_EQ(listed[0].value("platform", ""), "Windows");
}

// Sends a Cyrillic model name as raw UTF-8 and an OS version with a slash and brackets, and
// expects both back unchanged. The default hwid is used on purpose: with the slots full a new
// device would be refused. If that device is already listed as TEST-PC, the download has to
// replace its stored names.
TEST_F(DevServiceRoutes, DeviceListShowsTheNamesAsTheDeviceSentThem) {
  const QByteArray cookies = signIn("demo@orvantis.test", "orvantis-demo-1");
  const QByteArray model = QStringLiteral("Рабочий ноутбук").toUtf8();
  ASSERT_EQ(client_->send("GET", url("cdn", std::string("/sub/") + kDemoCode), {},
                          with(with(deviceHeaders("Hw1dOfTheTestMachine01"), "x-device-model", model), "x-ver-os",
                               "Debian GNU/Linux 12 (bookworm)"))
                .status,
            200);
  const auto listed = client_->send("GET", api("primary", "/subscription/devices"), {}, {{"Cookie", cookies}}).json();
  // Without this flag a list that lacks the device would pass, because the check inside the loop
  // would not run.
  bool found = false;
  for (const auto& device : listed["devices"]) {
    if (device.value("device_model", "") != model.toStdString()) continue;
    found = true;
    EXPECT_EQ(device.value("os_version", ""), "Debian GNU/Linux 12 (bookworm)");
  }
  EXPECT_TRUE(found) << listed.dump();
}

// The account question goes to the primary host, but the address in the answer must be the
// subscription host's, exactly as url() builds it. The owner account is the opposite case: signed
// in, yet answered with 404 for a current subscription.
TEST_F(DevServiceRoutes, SubscriptionAnswerPointsAtTheSubscriptionHost) {
  const HttpResult demo =
      client_->send("GET", api("primary", "/subscription/current"), {}, {{"Cookie", signIn("demo@orvantis.test", "orvantis-demo-1")}});
  ASSERT_EQ(demo.status, 200);
  EXPECT_EQ(demo.json().value("url", ""), url("subscription", std::string("/") + kDemoCode));
  EXPECT_EQ(demo.json().value("status", ""), "ACTIVE");
  EXPECT_TRUE(demo.json()["expire_at"].is_string());
  const HttpResult none = client_->send("GET", api("primary", "/subscription/current"), {},
                                        {{"Cookie", signIn("owner@orvantis.test", "orvantis-owner-1")}});
  EXPECT_EQ(none.status, 404);
}

TEST_F(DevServiceRoutes, GroupProfileLivesOnTheProfilesHost) {
  const QByteArray cookies = signIn("member@orvantis.test", "orvantis-member-1");
  const HttpResult profile = client_->send("GET", api("primary", "/subscription/group/profile"), {}, {{"Cookie", cookies}});
  ASSERT_EQ(profile.status, 200);
  const std::string link = profile.json().value("subscription_url", "");
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
  // It is fatal because the code is cut out below by the prefix length: after "/g/", a link ending
  // in "/g/abc" leaves "abc".
  ASSERT_EQ(link.rfind(url("profiles", "/g/"), 0), 0u) << link;
  const HttpResult text = client_->send("GET", link, {}, deviceHeaders());
  EXPECT_EQ(text.status, 200);
  EXPECT_TRUE(text.body.startsWith("vless://")) << text.body.toStdString();
  const std::string code = link.substr(url("profiles", "/g/").size());
  EXPECT_EQ(client_->send("GET", url("subscription", "/" + code), {}, deviceHeaders()).status, 200)
      << "the same profile is a subscription like any other";
  // On this host the code counts only below /g/; the bare form belongs to the subscription host.
  EXPECT_EQ(client_->send("GET", url("profiles", "/" + code), {}, deviceHeaders()).status, 404);
}

// Reads the group and its device list as four accounts and checks that both answers give the same
// status. A null role in the table means the answer must not have the key at all, which is the
// case for the account without a group.
TEST_F(DevServiceRoutes, GroupAnswersAgreeBetweenGroupAndDevices) {
  const struct {
    const char* email;
    const char* password;
    const char* status;
    const char* role;
    std::size_t removableDevices;
  } readers[] = {
      {"owner@orvantis.test", "orvantis-owner-1", "active", "OWNER", 2},
      {"member@orvantis.test", "orvantis-member-1", "active", "MEMBER", 1},
      {"host@orvantis.test", "orvantis-host-1", "pending_provisioning", "OWNER", 0},
      {"demo@orvantis.test", "orvantis-demo-1", "solo", nullptr, 0},
  };
  for (const auto& reader : readers) {
    const QByteArray cookies = signIn(reader.email, reader.password);
    const auto group = client_->send("GET", api("primary", "/subscription/group"), {}, {{"Cookie", cookies}}).json();
    const auto devices =
        client_->send("GET", api("primary", "/subscription/group/devices"), {}, {{"Cookie", cookies}}).json();
    EXPECT_EQ(group.value("status", ""), reader.status) << reader.email;
    EXPECT_EQ(devices.value("status", ""), reader.status) << reader.email;
    EXPECT_EQ(group.contains("role"), reader.role != nullptr) << reader.email;
    // The null of the solo row must not reach the comparison, which would build a string from it.
    if (reader.role) {
      EXPECT_EQ(group.value("role", ""), reader.role) << reader.email;
    }
    std::size_t removable = 0;
    // Counts the devices this reader may remove; an entry without can_remove counts as not
    // removable. The owner is expected to have 2 and the plain member 1.
    for (const auto& device : devices["devices"]) removable += device.value("can_remove", false) ? 1 : 0;
    EXPECT_EQ(removable, reader.removableDevices) << reader.email;
    // The pending and solo accounts are left out, as the device count is compared for active
    // groups alone.
    if (group.value("status", "") == "active") {
      EXPECT_EQ(group.value("device_count", 0u), devices["devices"].size()) << reader.email;
    }
  }
  const auto capabilities = client_->send("GET", api("primary", "/capabilities")).json();
  EXPECT_EQ(capabilities.value("version", 0), 1);
  EXPECT_TRUE(capabilities["group_subscriptions_enabled"].is_boolean());
}

TEST_F(DevServiceRoutes, InvitationsReachTheInviteeOnly) {
  const QByteArray invitee = signIn("invitee@orvantis.test", "orvantis-invitee-1");
  const auto mine = client_->send("GET", api("primary", "/groups/invitations/mine"), {}, {{"Cookie", invitee}}).json();
  // Fatal, because the next line takes the first entry.
  ASSERT_EQ(mine["invitations"].size(), 1u);
  const int number = mine["invitations"][0].value("invitation_id", 0);
  const QByteArray demo = signIn("demo@orvantis.test", "orvantis-demo-1");
  EXPECT_TRUE(client_->send("GET", api("primary", "/groups/invitations/mine"), {}, {{"Cookie", demo}})
                  .json()["invitations"]
                  .empty());
  const std::string accept = "/groups/invitations/" + std::to_string(number) + "/accept";
  // The stranger tries first, while the invitation is still open, so the 404 comes from whose it
  // is and not from its being used. The invitee's success right after shows that the attempt did
  // not use it up.
  EXPECT_EQ(client_->send("POST", api("primary", accept), {}, {{"Cookie", demo}}).status, 404);
  const HttpResult accepted = client_->send("POST", api("primary", accept), {}, {{"Cookie", invitee}});
  EXPECT_EQ(accepted.status, 200);
  EXPECT_EQ(accepted.json().value("status", ""), "pending_provisioning");
  EXPECT_EQ(client_->send("POST", api("primary", accept), {}, {{"Cookie", invitee}}).status, 404) << "used up";
}

// The primary host and the CDN both serve the documents, while the connectivity check is answered
// by the subscription host as well, with 204 and no body.
TEST_F(DevServiceRoutes, PublicDocumentsAndConnectivityCheck) {
  for (const char* host : {"primary", "cdn"}) {
    const HttpResult status = client_->send("GET", url(host, "/status.json"));
    EXPECT_EQ(status.status, 200) << host;
    EXPECT_TRUE(status.json()["sluzhby"].is_array()) << host;
    const auto notices = client_->send("GET", api(host, "/notifications")).json();
    EXPECT_TRUE(notices["soobshcheniya"].is_array()) << host;
  }
  for (const char* host : {"primary", "cdn", "subscription"}) {
    const HttpResult check = client_->send("GET", url(host, "/generate_204"));
    EXPECT_EQ(check.status, 204) << host;
    EXPECT_TRUE(check.body.isEmpty()) << host;
  }
  // Device headers are sent along so that the 404 cannot be put down to their absence.
  EXPECT_EQ(client_->send("GET", url("subscription", "/status.json"), {}, deviceHeaders()).status, 404);
}

// Passes the manifest through readAsClient() and then follows the address it gives, so the
// manifest and the installer are checked against each other: the bytes served must be as many as
// the manifest states. The fatal checks guard the optionals that are dereferenced after them.
TEST_F(DevServiceRoutes, UpdateManifestVerifiesAsTheClientReadsIt) {
  for (const char* host : {"primary", "cdn"}) {
    const HttpResult answer = client_->send("GET", url(host, "/updates.json"));
    ASSERT_EQ(answer.status, 200) << host;
    const std::optional<updates::UpdateManifest> manifest = readAsClient(*service_, answer.body);
    ASSERT_TRUE(manifest) << host << ": " << answer.body.toStdString();
    ASSERT_TRUE(manifest->windows) << host;
    EXPECT_FALSE(manifest->linuxPackage) << host << ": the demo offers no Debian package";
    const HttpResult installer = client_->send("GET", manifest->windows->url.toStdString());
    EXPECT_EQ(installer.status, 200) << host;
    EXPECT_EQ(installer.body.size(), manifest->windows->size) << host;
  }
}

TEST_F(DevServiceRoutes, TelemetryIsAcceptedAndJournaled) {
  // The journal is read by position below, so entries from earlier tests have to go first.
  ASSERT_EQ(control("DELETE", "/__control/requests").status, 204);
  const QByteArray report = R"({"os":"Windows 10.0","results":[{"node":"A","protocol":"vless","ok":true}]})";
  EXPECT_EQ(client_->send("POST", api("primary", "/telemetry"), report).status, 202);
  // Well-formed JSON, but a list where the report is an object.
  EXPECT_EQ(client_->send("POST", api("primary", "/telemetry"), "[]").status, 422);
  EXPECT_EQ(client_->send("GET", api("cdn", "/t?v=1&os=w&net=wifi&ok=1&nd=A&pr=vless&probe=tcp")).status, 204);
  // The version alone is not enough; the same address with the result fields is accepted above.
  EXPECT_EQ(client_->send("GET", api("cdn", "/t?v=1")).status, 422);
  EXPECT_EQ(client_->send("GET", api("primary", "/t?ok=1&nd=A&pr=vless")).status, 404) << "CDN only";
  EXPECT_TRUE(client_->send("GET", api("primary", "/net-info")).json().contains("asn"));

  const auto journal = control("GET", "/__control/requests").json()["requests"];
  ASSERT_GE(journal.size(), 2u);
  EXPECT_EQ(journal[0].value("route", ""), "/api/v1/public/telemetry");
  EXPECT_EQ(journal[0].value("body", ""), report.toStdString());
  // Refused requests are journaled too: entry 0 is the accepted report, entry 1 the refused "[]"
  // and entry 2 the first CDN request. Adding a request above shifts these positions.
  EXPECT_EQ(journal[2].value("query", ""), "v=1&os=w&net=wifi&ok=1&nd=A&pr=vless&probe=tcp");
}

TEST_F(DevServiceRoutes, ControlHostNeedsItsToken) {
  TrustedClient stranger(service_->caPath());
  EXPECT_EQ(stranger.send("GET", url("control", "/__control/faults")).status, 403);
  // This fault names neither host nor route, so if it had been taken despite the wrong token, the
  // plain request below could show it.
  EXPECT_EQ(stranger.send("POST", url("control", "/__control/faults"), R"([{"status":500}])",
                          {{"X-Control-Token", "guessed"}})
                .status,
            403);
  EXPECT_EQ(client_->send("GET", url("primary", "/status.json")).status, 200) << "no fault was switched on";
  // Sent with the right token, so the 400 is about the content: 900 is no HTTP status.
  EXPECT_EQ(control("POST", "/__control/faults", R"([{"status": 900}])").status, 400);
  EXPECT_EQ(client_->send("GET", url("primary", "/__control/faults")).status, 404) << "not on the service hosts";
}

// The first fault is bound to one host and to two answers, so the third request there gets the
// real document again. The second names no host and no status: it reaches the CDN too, and
// replaces the body while the status stays 200.
TEST_F(DevServiceRoutes, StatusAndBodyFaultsReplaceTheAnswerForTheirTimes) {
  setFaults(R"([{"host": "primary", "route": "/status.json", "status": 502,
                 "body": "<html>bad gateway</html>", "content_type": "text/html", "times": 2}])");
  for (int i = 0; i < 2; ++i) {
    const HttpResult faulty = client_->send("GET", url("primary", "/status.json"));
    EXPECT_EQ(faulty.status, 502);
    EXPECT_EQ(faulty.body, "<html>bad gateway</html>");
  }
  EXPECT_EQ(client_->send("GET", url("cdn", "/status.json")).status, 200) << "other hosts keep working";
  EXPECT_EQ(client_->send("GET", url("primary", "/status.json")).status, 200) << "the fault ran out";

  setFaults(R"([{"route": "/status.json", "body": "not json"}])");
  const HttpResult wrongBody = client_->send("GET", url("cdn", "/status.json"));
  EXPECT_EQ(wrongBody.status, 200);
  EXPECT_EQ(wrongBody.body, "not json");
}

TEST_F(DevServiceRoutes, StallOutlastsTheClientsTimeout) {
  setFaults(R"([{"host": "primary", "route": "/api/v1/public/auth/me", "stall": true}])");
  // The last argument, 1500, is the client's own time limit, set here so that the test does not
  // wait long on a route that gives no answer. Status 0 stands for no HTTP answer at all.
  const HttpResult stalled = client_->send("GET", api("primary", "/auth/me"), {}, {}, 1500);
  EXPECT_EQ(stalled.status, 0);
  EXPECT_EQ(stalled.error, QNetworkReply::OperationCanceledError) << "ended by the transfer time-out";
  EXPECT_EQ(client_->send("GET", api("primary", "/capabilities")).status, 200) << "only that route stalls";
}

TEST_F(DevServiceRoutes, ResetAndRefusalAreTransportFailures) {
  setFaults(R"([{"host": "cdn", "route": "/status.json", "reset": true}])");
  const HttpResult reset = client_->send("GET", url("cdn", "/status.json"));
  EXPECT_EQ(reset.status, 0);
  // Qt may report the broken connection under either code, so both are accepted.
  EXPECT_TRUE(reset.error == QNetworkReply::RemoteHostClosedError || reset.error == QNetworkReply::UnknownNetworkError)
      << reset.error;

  setFaults(R"([{"host": "primary", "refuse": true}])");
  // A new client has no open connection to reuse, so its request has to connect, and that is the
  // step the fault refuses.
  TrustedClient fresh(service_->caPath());
  const HttpResult refused = fresh.send("GET", url("primary", "/status.json"));
  EXPECT_EQ(refused.error, QNetworkReply::ConnectionRefusedError);
  // Cleared within the test, since the last check needs the port open again. The control host can
  // still be reached because the fault names the primary host alone.
  ASSERT_EQ(control("DELETE", "/__control/faults").status, 204);
  TrustedClient again(service_->caPath());
  EXPECT_EQ(again.send("GET", url("primary", "/status.json")).status, 200) << "the same port serves again";
}

// The client hands back the 302 itself instead of following it, which lets the test read the
// Location and the cookie.
TEST_F(DevServiceRoutes, RedirectFaultCarriesASessionCookie) {
  setFaults(R"([{"route": "/api/v1/public/auth/me", "status": 302, "location": "https://127.0.0.1/elsewhere",
                 "session_cookies_for": "demo@orvantis.test"}])");
  const HttpResult redirect = client_->send("GET", api("primary", "/auth/me"));
  EXPECT_EQ(redirect.status, 302);
  EXPECT_EQ(redirect.header("Location"), "https://127.0.0.1/elsewhere");
  ASSERT_TRUE(redirect.cookie("access_token"));
  // The fault covers the very route asked next, so it has to go before the cookie can be tried on
  // the real answer.
  ASSERT_EQ(control("DELETE", "/__control/faults").status, 204);
  const QByteArray cookie = "access_token=" + redirect.cookie("access_token")->value();
  EXPECT_EQ(client_->send("GET", api("primary", "/auth/me"), {}, {{"Cookie", cookie}}).status, 200)
      << "a live session, so a client that stored it would be signed in";
}

// Checks that a late answer comes through whole; the time it took is not measured.
TEST_F(DevServiceRoutes, DelayedAnswerStillArrives) {
  setFaults(R"([{"route": "/generate_204", "delay_ms": 300}])");
  const HttpResult late = client_->send("GET", url("subscription", "/generate_204"));
  EXPECT_EQ(late.status, 204);
}

}  // namespace
}  // namespace orvantis::testing
