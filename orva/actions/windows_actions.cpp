#include "orva/actions/windows_actions.hpp"

namespace orva {

WindowsActions::WindowsActions(ActionsConfig config) : config_(std::move(config)) {}

} // namespace orva
