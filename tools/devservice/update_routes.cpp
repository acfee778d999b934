// The published update: the signed manifest, its installers and the
// download page the client opens when it cannot update by itself, on the
// primary and the CDN host alike so a client can fall back to either.

#include "tools/devservice/json_answers.h"
#include "tools/devservice/route_support.h"
#include "tools/devservice/routes.h"
#include "tools/devservice/update_manifest.h"

namespace orvantis::devservice {
namespace {

std::string htmlEscaped(const std::string& text) {
  std::string escaped;
  for (const char c : text) {
    switch (c) {
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '&':
        escaped += "&amp;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

// A plain page linking every published installer.
std::string downloadPage(const std::optional<UpdateRelease>& release) {
  std::string page = "<!doctype html><meta charset=\"utf-8\"><title>Orvantis downloads</title><h1>Orvantis</h1><ul>";
  if (!release || release->entries.empty()) page += "<li>No version is published.</li>";
  if (release) {
    for (const UpdateEntry& entry : release->entries) {
      const std::string version = entry.published.value("version", std::string());
      page += "<li><a href=\"" + htmlEscaped(entry.path) + "\">" + htmlEscaped(entry.platform + " " + version) +
              "</a></li>";
    }
  }
  return page + "</ul>";
}

}  // namespace

void addUpdateRoutes(Router& router, ServiceState& state) {
  router.add({"GET", "/updates.json", kApiHosts, [&state](const RouteCall&) {
                const auto manifest = signedUpdateManifest(state);
                if (!manifest) return detailAnswer(404, "No update published");
                return textAnswer(200, *manifest, "application/json");
              }});
  router.add({"GET", "/dl/{file}", kApiHosts, [&state](const RouteCall& call) {
                const UpdateEntry* entry = state.data.update ? state.data.update->entryAt(call.request.path) : nullptr;
                if (entry == nullptr) return detailAnswer(404, "Not Found");
                return textAnswer(200, entry->bytes, "application/octet-stream");
              }});
  router.add({"GET", "/download", kApiHosts, [&state](const RouteCall&) {
                return textAnswer(200, downloadPage(state.data.update), "text/html; charset=utf-8");
              }});
}

}  // namespace orvantis::devservice
