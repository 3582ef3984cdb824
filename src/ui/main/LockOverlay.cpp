/*
 * Puts a settings widget and a notice label into one widget and switches between them by the
 * store's lock. The constructor takes the content over as its child, lays it out edge to edge and
 * calls refresh once; later calls come from the store's locked field changing. The label stays
 * outside the layout, so resizeEvent centres it by hand.
 */
#include "ui/main/LockOverlay.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "store/ShowStore.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Palette.h"
#include "ui/kit/WidgetKit.h"

namespace lumora {

namespace {
class LockLabel : public QWidget {
public:
    explicit LockLabel(QWidget* parent) : QWidget(parent) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 12, 12, 12);
        row->setSpacing(6);
        row->addWidget(Kit::symbol("lock.fill", Color::textPrimary(), 15, this));
        row->addWidget(Kit::text(LockOverlay::text(), Fonts::system(13.75), Color::textPrimary(), this));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Color::raised());
        p.drawRoundedRect(QRectF(rect()), 8, 8);
    }
};
}  // namespace

LockOverlay::LockOverlay(ShowStore* store, QWidget* content, QWidget* parent)
    : QWidget(parent), store_(store), content_(content), label_(new LockLabel(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    content_->setParent(this);
    column->addWidget(content_);
    // Without a store nothing is connected, and refresh treats the content as unlocked.
    if (store_)
        connect(store_, &ShowStore::fieldChanged, this, [this](ShowStore::Field f) {
            if (f == ShowStore::Field::locked) refresh();
        });
    refresh();
}

QString LockOverlay::text() { return QStringLiteral("Locked — unlock Lumora to change settings"); }

void LockOverlay::refresh() {
    const bool locked = store_ && store_->locked();
    content_->setEnabled(!locked);
    label_->setVisible(locked);
    // The content became a child after the label did, so it covers the label until the label is
    // raised.
    label_->raise();
}

void LockOverlay::resizeEvent(QResizeEvent*) {
    const QSize s = label_->sizeHint();
    label_->setGeometry((width() - s.width()) / 2, (height() - s.height()) / 2, s.width(), s.height());
}

}  // namespace lumora
