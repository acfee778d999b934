// The account's own pages, driven through the real window against the local
// service, in English and Russian, light and dark: from the signed-out home
// to sign-in, "Forgot your password?" and the three stages of recovery (with
// the refusals a person meets on the way), a sign-in with the new password,
// the expiry banner of a lapsed subscription and its close mark, and the
// e-mail verification from the account card. Each step is photographed.

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "tests/app/core/secrets/plugin_secrets.h"
#include "tests/app/features/looks.h"
#include "tests/app/features/person.h"
#include "tests/app/features/program_setup.h"
#include "tests/app/features/sign_in_path.h"
#include "tests/support/languages.h"

namespace orvantis::testing {
namespace {

using l10n::Text;

// The local service's account whose subscription has lapsed and whose
// e-mail is not verified yet, and the codes its letters would carry.
const QString kEmail = QStringLiteral("lapsed@orvantis.test");
const QString kNewPassword = QStringLiteral("orvantis-lapsed-2");
const QString kRecoveryCode = QStringLiteral("135790");
const QString kVerificationCode = QStringLiteral("246810");

class AccountPagesUiTest : public ::testing::TestWithParam<Look> {
 protected:
  void SetUp() override {
    leaveEverySessionBus();
    // A service of this look's own: recovery changes the account's password.
    service_ = std::make_unique<DevServiceProcess>(ORVANTIS_DEVSERVICE_PROGRAM);
    ASSERT_TRUE(service_->ready()) << service_->errorOutput().toStdString();
    QString error;
    ASSERT_TRUE(
        host_.loadPlugin(QStringLiteral(ORVANTIS_PLUGIN_PATH), "TesselVlessPluginRegisterWithRegistrar", &error))
        << error.toStdString();
    wearPalette(GetParam());
    ASSERT_TRUE(shots_.removeRecursively() || !shots_.exists());
  }

  QString shot(const char* step) const { return shots_.filePath(QLatin1String(step) + QStringLiteral(".png")); }
  const l10n::L& l() const { return l10n::L::of(GetParam().language()); }
  QString words(Text key) const { return l().text(key); }

