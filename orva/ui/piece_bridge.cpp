#include "orva/ui/piece_bridge.hpp"

#include <QMetaObject>

#include <memory>

namespace orva {

PieceBridge::PieceBridge(QObject *receiver, std::function<void(std::string pieces)> deliver)
    : receiver_(receiver), deliver_(std::move(deliver)) {}

void PieceBridge::put(std::string_view piece) {
    std::lock_guard lock(mutex_);
    if (!receiver_)
        return;
    pending_ += piece;
    if (posted_)
        return;
    posted_ = true;
    // Posted while the lock is held: detach() cannot let the receiver go in between, and a call
    // still queued when it goes is dropped with it.
    QMetaObject::invokeMethod(
        receiver_, [this] { deliver_pending(); }, Qt::QueuedConnection);
}

std::string PieceBridge::take() {
    std::lock_guard lock(mutex_);
    posted_ = false;
    return std::exchange(pending_, {});
}

void PieceBridge::clear() {
    take();
}

void PieceBridge::detach() {
    std::lock_guard lock(mutex_);
    receiver_ = nullptr;
    pending_.clear();
}

void PieceBridge::deliver_pending() {
    std::string pieces = take();
    if (!pieces.empty())
        deliver_(std::move(pieces));
}

} // namespace orva
