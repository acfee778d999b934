#pragma once
// Why a bounded installer download did not give a verified file.

#include <stdexcept>

namespace orvantis::updates {

enum class UpdateDownloadFailure { cancelled, checksum, invalidMetadata, oversized, response, timeout, truncated };

class UpdateDownloadError : public std::runtime_error {
 public:
  explicit UpdateDownloadError(UpdateDownloadFailure failure);

  UpdateDownloadFailure failure() const { return failure_; }

 private:
  UpdateDownloadFailure failure_;
};

}  // namespace orvantis::updates
