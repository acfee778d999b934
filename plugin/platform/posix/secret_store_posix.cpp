#include "plugin/platform/secret_store.h"

#include <libsecret/secret.h>

#include <string_view>

namespace orvantis::system {
namespace {

// How long the Secret Service may take to answer the first question.
constexpr int kProbeTimeoutMs = 3000;

const SecretSchema* Schema() {
  static const SecretSchema schema = [] {
    SecretSchema made{};
    made.name = "org.orvantis.Secret";
    made.flags = SECRET_SCHEMA_NONE;
    made.attributes[0] = {"key", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return made;  // the zeroed attribute after "key" ends the list
  }();
  return &schema;
}

// D-Bus strings must be UTF-8, and C strings end at the first NUL.
bool IsText(std::string_view text) {
  return text.find('\0') == std::string_view::npos &&
         g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr);
}

enum class Probe { kAnswers, kNoService, kFailed };

// The errors that say nobody serves the name (or nobody answered in time), as
// opposed to a service that answered with a refusal.
bool MeansNoService(const GError* error) {
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) return true;
  for (const GDBusError code : {G_DBUS_ERROR_SERVICE_UNKNOWN, G_DBUS_ERROR_NAME_HAS_NO_OWNER, G_DBUS_ERROR_NO_REPLY,
                                G_DBUS_ERROR_TIMEOUT, G_DBUS_ERROR_TIMED_OUT, G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND,
                                G_DBUS_ERROR_SPAWN_CHILD_EXITED, G_DBUS_ERROR_SPAWN_EXEC_FAILED}) {
    if (g_error_matches(error, G_DBUS_ERROR, code)) return true;
  }
  return false;
}

// libsecret waits for the bus with no limit of ours, and without a session
// bus or a Secret Service it may hang or fail slowly. So every call first
// asks the service for its default collection with a short timeout; that
// also starts a service that D-Bus can activate.
Probe ProbeSecretService() {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus == nullptr) {
    g_clear_error(&error);
    return Probe::kNoService;
  }
  // GLib's shared connection ends the process when the bus goes away by
  // default; the application must outlive its session bus.
  g_dbus_connection_set_exit_on_close(bus, FALSE);
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.secrets", "/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "ReadAlias",
      g_variant_new("(s)", "default"), G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, kProbeTimeoutMs, nullptr, &error);
  g_object_unref(bus);
  if (reply == nullptr) {
    const Probe probe = MeansNoService(error) ? Probe::kNoService : Probe::kFailed;
    g_clear_error(&error);
    return probe;
  }
  g_variant_unref(reply);
  return Probe::kAnswers;
}

bool IsKey(const std::string& key) { return !key.empty() && IsText(key); }

bool Usable(const std::string& key) { return IsKey(key) && ProbeSecretService() == Probe::kAnswers; }

}  // namespace

SecretReadResult ReadSecret(const std::string& key) {
  if (!IsKey(key)) return {SecretReadStatus::kFailed, {}};
  switch (ProbeSecretService()) {
    case Probe::kNoService:
      return {SecretReadStatus::kUnavailable, {}};
    case Probe::kFailed:
      return {SecretReadStatus::kFailed, {}};
    case Probe::kAnswers:
      break;
  }
  GError* error = nullptr;
  gchar* password = secret_password_lookup_sync(Schema(), nullptr, &error, "key", key.c_str(), nullptr);
  if (error != nullptr) {
    g_error_free(error);
    secret_password_free(password);
    return {SecretReadStatus::kFailed, {}};
  }
  if (password == nullptr) return {SecretReadStatus::kAbsent, {}};
  SecretReadResult result{SecretReadStatus::kFound, password};
  // Clears the text before freeing it.
  secret_password_free(password);
  return result;
}

bool WriteSecret(const std::string& key, const std::string& value) {
  if (!IsText(value) || !Usable(key)) return false;
  const std::string label = "Orvantis: " + key;
  GError* error = nullptr;
  const gboolean stored = secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.c_str(),
                                                     nullptr, &error, "key", key.c_str(), nullptr);
  if (error != nullptr) g_error_free(error);
  return stored != FALSE;
}

bool DeleteSecret(const std::string& key) {
  if (!Usable(key)) return false;
  GError* error = nullptr;
  // FALSE without an error just means there was nothing to remove.
  secret_password_clear_sync(Schema(), nullptr, &error, "key", key.c_str(), nullptr);
  if (error == nullptr) return true;
  g_error_free(error);
  return false;
}

}  // namespace orvantis::system
