/*
 * Shows the store's latest look notice as a pill that hides itself once the notice is too old.
 * Changes of the notice or the lock, and the timer, all end in tick(), the one place that decides
 * text, visibility and timer together. The age is measured with the clock passed in, so that clock
 * must count the same seconds as the notice's time.
 */
#include "ui/paste/LookNoticeBanner.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QTimer>

#include "store/ShowStore.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Palette.h"

namespace lumora {

LookNoticeBanner::LookNoticeBanner(ShowStore* s, std::function<Date()> clock, QWidget* parent)
    : QLabel(parent), store(s), now(std::move(clock)), timer(new QTimer(this)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFont(Fonts::system(13.75));
    setContentsMargins(14, 8, 14, 8);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Color::textPrimary());
    setPalette(pal);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor(0, 0, 0, 84));
    shadow->setBlurRadius(16);
    shadow->setOffset(0, 0);
    setGraphicsEffect(shadow);
    timer->setInterval(500);
    connect(timer, &QTimer::timeout, this, &LookNoticeBanner::tick);
    if (store)
        connect(store, &ShowStore::fieldChanged, this, [this](ShowStore::Field f) {
            if (f == ShowStore::Field::lookNotice || f == ShowStore::Field::locked) tick();
        });
    tick();
}

void LookNoticeBanner::tick() {
    // isHidden() tells the banner's own state, even while its parent is not on screen.
    const bool wasShown = !isHidden();
    const std::optional<LookNotice> notice = store ? store->lookNotice() : std::nullopt;
    // Without a store there is no notice, so a null store is not touched here. A notice stamped at
    // 10 s still shows at 13.9 s and is due to go at 14 s.
    const bool show = notice && !store->locked() && now().seconds - notice->at.seconds < kShownSeconds;
    if (show) {
        setText(notice->text);
        adjustSize();
        if (!timer->isActive()) timer->start();
    } else {
        timer->stop();
    }
    setVisible(show);
    if (wasShown != show) emit shownChanged();
}

void LookNoticeBanner::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(Color::hairline(), 1));
    p.setBrush(Color::withOpacity(Color::raised(), 0.95));
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    // QLabel opens its own painter on this widget to draw the text, so this one must end first.
    p.end();
    QLabel::paintEvent(e);
}

}  // namespace lumora
