#pragma once
// The service's published notices, from GET /notifications.

#include <QString>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace orvantis::api {

// Most important first.
enum class NoticeImportance { danger, warn, info };

struct Notice {
  std::int64_t id = 0;
  NoticeImportance importance = NoticeImportance::info;
  QString title;
  QString body;
  std::optional<QString> actionLabel;
  std::optional<QString> actionUrl;

  // The notices of a `soobshcheniya` value: not a list gives none; elements
  // without an integer `id` and text `title` and `body` are skipped; the
  // rest sorted by importance.
  static std::vector<Notice> listFrom(const nlohmann::json& value);

  friend bool operator==(const Notice&, const Notice&) = default;
};

}  // namespace orvantis::api
