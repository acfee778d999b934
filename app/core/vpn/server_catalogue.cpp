/*
 * Keeps the server list, its groups and the selection in step with one subscription text.
 * setSubscription and restore both turn a text into a new state and hand it to apply, which
 * regroups the servers, settles the selection and announces the change. Preferences receive a
 * digest and a path for the selection, while the text goes to the secret store through writes_.
 * startupApproved waits for that queue before it reads the store, so it judges the latest text.
 */
#include "app/core/vpn/server_catalogue.h"

#include "app/core/diagnostics/error_capture.h"
#include "app/core/foundation/preferences_store.h"
#include "app/core/foundation/text_digest.h"
#include "app/core/secrets/secrets.h"
#include "app/core/share_links/subscription_format_error.h"

namespace orvantis::vpn {
namespace {

// Earlier versions kept the selected share link itself, credential and all.
constexpr char kLegacySelectedKey[] = "orvantis.server.selected";
constexpr char kSelectedDigestKey[] = "orvantis.server.selectedDigest";
constexpr char kSelectedPathKey[] = "orvantis.server.selectedPath";

}  // namespace

ServerCatalogue::ServerCatalogue(PreferencesStore& preferences, ServiceHosts hosts,
                                 secrets::SecretContext* secrets)
    : preferences_(preferences), hosts_(std::move(hosts)), secrets_(secrets) {}

// The pointer comes from a lookup in groups_, so it must not be held across apply or clear, which
// replace them.
const links::ShareLinkEntry* ServerCatalogue::selected() const {
  const catalogue::ServerOption* option = catalogue::selectedOption(groups_, state_.selection.link);
  return option != nullptr ? &option->link() : nullptr;
}

void ServerCatalogue::setSubscription(const QString& text) {
  catalogue::SubscriptionUpdate update = catalogue::applySubscription(state_, text.toStdString(), hosts_);
  // Thrown before apply, so the servers, the selection and the stored text all stay as they were.
  if (update.error) throw links::SubscriptionFormatError(links::SubscriptionFormatError::Reason::kUnsupported);
  apply(std::move(update.state));
  std::function<QCoro::Task<>()> keeping = [this, text] { return keep(text); };
  writes_.run<void>(std::move(keeping));
}

void ServerCatalogue::apply(catalogue::CatalogueState state) {
  state_ = std::move(state);
  groups_ = catalogue::groupServers(state_.profiles, hosts_);
  // Needs the new groups_, because the selection is settled against them; replaced goes out last
  // so that listeners read the new list and selection together.
  rememberSelection();
  emit replaced();
}

// The text is taken by value: the coroutine may wait for the store long after the caller's string
// is gone.
QCoro::Task<> ServerCatalogue::keep(QString text) {
  if (secrets_ == nullptr) co_return;
  // A refused write keeps the text for the run and marks storage degraded;
  // it is never written in the clear.
  try {
    auto keeping =
        secrets::storeSecret(*secrets_, secrets::kSubscriptionKey, preferences_, secrets::kSubscriptionLegacy, text);
    co_await std::move(keeping);
  } catch (...) {
    recordUncaught(std::current_exception());
  }
}

void ServerCatalogue::clear() {
  state_ = {};
  groups_.clear();
  preferences_.remove(kLegacySelectedKey);
  preferences_.remove(kSelectedDigestKey);
  preferences_.remove(kSelectedPathKey);
  emit cleared();
  if (secrets_ == nullptr) return;
  std::function<QCoro::Task<>()> forget = [this]() -> QCoro::Task<> {
    try {
      auto forgetting =
          secrets::forgetSecret(*secrets_, secrets::kSubscriptionKey, preferences_, secrets::kSubscriptionLegacy);
      co_await std::move(forgetting);
    } catch (...) {
      recordUncaught(std::current_exception());
    }
  };
  // Queued behind earlier writes, so a keep still waiting cannot put the text back after its
  // deletion.
  writes_.run<void>(std::move(forget));
}

bool ServerCatalogue::select(const QString& link) {
  if (state_.selection.link == link) return false;
  state_.selection.link = link;
  rememberSelection();
  return true;
}

void ServerCatalogue::rememberSelection() {
  state_.selection = catalogue::rememberSelection(groups_, state_.selection);
  // A part that is missing leaves its earlier key in preferences; clear is what removes the keys.
  if (state_.selection.link) preferences_.setString(kSelectedDigestKey, textDigest(*state_.selection.link));
  if (state_.selection.path) preferences_.setString(kSelectedPathKey, *state_.selection.path);
}

QCoro::Task<bool> ServerCatalogue::startupApproved() {
  if (!startupApproval_ || secrets_ == nullptr) co_return true;
  const std::optional<QString> approved = co_await startupApproval_();
  if (!approved) co_return false;
  // Drained after the approval has arrived, so changes queued while it was awaited are in the
  // store before the read.
  co_await writes_.drained();
  auto reading = secrets::readSecret(*secrets_, secrets::kSubscriptionKey, preferences_, secrets::kSubscriptionLegacy);
  std::optional<QString> stored;
  try {
    stored = co_await std::move(reading);
  } catch (...) {
    recordUncaught(std::current_exception());
  }
  // A failed read leaves `stored` empty and so counts as not approved, the same as a differing
  // text.
  co_return stored&& textDigest(*stored) == *approved;
}

QCoro::Task<> ServerCatalogue::restore() {
  state_.selection = {.link = std::nullopt,
                      .path = preferences_.getString(kSelectedPathKey),
                      .linkDigest = preferences_.getString(kSelectedDigestKey)};
  // A legacy link overrides the digest read above. The digest is written before the old key is
  // removed, so stopping in between loses nothing.
  if (const std::optional<QString> legacy = preferences_.getString(kLegacySelectedKey)) {
    state_.selection.linkDigest = textDigest(*legacy);
    preferences_.setString(kSelectedDigestKey, *state_.selection.linkDigest);
    preferences_.remove(kLegacySelectedKey);
  }
  // The selection then waits as digest and path, with no link, until a subscription is set.
  if (secrets_ == nullptr) co_return;
  try {
    const std::optional<QString> text =
        co_await secrets::readSecret(*secrets_, secrets::kSubscriptionKey, preferences_, secrets::kSubscriptionLegacy);
    if (text && !text->isEmpty()) {
      catalogue::SubscriptionUpdate update = catalogue::applySubscription(state_, text->toStdString(), hosts_);
      // Goes to apply rather than setSubscription, which would write back the text just read and
      // throw on an unsupported one.
      if (!update.error) apply(std::move(update.state));
    }
  } catch (...) {
    // The servers come back once the store answers again.
    recordUncaught(std::current_exception());
  }
}

}  // namespace orvantis::vpn
