#pragma once
// A captioned group of radio buttons arranged in columns, with one selected item: the
// option groups of the main window and the plotter's zoom levels.

#include <QGroupBox>
#include <QStringList>

#include <vector>

class QButtonGroup;
class QRadioButton;

namespace navorel {

class RadioGroup : public QGroupBox {
    Q_OBJECT

  public:
    RadioGroup(const QString &caption, const QStringList &items, int columns,
               QWidget *parent = nullptr);

    // The selected item from 0, or -1 when none is selected.
    int ItemIndex() const;
    // Selects an item without counting as a click.
    void SetItemIndex(int index);

    QRadioButton *Item(int index) const { return buttons_.at(static_cast<std::size_t>(index)); }
    int Count() const { return static_cast<int>(buttons_.size()); }

  signals:
    // The user selected another item.
    void Clicked();

  protected:
    void resizeEvent(QResizeEvent *event) override;

  private:
    void ArrangeItems();

    std::vector<QRadioButton *> buttons_;
    QButtonGroup *group_;
    int columns_;
    int lastIndex_ = -1;
};

} // namespace navorel
