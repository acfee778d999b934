// Any text: the manifest check never throws or crashes, and whatever it
// accepts has a sequence of at least the minimum and a signature that verifies
// (with random input, nothing should ever be accepted).

#include <cstdint>
#include <cstdlib>

#include "app/core/updates/update_manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvantis;
  // RFC 8032's first Ed25519 test key; the fuzzer holds no private key.
  static const updates::UpdateKeys keys{.primary = "11qYAYKxCrfVS_7TyWQHOg7hcvPapiMlrwIaaPcHURo",
                                        .rescue = "11qYAYKxCrfVS_7TyWQHOg7hcvPapiMlrwIaaPcHURo"};
  static const ServiceHosts hosts{.primary = "api.orvantis.example",
                                  .cdn = "cdn.orvantis.example",
                                  .subscription = "sub.orvantis.example",
                                  .siteDomain = "orvantis.example"};
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const std::int64_t minimum = static_cast<std::int64_t>(size % 4);
  const auto manifest = updates::UpdateManifest::parseSecure(text, minimum, keys, hosts);
  if (manifest) std::abort();
  return 0;
}
