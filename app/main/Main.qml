import QtQuick
import QtQuick.Controls
import Orvantis.Main
import Orvantis.Home
import Orvantis.Account
import Orvantis.Servers

// The window: the start-up gate, then the account's part — a quiet loading
// look, the sign-in screen, or the inside screens under a navigation bar.
//
// Object names a test drives:
//   bootLoading        the start-up loading screen
//   bootFailed         the start-up failure text
//   accountLoading     the quiet look while the account first loads
//   signInScreen       the sign-in screen (its controls: SignInScreen.qml)
//   insideStack        the page stack of the inside screens
//   nav_home, nav_servers, nav_account   the navigation bar's destinations
//   (home screen controls: HomeScreen.qml — headline, mainButton, server)
ApplicationWindow {
    id: window
    required property BootstrapGate gate
    required property ShellNavigation navigation
    required property HomeController home
    required property AccountScreenController account
    required property ServersController servers

    width: 420
    height: 680
    visible: true
    title: "Orvantis"

    Loader {
        anchors.fill: parent
        sourceComponent: window.gate.state === BootstrapGate.Failed ? failure
                       : window.gate.state !== BootstrapGate.Ready ? loading
                       : window.navigation.stage === ShellNavigation.Inside ? inside
                       : window.navigation.stage === ShellNavigation.SignedOut ? signedOut
                       : accountLoading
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
                text: window.gate.failureText
            }
        }
    }
    Component {
        id: signedOut
        SignInScreen { account: window.account }
    }

    Component {
        id: inside
        Item {
            StackView {
                id: stack
                objectName: "insideStack"
                anchors { left: parent.left; right: parent.right; top: parent.top; bottom: bar.top }
                initialItem: homePage
                clip: true
            }
            NavigationBar {
                id: bar
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                texts: window.navigation.texts
                current: stack.currentItem ? stack.currentItem.destination || "home" : "home"
                // Home resets the stack; from home a page goes on top; between
                // two pages one replaces the other, so back always leads home.
                onChosen: (destination) => {
                    if (destination === "home") stack.pop(null)
                    else if (stack.depth === 1) stack.push(pages[destination])
                    else stack.replace(pages[destination])
                }
                readonly property var pages: ({ servers: serversPage, account: accountPage })
            }

            Component {
                id: homePage
                HomeScreen { home: window.home }
            }
            Component {
                id: serversPage
                ServersScreen {
                    readonly property string destination: "servers"
                    servers: window.servers
                    onBack: stack.pop()
                }
            }
            Component {
                id: accountPage
                AccountScreen {
                    readonly property string destination: "account"
                    account: window.account
                    onBack: stack.pop()
                    onSignInRequested: stack.push(signInPage)
                }
            }
            Component {
                id: signInPage
                SignInScreen {
                    readonly property string destination: "account"
                    account: window.account
                    canGoBack: true
                    onClosed: stack.pop()
                }
            }
        }
    }
}
