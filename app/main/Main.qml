import QtQuick
import QtQuick.Controls
import Orvantis.Main
import Orvantis.Home
import Orvantis.Account
import Orvantis.Servers
import Orvantis.Settings
import Orvantis.Ui
import Orvantis.Update

// The window: the start-up gate, a quiet loading look until the account is
// first known, then the screens by path under a navigation bar.
//
// Object names a test drives:
//   bootLoading        the start-up loading screen
//   bootFailed         the start-up failure text
//   accountLoading     the quiet look while the account first loads
//   consentPage        the telemetry question before home (TelemetryConsentPage.qml)
//   insideStack        the page stack of the screens
//   nav_home, nav_account, nav_settings   the navigation bar's destinations
//   (sign-in: SignInScreen.qml, opened from the account screen's accountSignIn;
//    the servers: ServersScreen.qml, opened from the home screen's server row)
//   (home screen controls: HomeScreen.qml — headline, mainButton, server;
//    its update banner: UpdateBanner.qml — updateBanner, updateInstall, ...)
ApplicationWindow {
    id: window
    required property BootstrapGate gate
    required property ShellNavigation navigation
    required property HomeController home
    required property AccountScreenController account
    required property ServersController servers
    required property SettingsController settings
    required property UpdateBannerController update
    required property ServiceStatusView status
    required property MessageBannerView message
    required property AccountBannerController expiryBanner
    required property AccountBannerController trafficBanner
    required property ConsentGate consent

    width: 420
    height: 680
    visible: true
    title: "Orvantis"
    color: Theme.background
    font.pixelSize: Theme.bodySize
    // The controls take the palette in use (their rims from the faint text
    // tone, which stays 3:1 against the page); the screens draw with Theme.
    palette.window: Theme.background
    palette.windowText: Theme.text
    palette.base: Theme.raised
    palette.alternateBase: Theme.sunken
    palette.text: Theme.text
    palette.button: Theme.raised
    palette.buttonText: Theme.text
    palette.brightText: Theme.onAccent
    palette.highlight: Theme.accent
    palette.highlightedText: Theme.onAccent
    palette.placeholderText: Theme.textFaint
    palette.light: Theme.raised
    palette.midlight: Theme.sunken
    palette.mid: Theme.textFaint
    palette.dark: Theme.textSoft
    palette.shadow: Theme.hairline
    palette.toolTipBase: Theme.raised
    palette.toolTipText: Theme.text

    // The signed-out and inside screens are compiled when first shown, not
    // before the window's first picture.
    Loader {
        id: content
        anchors.fill: parent
        readonly property string page: window.gate.state === BootstrapGate.Failed ? "failure"
                                     : window.gate.state !== BootstrapGate.Ready ? "loading"
                                     : window.navigation.stage !== ShellNavigation.Inside ? "accountLoading"
                                     : window.consent.needed ? "consent"
                                     : "inside"
        onPageChanged: show()
        Component.onCompleted: show()

        function show() {
            if (page === "inside") {
                setSource("InsideScreens.qml", { navigation: window.navigation, home: window.home,
                                                 account: window.account, servers: window.servers,
                                                 settings: window.settings, update: window.update,
                                                 status: window.status, message: window.message,
                                                 expiryBanner: window.expiryBanner,
                                                 trafficBanner: window.trafficBanner })
            } else if (page === "consent") {
                setSource("TelemetryConsentPage.qml", { gate: window.consent })
            } else {
                sourceComponent = page === "failure" ? failure : page === "loading" ? loading : accountLoading
            }
        }
    }

    Component {
        id: loading
        SetupLoadingScreen {}
    }
    Component {
        id: accountLoading
        SetupLoadingScreen { objectName: "accountLoading"; calm: true }
    }
    Component {
        id: failure
        Item {
            Label {
                objectName: "bootFailed"
                textFormat: Text.PlainText
                anchors.centerIn: parent
                text: L.couldNotPrepareApp
            }
        }
    }
}
