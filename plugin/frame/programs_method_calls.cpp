// The method table of the `orvantis/prilozheniya` channel: the installed
// programs, listed off the UI thread, and the executable dialog.

#include <utility>

#include "plugin/frame/tessel_vless_plugin.h"

namespace orvantis {
namespace {

channel::Value ToValue(const platform::InstalledProgram& program) {
  return channel::Map{
      {"id", program.id},
      {"name", program.name},
      {"icon", program.icon.empty() ? channel::Value() : channel::Value(program.icon)},
      {"exists", program.exists},
      {"source", program.source},
  };
}

}  // namespace

void TesselVlessPlugin::HandleProgramsCall(const channel::MethodCall& call, MethodResult result) {
  const std::shared_ptr<ProgramCatalogue> programs = services_.programs;
  if (programs == nullptr) {
    result.NotImplemented();
  } else if (call.method == "spisok") {
    // Walking the Start menu, the registry and game folders takes seconds; the
    // worker belongs to this object, whose destruction waits for it.
    auto shared = std::make_shared<MethodResult>(std::move(result));
    const bool queued = programWorkers_.Submit([this, programs, shared] {
      std::vector<platform::InstalledProgram> list = programs->List();
      PostAnswer([shared, list = std::move(list)] {
        channel::List rows;
        rows.reserve(list.size());
        for (const platform::InstalledProgram& program : list) rows.push_back(ToValue(program));
        shared->Success(channel::Value(std::move(rows)));
      });
    });
    if (!queued) shared->Error(kBusy, kBusyMessage);
  } else if (call.method == "vybratExe") {
    // Modal over the application's window: the UI thread waits in the dialog.
    const platform::PickedExecutable picked = programs->PickExecutable(windowHandle_);
    switch (picked.outcome) {
      case platform::PickOutcome::kPicked:
        result.Success(ToValue(picked.program));
        break;
      case platform::PickOutcome::kCancelled:
        result.Success();
        break;
      case platform::PickOutcome::kNotOnThisSystem:
        result.NotImplemented();
        break;
    }
  } else {
    result.NotImplemented();
  }
}

}  // namespace orvantis
