#pragma once
// A file only the current user can read, removed again with its owner object.

#include <string>
#include <string_view>

namespace orvantis::xray_compat {

class PrivateTempFile {
 public:
  // Creates "<$TMPDIR or /tmp>/<prefix>XXXXXX<suffix>" with mode 0600 and
  // writes `contents`; throws std::runtime_error when that fails.
  PrivateTempFile(std::string_view prefix, std::string_view suffix, std::string_view contents);
  ~PrivateTempFile();
  PrivateTempFile(const PrivateTempFile&) = delete;
  PrivateTempFile& operator=(const PrivateTempFile&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace orvantis::xray_compat
