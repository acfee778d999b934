// The built plugin file itself: its one export registers a working plugin.

#include <gtest/gtest.h>

#include "channel/plugin_registrar.h"
#include "tests/support/shared_library.h"
#include "tests/support/test_host.h"

namespace orvantis::testing {
namespace {

TEST(PluginLibrary, ExportRegistersThePluginChannels) {
  SharedLibrary library(ORVANTIS_PLUGIN_FILE);
  ASSERT_TRUE(library.loaded()) << ORVANTIS_PLUGIN_FILE;
  auto entry = reinterpret_cast<OrvantisPluginRegisterFunction>(
      library.Symbol("TesselVlessPluginRegisterWithRegistrar"));
  ASSERT_NE(entry, nullptr);

  TestHost host;
  entry(host.registrar());
  entry(host.registrar());  // a second registration on the same registrar is ignored

  const int init = host.Call("tessel_vless", "initializeVless", channel::Map{});
  ASSERT_TRUE(host.RunUntil([&] { return host.Answered(init); }));
  const channel::Envelope answer = host.Answer(init);
  ASSERT_TRUE(answer.success);
  EXPECT_EQ(answer.result, channel::Value(channel::Map{{"status_generation", true}}));

  const int listen = host.Call("tessel_vless/status", "listen");
  ASSERT_TRUE(host.RunUntil([&] { return host.Answered(listen); }));
  EXPECT_EQ(host.Events("tessel_vless/status").size(), 1u);
}

}  // namespace
}  // namespace orvantis::testing
