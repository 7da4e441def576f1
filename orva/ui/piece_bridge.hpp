#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace orva {

// Carries the pieces of an answer from the thread that runs the line to the window thread as
// soon as they arrive. The first piece after a delivery posts one call to the window thread,
// and that call takes every piece that came in meanwhile, so a fast writer costs one redraw per
// turn of the window's event loop rather than one per piece.
class PieceBridge {
  public:
    // `deliver` runs on `receiver`'s thread with the pieces joined.
    PieceBridge(QObject *receiver, std::function<void(std::string pieces)> deliver);

    // Any thread.
    void put(std::string_view piece);
    // Window thread: what has arrived and not yet been delivered, taken now.
    std::string take();
    // Window thread: drops what waits; nothing is delivered until the next piece.
    void clear();
    // Window thread, before the receiver goes: nothing more is posted.
    void detach();

  private:
    void deliver_pending();

    std::mutex mutex_;
    QObject *receiver_;
    std::function<void(std::string)> deliver_;
    std::string pending_;
    bool posted_ = false;
};

} // namespace orva
