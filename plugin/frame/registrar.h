#pragma once
// C++ view of the host's registrar (channel/plugin_registrar.h): channel
// handlers as std::function, answers as move-only objects that respond
// exactly once.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "channel/method_codec.h"
#include "channel/plugin_registrar.h"

namespace orvantis {

// One pending answer. Move-only; answering consumes it. An answer object that
// is destroyed unanswered sends the not-implemented answer, so a call is never
// left hanging by a forgotten path.
class MethodResult {
 public:
  MethodResult(const OrvantisRegistrar* registrar, OrvantisReply* reply)
      : registrar_(registrar), reply_(reply) {}
  MethodResult(MethodResult&& other) noexcept;
  MethodResult& operator=(MethodResult&& other) noexcept;
  MethodResult(const MethodResult&) = delete;
  MethodResult& operator=(const MethodResult&) = delete;
  ~MethodResult();

  void Success(const channel::Value& result = channel::Value());
  void Error(std::string_view code, std::string_view message);
  void NotImplemented();

 private:
  void Respond(const channel::ByteList& bytes);

  const OrvantisRegistrar* registrar_ = nullptr;
  OrvantisReply* reply_ = nullptr;
};

using MethodHandler = std::function<void(const channel::MethodCall& call, MethodResult result)>;
using WindowProcDelegate = std::function<bool(void* window, std::uint32_t message,
                                              std::uintptr_t wparam, std::intptr_t lparam,
                                              std::intptr_t* result)>;

class Registrar {
 public:
  explicit Registrar(OrvantisRegistrar* registrar) : registrar_(registrar) {}
  Registrar(const Registrar&) = delete;
  Registrar& operator=(const Registrar&) = delete;
  ~Registrar();

  // Decodes every call on `channel`; undecodable messages get the
  // not-implemented answer. The handler runs on the UI thread.
  void SetMethodHandler(const std::string& channel, MethodHandler handler);
  void RemoveHandler(const std::string& channel);
  // Sends an already encoded message to the application. Any thread.
  void Send(const std::string& channel, const channel::ByteList& bytes) const;
  // Queues a wake-up for the UI thread. Any thread. False when the host refused.
  bool PostTask(void (*task)(void*), void* user_data) const;
  void* NativeWindow() const;
  // Returns the delegate id, or -1 when the host offers none.
  std::int64_t RegisterWindowProcDelegate(WindowProcDelegate delegate);
  void UnregisterWindowProcDelegate(std::int64_t id);
  // The registrar destroys `object` (on the UI thread) when the host lets it go.
  template <typename T>
  void Own(std::unique_ptr<T> object) {
    registrar_->own_plugin(
        registrar_->host, [](void* p) { delete static_cast<T*>(p); }, object.release());
  }

 private:
  static void DispatchMessage(void* user_data, const std::uint8_t* message, std::size_t size,
                              OrvantisReply* reply);
  static int DispatchWindowProc(void* user_data, void* window, std::uint32_t message,
                                std::uintptr_t wparam, std::intptr_t lparam, std::intptr_t* result);

  struct ChannelBinding {
    const OrvantisRegistrar* registrar;
    MethodHandler handler;
  };

  OrvantisRegistrar* registrar_;
  std::vector<std::pair<std::string, std::unique_ptr<ChannelBinding>>> channels_;
  std::unique_ptr<WindowProcDelegate> windowProc_;
};

}  // namespace orvantis
