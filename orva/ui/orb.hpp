#pragma once

#include <QFont>
#include <QPixmap>
#include <QStaticText>
#include <QWidget>

class QPainter;

namespace orva {

// The orb's nominal size; its drawing is laid out on this, not on a measured size.
inline constexpr int ORB_WIDTH = 240;
inline constexpr int ORB_HEIGHT = 190;

// One frame of the orb at `phase`: rings, turning ticks, the pulsing core, the inner circle
// and the product's first letter, each covering the ones before. The first part never
// changes and the second changes every frame, so the canvas can keep the first as a picture.
void paint_orb_still(QPainter &painter);
void paint_orb_moving(QPainter &painter, double phase, const QStaticText &letter, const QFont &letter_font);

// The canvas that shows the orb. It paints every pixel of itself, so a frame repaints the
// canvas alone and nothing behind it.
class OrbView : public QWidget {
  public:
    explicit OrbView(QWidget *parent = nullptr);

    void show_phase(double phase);
    double shown_phase() const { return phase_; }

  protected:
    void paintEvent(QPaintEvent *event) override;

  private:
    double phase_ = 0.0;
    QPixmap still_;
    // Laid out once: shaping the letter anew would cost more than drawing it.
    QFont letter_font_;
    QStaticText letter_;
};

} // namespace orva
