#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "orva/platform/app_tables.hpp"
#include "orva/platform/folders.hpp"

// The facade's fixed tables for applications, sites and folders, in the order they are tried.
// Keys are lower case.
namespace orva {

struct SiteAlias {
    std::string_view key;
    std::string_view url;
};
inline constexpr std::array<SiteAlias, 9> SITE_ALIASES{{
    {"youtube", "https://www.youtube.com"},
    {"google", "https://www.google.com"},
    {"gmail", "https://mail.google.com"},
    {"chatgpt", "https://chatgpt.com"},
    {"facebook", "https://www.facebook.com"},
    {"instagram", "https://www.instagram.com"},
    {"whatsapp", "https://web.whatsapp.com"},
    {"reddit", "https://www.reddit.com"},
    {"github", "https://github.com"},
}};

// Folder word -> the user's folder; absent means the home folder itself.
struct UserFolderAlias {
    std::string_view key;
    std::optional<platform::UserFolder> folder;
};
inline constexpr std::array<UserFolderAlias, 15> USER_FOLDER_ALIASES{{
    {"desktop", platform::UserFolder::Desktop},
    {"documents", platform::UserFolder::Documents},
    {"dokumen", platform::UserFolder::Documents},
    {"downloads", platform::UserFolder::Downloads},
    {"download", platform::UserFolder::Downloads},
    {"muat turun", platform::UserFolder::Downloads},
    {"pictures", platform::UserFolder::Pictures},
    {"gambar", platform::UserFolder::Pictures},
    {"music", platform::UserFolder::Music},
    {"muzik", platform::UserFolder::Music},
    {"videos", platform::UserFolder::Videos},
    {"video", platform::UserFolder::Videos},
    {"home", std::nullopt},
    {"profil", std::nullopt},
    {"profile", std::nullopt},
}};

// Programs whose start alone ends the session or cuts the power. Opening them as applications
// would skip the confirmation that shutdown, restart and lock ask for, so they are refused.
// One list for every platform: the names are matched case-folded, without ".exe".
inline constexpr std::array<std::string_view, 10> POWER_PROGRAMS{
    "shutdown",   "reboot",       "poweroff",           "halt",
    "pm-suspend", "pm-hibernate", "gnome-session-quit", "xfce4-session-logout",
    "logoff",     "tsdiscon",
};
// Whether a typed target names one of them, judged by its last component as typed (before any
// link is followed).
bool names_power_program(std::string_view target);

// The platform's programs behind the application words (see orva/platform/app_tables.hpp).
inline const std::vector<platform::AppAlias> &APP_ALIASES() {
    return platform::app_aliases();
}
inline const std::vector<platform::ProcessAlias> &PROCESS_ALIASES() {
    return platform::process_aliases();
}
inline const std::vector<platform::BrowserPaths> &BROWSER_PATHS() {
    return platform::browser_paths();
}

// The address of a site word, or absent.
std::optional<std::string_view> site_alias(std::string_view key);
// The row of a folder word, or absent.
const UserFolderAlias *user_folder_alias(std::string_view key);

} // namespace orva
