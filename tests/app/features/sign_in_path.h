#pragma once
// How a person reaches home at start, and how a signed-out person gets in
// from the home screen: the server row leads
// to the account screen (there are no servers yet), its Sign in opens the
// form, and a good sign-in closes the form back onto the account screen.

#include <QString>

#include <functional>

#include "tests/app/features/person.h"

namespace orvantis::testing {

// Home once the program has started: the telemetry question, which comes
// first while it has not been answered, answered "Not now" (or "Allow").
// Null when home never showed.
QQuickItem* arriveHome(Person& person, bool allowTelemetry = false);

// Empty once the account screen shows the signed-in card; else what stopped
// the person. `atTheForm` runs when the form is filled in, before it is sent
// (for a photograph).
QString signInFromHome(Person& person, const QString& email, const QString& password,
                       const std::function<void()>& atTheForm = {});

// The demo account of the local service.
QString signInAsDemo(Person& person, const std::function<void()>& atTheForm = {});

}  // namespace orvantis::testing
