// Prints how long the bundled AdBlock filter takes to load (once per
// process, so measured once) and one applyAdBlock on a full-tunnel
// configuration. Floors: the lists' bytes read and hashed alone; the same
// configuration parsed and written back. Not a test: it asserts nothing.

#include <QCryptographicHash>
#include <QFile>

#include <chrono>
#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "app/core/adblock/adblock_filter.h"
#include "app/core/adblock/apply_adblock.h"
#include "app/core/adblock/bundled_lists.h"
#include "app/core/vpn_config/prepare_config.h"
#include "bench/figures.h"

namespace {

using Clock = std::chrono::steady_clock;
using orvantis::adblock::AdBlockFilter;

// Keeps fractions, so 1500 microseconds give 1.5; the steady clock never runs backwards, so a
// measured time is not negative.
double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The floor for the filter load: the same files read whole and hashed, with no name parsed. The
// hash is dropped, as only its cost counts. Gives -1 when a list cannot be opened, which no real
// measurement can give.
double ReadAndHashLists() {
  const Clock::time_point start = Clock::now();
  for (const orvantis::adblock::PinnedList& list : orvantis::adblock::bundledAdBlockLists()) {
    QFile file(list.path);
    if (!file.open(QIODevice::ReadOnly)) return -1;
    QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
  }
  return MsSince(start);
}

// A small client configuration, used only as text: main starts no core with it.
const char kServer[] = R"({
  "inbounds": [{"tag": "in_proxy", "listen": "127.0.0.1", "port": 10807, "protocol": "socks",
                "settings": {"auth": "noauth", "udp": true}}],
  "outbounds": [{"tag": "proxy", "protocol": "vless",
                 "settings": {"vnext": [{"address": "vpn.example.net", "port": 443, "users": [{"id": "u1"}]}]}},
                {"tag": "direct", "protocol": "freedom"}]})";

}  // namespace

int main() {
  const double floorLoad = ReadAndHashLists();
  Clock::time_point start = Clock::now();
  // The first load call in the process, so this is the one that pays for the work; nothing may
  // load the filter before the clock starts.
  const AdBlockFilter& filter = AdBlockFilter::load();
  const double load = MsSince(start);
  std::printf("AdBlock filter: %zu names\n", filter.names().size());
  // atMost sets a flat goal in milliseconds: a load of 200 misses 150 however slow the floor was.
  orvantis::bench::printBesideFloor("AdBlock filter load", load, "read and hash the lists", floorLoad,
                                    orvantis::bench::Goal::atMost(150));

  // The enabled adapter is what makes this the full-tunnel case. Preparing the configuration stays
  // outside both timings below.
  orvantis::vpn::NativeTunOptions adapter;
  adapter.enabled = true;
  const std::string config = orvantis::vpn::prepareCoreConfig(kServer, 0, true, adapter);
  start = Clock::now();
  // ordered_json keeps the keys in their written order. The text is kept because its length is the
  // "before" size printed below, so that figure counts the two-space indentation.
  const std::string floorText = nlohmann::ordered_json::parse(config).dump(2);
  const double floorApply = MsSince(start);
  start = Clock::now();
  // Starts from the same config as the floor, so the two times differ only by what applyAdBlock
  // does beyond, or other than, one parse and one write.
  const std::string applied = orvantis::adblock::applyAdBlock(config, filter, {"example.org"});
  const double apply = MsSince(start);
  std::printf("AdBlock configuration: %zu bytes before, %zu after\n", floorText.size(), applied.size());
  orvantis::bench::printBesideFloor("applyAdBlock (full tunnel)", apply, "parse and write the configuration",
                                    floorApply, orvantis::bench::Goal::atMost(20));
  return 0;
}
