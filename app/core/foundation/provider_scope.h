#pragma once
// The program-wide owner of every controller. A controller is created on its
// first `get`, with the scope as its only constructor argument (so it can
// reach the controllers it depends on), and lives until the scope ends;
// controllers are destroyed in the reverse order of their creation, so a
// controller never outlives one it was created after and may depend on.

#include <cstdlib>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace orvantis {

class ProviderScope {
 public:
  ProviderScope() = default;
  ProviderScope(const ProviderScope&) = delete;
  ProviderScope& operator=(const ProviderScope&) = delete;
  ~ProviderScope() {
    while (!owned_.empty()) owned_.pop_back();
  }

  template <typename T>
  T& get() {
    const std::type_index key(typeid(T));
    if (auto it = instances_.find(key); it != instances_.end()) return *static_cast<T*>(it->second);
    auto created = std::make_shared<T>(*this);
    T& instance = *created;
    instances_.emplace(key, &instance);
    owned_.push_back(std::move(created));
    return instance;
  }

  // A service that was put in place with `provide`; reading one that was not
  // is a programming error and ends the program.
  template <typename T>
  T& provided() {
    auto it = instances_.find(std::type_index(typeid(T)));
    if (it == instances_.end()) std::abort();
    return *static_cast<T*>(it->second);
  }

  // Puts a ready-made instance in place of the lazily created one (tests,
  // and services whose construction needs more than the scope).
  template <typename T>
  T& provide(std::shared_ptr<T> instance) {
    T& ref = *instance;
    instances_[std::type_index(typeid(T))] = &ref;
    owned_.push_back(std::move(instance));
    return ref;
  }

 private:
  std::unordered_map<std::type_index, void*> instances_;
  std::vector<std::shared_ptr<void>> owned_;
};

}  // namespace orvantis