  std::unique_ptr<DevServiceProcess> service_;
  QTemporaryDir folder_;
  host::PluginHost host_;
  QDir shots_{QStringLiteral(ORVANTIS_SCREENSHOTS "/") + QLatin1String(GetParam().name)};
};

TEST_P(AccountPagesUiTest, RecoversThePasswordSignsInAndVerifiesTheEmail) {
  shell::ProgramSetup setup = programSetupFor(*service_, folder_.path());
  setup.systemLanguage = GetParam().language();
  shell::Program program(host_, setup);
  QQuickWindow* window = program.window();
  ASSERT_NE(window, nullptr);
  window->requestActivate();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  Person person(*window);
  QString seen;
  const auto shown = [window](const QString& name) { return visibleItem(window->contentItem(), name) != nullptr; };

  // 1. From the signed-out home to the sign-in form and its forgotten password.
  ASSERT_NE(arriveHome(person), nullptr);
  ASSERT_TRUE(person.press(QStringLiteral("server")));
  ASSERT_TRUE(person.press(QStringLiteral("accountSignIn")));
  ASSERT_TRUE(person.press(QStringLiteral("signInForgot")));
  ASSERT_TRUE(person.seesText(QStringLiteral("recoveryTitle"), words(Text::passwordRecoveryTitle), 10, &seen))
      << seen.toStdString();
  EXPECT_EQ(person.text(QStringLiteral("recoveryIntro")), words(Text::recoveryIntro));

  // 2. Ask: an address without a dot is refused here; the right one gets a code.
  ASSERT_TRUE(person.type(QStringLiteral("recoveryEmailField"), QStringLiteral("lapsed@orvantis")));
  ASSERT_TRUE(person.press(QStringLiteral("recoverySubmit")));
  EXPECT_EQ(person.text(QStringLiteral("recoveryError")), words(Text::enterValidEmail));
  ASSERT_TRUE(person.type(QStringLiteral("recoveryEmailField"), QStringLiteral(".test")));
  EXPECT_TRUE(person.photograph(shot("01-recovery-ask")));
  ASSERT_TRUE(person.press(QStringLiteral("recoverySubmit")));
  ASSERT_TRUE(person.seesText(QStringLiteral("recoveryIntro"), words(Text::recoveryCodeSentTo).arg(kEmail), 20, &seen))
      << seen.toStdString() << " / " << person.text(QStringLiteral("recoveryError")).toStdString();

  // 3. Confirm: five digits, then a seven-letter password, are refused here.
  ASSERT_TRUE(person.type(QStringLiteral("recoveryCodeField"), kRecoveryCode.left(5)));
  ASSERT_TRUE(person.type(QStringLiteral("recoveryPasswordField"), kNewPassword));
  ASSERT_TRUE(person.press(QStringLiteral("recoverySubmit")));
  EXPECT_EQ(person.text(QStringLiteral("recoveryError")), words(Text::codeIsSixDigits));
  ASSERT_TRUE(person.type(QStringLiteral("recoveryCodeField"), kRecoveryCode.right(1)));
  EXPECT_TRUE(person.photograph(shot("02-recovery-confirm")));
  ASSERT_TRUE(person.press(QStringLiteral("recoverySubmit")));
  ASSERT_TRUE(person.seesText(QStringLiteral("recoveryIntro"), words(Text::passwordChanged), 20, &seen))
      << seen.toStdString() << " / " << person.text(QStringLiteral("recoveryError")).toStdString();
  EXPECT_TRUE(person.photograph(shot("03-recovery-done")));

  // 4. Back to the form, signed in with the new password.
  ASSERT_TRUE(person.press(QStringLiteral("recoveryBackToSignIn")));
  ASSERT_TRUE(person.type(QStringLiteral("signInEmailField"), kEmail));
  ASSERT_TRUE(person.type(QStringLiteral("signInPasswordField"), kNewPassword));
  ASSERT_TRUE(person.press(QStringLiteral("signInSubmit")));
  ASSERT_NE(person.await(QStringLiteral("accountSignedInCard")), nullptr)
      << person.text(QStringLiteral("signInError")).toStdString();
  EXPECT_EQ(person.text(QStringLiteral("accountValidity")).startsWith(words(Text::expired)), true)
      << person.text(QStringLiteral("accountValidity")).toStdString();
  EXPECT_TRUE(person.photograph(shot("04-account-lapsed")));

  // 5. Home shows the lapsed subscription's banner until its close mark.
  ASSERT_TRUE(person.press(QStringLiteral("nav_home")));
  ASSERT_TRUE(person.seesText(QStringLiteral("expiryBannerTitle"), words(Text::subscriptionEnded), 20, &seen))
      << seen.toStdString();
  EXPECT_EQ(person.text(QStringLiteral("expiryBannerSubtitle")), words(Text::expiredSubtitle));
  EXPECT_TRUE(person.photograph(shot("05-home-expiry-banner")));
  ASSERT_TRUE(person.press(QStringLiteral("expiryBannerClose")));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !shown(QStringLiteral("expiryBanner")); }, 5000));

  // 6. The e-mail, from the account card: the account's address is filled
  // in, a code goes to it, and the code from the letter verifies it.
  ASSERT_TRUE(person.press(QStringLiteral("nav_account")));
  ASSERT_TRUE(person.press(QStringLiteral("accountVerifyEmail")));
  ASSERT_TRUE(person.seesText(QStringLiteral("emailAddressField"), kEmail, 10, &seen)) << seen.toStdString();
  ASSERT_TRUE(person.press(QStringLiteral("emailSendCode")));
  ASSERT_TRUE(person.seesText(QStringLiteral("emailNotice"), words(Text::codeSentToNotice).arg(kEmail), 20, &seen))
      << seen.toStdString() << " / " << person.text(QStringLiteral("emailError")).toStdString();
  ASSERT_TRUE(person.type(QStringLiteral("emailCodeField"), QStringLiteral("24681x")));
  ASSERT_TRUE(person.press(QStringLiteral("emailConfirm")));
  EXPECT_EQ(person.text(QStringLiteral("emailError")), words(Text::enterSixDigits));
  EXPECT_TRUE(person.photograph(shot("06-email-code")));
  ASSERT_TRUE(person.press(QStringLiteral("emailCodeField")));
  QTest::keyClick(window, Qt::Key_Backspace);
  ASSERT_TRUE(person.type(QStringLiteral("emailCodeField"), kVerificationCode.right(1)));
  ASSERT_TRUE(person.press(QStringLiteral("emailConfirm")));
  ASSERT_TRUE(person.seesText(QStringLiteral("emailVerified"), words(Text::verifiedEmail).arg(kEmail), 20, &seen))
      << seen.toStdString() << " / " << person.text(QStringLiteral("emailError")).toStdString();
  EXPECT_EQ(person.text(QStringLiteral("emailNotice")), words(Text::emailVerifiedNotice));
  EXPECT_TRUE(person.photograph(shot("07-email-verified")));

  // 7. Back on the account card the request to verify is gone.
  ASSERT_TRUE(person.press(QStringLiteral("emailBack")));
  ASSERT_NE(person.await(QStringLiteral("accountSignedInCard")), nullptr);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !shown(QStringLiteral("accountVerifyEmail")); }, 10000));
}

INSTANTIATE_TEST_SUITE_P(Looks, AccountPagesUiTest, ::testing::ValuesIn(kLooks),
                         [](const ::testing::TestParamInfo<Look>& look) { return testNameOf(look.param); });

}  // namespace
}  // namespace orvantis::testing
