/*
 * Bridges the host's C callbacks to C++ handlers. The host keeps a raw pointer to a heap-allocated
 * binding; DispatchMessage turns it back into the handler, wraps the reply in a MethodResult and
 * decodes the call. Whatever path the handler takes, the reply goes out through Respond. Pointers
 * given to the host must stay valid until they are withdrawn, which sets the order of steps when
 * handlers are added or removed.
 */
#include "plugin/frame/registrar.h"

#include <utility>

namespace orvantis {

// The source gives up its reply, so its destructor has nothing left to answer.
MethodResult::MethodResult(MethodResult&& other) noexcept
    : registrar_(other.registrar_), reply_(std::exchange(other.reply_, nullptr)) {}

MethodResult& MethodResult::operator=(MethodResult&& other) noexcept {
  if (this != &other) {
    // The call this object still held is answered before its reply is overwritten; otherwise it
    // would be lost.
    if (reply_ != nullptr) NotImplemented();
    registrar_ = other.registrar_;
    reply_ = std::exchange(other.reply_, nullptr);
  }
  return *this;
}

MethodResult::~MethodResult() {
  if (reply_ != nullptr) NotImplemented();
}

void MethodResult::Success(const channel::Value& result) {
  Respond(channel::EncodeSuccessEnvelope(result));
}

void MethodResult::Error(std::string_view code, std::string_view message) {
  Respond(channel::EncodeErrorEnvelope(code, message));
}

// Empty bytes, without an envelope, are what stands for not implemented.
void MethodResult::NotImplemented() { Respond({}); }

void MethodResult::Respond(const channel::ByteList& bytes) {
  if (reply_ == nullptr) return;
  // The reply is cleared as it is handed over, so a second Success or Error on the same object
  // does nothing.
  registrar_->respond(registrar_->host, std::exchange(reply_, nullptr), bytes.data(),
                      bytes.size());
}

Registrar::~Registrar() {
  // The host must drop its pointers first, because the bindings are freed when channels_ is
  // destroyed after this body.
  for (const auto& [name, binding] : channels_) {
    registrar_->set_message_handler(registrar_->host, name.c_str(), nullptr, nullptr);
  }
}

void Registrar::SetMethodHandler(const std::string& channel, MethodHandler handler) {
  // Removing an earlier handler keeps one entry per channel, so RemoveHandler may stop at its
  // first match.
  RemoveHandler(channel);
  // The binding sits on the heap so that its address survives growth of channels_.
  auto binding = std::make_unique<ChannelBinding>(ChannelBinding{registrar_, std::move(handler)});
  registrar_->set_message_handler(registrar_->host, channel.c_str(), &Registrar::DispatchMessage,
                                  binding.get());
  channels_.emplace_back(channel, std::move(binding));
}

void Registrar::RemoveHandler(const std::string& channel) {
  for (auto it = channels_.begin(); it != channels_.end(); ++it) {
    if (it->first == channel) {
      registrar_->set_message_handler(registrar_->host, channel.c_str(), nullptr, nullptr);
      channels_.erase(it);
      return;
    }
  }
}

void Registrar::DispatchMessage(void* user_data, const std::uint8_t* message, std::size_t size,
                                OrvantisReply* reply) {
  auto* binding = static_cast<ChannelBinding*>(user_data);
  // Built before decoding, so that a message that cannot be decoded still has an answer object.
  MethodResult result(binding->registrar, reply);
  channel::Decoded<channel::MethodCall> call =
      channel::DecodeMethodCall(std::span<const std::uint8_t>(message, size));
  if (!call.ok()) {
    result.NotImplemented();
    return;
  }
  binding->handler(*call.value, std::move(result));
}

void Registrar::Send(const std::string& channel, const channel::ByteList& bytes) const {
  registrar_->send(registrar_->host, channel.c_str(), bytes.data(), bytes.size());
}

bool Registrar::PostTask(void (*task)(void*), void* user_data) const {
  return registrar_->post_task(registrar_->host, task, user_data) != 0;
}

void* Registrar::NativeWindow() const { return registrar_->native_window(registrar_->host); }

std::int64_t Registrar::RegisterWindowProcDelegate(WindowProcDelegate delegate) {
  // Kept as a member because the host gets its address and passes it back with each window
  // message.
  windowProc_ = std::make_unique<WindowProcDelegate>(std::move(delegate));
  return registrar_->register_window_proc_delegate(registrar_->host,
                                                   &Registrar::DispatchWindowProc,
                                                   windowProc_.get());
}

void Registrar::UnregisterWindowProcDelegate(std::int64_t id) {
  registrar_->unregister_window_proc_delegate(registrar_->host, id);
}

int Registrar::DispatchWindowProc(void* user_data, void* window, std::uint32_t message,
                                  std::uintptr_t wparam, std::intptr_t lparam,
                                  std::intptr_t* result) {
  auto* delegate = static_cast<WindowProcDelegate*>(user_data);
  return (*delegate)(window, message, wparam, lparam, result) ? 1 : 0;
}

}  // namespace orvantis
