// GNOME's proxy settings through GSettings, in this process. A write is one
// change of the whole proxy tree (one key file write, or one dconf change
// set), so a run killed while writing leaves the old settings or the new
// ones, never a mix. Without a session bus dconf accepts a change and drops
// it later, so every write is read back.

#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plugin/platform/system_proxy.h"

namespace orvantis::platform {
namespace {

constexpr char kSchema[] = "org.gnome.system.proxy";

struct Key {
  const char* name;   // our name of the value
  const char* child;  // the child schema under kSchema, or null for kSchema itself
  const char* key;
};

constexpr std::array<Key, 8> kKeys{{
    {"mode", nullptr, "mode"},
    {"ignore-hosts", nullptr, "ignore-hosts"},
    {"http.host", "http", "host"},
    {"http.port", "http", "port"},
    {"https.host", "https", "host"},
    {"https.port", "https", "port"},
    {"socks.host", "socks", "host"},
    {"socks.port", "socks", "port"},
}};

struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using ObjectRef = std::unique_ptr<T, ObjectUnref>;

struct VariantUnref {
  void operator()(GVariant* value) const { g_variant_unref(value); }
};
using VariantRef = std::unique_ptr<GVariant, VariantUnref>;

struct SchemaUnref {
  void operator()(GSettingsSchema* schema) const { g_settings_schema_unref(schema); }
};
struct SchemaKeyUnref {
  void operator()(GSettingsSchemaKey* key) const { g_settings_schema_key_unref(key); }
};

// None where the settings would not outlive this process (the memory
// backend GIO falls back to without dconf). The key file backend learns of
// another process's change only through a file monitor that the main loop
// dispatches, so each use gets an instance of its own that reads the file
// afresh; dconf reads its database afresh on every read.
ObjectRef<GSettingsBackend> CurrentBackend() {
  ObjectRef<GSettingsBackend> shared(g_settings_backend_get_default());
  const std::string_view type = G_OBJECT_TYPE_NAME(shared.get());
  if (type == "GMemorySettingsBackend" || type == "GNullSettingsBackend") return nullptr;
  if (type == "GKeyfileSettingsBackend") {
    return ObjectRef<GSettingsBackend>(G_SETTINGS_BACKEND(g_object_new(G_OBJECT_TYPE(shared.get()), nullptr)));
  }
  return shared;
}

// The proxy tree of one backend: the root settings and their children.
class ProxyTree {
 public:
  // None when the system has no GNOME proxy schema or nowhere to keep it.
  // Delayed, every change to the tree waits for Apply.
  static std::optional<ProxyTree> Open(bool delayed) {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (source == nullptr) return std::nullopt;
    std::unique_ptr<GSettingsSchema, SchemaUnref> schema(g_settings_schema_source_lookup(source, kSchema, TRUE));
    ObjectRef<GSettingsBackend> backend = schema ? CurrentBackend() : nullptr;
    if (!backend) return std::nullopt;
    ProxyTree tree;
    tree.root_.reset(g_settings_new_full(schema.get(), backend.get(), nullptr));
    // Children made after the delay share the root's pending change.
    if (delayed) g_settings_delay(tree.root_.get());
    for (const char* child : {"http", "https", "socks"}) {
      tree.children_.emplace_back(child, ObjectRef<GSettings>(g_settings_get_child(tree.root_.get(), child)));
    }
    return tree;
  }

  GSettings* Owner(const Key& key) const {
    if (key.child == nullptr) return root_.get();
    const auto it = std::find_if(children_.begin(), children_.end(),
                                 [&](const auto& child) { return child.first == key.child; });
    return it->second.get();
  }

  // The value in the `gsettings` tool's notation, which saved settings use.
  std::string Read(const Key& key) const {
    const VariantRef value(g_settings_get_value(Owner(key), key.key));
    gchar* text = g_variant_print(value.get(), TRUE);
    std::string printed(text);
    g_free(text);
    return printed;
  }

  // False when the text is not a value this key can hold.
  bool Stage(const Key& key, const std::string& text) const {
    GSettings* owner = Owner(key);
    GSettingsSchema* raw = nullptr;
    g_object_get(owner, "settings-schema", &raw, nullptr);
    const std::unique_ptr<GSettingsSchema, SchemaUnref> schema(raw);
    const std::unique_ptr<GSettingsSchemaKey, SchemaKeyUnref> schemaKey(g_settings_schema_get_key(raw, key.key));
    GVariant* parsed =
        g_variant_parse(g_settings_schema_key_get_value_type(schemaKey.get()), text.c_str(), nullptr, nullptr, nullptr);
    if (parsed == nullptr) return false;
    const VariantRef value(g_variant_ref_sink(parsed));
    return g_settings_schema_key_range_check(schemaKey.get(), value.get()) &&
           g_settings_set_value(owner, key.key, value.get());
  }

  void Apply() const {
    g_settings_apply(root_.get());
    g_settings_sync();
  }

 private:
  ObjectRef<GSettings> root_;
  std::vector<std::pair<std::string, ObjectRef<GSettings>>> children_;
};

const Key* FindKey(const std::string& name) {
  const auto it = std::find_if(kKeys.begin(), kKeys.end(), [&](const Key& key) { return name == key.name; });
  return it == kKeys.end() ? nullptr : &*it;
}

}  // namespace

std::optional<ProxySettings> ReadSystemProxy() {
  const std::optional<ProxyTree> tree = ProxyTree::Open(false);
  if (!tree) return std::nullopt;
  ProxySettings settings;
  for (const Key& key : kKeys) settings[key.name] = tree->Read(key);
  return settings;
}

bool WriteSystemProxy(const ProxySettings& settings) {
  {
    const std::optional<ProxyTree> tree = ProxyTree::Open(true);
    if (!tree) return false;
    for (const auto& [name, value] : settings) {
      const Key* key = FindKey(name);
      // Nothing is applied unless every value can be: the pending change is
      // dropped with the tree.
      if (key == nullptr || !tree->Stage(*key, value)) return false;
    }
    tree->Apply();
  }
  const std::optional<ProxySettings> kept = ReadSystemProxy();
  if (!kept) return false;
  for (const auto& [name, value] : settings) {
    const auto it = kept->find(name);
    if (it == kept->end() || it->second != value) return false;
  }
  return true;
}

bool CanWrite(const ProxySettings& settings) {
  return std::all_of(settings.begin(), settings.end(), [](const auto& entry) { return FindKey(entry.first) != nullptr; });
}

// Strings carry their own single quotes and ports are bare digits: httpPort 8080 becomes 8080 for
// both http and https.
ProxySettings LocalProxySettings(int socksPort, int httpPort) {
  const std::string host = "'127.0.0.1'";
  return {
      {"mode", "'manual'"},
      {"ignore-hosts",
       "['localhost', '127.0.0.0/8', '::1', '10.0.0.0/8', '172.16.0.0/12', '192.168.0.0/16']"},
      {"http.host", host},
      {"http.port", std::to_string(httpPort)},
      {"https.host", host},
      {"https.port", std::to_string(httpPort)},
      {"socks.host", host},
      {"socks.port", std::to_string(socksPort)},
  };
}

}  // namespace orvantis::platform
