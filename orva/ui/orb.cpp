/*
 * Paints an animated orb in two layers, both laid out in logical pixels around the centre of a
 * fixed canvas. The still layer is rendered once into a pixmap and copied on each paint; the
 * moving layer is then drawn over it from a single number, the phase. show_phase only stores that
 * number and asks for a repaint, so calls that come before the next paint merge and the last phase
 * wins.
 */
#include "orva/ui/orb.hpp"

#include <QPainter>

#include <cmath>
#include <numbers>

#include "orva/ui/theme.hpp"

namespace orva {
namespace {

constexpr double CX = ORB_WIDTH / 2.0;
constexpr double CY = ORB_HEIGHT / 2.0;

// Zero degrees points right and, with y downwards, 90 points down: at_radius(82, 90) is (120,
// 177).
QPointF at_radius(double radius, double degrees) {
    const double theta = degrees * std::numbers::pi / 180.0;
    return {CX + radius * std::cos(theta), CY + radius * std::sin(theta)};
}

void ring(QPainter &painter, double radius, const QColor &colour) {
    painter.setPen(QPen(colour, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(CX, CY), radius, radius);
}

// Draws with whatever pen is set, so the caller turns the pen off first.
void disc(QPainter &painter, double radius, const QColor &colour) {
    painter.setBrush(colour);
    painter.drawEllipse(QPointF(CX, CY), radius, radius);
}

// A filled circle with an outline of `width` centred on its edge, drawn as two discs: a
// stroked ellipse costs several times as much to draw, and these two change every frame.
void outlined_disc(QPainter &painter, double radius, const QColor &outline, double width, const QColor &fill) {
    painter.setPen(Qt::NoPen);
    // The larger disc must come first: radius 28 and width 2 give discs of 29 and 27, leaving a
    // ring 2 wide.
    disc(painter, radius + width / 2, outline);
    disc(painter, radius - width / 2, fill);
}

} // namespace

void paint_orb_still(QPainter &painter) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRect(0, 0, ORB_WIDTH, ORB_HEIGHT), QColor(theme::PANEL));
    ring(painter, 77, QColor("#123247"));
    ring(painter, 62, QColor("#14516a"));
    ring(painter, 46, QColor("#198bad"));
}

void paint_orb_moving(QPainter &painter, double phase, const QStaticText &letter, const QFont &letter_font) {
    painter.setRenderHint(QPainter::Antialiasing);
    // Runs from 0 to 1; phase 0 gives 0.5, so the core's radius starts at 30.5.
    const double pulse = (std::sin(phase) + 1.0) / 2.0;

    // With y growing downwards, a growing angle turns the ticks clockwise.
    painter.setPen(QPen(QColor(theme::CYAN_DIM), 1));
    for (int angle = 0; angle < 360; angle += 30) {
        const double theta = angle + phase * 15.0;
        // The ticks reach 92 at most, inside the 95 from the centre to the top edge.
        painter.drawLine(at_radius(82, theta), at_radius(89 + 3 * pulse, theta));
    }

    outlined_disc(painter, 28 + 5 * pulse, QColor(theme::CYAN), 2, QColor("#0e5870"));
    outlined_disc(painter, 15 + 2 * pulse, QColor("#b7f7ff"), 1, QColor(theme::CYAN));

    painter.setPen(QColor("#03131b"));
    painter.setFont(letter_font);
    const QSizeF size = letter.size();
    painter.drawStaticText(QPointF(CX - size.width() / 2, CY - size.height() / 2), letter);
}

OrbView::OrbView(QWidget *parent)
    : QWidget(parent), letter_font_(theme::font(theme::Face::ui_semibold, 15)), letter_(QStringLiteral("O")) {
    letter_.setTextFormat(Qt::PlainText);
    letter_.prepare(QTransform(), letter_font_);
    setFixedSize(ORB_WIDTH, ORB_HEIGHT);
    // Qt no longer clears the background before a paint, so the still layer has to fill the whole
    // canvas.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void OrbView::show_phase(double phase) {
    phase_ = phase;
    update();
}

void OrbView::paintEvent(QPaintEvent *) {
    const qreal ratio = devicePixelRatioF();
    // True on the first paint and after a move to a screen with another scale; at 1.5 the pixmap
    // is 360 by 285 pixels.
    if (still_.isNull() || still_.devicePixelRatio() != ratio) {
        still_ = QPixmap(QSize(ORB_WIDTH, ORB_HEIGHT) * ratio);
        still_.setDevicePixelRatio(ratio);
        QPainter still_painter(&still_);
        paint_orb_still(still_painter);
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, still_);
    paint_orb_moving(painter, phase_, letter_, letter_font_);
}

} // namespace orva
