#pragma once
// What the probe controller measures and chooses on: the connection
// controller's catalogue, selection and measurement operations.

#include <QString>

#include <QCoroTask>

#include <optional>
#include <vector>

#include "app/core/catalogue/server_option.h"
#include "app/core/probes/measurement.h"
#include "app/core/probes/probe_all.h"
#include "app/core/probes/stability.h"

namespace orvantis::probes {

class ProbeSubject {
 public:
  virtual ~ProbeSubject() = default;

  virtual const std::vector<catalogue::ServerGroup>& groups() const = 0;
  virtual std::optional<QString> selectedLink() const = 0;
  virtual int selectionGeneration() const = 0;
  virtual bool connectionOn() const = 0;
  // The delay of one server's full configuration through a temporary core.
  virtual QCoro::Task<int> measureDelay(QString serverConfig) = 0;
  virtual QCoro::Task<std::vector<ServerDelay>> probeAll(ProbeAllOptions options) = 0;
  virtual QCoro::Task<std::vector<Measurement>> probeAllLayers() = 0;
  virtual QCoro::Task<Measurement> measureBaseline() = 0;
  virtual void report(std::vector<Measurement> measurements) = 0;
  virtual StabilityMap localStability() const = 0;
  // The stability path of a server.
  virtual QString pathKeyOf(const catalogue::ServerOption& option) const = 0;
  // A choice that holds only while nobody selected since `seenSelectionGeneration`.
  virtual void selectAutomatically(const QString& link, int seenSelectionGeneration) = 0;
};

}  // namespace orvantis::probes
