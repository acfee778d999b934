#include "plugin/system/native_program_catalogue.h"

namespace orvantis {
namespace {

class NativeProgramCatalogue final : public ProgramCatalogue {
 public:
  std::vector<platform::InstalledProgram> List() override { return platform::ListPrograms(); }
  platform::PickedExecutable PickExecutable(void* ownerWindow) override {
    return platform::PickExecutable(ownerWindow);
  }
};

}  // namespace

std::shared_ptr<ProgramCatalogue> MakeNativeProgramCatalogue() { return std::make_shared<NativeProgramCatalogue>(); }

}  // namespace orvantis
