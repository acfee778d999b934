#pragma once
// The installed programs as the plugin lists them, and the executable dialog:
// the plugin's own (Windows) or, where the plugin has none, the application's.

#include <QString>

#include <functional>

#include "app/core/bypass/installed_programs.h"
#include "host/method_channel.h"

namespace orvantis::bypass {

class PluginInstalledPrograms : public InstalledProgramsSource {
 public:
  // The chosen file's path; empty when cancelled.
  using LocalPicker = std::function<QString()>;

  // `host` outlives this. `localPicker` shows the application's dialog when
  // the plugin answers that it has none.
  PluginInstalledPrograms(host::PluginHost& host, LocalPicker localPicker);

  QCoro::Task<std::optional<QList<ProgramRow>>> list() override;
  QCoro::Task<std::optional<CatalogueEntry>> pickExecutable() override;

 private:
  host::MethodChannel channel_;
  LocalPicker localPicker_;
};

}  // namespace orvantis::bypass
