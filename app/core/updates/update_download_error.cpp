/*
 * Gives each download failure kind a fixed text for what(), while failure() keeps the kind itself
 * for code that must branch on it.
 */
#include "app/core/updates/update_download_error.h"

namespace orvantis::updates {
namespace {

const char* failureName(UpdateDownloadFailure failure) {
  switch (failure) {
    case UpdateDownloadFailure::cancelled:
      return "update download cancelled";
    case UpdateDownloadFailure::checksum:
      return "update download checksum mismatch";
    case UpdateDownloadFailure::invalidMetadata:
      return "update entry without a valid size or hash";
    case UpdateDownloadFailure::oversized:
      return "update download larger than announced";
    case UpdateDownloadFailure::response:
      return "update download refused by the server";
    case UpdateDownloadFailure::timeout:
      return "bounded update timeout";
    case UpdateDownloadFailure::truncated:
      return "update download shorter than announced";
  }
  // Only a value outside the enumerators gets here. The switch has no default label, so a compiler
  // can warn when a new kind has no case.
  return "update download failed";
}

}  // namespace

UpdateDownloadError::UpdateDownloadError(UpdateDownloadFailure failure)
    : std::runtime_error(failureName(failure)), failure_(failure) {}

}  // namespace orvantis::updates
