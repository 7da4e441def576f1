#include "orva/core/error_text.hpp"

namespace orva {

std::string error_text(const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return e.what();
    } catch (...) {
        return "ralat tidak diketahui";
    }
}

} // namespace orva
