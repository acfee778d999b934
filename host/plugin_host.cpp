/*
 * Implements the C registrar as static functions that recover the PluginHost from the host
 * pointer, along with the application's side of the same channels. A message goes straight to the
 * handler installed for its channel, together with a heap-allocated reply; Respond queues the
 * answer, and the queued step runs the callback and frees the reply. Respond, Send and PostTask
 * queue their work to the host's thread, while the other entries act on its members at once and so
 * belong on the UI thread.
 */
#include "host/plugin_host.h"

#include <QMetaObject>
#include <QWindow>

#include <algorithm>

// The reply handle the plugin holds; it carries the caller's callback.
struct OrvantisReply {
  orvantis::host::PluginHost::ReplyCallback onReply;
};

namespace orvantis::host {

PluginHost::PluginHost(QObject* parent) : QObject(parent) {
  registrar_.struct_size = sizeof(OrvantisRegistrar);
  registrar_.host = this;
  registrar_.set_message_handler = &PluginHost::SetMessageHandler;
  registrar_.respond = &PluginHost::Respond;
  registrar_.send = &PluginHost::Send;
  registrar_.post_task = &PluginHost::PostTask;
  registrar_.native_window = &PluginHost::NativeWindow;
  registrar_.register_window_proc_delegate = &PluginHost::RegisterDelegate;
  registrar_.unregister_window_proc_delegate = &PluginHost::UnregisterDelegate;
  registrar_.own_plugin = &PluginHost::OwnPlugin;
}

PluginHost::~PluginHost() {
  // Set before the destroy callbacks run, so tasks they post are refused and new messages no
  // longer reach handlers whose objects are going away.
  closing_ = true;
  // Runs in the destructor body, while handlers_ and delegates_ still exist, so a callback can
  // still unregister itself through the registrar.
  for (auto it = owned_.rbegin(); it != owned_.rend(); ++it) it->destroy(it->userData);
  owned_.clear();
}

bool PluginHost::loadPlugin(const QString& path, const char* entryName, QString* error) {
  auto library = std::make_unique<QLibrary>(path);
  if (!library->load()) {
    *error = library->errorString();
    return false;
  }
  auto entry = reinterpret_cast<OrvantisPluginRegisterFunction>(library->resolve(entryName));
  if (entry == nullptr) {
    *error = library->errorString();
    return false;
  }
  entry(&registrar_);
  // Destroying a QLibrary object does not unload its library, so the plugin's code stays loaded
  // after this list is gone.
  libraries_.push_back(std::move(library));
  return true;
}

void PluginHost::sendToPlugin(const QString& channel, const QByteArray& message,
                              ReplyCallback onReply) {
  // Ownership passes to whoever answers; the reply is deleted after its answer is delivered, so a
  // second answer would use freed memory.
  auto* reply = new OrvantisReply{std::move(onReply)};
  const auto it = handlers_.constFind(channel);
  if (it == handlers_.constEnd() || closing_) {
    // Takes the same queued path as a plugin's answer, so onReply never runs inside this call.
    Respond(this, reply, nullptr, 0);
    return;
  }
  it->function(it->userData, reinterpret_cast<const std::uint8_t*>(message.constData()),
               static_cast<std::size_t>(message.size()), reply);
}

void PluginHost::SetMessageHandler(void* host, const char* channel,
                                   OrvantisMessageHandler handler, void* user_data) {
  auto* self = static_cast<PluginHost*>(host);
  const QString name = QString::fromUtf8(channel);
  if (handler == nullptr) {
    self->handlers_.remove(name);
  } else {
    // Replaces any handler already installed under this name.
    self->handlers_.insert(name, Handler{handler, user_data});
  }
}

void PluginHost::Respond(void* host, OrvantisReply* reply, const std::uint8_t* bytes,
                         std::size_t size) {
  auto* self = static_cast<PluginHost*>(host);
  // Copies the bytes, so the plugin's buffer only has to last for this call; a null pointer with
  // size 0 gives an empty answer.
  QByteArray answer(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size));
  // Queued with the host as context: dropped if the host is gone by then.
  QMetaObject::invokeMethod(
      self,
      [reply, answer = std::move(answer)] {
        std::unique_ptr<OrvantisReply> owned(reply);
        if (owned->onReply) owned->onReply(answer);
      },
      Qt::QueuedConnection);
}

void PluginHost::Send(void* host, const char* channel, const std::uint8_t* bytes,
                      std::size_t size) {
  auto* self = static_cast<PluginHost*>(host);
  QByteArray message(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size));
  QMetaObject::invokeMethod(
      self,
      [self, name = QString::fromUtf8(channel), message = std::move(message)] {
        emit self->messageFromPlugin(name, message);
      },
      Qt::QueuedConnection);
}

int PluginHost::PostTask(void* host, OrvantisTask task, void* user_data) {
  auto* self = static_cast<PluginHost*>(host);
  if (self->closing_) return 0;
  // Queued even when called on the UI thread, so the task does not run inside this call.
  const bool queued = QMetaObject::invokeMethod(
      self, [task, user_data] { task(user_data); }, Qt::QueuedConnection);
  return queued ? 1 : 0;
}

void* PluginHost::NativeWindow(void* host) {
  auto* self = static_cast<PluginHost*>(host);
  if (self->window_ == nullptr) return nullptr;
  // winId() creates the native window if the QWindow has none yet.
  return reinterpret_cast<void*>(self->window_->winId());
}

std::int64_t PluginHost::RegisterDelegate(void* host, OrvantisWindowProcDelegate delegate,
                                          void* user_data) {
  return static_cast<PluginHost*>(host)->delegates_.add(delegate, user_data);
}

void PluginHost::UnregisterDelegate(void* host, std::int64_t id) {
  static_cast<PluginHost*>(host)->delegates_.remove(id);
}

void PluginHost::OwnPlugin(void* host, OrvantisTask destroy, void* user_data) {
  // Registration order matters: the first object added is destroyed last.
  static_cast<PluginHost*>(host)->owned_.push_back(OwnedObject{destroy, user_data});
}

}  // namespace orvantis::host
