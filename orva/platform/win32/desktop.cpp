#include "orva/platform/desktop.hpp"

#include <windows.h>

#include <objbase.h>
#include <shellapi.h>

#include <sstream>

#include "orva/platform/environment.hpp"
#include "orva/platform/process.hpp"
#include "orva/platform/win32/wide.hpp"

namespace orva::platform {
namespace {

// The shell wants COM on the calling thread for some targets.
class ComScope {
  public:
    ComScope() : ok_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
    ~ComScope() {
        if (ok_)
            CoUninitialize();
    }
    ComScope(const ComScope &) = delete;
    ComScope &operator=(const ComScope &) = delete;

  private:
    bool ok_;
};

Outcome shell_open(const std::wstring &target) {
    const ComScope com;
    const auto result =
        reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (result > 32)
        return Outcome::success();
    const DWORD error = GetLastError() ? GetLastError() : static_cast<DWORD>(result);
    return Outcome::fail(Failure::NotStarted, static_cast<int>(error), win32::error_text(error));
}

} // namespace

Outcome open_with_default(const std::string &target) {
    return shell_open(win32::wide(target));
}

// The Start menu's list (Get-StartApps) through the shipped script, one "Name<TAB>AppID" line
// each, in UTF-8.
std::optional<std::vector<DesktopApp>> list_desktop_apps() {
    const auto script = executable_path().parent_path() / L"scripts" / L"list_start_apps.ps1";
    const auto project_script = std::filesystem::path(L"scripts") / L"list_start_apps.ps1";
    const auto &chosen = GetFileAttributesW(script.c_str()) != INVALID_FILE_ATTRIBUTES ? script : project_script;
    const auto result = run({powershell_program(), "-NoProfile", "-NonInteractive", "-ExecutionPolicy", "Bypass",
                             "-File", win32::path_utf8(chosen)},
                            std::chrono::seconds(12));
    if (!result.ok() || result.out.find_first_not_of(" \t\r\n") == std::string::npos)
        return std::nullopt;
    std::vector<DesktopApp> apps;
    std::istringstream lines(result.out);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const auto tab = line.find('\t');
        if (tab == std::string::npos || tab == 0 || tab + 1 == line.size())
            continue;
        apps.push_back(DesktopApp{line.substr(0, tab), line.substr(tab + 1), {}});
    }
    return apps;
}

Outcome launch_desktop_app(const DesktopApp &app) {
    return Process::start_detached({"explorer.exe", "shell:AppsFolder\\" + app.id});
}

} // namespace orva::platform
