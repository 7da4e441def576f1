#include "orva/ui/window_size.hpp"

#include <algorithm>

namespace orva {
namespace {

// Room left for the frame a window manager draws around the window (title bar above, borders
// at the sides and below); the window's own size does not include it.
constexpr int FRAME_WIDTH = 8;
constexpr int TITLE_HEIGHT = 28;
constexpr int FRAME_HEIGHT = TITLE_HEIGHT + 8;

} // namespace

WindowPlacement place_window(const QRect &available, const QSize &content_minimum) {
    const QSize room(std::max(available.width() - FRAME_WIDTH, 0), std::max(available.height() - FRAME_HEIGHT, 0));
    const QSize size = PREFERRED_WINDOW_SIZE.boundedTo(room).expandedTo(content_minimum);
    const QSize minimum = PREFERRED_MINIMUM_SIZE.boundedTo(size).expandedTo(content_minimum);
    // Centred in the free area, its frame inside it where it fits.
    const int x = available.left() + std::max((available.width() - size.width()) / 2, FRAME_WIDTH / 2);
    const int y = available.top() + std::max((available.height() - FRAME_HEIGHT - size.height()) / 2, 0) + TITLE_HEIGHT;
    return {QRect(QPoint(x, y), size), minimum};
}

} // namespace orva
