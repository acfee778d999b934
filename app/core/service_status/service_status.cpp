/*
 * Turns the body of the status document into an overall state and a list of components. Parsing is
 * forgiving: each list entry is converted on its own, and one that lacks a required member is
 * dropped without spoiling the rest. The overall state is read last, because it counts only when
 * at least one component came through.
 */
#include "app/core/service_status/service_status.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace orvantis::service_status {
namespace {

std::optional<QString> textMember(const nlohmann::json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return std::nullopt;
  return QString::fromStdString(found->get<std::string>());
}

// A missing name compares unequal to each literal, so it ends as unknown just like an unfamiliar
// one.
Overall overallNamed(const std::optional<QString>& name) {
  if (name == u"vsyo_horosho") return Overall::allGood;
  if (name == u"chastichno") return Overall::partial;
  if (name == u"beda") return Overall::outage;
  return Overall::unknown;
}

std::optional<Component> componentOf(const nlohmann::json& member) {
  // The key must be there as text, but its value is not kept.
  if (!member.is_object() || !textMember(member, "klyuch")) return std::nullopt;
  const std::optional<QString> name = textMember(member, "imya");
  const std::optional<QString> state = textMember(member, "sostoyanie");
  if (!name || !state) return std::nullopt;
  std::optional<QString> englishName = textMember(member, "imya_en");
  if (englishName && englishName->isEmpty()) englishName.reset();  // an empty name is no name
  // Only the exact text "up" counts as up; another state, even an unfamiliar one, is reported as
  // down.
  Component component{.name = *name, .englishName = std::move(englishName), .up = *state == u"up"};
  const auto seconds = member.find("sekund");
  // A missing or non-numeric duration does not reject the component but leaves zero seconds; 90.7
  // gives 90.
  if (seconds != member.end() && seconds->is_number() && std::isfinite(seconds->get<double>())) {
    component.seconds = static_cast<qint64>(std::trunc(seconds->get<double>()));
  }
  return component;
}

}  // namespace

std::vector<Component> ServiceStatus::down() const {
  std::vector<Component> found;
  for (const Component& component : components) {
    if (!component.up) found.push_back(component);
  }
  return found;
}

std::optional<ServiceStatus> ServiceStatus::parse(const QByteArray& body) {
  // With exceptions turned off, broken JSON yields a discarded value, which is not an object, so
  // the next line handles both cases.
  const nlohmann::json document = nlohmann::json::parse(body.toStdString(), nullptr, false);
  if (!document.is_object()) return std::nullopt;
  ServiceStatus status;
  if (const auto list = document.find("sluzhby"); list != document.end() && list->is_array()) {
    for (const nlohmann::json& member : *list) {
      if (std::optional<Component> component = componentOf(member)) status.components.push_back(*component);
    }
  }
  if (!status.components.empty()) status.overall = overallNamed(textMember(document, "obshchee"));
  // The fetch time is still a null date here; StatusController::refresh sets it.
  return status;
}

}  // namespace orvantis::service_status
