#pragma once
// The servers the connection can use and which one is selected: built from
// the subscription text, which is kept in the protected store and restored
// at start, and the selection, which outlives subscription updates and
// restarts by its digest and path key. Also decides whether the stored
// subscription is the one the account load approved at start.

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>
#include <vector>

#include "app/core/catalogue/server_grouping.h"
#include "app/core/catalogue/subscription_state.h"
#include "app/core/foundation/serial_chain.h"

namespace orvantis {
class PreferencesStore;
}
namespace orvantis::secrets {
struct SecretContext;
}

namespace orvantis::vpn {

class ServerCatalogue : public QObject {
  Q_OBJECT

 public:
  // Without `secrets` the subscription lives for the run only.
  ServerCatalogue(PreferencesStore& preferences, ServiceHosts hosts, secrets::SecretContext* secrets);

  // The remembered selection and the stored subscription, once at start. An
  // unreadable store is not an empty one: nothing is rewritten.
  QCoro::Task<> restore();

  // Builds the servers from a subscription text, carries the selection over
  // and keeps the text in the protected store; a text that gives no servers
  // throws and changes nothing.
  void setSubscription(const QString& text);
  void clear();
  // Completes once the subscription changes asked for so far are in the
  // protected store (or failed there); never throws.
  QCoro::Task<> stored() { return writes_.drained(); }

  // Selects `link` and remembers it; false when it was selected already.
  bool select(const QString& link);

  const std::vector<links::ShareLinkEntry>& profiles() const { return state_.profiles; }
  const std::vector<catalogue::ServerGroup>& groups() const { return groups_; }
  const std::optional<QString>& selectedLink() const { return state_.selection.link; }
  const links::ShareLinkEntry* selected() const;

  // The digest (lower-case hex SHA-256) of the subscription the account load
  // approved at start, none when it approved none.
  using StartupApproval = std::function<QCoro::Task<std::optional<QString>>()>;
  void setStartupApproval(StartupApproval approval) { startupApproval_ = std::move(approval); }
  // With an approval set: whether the stored subscription is the approved one.
  QCoro::Task<bool> startupApproved();

 signals:
  // A new list of servers (the selection may have moved with it).
  void replaced();
  // No servers and no selection any more.
  void cleared();

 private:
  void apply(catalogue::CatalogueState state);
  void rememberSelection();
  QCoro::Task<> keep(QString text);

  PreferencesStore& preferences_;
  ServiceHosts hosts_;
  secrets::SecretContext* secrets_;
  catalogue::CatalogueState state_;
  std::vector<catalogue::ServerGroup> groups_;
  // Writes and deletions of the stored subscription, in the order they were asked for.
  SerialChain writes_;
  StartupApproval startupApproval_;
};

}  // namespace orvantis::vpn
