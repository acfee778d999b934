#include "tests/support/test_host.h"

#include <algorithm>

// The reply handle is opaque to the plugin; here it is the pending call.
struct OrvantisReply {
  // Call allocates the handle and Respond deletes it, so the plugin must answer each one exactly
  // once and not touch it afterwards.
  orvantis::testing::TestHost* host;
  int id;
};

namespace orvantis::testing {

TestHost::TestHost() : uiThread_(std::this_thread::get_id()) {
  registrar_.struct_size = sizeof(OrvantisRegistrar);
  // Comes back as the first argument of the callbacks, so this object must stay at its address for
  // as long as the plugin uses the table.
  registrar_.host = this;
  registrar_.set_message_handler = &TestHost::SetHandler;
  registrar_.respond = &TestHost::Respond;
  registrar_.send = &TestHost::Send;
  registrar_.post_task = &TestHost::PostTask;
  registrar_.native_window = &TestHost::NativeWindow;
  registrar_.register_window_proc_delegate = &TestHost::RegisterDelegate;
  registrar_.unregister_window_proc_delegate = &TestHost::UnregisterDelegate;
  registrar_.own_plugin = &TestHost::OwnPlugin;
}

TestHost::~TestHost() {
  // Plugins go first, while the callbacks still work, because their destruction may post further
  // tasks; the queue is drained after that, for up to the default 10 s.
  DestroyPlugins();
  // Wake-ups still queued must run once, as a real host would run them.
  RunUntil([this] {
    std::lock_guard lock(mutex_);
    return tasks_.empty();
  });
}

void TestHost::DestroyPlugins() {
  std::vector<std::pair<OrvantisTask, void*>> owned;
  {
    std::lock_guard lock(mutex_);
    // Emptying the list under the lock means a second call, such as the destructor's after an
    // explicit one, destroys nothing twice. The destroy functions then run unlocked and may use
    // the host.
    owned.swap(owned_);
  }
  for (auto& [destroy, data] : owned) destroy(data);
}

int TestHost::Call(const std::string& channel, const std::string& method,
                   const channel::Value& arguments) {
  std::pair<OrvantisMessageHandler, void*> handler{nullptr, nullptr};
  int id;
  {
    std::lock_guard lock(mutex_);
    id = nextCallId_++;
    auto it = handlers_.find(channel);
    // Copied out so that the handler runs without the lock: it may answer or post a task before it
    // returns, and both take this non-recursive mutex.
    if (it != handlers_.end()) handler = it->second;
  }
  const channel::ByteList bytes = channel::EncodeMethodCall({method, arguments});
  auto* reply = new OrvantisReply{this, id};
  if (handler.first == nullptr) {
    // A channel without a handler gets a zero-length answer, the form AnswerIsNotImplemented looks
    // for.
    Respond(this, reply, nullptr, 0);
  } else {
    handler.first(handler.second, bytes.data(), bytes.size(), reply);
  }
  return id;
}

bool TestHost::RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Tested before any task runs and with the mutex free, since conditions such as Answered lock
    // it themselves.
    if (done()) return true;
    std::pair<OrvantisTask, void*> task{nullptr, nullptr};
    {
      std::unique_lock lock(mutex_);
      // Wake at least every 10 ms: `done` may depend on state no task changes.
      signal_.wait_for(lock, std::chrono::milliseconds(10), [this] { return !tasks_.empty(); });
      if (!tasks_.empty()) {
        // One task per round, oldest first, so `done` is tested between tasks and the rest stay
        // queued once it holds.
        task = tasks_.front();
        tasks_.pop_front();
      }
    }
    if (task.first != nullptr) task.first(task.second);
    // The deadline is looked at after the task, so a slow task can overrun it; the last test still
    // credits what that task achieved.
    if (std::chrono::steady_clock::now() > deadline) return done();
  }
}

bool TestHost::Answered(int callId) {
  std::lock_guard lock(mutex_);
  return std::any_of(deliveries_.begin(), deliveries_.end(), [callId](const Delivery& d) {
    return d.kind == Delivery::Kind::kAnswer && d.callId == callId;
  });
}

channel::Envelope TestHost::Answer(int callId) {
  std::lock_guard lock(mutex_);
  for (const Delivery& d : deliveries_) {
    // An empty answer is passed over like one that cannot be decoded, so both end in the "<no
    // answer>" envelope below.
    if (d.kind != Delivery::Kind::kAnswer || d.callId != callId || d.bytes.empty()) continue;
    channel::Decoded<channel::Envelope> envelope = channel::DecodeEnvelope(d.bytes);
    if (envelope.ok()) return *envelope.value;
  }
  return channel::Envelope{false, {}, "<no answer>", {}, {}};
}

bool TestHost::AnswerIsNotImplemented(int callId) {
  std::lock_guard lock(mutex_);
  return std::any_of(deliveries_.begin(), deliveries_.end(), [callId](const Delivery& d) {
    return d.kind == Delivery::Kind::kAnswer && d.callId == callId && d.bytes.empty();
  });
}

