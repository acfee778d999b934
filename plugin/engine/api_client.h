#pragma once
// Queries a running core's statistics interface by running the core program
// once more with its `api statsquery` command. Every query has a deadline.

#include <filesystem>
#include <string>

#include "plugin/engine/core_stats.h"

namespace orvantis::engine {

class ApiClient {
 public:
  // `address` is host:port of the statistics interface.
  ApiClient(std::filesystem::path corePath, std::string address)
      : corePath_(std::move(corePath)), address_(std::move(address)) {}

  // False when the query could not run, failed or ran out of time; the
  // caller then keeps the counters it had.
  bool GetStats(CounterMap& counters) const;
  // The first line of the core's version output; empty on failure.
  std::string GetVersion() const;

 private:
  std::filesystem::path corePath_;
  std::string address_;
};

}  // namespace orvantis::engine
