/*
 * Supplies the English wording in two ways: raw() picks a fixed string by key, and counted()
 * builds a phrase around a number. L::text() decodes what raw() returns from UTF-8, while
 * counted() hands back a finished QString. Neither keeps state, so one shared instance can serve
 * calls in whatever order they come. Some entries are full sentences and others are pieces with a
 * space at one end or a %1 inside; those spaces and markers are part of the text and must survive
 * an edit.
 */
#include "app/core/l10n/texts_en.h"

namespace orvantis::l10n {

// English needs two forms, so a single flag picks the ending for both phrases: 1 gives "1 entry",
// while 0 and 21 give "0 entries" and "21 entries". The number is written as plain digits without
// grouping, and a minus sign stays visible.
QString LEn::counted(Counted key, std::int64_t count) const {
  // Minus one counts as singular too, which matches russianPlural(), where the sign is dropped
  // before the form is chosen.
  const bool one = count == 1 || count == -1;
  const QString n = QString::number(count);
  // Without a default label, compilers that warn about unhandled enum values can point out a newly
  // added key.
  switch (key) {
    case Counted::devicesUpTo:
      return QStringLiteral("up to ") + n + (one ? QStringLiteral(" device") : QStringLiteral(" devices"));
    case Counted::entries:
      return n + (one ? QStringLiteral(" entry") : QStringLiteral(" entries"));
  }
  // Reached only for a value outside the handled keys; the bare number is still readable.
  return n;
}

// The pointers refer to string literals, which last for the whole run, so the caller must not free
// them. Dashes, ellipses and quotation marks here lie outside ASCII, so the source has to be
// compiled with UTF-8 literals for L::text() to decode them properly.
const char* LEn::raw(Text key) const {
  switch (key) {
    case Text::acceptTerms:
      return "I accept the service terms";
    case Text::acceptTermsFirst:
      return "Accept the service terms and acknowledge the privacy policy.";
    case Text::accessNotVerified:
      return "Access status is not verified";
    case Text::accessStartsHere:
      return "Your access starts here";
    case Text::account:
      return "Account";
    case Text::accountIntro:
      return "One account for the site, the bot and the apps. Payment happens on the site or in the bot.";
    case Text::accountStatusUnknown:
      // Adjacent literals are joined with nothing between them. The space at the end of the first
      // piece is what separates "you" from "are"; the other split texts below rely on the same.
      return "Your account status is unknown. If you signed in before, the session is still saved — try again once you "
             "are online.";
    case Text::accountUnreachableVpnWorks:
      return "The account server is unreachable. VPN remains available; try again later.";
    case Text::acknowledgePrivacy:
      return "I have read the privacy policy";
    case Text::adBlockTitle:
      return "AdBlock";
    case Text::addAndVerifyEmail:
      return "Add and verify email";
    case Text::adminRightsRestart:
      return "Administrator rights needed — restart";
    // text() returns the %1 untouched. It is the marker that QString::arg() replaces, so 3 would
    // give "and 3 more".
    case Text::andMore:
      return "and %1 more";
    case Text::answerNotUnderstood:
      return "The service answered in a way this app does not understand. Try again later or update the app.";
    case Text::appearanceTitle:
      return "Appearance";
    case Text::back:
      return "Back";
    case Text::backToSignIn:
      return "Back to sign-in";
    case Text::bypassAppsTitle:
      return "Around the tunnel";
    case Text::bypassHostsTitle:
      return "Sites around the tunnel";
    // The leading space belongs to the unit, because byteCount() appends this text straight to the
    // digits: 512 becomes "512 B".
    case Text::bytesUnit:
      return " B";
    case Text::cancel:
      return "Cancel";
    case Text::checkEmailAddress:
      return "Check the email address.";
    case Text::checkingRoute:
      return "Checking an available route";
    case Text::chooseServer:
      return "Choose a server";
    case Text::chooseServerFirst:
      return "Choose a server first";
    // A fragment in lower case without a full stop, like the three cleanup texts after it. It
    // reads on after the colon of signedOutIncompletely, and signedOutIncompletelyAdvice supplies
    // the full stop.
    case Text::cleanupLinkKept:
      return "the saved subscription link was not removed";
    case Text::cleanupServersKept:
      return "the server list was not removed";
    case Text::cleanupSessionKept:
      return "the session could not be removed from this computer";
    case Text::cleanupVpnNotStopped:
      return "the VPN did not stop";
    case Text::close:
      return "Close";
    case Text::codeFromEmailField:
      return "Code from the email";
    // The length of six is also stated in enterSixDigits and recoveryIntro, so a change of code
    // length touches all three.
    case Text::codeIsSixDigits:
      return "The code is six digits from the email";
    // The full stop follows the marker directly, so the inserted address should bring no
    // punctuation of its own.
    case Text::codeSentToNotice:
      return "Code sent to %1.";
    case Text::codeWrongOrExpired:
      return "The code is wrong or has expired. Request a new one.";
    case Text::comingLater:
      return "This screen comes with a later version of Orvantis.";
    case Text::componentUp:
      return "up";
    case Text::confirmEmailForPayment:
      return "Confirm your e-mail in the web account — payment is unavailable until you do.";
    case Text::connect:
      return "Connect";
    case Text::connected:
      return "Connected";
    // Same words as connectingHeadline, but under a key of its own, so either can be reworded or
    // translated differently without touching the other.
    case Text::connectingButton:
      return "Connecting…";
    case Text::connectingHeadline:
      return "Connecting…";
    case Text::consentAllow:
      return "Allow";
    case Text::consentBody:
      return "Blocking differs from network to network: a node answers on one carrier and stays silent on another. The "
             "server cannot see this — it only sees that someone failed to connect. Measurements from the app show "
             "where it actually breaks.";
    // Makes the same promise as telemetryCardNote: collection stops, the queue is cleared,
    // delivered reports stay. The two have to change together, and only along with what the
    // program really does.
    case Text::consentFooter:
      return "You can change this in settings at any time. After you decline, no new data is collected or sent and the "
             "queue is cleared. Reports already delivered cannot be withdrawn.";
    // Belongs with consentSendCarrier, which says the carrier is resolved on the server and the
    // address is not stored. Neither statement can change without checking the other.
    case Text::consentNeverAddress:
      return "Your internet address — it is recorded nowhere";
    case Text::consentNeverPersonal:
      return "Anything tying a measurement to you personally";
    case Text::consentNeverSites:
      return "Anything about the sites you open";
    case Text::consentNeverWifi:
      return "The name of your Wi-Fi network";
    // Same words as notNow, kept apart so that the answer to the consent question can be reworded
    // alone.
    case Text::consentNotNow:
      return "Not now";
    case Text::consentSendCarrier:
      return "Your carrier — «MegaFon», for instance. We resolve it on the server and do not store the address";
    case Text::consentSendConnection:
      return "Connection type: Wi-Fi, mobile data or wired";
    case Text::consentSendNodes:
      return "Which nodes and protocols answered, and how many milliseconds it took";
    case Text::consentSendVersion:
      return "App version and system — Windows 11 or Android 14";
    case Text::consentTitle:
      return "Help us fix what gets blocked";
    // The capitals are in the text itself; neither raw() nor text() changes case. The same goes
    // for consentWhatWeSend and tagline.
    case Text::consentWhatWeNever:
      return "WHAT WE NEVER COLLECT";
    case Text::consentWhatWeSend:
      return "WHAT WE SEND";
    case Text::coolGray:
      return "Cool gray";
    case Text::coreNotReady:
      return "The core is not ready yet";
    case Text::couldNotConnect:
      return "Could not connect";
    // Ends in a colon and a space so that a reason can be appended directly. couldNotConnect is
    // the form that stands alone, without punctuation.
    case Text::couldNotConnectPrefix:
      return "Could not connect: ";
    // Tells the reader that the VPN did not start at all, so it fits only where a filter that
    // fails to load also stops the connection.
    case Text::couldNotLoadAdblock:
      return "Could not load AdBlock. Disable or reset it in Settings and retry connecting. The VPN was not started "
             "without your chosen filter.";
    case Text::couldNotPrepareApp:
      return "Could not prepare the app. Please restart it.";
    case Text::couldNotReachAccount:
      return "Could not reach your account. Try again later.";
    // No colon here, unlike the other "Could not" prefixes: what follows is the object of the
    // sentence, and only the trailing space separates the two.
    case Text::couldNotReachPrefix:
      return "Could not reach ";
    case Text::couldNotStartCorePrefix:
      return "Could not start the core: ";
    case Text::couldNotUpdate:
      return "Could not update";
    case Text::createAccount:
      return "Create account";
    case Text::dark:
      return "Dark";
    case Text::desktopNodesNote:
      return "On a computer only the ordinary nodes are listed: the mobile-network path is for carriers, not for a "
             "wired connection, and the list on a phone is different.";
    case Text::devices:
      return "Devices";
    case Text::diagnosticsTitle:
      return "Diagnostics";
    case Text::disconnect:
      return "Disconnect";
    case Text::disconnecting:
      return "Disconnecting…";
    // Differs from disconnected wording on purpose of meaning: it says the stop is not known to
    // have happened, and retryDisconnectAdvice gives the matching next step.
    case Text::disconnectionUnconfirmed:
      return "Disconnection unconfirmed";
    case Text::downloading:
      return "Downloading…";
    // Holds no percent sign, so the sign has to arrive with the number: "Downloading " and "40%"
    // give "Downloading 40%". rowDownloadingPrefix is the lower-case counterpart.
    case Text::downloadingPercentPrefix:
      return "Downloading ";
    case Text::emailAddressField:
      return "Email address";
    case Text::emailAlreadyRegistered:
      return "This e-mail is already registered";
    case Text::emailCodeField:
      return "Email code";
    case Text::emailField:
      return "E-mail";
    case Text::emailSample:
      return "name@example.com";
    case Text::emailVerifiedNotice:
      return "Email verified.";
    case Text::enterSixDigits:
      return "Enter the six digits from the email.";
    case Text::enterValidEmail:
      return "Enter a valid e-mail";
    case Text::expired:
      return "expired";
    case Text::expiredSubtitle:
      return "The nodes no longer respond. Renewing restores access right away.";
    case Text::expiringSubtitle:
      return "Renew early — access will not break and the remaining days are kept.";
    case Text::fallbackRouteRefused:
      return "This operation is unavailable through the fallback route. Try another network.";
    case Text::forgetTheLink:
      return "Forget the link";
    case Text::forgotYourPassword:
      return "Forgot your password?";
    case Text::fullTunnel:
      return "Full tunnel";
    case Text::getASubscription:
      return "Get a subscription";
    // Follows two decimals in byteCount(): 1342177280 bytes give "1.25 GB". gigabytes() returns
    // the number without this unit.
    case Text::gigabytesUnit:
      return " GB";
    case Text::groupAccess:
      return "Group access";
    case Text::haveSubscriptionLink:
      return "I already have a subscription link";
    case Text::helpHeading:
      return "When you need us";
    case Text::helpSubtitle:
      return "App checks and ways to get in touch";
    case Text::hidePassword:
      return "Hide password";
    // Carries its leading space like the byte units. The abbreviation needs no plural, so "1 h"
    // and "5 h" both read correctly.
    case Text::hoursUnit:
      return " h";
    case Text::hysteria2Fast:
      return "Hysteria2 — fast";
    case Text::interfaceHeading:
      return "Make it yours";
    case Text::interfaceSubtitle:
      return "Appearance and helping the app improve";
    case Text::inviteCodeField:
      return "Invite code";
    case Text::inviteCodeHint:
      return "if someone invited you";
    // Says that the account exists even though the code failed, so the reader does not try to
    // register a second time.
    case Text::inviteCodeNotFound:
      return "Invite code not found. The account was created, but no bonus was granted — check the code with whoever "
             "invited you.";
    case Text::iWasInvited:
      return "I was invited";
    case Text::killSwitchLeftoverBody:
      return "The kill switch of an earlier session still blocks the internet, and removing it needs administrator "
             "rights.";
    case Text::killSwitchLeftoverTitle:
      return "The internet is still blocked";
    // Joined to one decimal by byteCount(), so 1536 bytes read "1.5 KB".
    case Text::kilobytesUnit:
      return " KB";
    case Text::language:
      return "Language";
    case Text::languageEnglish:
      return "English";
    // Stays in Russian within the English table, so someone who reads only Russian can still
    // recognise the entry.
    case Text::languageRussian:
      return "Русский";
    case Text::larger:
      return "Larger";
    case Text::largest:
      return "Largest";
    // Starts with a space and a dash so it can be attached to a name: "VLESS" followed by this
    // suffix reads exactly like vlessLegacyPort.
    case Text::legacyPortSuffix:
      return " — legacy port";
    case Text::light:
      return "Light";
    // Tells the reader that the code after the last slash is enough, in line with
    // subscriptionLinkField, which asks for a link or a code. Both depend on the bare code being
    // accepted.
    case Text::linkIntro:
      return "Get the link from the bot. You do not need the whole address — the code after the last slash is enough.";
    case Text::linkReturnedNoServers:
      return "That link returned no servers. Check the code.";
    case Text::loading:
      return "Loading…";
    case Text::loadingOrvantis:
      return "Loading Orvantis";
    case Text::lookingForBestNode:
      return "Looking for the best node…";
    case Text::mailNotGoingOut:
      return "Email is not going out right now. Try later or write to support.";
    case Text::matchSystem:
      return "Match system";
    // Appended to one decimal by byteCount(): 3355443 bytes divided by 1048576 round to 3.2 and
    // read "3.2 MB".
    case Text::megabytesUnit:
      return " MB";
    // Here the space sits between marker and unit, so the number goes in bare: 42 gives "42 ms".
    case Text::milliseconds:
      return "%1 ms";
    case Text::minimalistMode:
      return "Minimalist mode";
    case Text::minimalistModeDetail:
      return "Solid background, simple panels and less motion";
    // Built like hoursUnit, with a leading space and no plural, so 5 reads "5 min".
    case Text::minutesUnit:
      return " min";
    case Text::mutedRose:
      return "Muted rose";
    case Text::nameField:
      return "Name";
    case Text::nameHint:
      return "What should we call you";
    case Text::navConnect:
      return "Connect";
    case Text::networkUnavailablePrefix:
      return "Network unavailable: ";
    case Text::newPasswordField:
      return "New password";
    case Text::noAnswer:
      return "no answer";
    case Text::noCap:
      return "no cap";
    // The marker stands in mid-sentence with a full stop right after it, so a bare name fits best:
    // "No connection to example.com."
    case Text::noConnectionTo:
      return "No connection to %1. Check your internet.";
    case Text::noDataFlowing:
      return "No data flowing";
    case Text::noSecureStorage:
      return "This computer has no secure storage running, so your sign-in will last only until Orvantis closes.";
    case Text::noServersYet:
      return "No servers yet";
    case Text::noStatusYet:
      return "No status yet. It will appear as soon as the app can fetch it.";
    case Text::noSubscriptionYet:
      return "No subscription yet";
    case Text::notConnected:
      return "Not connected";
    case Text::notNow:
      return "Not now";
    // The trailing space lets a duration follow directly. With "5" and minutesUnit it reads "not
    // responding for 5 min".
    case Text::notRespondingForPrefix:
      return "not responding for ";
    case Text::notSignedIn:
      return "You are not signed in";
    case Text::olive:
      return "Olive";
    case Text::openSite:
      return "Open the site";
    case Text::palette:
      return "Palette";
    case Text::passwordChanged:
      return "Password changed. Sign in with the new one.";
    case Text::passwordField:
      return "Password";
    case Text::passwordRecoveryTitle:
      return "Password recovery";
    // The minimum of 8 is written into the sentence rather than inserted, so it must be edited
    // whenever the length rule changes.
    case Text::passwordTooShort:
      return "Password must be at least 8 characters";
    case Text::pathFailedHere:
      return "The service is available, but this path failed on your network";
    case Text::pickNodeForMe:
      return "Pick a node for me";
    // Describes the choice as two steps in a fixed order: nodes that often go silent are dropped,
    // then speed decides. A change to either step makes this text wrong.
    case Text::pickNodeForMeHint:
      return "After a check the app picks the best node: those that often go silent under load are dropped first, then "
             "the fastest of the rest is chosen";
    case Text::privacyPolicy:
      return "Privacy policy";
    case Text::probeChecking:
      return "Checking…";
    case Text::probeMeasured:
      return "measured by the app";
    case Text::probePartial:
      return "Partial check";
    // Explains a change of mode the reader did not ask for, and its limit: only apps that use the
    // system proxy go through the VPN.
    case Text::proxyFallbackNotice:
      return "Full tunnel is not available in this version, so Orvantis connects in proxy mode: apps that use the "
             "system proxy go through the VPN.";
    // The marker takes the address as part of a sentence, and the full stop after it is already
    // here.
    case Text::recoveryCodeSentTo:
      return "The code went to %1. It expires shortly — if it has not arrived, check your spam folder.";
    case Text::recoveryIntro:
      return "Enter the email your account uses. We will send a six-digit code.";
    case Text::refresh:
      return "Refresh";
    case Text::renew:
      return "Renew";
    case Text::renewOnSite:
      return "Renew on the site";
    case Text::restartAsAdministrator:
      return "Restart as administrator";
    case Text::restoringAccess:
      return "Restoring access";
    case Text::restoringConnection:
      return "Restoring connection…";
    case Text::retryDisconnect:
      return "Retry disconnect";
    case Text::retryDisconnectAdvice:
      return "Retry disconnect to finish stopping the VPN.";
    case Text::retrySaving:
      return "Retry saving";
    // The row texts for updates start in lower case, unlike downloading and startingTheInstaller,
    // which stand as lines of their own.
    case Text::rowAvailable:
      return "version %1 is available";
    case Text::rowCheckForUpdates:
      return "check for updates";
    case Text::rowChecking:
      return "checking…";
    // The trailing space separates the progress that follows. Like downloadingPercentPrefix, it
    // holds no percent sign.
    case Text::rowDownloadingPrefix:
      return "downloading ";
    case Text::rowStartingInstaller:
      return "starting the installer";
    case Text::rowUpToDate:
      return "version %1 — up to date";
    case Text::sand:
      return "Sand";
    case Text::savedSignInUnreadable:
      return "Could not read your saved sign-in";
    case Text::savePassword:
      return "Save the password";
    // Says that nothing was deleted, so it suits only a failure that leaves the stored sign-in in
    // place. savedSignInUnreadable is the shorter statement without that assurance.
    case Text::secureStorageLocked:
      return "The system's secure storage did not answer (it may be locked). Nothing was deleted: unlock it and try "
             "again, or sign in anew.";
    case Text::selectedRouteDown:
      return "The selected route is not responding";
    case Text::sendCode:
      return "Send code";
    case Text::sendTheCode:
      return "Send the code";
    case Text::serverCaption:
      return "Server";
    case Text::serverDidNotRespond:
      return "The server did not respond. Try another one.";
    // Quotes the label of Text::refresh. If that label is reworded, this text and
    // subscriptionServersNotLoaded have to follow, or they name a button nobody can find.
    case Text::serverListNotLoaded:
      return "Could not load the server list. Press «Refresh» once you are online.";
    case Text::serverNotResponding:
      return "The server is not responding. Please try again.";
    // With the number after a colon no plural form is needed: "Servers: 1" and "Servers: 5" both
    // work.
    case Text::serversCountPrefix:
      return "Servers: ";
    case Text::serversEmpty:
      return "No servers yet.";
    case Text::serversEmptyHint:
      return "Sign in — your subscription will load itself.";
    case Text::serversTitle:
      return "Servers";
    case Text::serviceIsUp:
      return "Service is up";
    case Text::serviceStatus:
      return "Service status";
    case Text::serviceTerms:
      return "Service terms";
    // Points to Diagnostics by name, as signedOutIncompletelyAdvice does, so both depend on the
    // wording of diagnosticsTitle.
    case Text::sessionNotSaved:
      return "Could not save the session. Check storage health in Diagnostics.";
    case Text::settings:
      return "Settings";
    case Text::setupTitle:
      return "Setup";
    case Text::sharedTraffic:
      return "Shared traffic";
    case Text::showPassword:
      return "Show password";
    // First part of a longer message: the colon and space lead into the cleanup fragments, such as
    // "the VPN did not stop".
    case Text::signedOutIncompletely:
      return "Signed out, but not everything was cleaned up: ";
    // Opens with the full stop that ends the list of fragments, so it is appended without a space
    // in front.
    case Text::signedOutIncompletelyAdvice:
      return ". Check Diagnostics, or sign in and out again.";
    case Text::signIn:
      return "Sign in";
    case Text::signInFirstForEmail:
      return "First sign in or create an account with your email.";
    case Text::signInLoadsServers:
      return "Sign in and the servers will load themselves. It is the same account as on the site and in the bot.";
    case Text::signInOrRegister:
      return "Sign in or register";
    // Same words as signIn; the separate key lets a heading and an action differ in languages that
    // phrase them differently.
    case Text::signInTitle:
      return "Sign in";
    case Text::signInWithAccount:
      return "Sign in with an account";
    case Text::signInWithLinkTitle:
      return "Sign in with a link";
    case Text::signOut:
      return "Sign out";
    case Text::signUp:
      return "Sign up";
    // Gives the reason for leaving nodes unmeasured: through an open tunnel the results would
    // describe the tunnel's path, and working nodes could look dead.
    case Text::skippedWhileConnected:
      return "While the tunnel is up, the other nodes get checked through it — and look dead while being alive. "
             "Disconnect, and the measurement will tell the truth.";
    case Text::startingTheInstaller:
      return "Starting the installer…";
    case Text::statusCaption:
      return "Status";
    case Text::statusUnknown:
      return "Status unknown";
    // Keeps to what is known, that no confirmation came, and does not claim that the VPN is still
    // running.
    case Text::stopNotConfirmed:
      return "The VPN service has not confirmed it stopped";
    case Text::subscription:
      return "Subscription";
    case Text::subscriptionConnected:
      return "Subscription connected";
    case Text::subscriptionEnded:
      return "Subscription has ended";
    case Text::subscriptionEndsIn:
      return "Subscription ends in %1 days";
    case Text::subscriptionEndsToday:
      return "Subscription ends today";
    case Text::subscriptionLinkField:
      return "Subscription link or code";
    case Text::subscriptionServersLoaded:
      return "Servers are loaded — you can connect. Expiry, devices and payment live in the cabinet on the site.";
    // The quoted name has to match Text::refresh, as in serverListNotLoaded, though the quotation
    // marks differ.
    case Text::subscriptionServersNotLoaded:
      return "The subscription is active, but the server list did not load. Tap “Refresh”.";
    case Text::subscriptionUnreadable:
      return "Servers came by that link, but none in a form this app can use. Check the code or update the app.";
    case Text::switchOnDropout:
      return "Switch on a dropout";
    case Text::switchOnDropoutHint:
      return "After a dropout, check reachable routes and restore the connection. On mobile data, keep whitelist "
             "routes preferred if you were using them; on Wi-Fi, prefer regular servers. The exit country may change";
    case Text::systemProxy:
      return "System proxy";
    case Text::tagline:
      return "YOUR PRIVATE SPACE";
    case Text::telegramAccountNote:
      return "This account was created through Telegram. Set a password in the web account to sign in by e-mail too.";
    // Repeats the promise of consentFooter for someone turning the reports off later, so the two
    // texts must stay in agreement.
    case Text::telemetryCardNote:
      return "After you turn this off, no new data is collected or sent and the queue is cleared. Reports already "
             "delivered cannot be withdrawn.";
    case Text::telemetryCardText:
      return "Helps us see which networks fail to reach our nodes, and fix the workarounds. No addresses, no network "
             "name, nothing about what you open.";
    case Text::telemetryCardTitle:
      return "Send anonymous connection measurements";
    // States that reporting remains off, so it is true only where a failed save leaves reporting
    // disabled.
    case Text::telemetrySaveFailed:
      return "We could not save your choice. Reporting remains off — please try again.";
    case Text::textSize:
      return "Text size";
    case Text::textSizeSystem:
      return "System";
    case Text::traffic:
      return "Traffic";
    // One of three grades: running out, nearly gone, used up. All speak of whitelist traffic only;
    // trafficLowSubtitle and trafficUsedUpSubtitle add that direct connections keep working.
    case Text::trafficLow:
      return "Whitelist traffic is running out";
    case Text::trafficLowSubtitle:
      return "When it runs out, bypass stops working. Direct connections keep going.";
    case Text::trafficNearlyGone:
      return "Whitelist traffic is nearly gone";
    // Not about the allowance, despite its place among the traffic texts: the tunnel is open and
    // no data moves through it.
    case Text::trafficStopped:
      return "The tunnel is open, but traffic has stopped";
    case Text::trafficUsedUp:
      return "Whitelist traffic is used up";
    case Text::trafficUsedUpSubtitle:
      return "Direct connections work; whitelist bypass does not. Renewing restarts the traffic, and the remaining "
             "days are kept.";
    case Text::trialAvailability:
      return "Trial availability";
    case Text::trialEnded:
      return "Trial has ended";
    case Text::trialEndsIn:
      return "Trial ends in %1 days";
    case Text::trialEndsToday:
      return "Trial ends today";
    case Text::trialTermsOnSite:
      return "Check trial availability and terms in your account on the website.";
    case Text::tryAgain:
      return "Try again";
    case Text::update:
      return "Update";
    // The marker takes an amount together with its unit, as "5 min" gives "updated 5 min ago".
    case Text::updatedAgo:
      return "updated %1 ago";
    // Concerns the downloaded file and reports that the update was cancelled. updateUntrusted
    // concerns the signature and warns against installing, so the two are not interchangeable.
    case Text::updateFileMismatch:
      return "The downloaded file did not match the expected one. Update cancelled.";
    case Text::updateManually:
      return "Could not update automatically. Please download the new version from the site.";
    case Text::updates:
      return "Updates";
    case Text::updateUntrusted:
      return "The update could not be verified: the signature did not match. Do not install — contact support";
    // The trailing space separates the date that follows; there is no closing full stop.
    case Text::validUntil:
      return "Valid until ";
    case Text::verificationActionFailed:
      return "Could not complete this action. Check the address or code and try again.";
    case Text::verificationIntro:
      return "Email helps you sign in and recover access. Verify now or later; your VPN will not be blocked.";
    case Text::verificationRouteRefused:
      return "Verification is unavailable on this network. Try again later on a regular connection.";
    // Unlike the prefixes, this label holds its value through a marker, so the address is put in
    // place rather than appended.
    case Text::verifiedEmail:
      return "Verified email: %1";
    case Text::verifyEmail:
      return "Verify email";
    // Ends in a space so that the number can follow directly, as in "Version 2.0".
    case Text::versionPrefix:
      return "Version ";
    // Must stay equal to "VLESS" plus legacyPortSuffix if both spellings are to look alike on
    // screen.
    case Text::vlessLegacyPort:
      return "VLESS — legacy port";
    case Text::vlessMain:
      return "VLESS — main";
    case Text::vlessViaCentralEntry:
      return "VLESS — via central entry";
    case Text::vpnPermissionRequired:
      return "VPN permission is required";
    case Text::waitingForStop:
      return "Waiting for the VPN service to stop";
    case Text::webAccount:
      return "Web account";
    // Names both fields without saying which one failed, so the same text holds in either case.
    case Text::wrongEmailOrPassword:
      return "Wrong e-mail or password";
    case Text::yourEmailTitle:
      return "Your email";
  }
  // Every handled key returns above, so this serves only a value outside them. text() then yields
  // an empty string instead of reading from an invalid pointer.
  return "";
}

}  // namespace orvantis::l10n
