#pragma once
// The values that cross the application <-> plugin channels: the standard
// message codec's type set, held as one small recursive variant.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace orvantis::channel {

class Value;
struct MapEntry;

using List = std::vector<Value>;
// Maps keep their wire order; lookups are linear because channel maps hold a
// handful of keys.
using Map = std::vector<MapEntry>;
using ByteList = std::vector<std::uint8_t>;
using Int32List = std::vector<std::int32_t>;
using Int64List = std::vector<std::int64_t>;
using DoubleList = std::vector<double>;

class Value {
 public:
  using Storage = std::variant<std::monostate, bool, std::int32_t, std::int64_t, double,
                               std::string, ByteList, Int32List, Int64List, DoubleList,
                               List, Map>;

  // The constructors are defined after MapEntry: clang with libstdc++
  // instantiates the variant (and vector<MapEntry>) at an in-class body,
  // where MapEntry is still incomplete.
  Value() noexcept;
  Value(std::nullptr_t);
  Value(bool v);
  Value(std::int32_t v);
  Value(std::int64_t v);
  Value(double v);
  Value(std::string v);
  Value(std::string_view v);
  Value(const char* v);
  Value(ByteList v);
  Value(Int32List v);
  Value(Int64List v);
  Value(DoubleList v);
  Value(List v);
  Value(Map v);

  bool IsNull() const { return std::holds_alternative<std::monostate>(storage_); }
  template <typename T>
  bool Is() const { return std::holds_alternative<T>(storage_); }
  // Null when the value holds another type.
  template <typename T>
  const T* As() const { return std::get_if<T>(&storage_); }
  template <typename T>
  T* As() { return std::get_if<T>(&storage_); }

  // Map lookup by text key; null when this is not a map or the key is absent.
  const Value* Find(std::string_view key) const;

  const Storage& storage() const { return storage_; }
  friend bool operator==(const Value& a, const Value& b);

 private:
  Storage storage_;
};

struct MapEntry {
  Value key;
  Value value;
  friend bool operator==(const MapEntry& a, const MapEntry& b) {
    return a.key == b.key && a.value == b.value;
  }
};

inline Value::Value() noexcept = default;
inline Value::Value(std::nullptr_t) {}
inline Value::Value(bool v) : storage_(v) {}
inline Value::Value(std::int32_t v) : storage_(v) {}
inline Value::Value(std::int64_t v) : storage_(v) {}
inline Value::Value(double v) : storage_(v) {}
inline Value::Value(std::string v) : storage_(std::move(v)) {}
inline Value::Value(std::string_view v) : storage_(std::string(v)) {}
inline Value::Value(const char* v) : storage_(std::string(v)) {}
inline Value::Value(ByteList v) : storage_(std::move(v)) {}
inline Value::Value(Int32List v) : storage_(std::move(v)) {}
inline Value::Value(Int64List v) : storage_(std::move(v)) {}
inline Value::Value(DoubleList v) : storage_(std::move(v)) {}
inline Value::Value(List v) : storage_(std::move(v)) {}
inline Value::Value(Map v) : storage_(std::move(v)) {}

}  // namespace orvantis::channel
