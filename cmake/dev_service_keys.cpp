// Built and run by CMake while configuring a dev build: makes the keys the
// local service keeps in its state folder (the ones its first start would
// make) and writes their public halves to public-keys.json, so the build can
// compile in the keys of the service it will talk to. Keys already there are
// kept. Uses the service's own key code, so the files are exactly its format.

#include <exception>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "app/core/base64/base64.h"
#include "tools/devservice/key_material.h"
#include "tools/devservice/private_file.h"

namespace devservice = orvantis::devservice;
namespace base64 = orvantis::base64;
namespace fs = std::filesystem;

namespace {

std::string keptPublicKey(const fs::path& file, const std::string& type) {
  devservice::PkeyPtr key;
  if (auto pem = devservice::readWholeFile(file)) {
    key = devservice::parsePrivateKeyPem(*pem);
  } else {
    key = devservice::generateKey(type);
    devservice::writePrivateFile(file, devservice::privateKeyPem(key.get()));
  }
  return base64::encode(devservice::rawPublicKey(key.get()), base64::Alphabet::urlSafe, base64::Padding::without);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: dev_service_keys STATE_DIR\n";
    return 2;
  }
  try {
    const fs::path folder = fs::absolute(argv[1]);
    fs::create_directories(folder);
    const nlohmann::ordered_json publicKeys = {
        {"sealing_public_key", keptPublicKey(folder / "sealing-key.pem", "X25519")},
        {"update_keys",
         {{"primary", keptPublicKey(folder / "update-primary-key.pem", "ED25519")},
          {"rescue", keptPublicKey(folder / "update-rescue-key.pem", "ED25519")}}},
        {"ca", (folder / "ca.pem").string()}};
    devservice::writePrivateFile(folder / "public-keys.json", publicKeys.dump(2) + "\n");
    return 0;
  } catch (const std::exception& failure) {
    std::cerr << "dev_service_keys: " << failure.what() << "\n";
    return 1;
  }
}
