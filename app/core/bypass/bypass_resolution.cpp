/*
 * Turns the stored site list into the networks one connection routes past the tunnel. Each entry
 * is read again: networks go straight into a set, names are looked up in batches with a time limit
 * for each. The addresses found go through the same reader, which gives them their /32 form, so
 * repeats from either source merge in the set. Whatever fails is logged and skipped.
 */
#include "app/core/bypass/bypass_resolution.h"

#include <QHostInfo>

#include <QCoroSignal>

#include <memory>
#include <set>
#include <vector>

#include "app/core/bypass/bypass_entry.h"
#include "app/core/foundation/async_helpers.h"
#include "app/core/foundation/debug_log.h"
#include "app/core/foundation/latch.h"

namespace orvantis::bypass {

QCoro::Task<QStringList> lookUpIpv4Addresses(QString name) {
  auto done = std::make_shared<Latch>();
  auto found = std::make_shared<QStringList>();
  // The callback shares ownership of the latch and the list, so both stay alive for as long as it
  // may still run. A failed lookup carries no addresses and ends as an empty list.
  QHostInfo::lookupHost(name, done.get(), [done, found](const QHostInfo& info) {
    for (const QHostAddress& address : info.addresses()) {
      if (address.protocol() == QAbstractSocket::IPv4Protocol) found->append(address.toString());
    }
    done->fire();
  });
  co_await qCoro(done.get(), &Latch::firedNow);
  co_return *found;
}

QCoro::Task<QStringList> resolveBypassNetworks(QStringList entries, Ipv4Lookup lookup, BypassLookupLimits limits) {
  std::set<QString> networks;
  QStringList names;
  for (const QString& stored : entries) {
    const std::optional<BypassEntry> entry = readBypassEntry(stored);
    if (!entry) {
      debugLine(QStringLiteral("bypass: entry %1 left out, it does not read").arg(stored));
    } else if (entry->kind == BypassEntry::Kind::network) {
      networks.insert(entry->text);
    } else {
      names.append(entry->text);
    }
  }
  // With 20 names and 8 in parallel, the batches hold 8, 8 and 4. `parallel` must be above zero,
  // or `first` would never advance.
  for (qsizetype first = 0; first < names.size(); first += limits.parallel) {
    const QStringList batch = names.mid(first, limits.parallel);
    std::vector<QCoro::Task<Bounded<QStringList>>> lookups;
    // QCoro tasks start when called, so filling the vector before the first await makes the batch
    // run side by side. The next batch waits for the slowest name of this one.
    for (const QString& name : batch) lookups.push_back(withTimeout(lookup(name), limits.perName));
    for (qsizetype index = 0; index < batch.size(); ++index) {
      const Bounded<QStringList> answer = co_await std::move(lookups[static_cast<std::size_t>(index)]);
      if (answer.timedOut || answer.error || !answer.value || answer.value->isEmpty()) {
        debugLine(QStringLiteral("bypass: name %1 did not resolve").arg(batch[index]));
        continue;
      }
      for (const QString& address : *answer.value) {
        const std::optional<BypassEntry> host = readBypassEntry(address);
        if (host && host->kind == BypassEntry::Kind::network) networks.insert(host->text);
      }
    }
  }
  QStringList result(networks.begin(), networks.end());
  if (result.size() > limits.maxNetworks) {
    debugLine(QStringLiteral("bypass: %1 networks, the first %2 kept").arg(result.size()).arg(limits.maxNetworks));
    result = result.mid(0, limits.maxNetworks);
  }
  co_return result;
}

}  // namespace orvantis::bypass
