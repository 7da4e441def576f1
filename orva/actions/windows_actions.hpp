#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "orva/values/action_result.hpp"

namespace orva {

// Where the facade reaches outside services; defaults are the public addresses.
struct ActionsConfig {
    std::string youtube_base_url = "https://www.youtube.com";
    // How long the video site's results page may take to arrive.
    std::chrono::milliseconds youtube_timeout{15000};
};

// (allowed, reason); the reason is empty when allowed.
using Verdict = std::pair<bool, std::string>;

// Whether a path about to be changed must be there already; the place a new file or folder goes
// need not be.
enum class MustExist { Yes, No };

// The three volume keys.
enum class VolumeChange { Up, Down, Mute };

// The facade through which every operation on the PC runs. Each operation returns an
// ActionResult; expected failures are results, not exceptions. The implementation is split
// by topic: paths.cpp, files.cpp, shell.cpp, apps.cpp, web.cpp, youtube.cpp, system.cpp.
class WindowsActions {
  public:
    explicit WindowsActions(ActionsConfig config = {});

    // Paths and safety rules.
    std::filesystem::path resolve_user_path(std::string_view raw) const;
    Verdict validate_mutation(const std::filesystem::path &path, MustExist must_exist = MustExist::Yes) const;
    Verdict validate_deletion(const std::filesystem::path &path) const;
    std::filesystem::path _destination(const std::filesystem::path &source,
                                       const std::filesystem::path &destination) const;
    std::string deletion_summary(const std::filesystem::path &path) const;
    static const std::vector<std::filesystem::path> &PROTECTED_ROOTS();

    // Files.
    ActionResult create_folder(const std::filesystem::path &path);
    ActionResult create_file(const std::filesystem::path &path);
    ActionResult copy_path(const std::filesystem::path &source, const std::filesystem::path &destination);
    ActionResult move_path(const std::filesystem::path &source, const std::filesystem::path &destination);
    ActionResult rename_path(const std::filesystem::path &source, std::string_view new_name);
    ActionResult recycle(const std::filesystem::path &path);
    ActionResult search_files(std::string_view term, int limit = 20);
    std::vector<std::filesystem::path> available_drives() const;

    // Applications, browsers and web targets.
    ActionResult open_app(std::string_view name);
    std::optional<ActionResult> _open_start_app(std::string_view query);
    ActionResult open_path(const std::filesystem::path &path);
    ActionResult close_app(std::string_view name);
    ActionResult web_search(std::string_view query);
    // The address a target names as a web site: a known site's name, an http(s) address, or a
    // domain; nothing for anything else. `named` tells the first two from a domain, which an
    // existing file of the same name ("nota.txt") overrides.
    struct WebAddress {
        std::string url;
        bool named = false;
    };
    static std::optional<WebAddress> website_address(std::string_view target);
    // The target's web address, else a web search for it.
    static std::string resolve_web_target(std::string_view target);
    static std::optional<std::filesystem::path> _find_browser(std::string_view browser);
    ActionResult open_in_browser(std::string_view target, std::string_view browser);
    ActionResult open_website(std::string_view target);
    ActionResult youtube_search(std::string_view query, std::optional<std::string> browser = std::nullopt);
    static std::optional<std::string> _extract_youtube_video_id(std::string_view html);
    ActionResult youtube_play(std::string_view query, std::optional<std::string> browser = std::nullopt);

    // System status and control.
    ActionResult system_status();
    ActionResult screenshot();
    static bool is_admin();
    ActionResult access_status();
    ActionResult shutdown(int minutes = 0);
    ActionResult restart(int minutes = 0);
    // Minutes as decimal digits of any length, passed to the system exactly.
    ActionResult shutdown(std::string_view minutes);
    ActionResult restart(std::string_view minutes);
    ActionResult cancel_shutdown();
    ActionResult lock_pc();
    ActionResult volume(VolumeChange change, int steps = 3);

    // Shell text.
    ActionResult run_powershell(std::string_view script, int timeout_seconds = 120);
    ActionResult run_cmd(std::string_view command, int timeout_seconds = 120);
    static std::string _clean_process_output(std::string_view value, std::size_t limit = 5000);

    const ActionsConfig &config() const { return config_; }

  private:
    ActionsConfig config_;
};

} // namespace orva
