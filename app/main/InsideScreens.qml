import QtQuick
import QtQuick.Controls
import Orvantis.Main
import Orvantis.Home
import Orvantis.Account
import Orvantis.Servers
import Orvantis.Update

// The inside screens: a page stack over the navigation bar, home first.
Item {
    id: inside
    required property ShellNavigation navigation
    required property HomeController home
    required property AccountScreenController account
    required property ServersController servers
    required property UpdateBannerController update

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
        texts: inside.navigation.texts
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
        HomeScreen { home: inside.home; update: inside.update }
    }
    Component {
        id: serversPage
        ServersScreen {
            readonly property string destination: "servers"
            servers: inside.servers
            onBack: stack.pop()
        }
    }
    Component {
        id: accountPage
        AccountScreen {
            readonly property string destination: "account"
            account: inside.account
            onBack: stack.pop()
            onSignInRequested: stack.push(signInPage)
        }
    }
    Component {
        id: signInPage
        SignInScreen {
            readonly property string destination: "account"
            account: inside.account
            canGoBack: true
            onClosed: stack.pop()
        }
    }
}
