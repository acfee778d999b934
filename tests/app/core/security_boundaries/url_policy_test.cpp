// Which subscription, update and message links are trusted, for a build with
// plain host names and for the dev build whose hosts carry ports.

#include "app/core/security_boundaries/url_policy.h"

#include <gtest/gtest.h>

namespace orvantis::security {
namespace {

const ServiceHosts kHosts{.cdn = "cdn.orvantis.example", .subscription = "sub.orvantis.example", .siteDomain = "orvantis.example"};
const ServiceHosts kDevHosts{.cdn = "127.0.0.2:47443", .subscription = "127.0.0.1:47444", .siteDomain = "127.0.0.1:47443"};

struct LinkCase {
  const char* link;
  bool accepted;
};

void expectVerdicts(bool (*policy)(const QString&, const ServiceHosts&), const ServiceHosts& hosts,
                    std::initializer_list<LinkCase> cases) {
  for (const LinkCase& testCase : cases) {
    EXPECT_EQ(policy(QString::fromUtf8(testCase.link), hosts), testCase.accepted) << testCase.link;
  }
}

TEST(UrlPolicySubscription, AcceptsCodesOnTheSubscriptionHostAndUnderSubOnTheCdn) {
  expectVerdicts(&UrlPolicy::subscription, kHosts,
                 {
                     {"https://sub.orvantis.example/AbC123", true},
                     {"https://sub.orvantis.example/a/b-c_d", true},
                     {"  https://sub.orvantis.example/AbC123\n", true},  // trimmed
                     {"HTTPS://SUB.Orvantis.EXAMPLE/AbC123", true},      // scheme and host in any case
                     {"https://cdn.orvantis.example/sub/AbC123", true},
                     {"https://cdn.orvantis.example/abc", false},
                     {"https://cdn.orvantis.example/subx/abc", false},
                     {"https://cdn.orvantis.example/Sub/abc", false},
                     {"https://cdn.orvantis.example/sub%2Fabc", false},  // an escaped slash is no folder
                     {"https://cdn.orvantis.example/", false},
                     {"https://orvantis.example/AbC123", false},  // the site is not a subscription host
                 });
}

TEST(UrlPolicySubscription, RefusesAnyLooseForm) {
  expectVerdicts(&UrlPolicy::subscription, kHosts,
                 {
                     {"http://sub.orvantis.example/abc", false},
                     {"https:/sub.orvantis.example/abc", false},
                     {"sub.orvantis.example/abc", false},
                     {"https://sub.orvantis.example:443/abc", false},  // even the default port
                     {"https://sub.orvantis.example:8443/abc", false},
                     {"https://sub.orvantis.example:/abc", false},
                     {"https://sub.orvantis.example/abc?x=1", false},
                     {"https://sub.orvantis.example/abc?", false},
                     {"https://sub.orvantis.example/abc#top", false},
                     {"https://sub.orvantis.example/abc#", false},
                     {"https://user@sub.orvantis.example/abc", false},
                     {"https://user:pw@sub.orvantis.example/abc", false},
                     {"https://@sub.orvantis.example/abc", false},
                     {"https://sub.orvantis.example", false},
                     {"https://sub.orvantis.example/", false},
                     {"https://sub.orvantis.example/%2F", false},
                     {"https://sub.orvantis.example//evil.example/abc", false},
                     {"https://sub.orvantis.example/a\\b", false},
                     {"https://sub.orvantis.example/a%5Cb", false},
                     {"https://sub.orvantis.example/a/../b", false},
                     {"https://sub.orvantis.example/./abc", false},
                     {"https://sub.orvantis.example/a/%2e%2e/b", false},
                     {"https://sub.orvantis.example/a b", false},
                     {"", false},
                     {"   ", false},
                 });
}

TEST(UrlPolicySubscription, RefusesOtherHostsDressedAsTheService) {
  expectVerdicts(&UrlPolicy::subscription, kHosts,
                 {
                     {"https://evil.example/abc", false},
                     {"https://sub.orvantis.example.evil.example/abc", false},
                     {"https://evilsub.orvantis.example/abc", false},
                     {"https://sub.orvantis.example./abc", false},
                     {"https://evil.example/sub.orvantis.example/abc", false},
                     {"https://sub.orvantis.example@evil.example/abc", false},
                     {"https://evil.example\\@sub.orvantis.example/abc", false},
                     {"https://evil.example#@sub.orvantis.example/abc", false},
                 });
}

TEST(UrlPolicySubscription, DevHostsMatchTheirConfiguredPortExactly) {
  expectVerdicts(&UrlPolicy::subscription, kDevHosts,
                 {
                     {"https://127.0.0.1:47444/AbC123", true},
                     {"https://127.0.0.2:47443/sub/AbC123", true},
                     {"https://127.0.0.1/AbC123", false},        // the port is part of the host
                     {"https://127.0.0.1:47445/AbC123", false},  // another port
                     {"https://127.0.0.1:047444/AbC123", false},  // the same number written otherwise
                     {"https://127.0.0.1:47443/AbC123", false},  // the primary host
                     {"https://127.0.0.2:47443/AbC123", false},  // CDN outside /sub/
                     {"https://127.0.0.1:47444:47444/AbC123", false},
                 });
}

TEST(UrlPolicyUpdate, AcceptsTheManifestAndInstallersOnTheSiteAndCdn) {
  expectVerdicts(&UrlPolicy::update, kHosts,
                 {
                     {"https://orvantis.example/updates.json", true},
                     {"https://cdn.orvantis.example/updates.json", true},
                     {"https://orvantis.example/dl/setup.exe", true},
                     {"https://orvantis.example/dl/app.apk", true},
                     {"https://orvantis.example/dl/orvantis-1.2.3-setup.exe", true},
                     {"https://orvantis.example/dl/orvantis-1.2-setup.exe", true},
                     {"https://orvantis.example/dl/orvantis-10.20.30.40.apk", true},
                     {"https://orvantis.example/dl/orvantis_1.2.3_amd64.deb", true},  // Debian's own naming
                     {"https://sub.orvantis.example/updates.json", false},            // not an update host
                     {"https://evil.example/updates.json", false},
                 });
}

TEST(UrlPolicyUpdate, RefusesEveryOtherPath) {
  expectVerdicts(&UrlPolicy::update, kHosts,
                 {
                     {"https://orvantis.example/dl/orvantis-1-setup.exe", false},  // one version part
                     {"https://orvantis.example/dl/orvantis-1.2.3.4.5-setup.exe", false},
                     {"https://orvantis.example/dl/orvantis-1.2.3.exe", false},
                     {"https://orvantis.example/dl/orvantis_1.2.3_i386.deb", false},
                     {"https://orvantis.example/dl/orvantis-1.2.3_amd64.deb", false},
                     {"https://orvantis.example/dl/orvantis-1.2.3-setup.msi", false},
                     {"https://orvantis.example/dl/orvantis-v1.2.3-setup.exe", false},
                     {"https://orvantis.example/dl/Orvantis-1.2.3-setup.exe", false},  // case matters
                     {"https://orvantis.example/dl/Setup.exe", false},
                     {"https://orvantis.example/dl%2Fsetup.exe", false},
                     {"https://orvantis.example/dl/orvantis-%EF%BC%91.2-setup.exe", false},  // full-width digit
                     {"https://orvantis.example/dl/setup.exe/", false},
                     {"https://orvantis.example/dl/sub/setup.exe", false},
                     {"https://orvantis.example/Updates.json", false},
                     {"https://orvantis.example/updates.json/", false},
                     {"https://orvantis.example//updates.json", false},
                     {"https://orvantis.example/x/../updates.json", false},
                     {"https://orvantis.example/updates.json?v=2", false},
                     {"https://orvantis.example/updates.json#x", false},
                     {"https://orvantis.example:443/updates.json", false},
                     {"http://orvantis.example/updates.json", false},
                 });
}

TEST(UrlPolicyUpdate, DevHostsMatchTheirConfiguredPortExactly) {
  expectVerdicts(&UrlPolicy::update, kDevHosts,
                 {
                     {"https://127.0.0.1:47443/updates.json", true},
                     {"https://127.0.0.2:47443/dl/orvantis-0.1.0-setup.exe", true},
                     {"https://127.0.0.1/updates.json", false},
                     {"https://127.0.0.1:47444/updates.json", false},  // the subscription host
                 });
}

TEST(UrlPolicyMessageAction, AnyPageOfTheSiteOrCdnOnly) {
  expectVerdicts(&UrlPolicy::messageAction, kHosts,
                 {
                     {"https://orvantis.example/maintenance", true},
                     {"https://orvantis.example/offer?from=app#terms", true},  // a page, so it may have both
                     {"https://cdn.orvantis.example/notes/42", true},
                     {"https://orvantis.example", true},
                     {"http://orvantis.example/maintenance", false},
                     {"https://sub.orvantis.example/page", false},  // the subscription host serves no pages
                     {"https://orvantis.example.evil.example/page", false},
                     {"https://orvantis.example@evil.example/page", false},
                     {"https://evil.example/?to=orvantis.example", false},
                     {"javascript:alert(1)", false},
                     {"", false},
                 });
  expectVerdicts(&UrlPolicy::messageAction, kDevHosts,
                 {
                     {"https://127.0.0.1:47443/maintenance", true},
                     {"https://127.0.0.1/maintenance", false},
                 });
}

}  // namespace
}  // namespace orvantis::security
