/*
 * Holds the Linux answers to three lookups: the commands that start an application word, the
 * process names that closing it signals, and the program names to try for a browser. The command
 * and process lists are written once and shared between words, so synonyms such as "calculator"
 * and "kalkulator" stay in step. The app and process accessors copy those lists into a table on
 * their first call and return the same table by reference from then on.
 */
#include "orva/platform/app_tables.hpp"

// Each word names the usual programs of the Linux desktops, most common first.
namespace orva::platform {
namespace {

// Each inner brace is one whole command, here a program name without arguments, so an alternative
// program needs a brace of its own.
const std::vector<CommandVector> TEXT_EDITORS{{"gnome-text-editor"}, {"gedit"}, {"kate"},  {"kwrite"},
                                              {"mousepad"},          {"xed"},   {"pluma"}, {"leafpad"}};
const std::vector<CommandVector> CALCULATORS{{"gnome-calculator"}, {"kcalc"},         {"galculator"},
                                             {"mate-calc"},        {"qalculate-gtk"}, {"xcalc"}};
const std::vector<CommandVector> FILE_MANAGERS{{"nautilus"}, {"dolphin"}, {"thunar"}, {"nemo"}, {"caja"}, {"pcmanfm"}};
const std::vector<CommandVector> PAINT_PROGRAMS{{"pinta"}, {"kolourpaint"}, {"drawing"}, {"mtpaint"}, {"gimp"}};
const std::vector<CommandVector> SETTINGS{{"gnome-control-center"},
                                          {"systemsettings"},
                                          {"xfce4-settings-manager"},
                                          {"cinnamon-settings"},
                                          {"mate-control-center"}};
const std::vector<CommandVector> TERMINALS{{"x-terminal-emulator"}, {"gnome-terminal"}, {"konsole"},
                                           {"xfce4-terminal"},      {"mate-terminal"},  {"xterm"}};
const std::vector<CommandVector> CHROME{
    {"google-chrome"}, {"google-chrome-stable"}, {"chromium"}, {"chromium-browser"}};
const std::vector<CommandVector> EDGE{{"microsoft-edge"}, {"microsoft-edge-stable"}};

// Repeats the names in TEXT_EDITORS as plain strings; an editor added there needs its process name
// here too.
const std::vector<std::string> TEXT_EDITOR_PROCESSES{"gnome-text-editor", "gedit", "kate",  "kwrite",
                                                     "mousepad",          "xed",   "pluma", "leafpad"};
const std::vector<std::string> CALCULATOR_PROCESSES{"gnome-calculator", "kcalc",         "galculator",
                                                    "mate-calc",        "qalculate-gtk", "xcalc"};
// Process names differ from the commands in CHROME: "chrome" stands here where the commands are
// "google-chrome" and "google-chrome-stable".
const std::vector<std::string> CHROME_PROCESSES{"chrome", "chromium"};
const std::vector<std::string> EDGE_PROCESSES{"msedge"};
const std::vector<std::string> PAINT_PROCESSES{"pinta", "kolourpaint", "drawing", "mtpaint", "gimp"};

} // namespace

const std::vector<AppAlias> &app_aliases() {
    // Words for Windows programs lead to their Linux counterparts: "cmd" and "powershell" both try
    // x-terminal-emulator first. The lists are copied once, so they must already be initialized at
    // the first call, which another file's static initializer could not count on.
    static const std::vector<AppAlias> table{
        {"notepad", TEXT_EDITORS},   {"nota", TEXT_EDITORS},        {"calculator", CALCULATORS},
        {"kalkulator", CALCULATORS}, {"explorer", FILE_MANAGERS},   {"file explorer", FILE_MANAGERS},
        {"paint", PAINT_PROGRAMS},   {"settings", SETTINGS},        {"tetapan", SETTINGS},
        {"powershell", TERMINALS},   {"command prompt", TERMINALS}, {"cmd", TERMINALS},
        {"chrome", CHROME},          {"google chrome", CHROME},     {"edge", EDGE},
        {"microsoft edge", EDGE},
    };
    return table;
}

const std::vector<ProcessAlias> &process_aliases() {
    // The words for file managers, settings and terminals have no row, so this table gives no
    // process names for them.
    static const std::vector<ProcessAlias> table{
        {"notepad", TEXT_EDITOR_PROCESSES}, {"calculator", CALCULATOR_PROCESSES}, {"kalkulator", CALCULATOR_PROCESSES},
        {"chrome", CHROME_PROCESSES},       {"google chrome", CHROME_PROCESSES},  {"edge", EDGE_PROCESSES},
        {"microsoft edge", EDGE_PROCESSES}, {"paint", PAINT_PROCESSES},
    };
    return table;
}

// Browsers are installed as ordinary programs on the search path.
const std::vector<BrowserPaths> &browser_paths() {
    // The middle field, the install locations, is empty in each row, which leaves the search
    // names. Those for chrome and edge repeat CHROME and EDGE, so the two places change together.
    static const std::vector<BrowserPaths> table{
        {"chrome", {}, {"google-chrome", "google-chrome-stable", "chromium", "chromium-browser"}},
        {"edge", {}, {"microsoft-edge", "microsoft-edge-stable"}},
        {"firefox", {}, {"firefox", "firefox-esr"}},
    };
    return table;
}

} // namespace orva::platform
