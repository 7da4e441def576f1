#include "orva/actions/windows_actions.hpp"

namespace orva {

WindowsActions::WindowsActions() = default;

} // namespace orva
