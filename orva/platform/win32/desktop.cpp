/*
 * Opens targets, shows files in their folder, and lists and starts the Start menu's apps. Opening
 * goes through ShellExecuteExW, with the withheld variables out of the environment for the length
 * of the call; showing a file and starting an app both run explorer.exe as a detached process. The
 * app list comes from a PowerShell script's output, and the ids read there are what
 * launch_desktop_app later passes to Explorer.
 */
#include "orva/platform/desktop.hpp"

#include <windows.h>

#include <objbase.h>
#include <shellapi.h>

#include <sstream>

#include "orva/platform/environment.hpp"
#include "orva/platform/process.hpp"
#include "orva/platform/win32/child_environment.hpp"
#include "orva/platform/win32/wide.hpp"

namespace orva::platform {
namespace {

// The shell wants COM on the calling thread for some targets.
class ComScope {
  public:
    // COM already being initialised in the same mode also counts as success and needs its own
    // CoUninitialize. If the thread is in another mode the call fails, and ok_ then keeps the
    // destructor from undoing an initialisation that is not ours.
    ComScope() : ok_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
    ~ComScope() {
        if (ok_)
            CoUninitialize();
    }
    // A copy would call CoUninitialize a second time for one initialisation.
    ComScope(const ComScope &) = delete;
    ComScope &operator=(const ComScope &) = delete;

  private:
    bool ok_;
};

Outcome shell_open(const std::wstring &target) {
    const ComScope com;
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // Returns only once the program is started, so the key is back before anything reads it.
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = target.c_str();
    info.nShow = SW_SHOWNORMAL;
    BOOL started = FALSE;
    DWORD error = 0;
    win32::without_withheld_variables([&] {
        started = ShellExecuteExW(&info);
        // Read inside the callback, because putting the variables back afterwards makes further
        // system calls that may change the last error.
        error = started ? 0 : GetLastError();
    });
    if (started)
        return Outcome::success();
    // With no last error set, the shell's own result code in hInstApp is reported instead.
    if (!error)
        error = static_cast<DWORD>(reinterpret_cast<INT_PTR>(info.hInstApp));
    return Outcome::fail(Failure::NotStarted, static_cast<int>(error), win32::error_text(error));
}

} // namespace

Outcome open_with_default(const std::string &target) {
    return shell_open(win32::wide(target));
}

bool is_remote_path(const std::filesystem::path &path) {
    const auto &text = path.native();
    if (text.size() >= 2 && (text[0] == L'\\' || text[0] == L'/') && (text[1] == L'\\' || text[1] == L'/'))
        return true;
    if (text.size() < 2 || text[1] != L':')
        return false;
    const std::wstring root{text[0], L':', L'\\'};
    return GetDriveTypeW(root.c_str()) == DRIVE_REMOTE;
}

Outcome show_in_folder(const std::filesystem::path &path) {
    // Has to come before the attribute calls below, which would contact the server of a network
    // path.
    if (is_remote_path(path))
        return Outcome::fail(Failure::NotStarted, ERROR_BAD_NETPATH, win32::error_text(ERROR_BAD_NETPATH));
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return Process::start_detached({"explorer.exe", win32::path_utf8(path)});
    // With /select, Explorer opens the containing folder and marks the item, where a folder,
    // handled above, is opened itself.
    if (attributes != INVALID_FILE_ATTRIBUTES)
        return Process::start_detached({"explorer.exe", "/select," + win32::path_utf8(path)});
    // Gone since the reply: the folder that held it, when that is still there.
    const auto parent = path.parent_path();
    const DWORD parent_attributes = GetFileAttributesW(parent.c_str());
    if (parent_attributes == INVALID_FILE_ATTRIBUTES || !(parent_attributes & FILE_ATTRIBUTE_DIRECTORY))
        return Outcome::fail(Failure::NotStarted, ERROR_PATH_NOT_FOUND, win32::error_text(ERROR_PATH_NOT_FOUND));
    return Process::start_detached({"explorer.exe", win32::path_utf8(parent)});
}

// The Start menu's list (Get-StartApps) through the shipped script, one "Name<TAB>AppID" line
// each, in UTF-8.
std::optional<std::vector<DesktopApp>> list_desktop_apps() {
    // Installed, the script is in share\orva\scripts beside bin; from a build, in the checkout's
    // scripts folder, the working folder of a run from the checkout.
    const auto installed = executable_path().parent_path().parent_path() / L"share" / L"orva" / L"scripts";
    const auto name = std::filesystem::path(L"list_start_apps.ps1");
    std::filesystem::path chosen = std::filesystem::path(L"scripts") / name;
    // The first folder that has the script wins. For C:\orva\bin\orva.exe these are
    // C:\orva\share\orva\scripts, then C:\orva\bin\scripts; if neither has it, the relative path
    // set above stays.
    for (const auto &folder : {installed, executable_path().parent_path() / L"scripts"}) {
        if (GetFileAttributesW((folder / name).c_str()) != INVALID_FILE_ATTRIBUTES) {
            chosen = folder / name;
            break;
        }
    }
    const auto result = run({powershell_program(), "-NoProfile", "-NonInteractive", "-ExecutionPolicy", "Bypass",
                             "-File", win32::path_utf8(chosen)},
                            std::chrono::seconds(12));
    // A failed run, or one that printed only blanks, gives no list at all, while output without a
    // single usable line gives an empty one.
    if (!result.ok() || result.out.find_first_not_of(" \t\r\n") == std::string::npos)
        return std::nullopt;
    std::vector<DesktopApp> apps;
    std::istringstream lines(result.out);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const auto tab = line.find('\t');
        // Both parts must be there: a line without a tab, with nothing before it or with nothing
        // after it is skipped.
        if (tab == std::string::npos || tab == 0 || tab + 1 == line.size())
            continue;
        apps.push_back(DesktopApp{line.substr(0, tab), line.substr(tab + 1), {}});
    }
    return apps;
}

// The outcome is that of starting explorer.exe; it does not tell whether the app itself came up.
Outcome launch_desktop_app(const DesktopApp &app) {
    return Process::start_detached({"explorer.exe", "shell:AppsFolder\\" + app.id});
}

} // namespace orva::platform
