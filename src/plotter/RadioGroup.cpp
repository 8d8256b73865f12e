#include "plotter/RadioGroup.h"

#include <QButtonGroup>
#include <QFontMetrics>
#include <QRadioButton>

#include <algorithm>

namespace navorel {

RadioGroup::RadioGroup(const QString &caption, const QStringList &items, int columns,
                       QWidget *parent)
    : QGroupBox(caption, parent), group_(new QButtonGroup(this)), columns_(std::max(1, columns)) {
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new QRadioButton(items[i], this);
        group_->addButton(button, i);
        buttons_.push_back(button);
    }
    connect(group_, &QButtonGroup::idClicked, this, [this](int id) {
        // A click on the item already selected changes nothing and is no click of the group.
        if (id == lastIndex_)
            return;
        lastIndex_ = id;
        emit Clicked();
    });
    ArrangeItems();
}

int RadioGroup::ItemIndex() const { return group_->checkedId(); }

void RadioGroup::SetItemIndex(int index) {
    if (index >= 0 && index < Count()) {
        buttons_[static_cast<std::size_t>(index)]->setChecked(true);
    } else if (QAbstractButton *checked = group_->checkedButton()) {
        group_->setExclusive(false);
        checked->setChecked(false);
        group_->setExclusive(true);
    }
    lastIndex_ = ItemIndex();
}

void RadioGroup::resizeEvent(QResizeEvent *event) {
    QGroupBox::resizeEvent(event);
    ArrangeItems();
}

// The items fill the group below its caption column by column, each column as wide as
// the group's width allows, the rows sharing the height evenly.
void RadioGroup::ArrangeItems() {
    if (buttons_.empty())
        return;
    const int count = Count();
    const int perColumn = (count + columns_ - 1) / columns_;
    const int textHeight = QFontMetrics(font()).height();
    const int itemWidth = std::max(1, (width() - 10) / columns_);
    const int free = std::max(perColumn, height() - textHeight - 5);
    const int itemHeight = free / perColumn;
    const int top = textHeight + 1 + (free % perColumn) / 2;
    const int lastColumn = (count - 1) / perColumn;
    for (int i = 0; i < count; ++i) {
        const int column = i / perColumn;
        const int left = column * itemWidth + 8;
        // The last column may use the room up to the frame, for a longer last text.
        const int itemRight = column == lastColumn ? width() - 2 : left + itemWidth;
        buttons_[static_cast<std::size_t>(i)]->setGeometry(
            left, (i % perColumn) * itemHeight + top, std::max(1, itemRight - left), itemHeight);
    }
}

} // namespace navorel
