#pragma once

#include <memory>

namespace qv {

// Owns a QObject that reports through callbacks. Dropping it, also from
// inside one of its own callbacks, first stops it (it calls nobody after) and
// then deletes it from the event loop, once the callback has returned. Give
// the object a parent, so that it dies with its owner when the loop has
// already ended.
template <typename T>
struct DiscardLater {
    void operator()(T* object) const
    {
        object->stop();
        object->deleteLater();
    }
};

template <typename T>
using LaterPtr = std::unique_ptr<T, DiscardLater<T>>;

} // namespace qv
