#include "orva/actions/windows_actions.hpp"

namespace orva {

WindowsActions::WindowsActions(ActionsConfig config) : config_(std::move(config)) {
    // The protected folders are fixed at start; later changes to the environment are not seen.
    PROTECTED_ROOTS();
}

} // namespace orva
