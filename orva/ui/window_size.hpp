#pragma once

#include <QRect>
#include <QSize>

namespace orva {

inline constexpr QSize PREFERRED_WINDOW_SIZE{1240, 780};
inline constexpr QSize PREFERRED_MINIMUM_SIZE{980, 680};

// Where the window opens and how small it may become on a screen whose free area is
// `available` (without panels and task bars). It opens at the preferred size when that fits
// with room for a window manager's frame, and otherwise fills what there is. The minimum
// shrinks with it but never below `content_minimum`, what keeps every part of the window
// (the command bar above all) on screen.
struct WindowPlacement {
    QRect geometry;
    QSize minimum;
};

WindowPlacement place_window(const QRect &available, const QSize &content_minimum);

} // namespace orva
