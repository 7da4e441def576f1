#pragma once

#include <QWidget>

class QPainter;

namespace orva {

// The orb's nominal size; its drawing is laid out on this, not on a measured size.
inline constexpr int ORB_WIDTH = 240;
inline constexpr int ORB_HEIGHT = 190;

// One frame of the orb at `phase`: rings, turning ticks, the pulsing core, the inner circle
// and the product's first letter, each covering the ones before.
void paint_orb(QPainter &painter, double phase);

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
};

} // namespace orva
