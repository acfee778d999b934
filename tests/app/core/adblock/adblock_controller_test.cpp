// The person's changes to ad blocking, one after another, with the bundled lists.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <string>
#include <vector>

#include "app/core/adblock/adblock_controller.h"
#include "app/core/adblock/adblock_errors.h"
#include "app/core/foundation/preferences_store.h"
#include "tests/app/core/secrets/caught.h"

namespace orvantis::adblock {
namespace {

// Drives an AdBlockController against a preferences file in a temporary folder. A test starts
// changes as coroutine tasks, waits for them, then compares what the changed signal published,
// what the controller holds and what loads back from the store. The members depend on their order
// of declaration: the folder must exist before the store gets its path, and the store before the
// controller takes it.
class AdBlockControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    // Takes a copy of the settings at each signal, so published is a history in order and not just
    // the last state.
    QObject::connect(&controller, &AdBlockController::changed, [this] { published.push_back(controller.settings()); });
  }
  QTemporaryDir folder;
  PreferencesStore preferences{folder.filePath(QStringLiteral("preferences.json"))};
  AdBlockController controller{preferences};
  std::vector<AdBlockSettings> published;
};

TEST_F(AdBlockControllerTest, ChangesAskedForTogetherRunInTurnAndAFailedOneDoesNotStopTheNext) {
  // All five tasks are started before any is waited for, so the order of these calls is the order
  // the changes must run in.
  QCoro::Task<> on = controller.setEnabled(true);
  QCoro::Task<> add = controller.addException(QStringLiteral(" Ads.Example. "));
  QCoro::Task<> again = controller.addException(QStringLiteral("ads.example"));
  QCoro::Task<> other = controller.addException(QStringLiteral("b.example"));
  QCoro::Task<> remove = controller.removeException(QStringLiteral("B.EXAMPLE"));
  // The last change is waited for first; if it overtook the others, the history below would
  // differ.
  QCoro::waitFor(std::move(remove));
  QCoro::waitFor(std::move(on));
  QCoro::waitFor(std::move(add));
  QCoro::waitFor(std::move(again));
  QCoro::waitFor(std::move(other));

  // One entry per change: the repeated "ads.example" publishes again with nothing altered, and
  // "B.EXAMPLE" removes "b.example" because names are compared in normalized form.
  const std::vector<AdBlockSettings> expected = {
      {.enabled = true},
      {.enabled = true, .exceptions = {"ads.example"}},
      {.enabled = true, .exceptions = {"ads.example"}},
      {.enabled = true, .exceptions = {"ads.example", "b.example"}},
      {.enabled = true, .exceptions = {"ads.example"}},
  };
  EXPECT_EQ(published, expected);
  EXPECT_EQ(AdBlockSettings::load(preferences), expected.back());
  EXPECT_EQ(AdBlockController(preferences).settings(), expected.back()) << "a new run starts from the stored settings";
}

TEST_F(AdBlockControllerTest, AnInvalidNameFailsAtOnceAndThe201stExceptionFailsItsChangeOnly) {
  // The call itself throws, before there is a task to wait for.
  EXPECT_THROW(controller.addException(QStringLiteral("not a name")), AdBlockFormatError);
  EXPECT_TRUE(published.empty());

  // Fills the list to its limit with n0.example to n199.example.
  for (int i = 0; i < 200; ++i) QCoro::waitFor(controller.addException(QStringLiteral("n%1.example").arg(i)));
  QCoro::Task<> tooMany = controller.addException(QStringLiteral("one-more.example"));
  // Asked for while the failing change is still unawaited, so it shows that the failure stays in
  // its own task.
  QCoro::Task<> next = controller.setEnabled(true);
  EXPECT_EQ(orvantis::testing::errorOf<AdBlockFormatError>(std::move(tooMany)), "Too many AdBlock exceptions");
  QCoro::waitFor(std::move(next));
  EXPECT_TRUE(controller.settings().enabled);
  EXPECT_EQ(controller.settings().exceptions.size(), 200u);
  EXPECT_FALSE(controller.settings().exceptions.contains("one-more.example"));
}

TEST_F(AdBlockControllerTest, ResetWaitsForThePendingChangesThenStoresTheDefaults) {
  QCoro::Task<> add = controller.addException(QStringLiteral("a.example"));
  QCoro::Task<> on = controller.setEnabled(true);
  QCoro::Task<> reset = controller.reset();
  QCoro::waitFor(std::move(reset));
  QCoro::waitFor(std::move(add));
  QCoro::waitFor(std::move(on));
  // Two changes and the reset publish once each, so the defaults come last although the reset was
  // waited for first.
  ASSERT_EQ(published.size(), 3u);
  EXPECT_EQ(published.back(), AdBlockSettings{});
  EXPECT_EQ(AdBlockSettings::load(preferences), AdBlockSettings{});
}

}  // namespace
}  // namespace orvantis::adblock
