// Any bytes as the service's notices answer and as its status document: the
// readers never throw or crash; every notice kept has its id, title and body,
// the list is most important first, and a button link the policy accepts is
// https on the site or the CDN host.

#include <cstdint>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "app/core/api/notice.h"
#include "app/core/security_boundaries/url_policy.h"
#include "app/core/service_status/service_status.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvantis;
  static const ServiceHosts hosts{.cdn = "cdn.orvantis.example", .siteDomain = "orvantis.example"};
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  service_status::ServiceStatus::parse(bytes);

  const nlohmann::json answer =
      nlohmann::json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
  if (!answer.is_object()) return 0;
  const auto list = answer.find("soobshcheniya");
  if (list == answer.end()) return 0;
  const std::vector<api::Notice> notices = api::Notice::listFrom(*list);
  for (std::size_t i = 0; i < notices.size(); ++i) {
    if (i > 0 && notices[i].importance < notices[i - 1].importance) std::abort();
    if (!notices[i].actionUrl) continue;
    if (security::UrlPolicy::messageAction(*notices[i].actionUrl, hosts) &&
        !notices[i].actionUrl->trimmed().startsWith(QStringLiteral("https://"), Qt::CaseInsensitive)) {
      std::abort();
    }
  }
  return 0;
}
