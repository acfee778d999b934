#pragma once
// The host side of the plugin registrar: loads a plugin library, gives it the
// C registrar, and carries channel messages between it and the application.
//
// Every handler, reply callback, task and destroy callback runs on the
// thread that owns the PluginHost (the UI thread). Replies, events and tasks
// the plugin hands over from other threads are queued to that thread; so are
// replies given on the UI thread itself, so a caller always starts waiting
// before its answer can arrive.
//
// Destroying the host destroys the plugin objects it owns, in reverse order
// of registration, before anything else goes away. The library itself stays
// loaded: a plugin may still have a detached thread running.

#include <QByteArray>
#include <QHash>
#include <QLibrary>
#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "channel/plugin_registrar.h"
#include "host/window_proc_delegates.h"

class QWindow;

namespace orvantis::host {

class PluginHost : public QObject {
  Q_OBJECT

 public:
  using ReplyCallback = std::function<void(const QByteArray& reply)>;

  explicit PluginHost(QObject* parent = nullptr);
  ~PluginHost() override;

  // The window whose native handle plugins may ask for; may be set later.
  void setWindow(QWindow* window) { window_ = window; }

  // Loads `path` and calls its registration entry `entryName` on this thread.
  // On failure returns false and says why in `error`.
  bool loadPlugin(const QString& path, const char* entryName, QString* error);

  // Sends a message to the plugin's handler of `channel`. `onReply` runs later
  // on this thread, exactly once; an empty reply means no handler knew it.
  void sendToPlugin(const QString& channel, const QByteArray& message, ReplyCallback onReply);

  OrvantisRegistrar* registrar() { return &registrar_; }

 signals:
  // A message the plugin sent on `channel` (event channels).
  void messageFromPlugin(const QString& channel, const QByteArray& message);

 private:
  struct Handler {
    OrvantisMessageHandler function = nullptr;
    void* userData = nullptr;
  };
  struct OwnedObject {
    OrvantisTask destroy;
    void* userData;
  };

  static void SetMessageHandler(void* host, const char* channel, OrvantisMessageHandler handler,
                                void* user_data);
  static void Respond(void* host, OrvantisReply* reply, const std::uint8_t* bytes,
                      std::size_t size);
  static void Send(void* host, const char* channel, const std::uint8_t* bytes, std::size_t size);
  static int PostTask(void* host, OrvantisTask task, void* user_data);
  static void* NativeWindow(void* host);
  static std::int64_t RegisterDelegate(void* host, OrvantisWindowProcDelegate delegate,
                                       void* user_data);
  static void UnregisterDelegate(void* host, std::int64_t id);
  static void OwnPlugin(void* host, OrvantisTask destroy, void* user_data);

  OrvantisRegistrar registrar_{};
  QWindow* window_ = nullptr;
  QHash<QString, Handler> handlers_;
  std::vector<OwnedObject> owned_;
  std::vector<std::unique_ptr<QLibrary>> libraries_;
  WindowProcDelegates delegates_;
  std::atomic<bool> closing_{false};
};

}  // namespace orvantis::host
