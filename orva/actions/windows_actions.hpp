#pragma once

#include "orva/actions/action_result.hpp"

namespace orva {

// The facade through which every operation on the PC runs. Each operation returns an
// ActionResult; expected failures are results, not exceptions.
class WindowsActions {
  public:
    WindowsActions();
};

} // namespace orva
