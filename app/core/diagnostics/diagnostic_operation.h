#pragma once

// One logical operation whose records (start, outcome) share an incident
// number. The number is always fresh and random, never given by a caller.

#include <string>
#include <string_view>

namespace orvantis {

class DiagnosticOperation {
 public:
  // A fresh incident number from the system's secure random source.
  DiagnosticOperation();

  // 24 lowercase hexadecimal digits.
  const std::string& incident() const { return incident_; }

 private:
  std::string incident_;
};

// Whether text has the incident number's form.
bool isIncident(std::string_view text);

}  // namespace orvantis
