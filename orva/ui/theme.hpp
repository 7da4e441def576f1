#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QWidget;

namespace orva::theme {

// The named colours of the dark theme.
inline constexpr const char *BG = "#050b12";
inline constexpr const char *PANEL = "#091522";
inline constexpr const char *PANEL_2 = "#0c1d2c";
inline constexpr const char *CYAN = "#45e6ff";
inline constexpr const char *CYAN_DIM = "#147c96";
inline constexpr const char *BLUE = "#1877ff";
inline constexpr const char *TEXT = "#e8f7ff";
inline constexpr const char *MUTED = "#7894a5";
inline constexpr const char *GREEN = "#47f5a6";
inline constexpr const char *AMBER = "#ffc857";
inline constexpr const char *RED = "#ff5f70";

// The three families the window asks for by name.
enum class Face { ui, ui_semibold, mono };

inline constexpr const char *FAMILY_UI = "Segoe UI";
inline constexpr const char *FAMILY_UI_SEMIBOLD = "Segoe UI Semibold";
inline constexpr const char *FAMILY_MONO = "Consolas";

// A font of one of the three families at `points`. The semibold family also carries the
// semibold weight, so that a substitute family without such a face still looks heavier.
QFont font(Face face, int points);

// Where the Windows families are missing, maps each to the closest installed family.
// Call once, before any widget is built.
void register_font_substitutes();

// The style sheet of the whole window: backgrounds, borders, buttons and their hover and
// pressed colours, the chat log, the entry and the scroll bar. Widgets find their rules
// through their object names and the "role" property.
QString style_sheet();

// A label's colour without a style sheet rule, so that it can change at run time.
void set_text_colour(QWidget *widget, const QColor &colour);
void set_colours(QWidget *widget, const QColor &text, const QColor &background);

} // namespace orva::theme
