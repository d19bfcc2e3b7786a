#pragma once

#include "platform/net/GMime.h"

#include <utility>

namespace net {

// Owns one reference to a GObject (GMime objects are GObjects) and drops it when destroyed.
template <typename T>
class GObjectRef {
public:
    GObjectRef() = default;
    explicit GObjectRef(T* adopted) : object_(adopted) {}
    GObjectRef(const GObjectRef& other) : object_(other.object_) {
        if (object_) g_object_ref(object_);
    }
    GObjectRef& operator=(GObjectRef other) {
        std::swap(object_, other.object_);
        return *this;
    }
    ~GObjectRef() {
        if (object_) g_object_unref(object_);
    }

    T* get() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    T* object_ = nullptr;
};

// GMime must be initialised once per process before any of its objects is made.
void ensureGMimeInitialised();

}  // namespace net
