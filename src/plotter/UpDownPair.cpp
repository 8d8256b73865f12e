/*
 * Keeps an integer position within a fixed range and moves it by one for each click of two arrow
 * buttons. The owner learns of a move through Clicked and then reads the position; a position set
 * through SetPosition is clamped and raises no signal.
 */
#include "plotter/UpDownPair.h"

#include <QToolButton>

#include <algorithm>

namespace navorel {

UpDownPair::UpDownPair(Qt::Orientation orientation, int minimum, int maximum, int position,
                       QWidget *parent)
    : QWidget(parent), orientation_(orientation), minimum_(minimum), maximum_(maximum),
      position_(std::clamp(position, minimum, maximum)), raise_(new QToolButton(this)),
      lower_(new QToolButton(this)) {
    const bool vertical = orientation == Qt::Vertical;
    raise_->setArrowType(vertical ? Qt::UpArrow : Qt::RightArrow);
    lower_->setArrowType(vertical ? Qt::DownArrow : Qt::LeftArrow);
    for (QToolButton *button : {raise_, lower_}) {
        // Holding an arrow down repeats its click, so one long press makes many steps.
        button->setAutoRepeat(true);
        button->setFocusPolicy(Qt::NoFocus);
    }
    connect(raise_, &QToolButton::clicked, this, [this] { Step(+1); });
    connect(lower_, &QToolButton::clicked, this, [this] { Step(-1); });
}

void UpDownPair::SetPosition(int position) { position_ = std::clamp(position, minimum_, maximum_); }

void UpDownPair::Step(int delta) {
    const int moved = std::clamp(position_ + delta, minimum_, maximum_);
    // At either end of the range nothing changes, so the owner gets no Clicked.
    if (moved == position_)
        return;
    position_ = moved;
    emit Clicked();
}

// A vertical pair stacks its arrows, the raising one on top; a horizontal pair puts the
// raising one on the right.
void UpDownPair::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    const int w = width();
    const int h = height();
    if (orientation_ == Qt::Vertical) {
        raise_->setGeometry(0, 0, w, h / 2);
        // The second arrow takes the remainder, so an odd size leaves no gap: a height of 25
        // splits into 12 and 13.
        lower_->setGeometry(0, h / 2, w, h - h / 2);
    } else {
        lower_->setGeometry(0, 0, w / 2, h);
        raise_->setGeometry(w / 2, 0, w - w / 2, h);
    }
}

} // namespace navorel
