/*
 * Tests the rewriting of a V2Ray version banner into an Xray one, and the empty result for text
 * that does not have the expected form.
 */
#include "tools/xray-compat/version_text.h"

#include <gtest/gtest.h>

namespace orvantis::xray_compat {
namespace {

TEST(VersionText, MapsV2rayMinorToXrayPatchAndKeepsTheBuild) {
  // The minor number becomes the last part: 4.34.0 gives 1.8.34, and 4.5.12 gives 1.8.5 with the
  // 12 dropped. The tagline is present even when the input has only its first line.
  EXPECT_EQ(XrayVersionText("V2Ray 4.34.0 (user) 20230518-074445 (go1.19.8 linux/amd64)\n"
                            "A unified platform for anti-censorship.\n"),
            "Xray 1.8.34 (Xray, Penetrates Everything.) Custom (go1.19.8 linux/amd64)\n"
            "A unified platform for anti-censorship.\n");
  EXPECT_EQ(XrayVersionText("V2Ray 4.5.12 (V2Fly) (go1.20 linux/arm64)"),
            "Xray 1.8.5 (Xray, Penetrates Everything.) Custom (go1.20 linux/arm64)\n"
            "A unified platform for anti-censorship.\n");
}

TEST(VersionText, RejectsOtherBanners) {
  // The last entry shows that the banner has to start the text: a single leading newline is enough
  // to refuse it.
  for (const char* output : {"", "V2Ray 4.34 (go1.19.8 linux/amd64)", "V2Ray 4.34.0 no build",
                             "Xray 1.8.4 (Xray, Penetrates Everything.) Custom (go1.21 linux/amd64)",
                             "\nV2Ray 4.34.0 (user) (go1.19.8 linux/amd64)"}) {
    EXPECT_FALSE(XrayVersionText(output).has_value()) << output;
  }
}

}  // namespace
}  // namespace orvantis::xray_compat
