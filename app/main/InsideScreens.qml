import QtQuick
import QtQuick.Controls
import Orvantis.Main
import Orvantis.Home
import Orvantis.Account
import Orvantis.Servers
import Orvantis.Settings
import Orvantis.Update

// The screens by path on a page stack over the navigation bar, home first.
// go: back to home; push: a page on top; replace: the top page swapped.
Item {
    id: inside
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

    // The path of the page on top.
    readonly property string current: stack.currentItem ? stack.currentItem.path : "/"

    function go(location) {
        stack.pop(null)
        if (navigation.pathOf(location) !== "/") push(location)
    }
    function push(location) {
        const page = pageAt(location)
        if (page) stack.push(page.component, page.properties)
    }
    function replace(location) {
        const page = pageAt(location)
        if (page) stack.replace(page.component, page.properties)
    }
    function back() {
        if (stack.depth > 1) stack.pop()
    }
    function pageAt(location) {
        const path = navigation.pathOf(location)
        if (path === "" || path === "/") return null
        const known = { "/servers": serversPage, "/account": accountPage, "/login": signInPage,
                        "/recover": recoveryPage, "/account/email": emailPage,
                        "/settings": settingsPage, "/status": statusPage }
        if (known[path]) {
            return { component: known[path],
                     properties: path === "/login" ? { registerMode: navigation.opensRegistration(location) } : {} }
        }
        return { component: comingPage,
                 properties: { path: path, titleKey: navigation.comingTitleKey(path) } }
    }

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
        current: inside.current
        // Home resets the stack; from home a page goes on top; between
        // two pages one replaces the other, so back always leads home.
        onChosen: (path) => {
            if (path === "/") inside.go("/")
            else if (stack.depth === 1) inside.push(path)
            else inside.replace(path)
        }
    }

    Component {
        id: homePage
        HomeScreen {
            readonly property string path: "/"
            home: inside.home
            update: inside.update
            status: inside.status
            message: inside.message
            expiryBanner: inside.expiryBanner
            trafficBanner: inside.trafficBanner
            onOpened: (path) => inside.push(path)
        }
    }
    Component {
        id: serversPage
        ServersScreen {
            readonly property string path: "/servers"
            servers: inside.servers
            onBack: inside.back()
        }
    }
    Component {
        id: accountPage
        AccountScreen {
            readonly property string path: "/account"
            account: inside.account
            onBack: inside.back()
            onSignInRequested: inside.push("/login")
            onOpened: (path) => inside.push(path)
        }
    }
    Component {
        id: signInPage
        SignInScreen {
            readonly property string path: "/login"
            account: inside.account
            canGoBack: true
            onClosed: inside.back()
            onOpened: (path) => inside.push(path)
        }
    }
    Component {
        id: recoveryPage
        PasswordRecoveryScreen {
            readonly property string path: "/recover"
            account: inside.account
            onClosed: inside.back()
        }
    }
    Component {
        id: emailPage
        EmailVerificationScreen {
            readonly property string path: "/account/email"
            account: inside.account
            onBack: inside.back()
            onSignInRequested: inside.push("/login")
        }
    }
    Component {
        id: settingsPage
        SettingsScreen {
            readonly property string path: "/settings"
            settings: inside.settings
            update: inside.update
            onBack: inside.back()
        }
    }
    Component {
        id: statusPage
        StatusScreen {
            readonly property string path: "/status"
            status: inside.status
            onBack: inside.back()
        }
    }
    Component {
        id: comingPage
        ComingScreen {
            property string path
            onBack: inside.back()
        }
    }
}
