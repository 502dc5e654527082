// Base of the model objects and the one reference type used wherever an
// interface reference is held.
//
// A counted object is destroyed with its last reference. An object that is
// not counted belongs to an owner (the collection owns its sheets, the sheet
// owns its Cells range); references to it do nothing to its life, so it must
// outlive them.
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

namespace tarnwick {

class TXLSObject {
 public:
  TXLSObject() = default;
  TXLSObject(const TXLSObject&) = delete;
  TXLSObject& operator=(const TXLSObject&) = delete;
  virtual ~TXLSObject() = default;

  bool Counted() const { return counted_; }
  // The references held to a counted object (0 for one that is not).
  int32_t References() const { return counted_ ? refs_ : 0; }
  // References() == 1, read without the flag.
  bool HeldOnce() const { return refs_ == 1; }
  void SetCounted(bool counted) {
    if (counted != counted_) refs_ += counted ? -kUncountedBase : kUncountedBase;
    counted_ = counted;
  }

  // An object that is not counted starts its count so high that its
  // references never bring it to 0, so taking and letting go of one needs
  // no test of the flag.
  void AddRef() { ++refs_; }
  // Destroys a counted object when its last reference goes.
  void Release() {
    if (--refs_ == 0) delete this;
  }

 private:
  static constexpr int32_t kUncountedBase = int32_t{1} << 30;

  bool counted_ = false;
  int32_t refs_ = kUncountedBase;
};

// Holds one reference to a TXLSObject (or to an interface implemented by
// one). Copying adds a reference, destruction releases it.
template <typename T>
class TXLSRef {
 public:
  TXLSRef() = default;
  TXLSRef(T* object) : object_(object) {  // NOLINT: implicit like a raw reference
    if (object_) AsObject(object_)->AddRef();
  }
  TXLSRef(const TXLSRef& other) : TXLSRef(other.object_) {}
  TXLSRef(TXLSRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  template <typename U>
  TXLSRef(const TXLSRef<U>& other) : TXLSRef(other.get()) {}  // NOLINT
  ~TXLSRef() {
    if (object_) AsObject(object_)->Release();
  }

  TXLSRef& operator=(TXLSRef other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }

  void reset() {
    if (T* object = std::exchange(object_, nullptr)) AsObject(object)->Release();
  }

  T* get() const { return object_; }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }
  bool operator==(const TXLSRef& other) const { return object_ == other.object_; }

 private:
  // Interfaces derive from TXLSObject virtually or are implemented by a
  // TXLSObject; either way the object is reached with a dynamic_cast when T
  // itself is not one.
  static TXLSObject* AsObject(T* object) {
    if constexpr (std::is_base_of_v<TXLSObject, T>) {
      return object;
    } else {
      return dynamic_cast<TXLSObject*>(object);
    }
  }

  T* object_ = nullptr;
};

}  // namespace tarnwick
