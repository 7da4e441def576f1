/*
 * Changes one key by reading the whole settings file, setting the key in memory and writing
 * everything to a second file that is then renamed over the first. Each step that fails returns
 * its message at once, and the user's file stays untouched until the rename. A missing file counts
 * as an empty object.
 */
#include "orva/setup/settings_file.hpp"

#include <fstream>
#include <sstream>
#include <system_error>

#include "orva/text/path.hpp"

namespace orva {

std::filesystem::path user_settings_file(const std::filesystem::path &data_root) {
    return data_root / "config" / "settings.json";
}

std::optional<std::string> save_setting(const std::filesystem::path &data_root, std::string_view key,
                                        const nlohmann::ordered_json &value) {
    const auto file = user_settings_file(data_root);
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    if (error)
        return "Folder tetapan tidak dapat dibuat: " + error.message();

    auto settings = nlohmann::ordered_json::object();
    if (std::filesystem::exists(file, error)) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        std::string read = text.str();
        if (read.starts_with("\xEF\xBB\xBF"))
            read.erase(0, 3);
        // The false makes a syntax error come back as a discarded value instead of an exception;
        // an empty file ends that way too.
        settings = nlohmann::ordered_json::parse(read, nullptr, false);
        // Rewriting a file the user broke would throw away what they wrote in it.
        if (!in || settings.is_discarded() || !settings.is_object())
            return "Fail tetapan " + text::utf8(file) + " bukan objek JSON; ia tidak diubah.";
    }
    // An existing key keeps its place and a new one goes to the end.
    settings[std::string(key)] = value;

    auto temporary = file;
    // Gives "settings.json.baharu" in the same folder, so the rename stays on one volume.
    temporary += ".baharu";
    {
        // The inner scope closes the stream before the rename, since Windows may refuse to move an
        // open file. The flush brings write errors out before `out` is tested.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << settings.dump(2) << '\n';
        out.flush();
        if (!out)
            return "Fail tetapan tidak dapat ditulis: " + text::utf8(temporary);
    }
    std::filesystem::rename(temporary, file, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        return "Fail tetapan tidak dapat diganti: " + text::utf8(file);
    }
    return std::nullopt;
}

} // namespace orva