std::vector<channel::Value> TestHost::Events(const std::string& channel) {
  std::vector<channel::Value> events;
  std::lock_guard lock(mutex_);
  for (const Delivery& d : deliveries_) {
    if (d.kind != Delivery::Kind::kEvent || d.channel != channel) continue;
    channel::Decoded<channel::Envelope> envelope = channel::DecodeEnvelope(d.bytes);
    // Events that cannot be decoded or that carry an error are left out here; Deliveries still
    // returns them.
    if (envelope.ok() && envelope.value->success) events.push_back(envelope.value->result);
  }
  return events;
}

std::vector<Delivery> TestHost::Deliveries() {
  std::lock_guard lock(mutex_);
  return deliveries_;
}

void TestHost::RefusePosts(int count) {
  std::lock_guard lock(mutex_);
  // Replaces whatever is left of an earlier count instead of adding to it.
  refusePosts_ = count;
}

int TestHost::postAttempts() {
  std::lock_guard lock(mutex_);
  return postAttempts_;
}

void TestHost::DeliverWindowMessage(std::uint32_t message, std::uintptr_t wparam) {
  std::map<std::int64_t, std::pair<OrvantisWindowProcDelegate, void*>> delegates;
  {
    std::lock_guard lock(mutex_);
    // Works on a copy, so a delegate may register or unregister others while it runs. One removed
    // midway is still called in this round.
    delegates = delegates_;
  }
  for (auto& [id, delegate] : delegates) {
    std::intptr_t result = 0;
    delegate.first(delegate.second, nullptr, message, wparam, 0, &result);
  }
}

void TestHost::Record(Delivery delivery) {
  // Has to be taken here, on the thread that delivers, because readers of the list run elsewhere
  // or later.
  delivery.onUiThread = std::this_thread::get_id() == uiThread_;
  {
    std::lock_guard lock(mutex_);
    deliveries_.push_back(std::move(delivery));
  }
  signal_.notify_all();
}

void TestHost::SetHandler(void* host, const char* channel, OrvantisMessageHandler handler,
                          void* user_data) {
  auto* self = static_cast<TestHost*>(host);
  std::lock_guard lock(self->mutex_);
  // A null handler unregisters the channel, after which calls on it count as not implemented.
  if (handler == nullptr) {
    self->handlers_.erase(channel);
  } else {
    self->handlers_[channel] = {handler, user_data};
  }
}

void TestHost::Respond(void* host, OrvantisReply* reply, const std::uint8_t* bytes,
                       std::size_t size) {
  auto* self = static_cast<TestHost*>(host);
  // The id is read before the handle is deleted. Null with size 0, as Call passes for a missing
  // handler, makes an empty range.
  Delivery delivery{Delivery::Kind::kAnswer, {}, reply->id, channel::ByteList(bytes, bytes + size)};
  delete reply;
  self->Record(std::move(delivery));
}

void TestHost::Send(void* host, const char* channel, const std::uint8_t* bytes,
                    std::size_t size) {
  auto* self = static_cast<TestHost*>(host);
  self->Record(Delivery{Delivery::Kind::kEvent, channel, 0, channel::ByteList(bytes, bytes + size)});
}

int TestHost::PostTask(void* host, OrvantisTask task, void* user_data) {
  auto* self = static_cast<TestHost*>(host);
  {
    std::lock_guard lock(self->mutex_);
    // Refused attempts count as well: after RefusePosts(2), three posts return 0, 0 and 1 and
    // raise this by 3.
    ++self->postAttempts_;
    if (self->refusePosts_ > 0) {
      --self->refusePosts_;
      return 0;
    }
    self->tasks_.emplace_back(task, user_data);
  }
  self->signal_.notify_all();
  return 1;
}

void* TestHost::NativeWindow(void* host) { return static_cast<TestHost*>(host)->window_; }

std::int64_t TestHost::RegisterDelegate(void* host, OrvantisWindowProcDelegate delegate,
                                        void* user_data) {
  auto* self = static_cast<TestHost*>(host);
  std::lock_guard lock(self->mutex_);
  // Ids start at 1 and are not handed out again, so unregistering a stale one cannot remove a
  // newer delegate.
  const std::int64_t id = self->nextDelegateId_++;
  self->delegates_[id] = {delegate, user_data};
  return id;
}

void TestHost::UnregisterDelegate(void* host, std::int64_t id) {
  auto* self = static_cast<TestHost*>(host);
  std::lock_guard lock(self->mutex_);
  self->delegates_.erase(id);
}

void TestHost::OwnPlugin(void* host, OrvantisTask destroy, void* user_data) {
  auto* self = static_cast<TestHost*>(host);
  std::lock_guard lock(self->mutex_);
  // Kept until DestroyPlugins, which runs these in the order they were handed over.
  self->owned_.emplace_back(destroy, user_data);
}

}  // namespace orvantis::testing
