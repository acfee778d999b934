import Orvantis.Account

// The sign-in screen as the signed-out window shows it; a file of its own so
// that the window loads it only when it is shown.
SignInScreen {}
