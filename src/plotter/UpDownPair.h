#pragma once
// A pair of arrow buttons with a position: the up arrow (or the right arrow of a
// horizontal pair) moves the position one step up, the other arrow one step down, within
// a range. Each step is a click, which the owner handles.

#include <QWidget>

class QToolButton;

namespace navorel {

class UpDownPair : public QWidget {
    Q_OBJECT

  public:
    UpDownPair(Qt::Orientation orientation, int minimum, int maximum, int position,
               QWidget *parent = nullptr);

    int Position() const { return position_; }
    void SetPosition(int position);

    // The arrow that raises the position (up or right) and the one that lowers it.
    QToolButton *RaiseButton() const { return raise_; }
    QToolButton *LowerButton() const { return lower_; }

  signals:
    // The position has just moved one step (a click on an arrow that could move it).
    void Clicked();

  protected:
    void resizeEvent(QResizeEvent *event) override;

  private:
    void Step(int delta);

    Qt::Orientation orientation_;
    int minimum_, maximum_, position_;
    QToolButton *raise_;
    QToolButton *lower_;
};

} // namespace navorel
