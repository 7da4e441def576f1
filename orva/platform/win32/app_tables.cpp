/*
 * Holds three fixed tables that turn everyday words for programs into what Windows needs: the
 * command that starts one, the executable name its process runs under, and the places where a
 * browser may be installed. Each table is built on the first call of its function and lives until
 * the program exits, so callers get a reference and no copy.
 */
#include "orva/platform/app_tables.hpp"

// Windows' own programs under the application words; the Store apps and browsers through
// `start`, which knows their registered names.
namespace orva::platform {
namespace {

// `start` is built into the command shell and is no program of its own, so cmd.exe has to run it;
// /c ends that shell once the command is done.
CommandVector start(const char *target) {
    return {"cmd.exe", "/c", "start", "", target};
}

} // namespace

// The words are all in lower case, and several may lead to one command: "calculator" and
// "kalkulator" both give calc.exe.
const std::vector<AppAlias> &app_aliases() {
    static const std::vector<AppAlias> table{
        {"notepad", {{"notepad.exe"}}},       {"nota", {{"notepad.exe"}}},
        {"calculator", {{"calc.exe"}}},       {"kalkulator", {{"calc.exe"}}},
        {"explorer", {{"explorer.exe"}}},     {"file explorer", {{"explorer.exe"}}},
        {"paint", {{"mspaint.exe"}}},         {"settings", {start("ms-settings:")}},
        {"tetapan", {start("ms-settings:")}}, {"powershell", {{"powershell.exe"}}},
        {"command prompt", {{"cmd.exe"}}},    {"cmd", {{"cmd.exe"}}},
        {"chrome", {start("chrome")}},        {"google chrome", {start("chrome")}},
        {"edge", {start("msedge")}},          {"microsoft edge", {start("msedge")}},
    };
    return table;
}

// Kept apart from app_aliases because a program's starter and its process can differ: "calculator"
// is started by calc.exe but runs as CalculatorApp.exe.
const std::vector<ProcessAlias> &process_aliases() {
    static const std::vector<ProcessAlias> table{
        {"notepad", {"notepad.exe"}},          {"calculator", {"CalculatorApp.exe"}},
        {"kalkulator", {"CalculatorApp.exe"}}, {"chrome", {"chrome.exe"}},
        {"google chrome", {"chrome.exe"}},     {"edge", {"msedge.exe"}},
        {"microsoft edge", {"msedge.exe"}},    {"paint", {"mspaint.exe"}},
    };
    return table;
}

// Each place is an environment variable and a path below the folder it names. With ProgramFiles as
// C:\Program Files, the second chrome place is C:\Program
// Files\Google\Chrome\Application\chrome.exe.
const std::vector<BrowserPaths> &browser_paths() {
    static const std::vector<BrowserPaths> table{
        {"chrome",
         {{"LOCALAPPDATA", L"Google\\Chrome\\Application\\chrome.exe"},
          {"ProgramFiles", L"Google\\Chrome\\Application\\chrome.exe"},
          {"ProgramFiles(x86)", L"Google\\Chrome\\Application\\chrome.exe"}},
         {"chrome.exe"}},
        {"edge",
         {{"ProgramFiles(x86)", L"Microsoft\\Edge\\Application\\msedge.exe"},
          {"ProgramFiles", L"Microsoft\\Edge\\Application\\msedge.exe"},
          {"LOCALAPPDATA", L"Microsoft\\Edge\\Application\\msedge.exe"}},
         {"msedge.exe"}},
        {"firefox",
         {{"ProgramFiles", L"Mozilla Firefox\\firefox.exe"}, {"ProgramFiles(x86)", L"Mozilla Firefox\\firefox.exe"}},
         {"firefox.exe"}},
    };
    return table;
}

} // namespace orva::platform
