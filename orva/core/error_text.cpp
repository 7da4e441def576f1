#include "orva/core/error_text.hpp"

#include <filesystem>
#include <new>
#include <stdexcept>
#include <system_error>

#include "orva/platform/error_reason.hpp"
#include "orva/text/path.hpp"

namespace orva {

// ORVA's own errors (runtime errors) carry a sentence meant for the user. The file system's and
// the system's speak English, and a logic or library error has nothing to tell a user, so those
// are put into Malay here, naming the file where there is one.
std::string error_text(const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::filesystem::filesystem_error &e) {
        std::string text = "operasi fail gagal";
        if (!e.path1().empty())
            text += " pada " + text::utf8(e.path1());
        return text + ": " + platform::error_reason(e.code());
    } catch (const std::system_error &e) {
        return "panggilan sistem gagal: " + platform::error_reason(e.code());
    } catch (const std::runtime_error &e) {
        return e.what();
    } catch (const std::bad_alloc &) {
        return "memori tidak mencukupi";
    } catch (const std::exception &) {
        return "ralat dalaman yang tidak dijangka";
    } catch (...) {
        return "ralat tidak diketahui";
    }
}

} // namespace orva
