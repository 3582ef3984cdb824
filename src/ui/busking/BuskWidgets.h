#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QWidget>

#include "ui/busking/PickerItems.h"

class QButtonGroup;
class QLayout;

namespace lumora {

// Small pieces the busking cards share.
namespace buskview {

// Takes every item out of the layout, its widgets deleted later (one of them may be calling).
void clearLayout(QLayout* layout);

// Plain text (never markup) in the console's colours, wrapping when asked.
QLabel* text(const QString& text, const QFont& font, const QColor& color, QWidget* parent);
void setTextColor(QWidget* w, const QColor& color);
// One of the console's symbols, drawn in the colour at the size.
QLabel* symbol(const QString& name, const QColor& color, int size, QWidget* parent);

QLabel* label(const QString& text, double size, const QColor& color, QWidget* parent, bool wraps = false,
              QFont::Weight weight = QFont::Normal);

// Fills a pop-up with the items, dividers included, and chooses the one whose value is `current`.
// The value of item i is kept by the caller's list; the pop-up keeps its index as data.
template <class T>
void fillCombo(QComboBox* combo, const std::vector<PickerItem<T>>& items, const T& current) {
    const QSignalBlocker quiet(combo);
    combo->clear();
    int chosen = -1;
    for (size_t i = 0; i < items.size(); ++i) {
        if (!items[i].value) {
            combo->insertSeparator(combo->count());
            continue;
        }
        combo->addItem(items[i].text, qlonglong(i));
        if (chosen < 0 && *items[i].value == current) chosen = combo->count() - 1;
    }
    combo->setCurrentIndex(chosen);
}

// The value of the pop-up's current item in the list it was filled from.
template <class T>
std::optional<T> comboValue(const QComboBox* combo, const std::vector<PickerItem<T>>& items) {
    const QVariant data = combo->currentData();
    if (!data.isValid()) return std::nullopt;
    const auto i = size_t(data.toLongLong());
    return i < items.size() ? items[i].value : std::nullopt;
}

// A row of exclusive segments, one chosen; `picked` runs when the operator chooses another.
class BuskSegments : public QWidget {
    Q_OBJECT
public:
    BuskSegments(const QStringList& labels, int current, QWidget* parent = nullptr);
    int current() const;
    void setCurrent(int index);
    QStringList labels() const { return labels_; }
    // The segment's button, for tests and key focus.
    QAbstractButton* segment(int index) const;
    std::function<void(int)> picked;

private:
    QButtonGroup* group;
    QStringList labels_;
};

}  // namespace buskview
}  // namespace lumora
