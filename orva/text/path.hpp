#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Paths and UTF-8 text meet only here: std::filesystem's narrow strings are the ANSI code page
// on Windows, so a Malay or CJK name would not survive a trip through path::string().
namespace orva::text {

// The path named by UTF-8 text.
std::filesystem::path to_path(std::string_view utf8_text);
// The path's UTF-8 text.
std::string utf8(const std::filesystem::path &path);

} // namespace orva::text
