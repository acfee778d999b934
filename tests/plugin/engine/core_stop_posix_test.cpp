// A stop while a start is still waiting for its core: the start gives up at
// once instead of the stop waiting behind it. The "core" here is a program
// that runs and never listens, so the start would otherwise wait out its
// whole serving deadline (ten seconds).

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <thread>

#include "plugin/engine/core_service.h"
#include "plugin/engine/v2ray_manager.h"

namespace orvantis::engine {
namespace {

using namespace std::chrono_literals;

constexpr char kConfig[] = R"({"inbounds": [{"protocol": "socks", "listen": "127.0.0.1", "port": 10808}]})";

TEST(CoreStopTest, AStopDuringAStartEndsItAtOnce) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "orvantis-core-stop-test";
  std::filesystem::create_directories(folder);
  const std::filesystem::path core = folder / "silent-core";
  std::ofstream(core) << "#!/bin/sh\nexec sleep 60\n";
  std::filesystem::permissions(core, std::filesystem::perms::owner_all);

  V2rayManager manager(std::make_unique<CoreService>(core), std::nullopt);
  std::future<bool> started =
      std::async(std::launch::async, [&] { return manager.Start(kConfig, true, {}, TunnelBackend::kBuiltIn); });
  // Let the start reach its wait for the core's listener.
  ASSERT_EQ(started.wait_for(500ms), std::future_status::timeout);

  std::future<void> stopped = std::async(std::launch::async, [&] { manager.Stop(); });
  ASSERT_EQ(stopped.wait_for(5s), std::future_status::ready) << "the stop waited behind the start";
  ASSERT_EQ(started.wait_for(1s), std::future_status::ready);
  EXPECT_FALSE(started.get());
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace orvantis::engine
