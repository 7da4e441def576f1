#include "orva/ui/orb.hpp"

#include <QPainter>

#include <cmath>
#include <numbers>

#include "orva/ui/theme.hpp"

namespace orva {
namespace {

constexpr double CX = ORB_WIDTH / 2.0;
constexpr double CY = ORB_HEIGHT / 2.0;

QPointF at_radius(double radius, double degrees) {
    const double theta = degrees * std::numbers::pi / 180.0;
    return {CX + radius * std::cos(theta), CY + radius * std::sin(theta)};
}

void circle(QPainter &painter, double radius, const QColor &outline, double width, const QBrush &fill) {
    painter.setPen(QPen(outline, width));
    painter.setBrush(fill);
    painter.drawEllipse(QPointF(CX, CY), radius, radius);
}

} // namespace

void paint_orb(QPainter &painter, double phase) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRect(0, 0, ORB_WIDTH, ORB_HEIGHT), QColor(theme::PANEL));

    const double pulse = (std::sin(phase) + 1.0) / 2.0;

    circle(painter, 77, QColor("#123247"), 1, Qt::NoBrush);
    circle(painter, 62, QColor("#14516a"), 1, Qt::NoBrush);
    circle(painter, 46, QColor("#198bad"), 1, Qt::NoBrush);

    // With y growing downwards, a growing angle turns the ticks clockwise.
    painter.setPen(QPen(QColor(theme::CYAN_DIM), 1));
    for (int angle = 0; angle < 360; angle += 30) {
        const double theta = angle + phase * 15.0;
        painter.drawLine(at_radius(82, theta), at_radius(89 + 3 * pulse, theta));
    }

    circle(painter, 28 + 5 * pulse, QColor(theme::CYAN), 2, QColor("#0e5870"));
    circle(painter, 15 + 2 * pulse, QColor("#b7f7ff"), 1, QColor(theme::CYAN));

    painter.setPen(QColor("#03131b"));
    painter.setFont(theme::font(theme::Face::ui_semibold, 15));
    painter.drawText(QRectF(0, 0, ORB_WIDTH, ORB_HEIGHT), Qt::AlignCenter, QStringLiteral("O"));
}

OrbView::OrbView(QWidget *parent) : QWidget(parent) {
    setFixedSize(ORB_WIDTH, ORB_HEIGHT);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void OrbView::show_phase(double phase) {
    phase_ = phase;
    update();
}

void OrbView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    paint_orb(painter, phase_);
}

} // namespace orva
