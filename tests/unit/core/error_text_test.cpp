/*
 * Passes one exception of each family to error_text and compares the Malay sentence that comes
 * back. Each value travels as an exception_ptr, so the function has to rethrow or inspect it to
 * learn its type.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <new>
#include <stdexcept>
#include <system_error>

#include <nlohmann/json.hpp>

#include "orva/core/error_text.hpp"

namespace {

// Wraps a value without a throw at the call site and takes any copyable type, which is how the
// plain int below gets in.
template <class Error> std::string text_of(Error error) {
    return orva::error_text(std::make_exception_ptr(std::move(error)));
}

// What a front end shows after "Ralat terkawal: " is Malay whatever was thrown: the English of
// the file system, the system and the libraries never reaches the user.
TEST(ErrorText, EveryErrorReadsAsMalay) {
    const auto denied = std::make_error_code(std::errc::permission_denied);
    // filesystem_error derives from system_error, which derives from runtime_error, so the most
    // specific type has to be recognised first or the path would be lost.
    EXPECT_EQ(text_of(std::filesystem::filesystem_error("create_directories", "/data/orva", denied)),
              "operasi fail gagal pada /data/orva: kebenaran ditolak");
    EXPECT_EQ(text_of(std::filesystem::filesystem_error("x", std::make_error_code(std::errc::no_space_on_device))),
              "operasi fail gagal: ruang cakera penuh");
    EXPECT_EQ(text_of(std::system_error(std::make_error_code(std::errc::no_such_file_or_directory), "/proc/x")),
              "panggilan sistem gagal: tidak wujud");
    // A code with no Malay wording falls back to its number.
    EXPECT_EQ(text_of(std::system_error(std::error_code(4242, std::generic_category()))),
              "panggilan sistem gagal: ralat sistem 4242");
    // The text of a runtime_error is passed on unchanged, while that of a logic error such as
    // out_of_range is replaced.
    EXPECT_EQ(text_of(std::runtime_error("cakera penuh")), "cakera penuh");
    EXPECT_EQ(text_of(std::out_of_range("vector::_M_range_check")), "ralat dalaman yang tidak dijangka");
    EXPECT_EQ(text_of(std::bad_alloc()), "memori tidak mencukupi");
    try {
        const auto parsed = nlohmann::json::parse("{");
        ADD_FAILURE() << parsed.dump();
    } catch (...) {
        EXPECT_EQ(orva::error_text(std::current_exception()), "ralat dalaman yang tidak dijangka");
    }
    EXPECT_EQ(text_of(42), "ralat tidak diketahui");
}

} // namespace
