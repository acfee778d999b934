#pragma once
// A minimal host for driving the real plugin frame through its C registrar
// interface, without Qt, so the same tests run natively and under Wine. The
// thread that creates the host plays the UI thread: `RunUntil` runs the tasks
// the plugin posts, and every answer and event records whether it arrived on
// that thread.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "channel/method_codec.h"
#include "channel/plugin_registrar.h"

namespace orvantis::testing {

// One message the plugin sent to the application: an answer or an event.
struct Delivery {
  enum class Kind { kAnswer, kEvent } kind;
  std::string channel;  // events only
  int callId = 0;       // answers only
  channel::ByteList bytes;
  bool onUiThread = false;
};

class TestHost {
 public:
  TestHost();
  TestHost(const TestHost&) = delete;
  TestHost& operator=(const TestHost&) = delete;
  ~TestHost();

  OrvantisRegistrar* registrar() { return &registrar_; }

  // Delivers a method call to the channel's handler (synchronously, as the
  // host's UI thread would) and returns the call's id.
  int Call(const std::string& channel, const std::string& method,
           const channel::Value& arguments = channel::Value());
  // Runs posted tasks on this thread until `done` holds or `timeout` passes.
  bool RunUntil(const std::function<bool()>& done,
                std::chrono::milliseconds timeout = std::chrono::seconds(10));
  bool Answered(int callId);
  // The decoded answer; an empty envelope stands for "not implemented".
  channel::Envelope Answer(int callId);
  bool AnswerIsNotImplemented(int callId);
  std::vector<channel::Value> Events(const std::string& channel);
  std::vector<Delivery> Deliveries();

  // The next `count` post_task calls are refused.
  void RefusePosts(int count);
  int postAttempts();
  // What the registrar reports as the application's window (none at first).
  void SetNativeWindow(void* window) { window_ = window; }
  // Offers a window procedure delegate; tests deliver messages to it.
  void DeliverWindowMessage(std::uint32_t message, std::uintptr_t wparam);
  // Destroys what the plugin handed over, as a host does when the view goes away.
  void DestroyPlugins();

 private:
  static void SetHandler(void* host, const char* channel, OrvantisMessageHandler handler,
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

  void Record(Delivery delivery);

  OrvantisRegistrar registrar_{};
  std::thread::id uiThread_;
  std::mutex mutex_;
  std::condition_variable signal_;
  std::map<std::string, std::pair<OrvantisMessageHandler, void*>> handlers_;
  std::deque<std::pair<OrvantisTask, void*>> tasks_;
  std::vector<Delivery> deliveries_;
  std::vector<std::pair<OrvantisTask, void*>> owned_;
  std::map<std::int64_t, std::pair<OrvantisWindowProcDelegate, void*>> delegates_;
  std::int64_t nextDelegateId_ = 1;
  int nextCallId_ = 1;
  void* window_ = nullptr;
  int refusePosts_ = 0;
  int postAttempts_ = 0;
};

}  // namespace orvantis::testing
