/*
 * Follows an error through its nested causes and collects where each DiagnosticError among them
 * was thrown.
 */
#include "app/core/diagnostics/diagnostic_error.h"

#include <algorithm>

namespace orvantis {

namespace {

// Null when the error carries no nested exception, which ends the walk in throwSites().
std::exception_ptr nestedCause(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::nested_exception& nested) {
    return nested.nested_ptr();
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

std::vector<DiagnosticLocation> throwSites(const std::exception_ptr& error) {
  std::vector<DiagnosticLocation> sites;
  std::exception_ptr current = error;
  // An error without a throw site adds nothing to the list but still uses up one of the levels.
  for (int depth = 0; current && depth < kCauseDepthLimit; ++depth) {
    try {
      std::rethrow_exception(current);
    } catch (const DiagnosticError& own) {
      sites.push_back(DiagnosticLocation::of(own.thrownAt()));
    } catch (...) {
    }
    current = nestedCause(current);
  }
  std::reverse(sites.begin(), sites.end());
  return sites;
}

}  // namespace orvantis
