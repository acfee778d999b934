/*
 * Flattens the catalogue into a list of entries and lets a few worker coroutines draw from it
 * until it is used up or the caller says stop. The workers share one Sweep, which holds the next
 * index and a result slot for each entry, so results keep catalogue order whichever server
 * finishes first.
 */
#include "app/core/probes/probe_all.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "app/core/probes/probe_result.h"

namespace orvantis::probes {
namespace {

// Borrowed pointers: the groups passed to probeAll must stay alive and unchanged until its task
// ends.
struct Entry {
  const catalogue::ServerGroup* group;
  const catalogue::ServerOption* option;
};

struct Sweep {
  std::vector<Entry> entries;
  std::size_t next = 0;
  std::vector<std::optional<ServerDelay>> results;
  MeasureServer measure;
  ProbeAllOptions options;
};

// Turns an exception into -1, so one failing server does not end its worker and leave the rest of
// the list to the others.
QCoro::Task<int> delayOf(const Sweep& sweep, const catalogue::ServerOption& option) {
  try {
    co_return co_await sweep.measure(option);
  } catch (...) {
    co_return -1;
  }
}

QCoro::Task<> worker(std::shared_ptr<Sweep> sweep) {
  while (sweep->options.shouldContinue() && sweep->next < sweep->entries.size()) {
    // The index is claimed before the first co_await, so another worker resumed in the meantime
    // takes the next entry.
    const std::size_t index = sweep->next++;
    const Entry entry = sweep->entries[index];
    const int delay = co_await delayOf(*sweep, *entry.option);
    const bool ok = isUsableDelay(delay);
    const QString url = QString::fromStdString(entry.option->link().url);
    // Asked again because the run may have been stopped during the measurement. The result is
    // still stored below, but no longer announced.
    if (sweep->options.shouldContinue()) sweep->options.onEach(url, delay);
    sweep->results[index] = ServerDelay{delay, url,
                                        Measurement{.node = entry.group->name(),
                                                    .protocol = entry.option->reportName(),
                                                    .probe = QStringLiteral("node"),
                                                    .ok = ok,
                                                    .delayMs = ok ? std::optional<int>(delay) : std::nullopt,
                                                    .error = std::nullopt}};
  }
}

}  // namespace

QCoro::Task<std::vector<ServerDelay>> probeAll(const std::vector<catalogue::ServerGroup>& groups,
                                               MeasureServer measure, ProbeAllOptions options) {
  auto sweep = std::make_shared<Sweep>();
  for (const catalogue::ServerGroup& group : groups) {
    for (const catalogue::ServerOption& option : group.options()) sweep->entries.push_back({&group, &option});
  }
  sweep->results.resize(sweep->entries.size());
  sweep->measure = std::move(measure);
  sweep->options = std::move(options);

  // Tasks start at once, so the workers run side by side; awaiting them in turn only collects them.
  std::vector<QCoro::Task<>> workers;
  // Two servers start two workers, ten start four, and an empty catalogue starts none.
  const auto count = std::min<std::size_t>(kProbeWorkers, sweep->entries.size());
  for (std::size_t i = 0; i < count; ++i) workers.push_back(worker(sweep));
  for (QCoro::Task<>& running : workers) co_await std::move(running);

  std::vector<ServerDelay> measured;
  for (std::optional<ServerDelay>& result : sweep->results) {
    // A slot is still empty when its entry was not taken before the stop.
    if (result) measured.push_back(std::move(*result));
  }
  co_return measured;
}

}  // namespace orvantis::probes
