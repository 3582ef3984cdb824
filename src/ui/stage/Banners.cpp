/*
 * Builds and paints the stage's banners: three capsules on a shared base that draws the pill and
 * its shadow, and a separate card for a rig without fixtures. The blind banner has fixed content
 * and passes its clicks to the store. The pairing and learn banners instead rebuild themselves in
 * tick(), which reads the current state afresh and is run by change signals, a timer and the
 * constructor. When they have nothing to show they hide their children and shrink to zero size,
 * and flag it in the "drawsNothing" property.
 */
#include "ui/stage/Banners.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "control/ControlPairing.h"
#include "store/ShowStore.h"
#include "ui/stage/BannerTexts.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Palette.h"
#include "ui/kit/PlainText.h"
#include "ui/kit/WidgetKit.h"

namespace lumora {

CapsuleBanner::CapsuleBanner(int spacing, Look look, QWidget* parent) : QWidget(parent), look_(std::move(look)) {
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(14, 8, 14, 8);
    row_->setSpacing(spacing);
    // Narrower than its one line when the stage is: its message then wraps.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // setLook takes its look by value, so the member is copied before it is assigned again. Going
    // through setLook here gives the first look its shadow.
    setLook(look_);
}

void CapsuleBanner::setLook(Look look) {
    look_ = std::move(look);
    if (look_.shadow) {
        // The widget owns its effect and deletes the old one when another is set, so a fresh
        // shadow is made here and no pointer to it is kept. Passing nullptr below removes the last
        // one.
        auto* shadow = new QGraphicsDropShadowEffect(this);
        shadow->setBlurRadius(16);
        shadow->setOffset(0, 0);
        shadow->setColor(QColor(0, 0, 0, int(0.33 * 255)));
        setGraphicsEffect(shadow);
    } else {
        setGraphicsEffect(nullptr);
    }
    update();
}

void CapsuleBanner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps a 1-pixel outline, which is drawn astride the edge, inside the
    // widget. A banner 40 high gives a shape 39 high with a radius of 19.5, so the ends are half
    // circles.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = r.height() / 2;
    p.setPen(look_.outline ? QPen(*look_.outline, 1) : Qt::NoPen);
    p.setBrush(look_.fill);
    p.drawRoundedRect(r, radius, radius);
}

namespace {
// Tags in the text are obeyed, so a caller must escape names before setting them. Without
// interaction the label offers nothing to select or click.
QLabel* richText(const QFont& font, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setOpenExternalLinks(false);
    label->setFont(font);
    Kit::setTextColor(label, color);
    return label;
}
}  // namespace

BlindBanner::BlindBanner(const WindowEnvironment& env, QWidget* parent)
    : CapsuleBanner(10, {Color::withOpacity(Color::raised(), 0.95), Color::withOpacity(Color::warning(), 0.7)}, parent) {
    row()->addWidget(Kit::symbol("eye.slash.fill", Color::warning(), 18, this), 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setSpacing(1);
    column->addWidget(Kit::text(BannerTexts::blindTitle(), Fonts::system(15, QFont::Bold), Color::textPrimary(), this));
    message_ = Kit::text(BannerTexts::blindMessage(), Fonts::system(12.5), Color::textSecondary(), this);
    message_->setWordWrap(true);
    // Stops a narrow stage from squeezing the wrapped message into a column of single words.
    message_->setMinimumWidth(160);
    column->addWidget(message_);
    row()->addLayout(column, 1);
    apply_ = Kit::button(QStringLiteral("Apply"), {}, this);
    apply_->setFocusPolicy(Qt::NoFocus);  // taking Blind live or throwing it away is a click, never a stray key
    Kit::setTint(apply_, Color::warning());
    apply_->setToolTip(plainToolTip(BannerTexts::blindApplyHelp()));
    discard_ = Kit::button(QStringLiteral("Discard"), {}, this);
    discard_->setFocusPolicy(Qt::NoFocus);
    discard_->setToolTip(plainToolTip(BannerTexts::blindDiscardHelp()));
    row()->addWidget(apply_, 0, Qt::AlignVCenter);
    row()->addWidget(discard_, 0, Qt::AlignVCenter);
    // The click handlers copy this pointer instead of referring to env, a parameter that may be
    // gone by the time of a click. The store has to outlive the banner.
    ShowStore* store = env.store;
    connect(apply_, &QPushButton::clicked, this, [store] {
        if (store) store->applyBlind();
    });
    connect(discard_, &QPushButton::clicked, this, [store] {
        if (store) store->discardBlind();
    });
}

// A wrapping label asks for less than its full line, which would make the message wrap even with
// room to spare. The missing width is added back: a line of 420 in a label asking for 200 adds 220
// to the row's own hint. With the Maximum policy this is the widest the banner gets, and it can
// still shrink. The height stays that of the wrapped text.
QSize BlindBanner::sizeHint() const {
    const QSize wrapped = CapsuleBanner::sizeHint();
    const int oneLine = message_->fontMetrics().horizontalAdvance(message_->text());
    const int extra = std::max(0, oneLine - message_->sizeHint().width());
    return {wrapped.width() + extra, wrapped.height()};
}

PairingBanner::PairingBanner(const WindowEnvironment& environment, QWidget* parent)
    : CapsuleBanner(12, {Color::raised(), Color::withOpacity(Color::accent(), 0.6)}, parent),
      env(environment),
      timer_(new QTimer(this)) {
    row()->addWidget(Kit::symbol("link.badge.plus", Color::accent(), 18, this), 0, Qt::AlignVCenter);
    prompt_ = richText(Fonts::system(15), Color::textPrimary(), this);
    code_ = Kit::text({}, Fonts::system(20, QFont::Bold), Color::accent(), this);
    QFont mono = code_->font();
    mono.setFamily(QStringLiteral("monospace"));
    // The style hint lets Qt choose another fixed-width font where no family has that name.
    mono.setStyleHint(QFont::Monospace);
    code_->setFont(mono);
    countdown_ = Kit::text({}, Fonts::monospacedDigits(12.5), Color::textSecondary(), this);
    cancel_ = Kit::button(QStringLiteral("Cancel"), {}, this);
    for (QWidget* w : {static_cast<QWidget*>(prompt_), static_cast<QWidget*>(code_), static_cast<QWidget*>(countdown_),
                       static_cast<QWidget*>(cancel_)})
        row()->addWidget(w, 0, Qt::AlignVCenter);
    connect(cancel_, &QPushButton::clicked, this, [this] {
        // Clearing the code ends the request; the pairing tells everyone through codeChanged.
        if (env.pairing) env.pairing->cancelCode();
        tick();
    });
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, &PairingBanner::tick);
    // A new or cancelled code shows at once instead of at the next second.
    if (env.pairing) connect(env.pairing, &ControlPairing::codeChanged, this, &PairingBanner::tick);
    tick();
}

void PairingBanner::showEvent(QShowEvent* e) {
    CapsuleBanner::showEvent(e);
    // The timer first runs when the banner is shown; before that, the tick in the constructor and
    // codeChanged keep it up to date.
    timer_->start();
}

// Rebuilds the whole banner from the pairing's present code, so running it twice in a row is
// harmless. No pairing, no code, no requester and an expired code all end the same way, with
// nothing shown.
void PairingBanner::tick() {
    std::optional<ControlPairing::Code> code = env.pairing ? env.pairing->code() : std::nullopt;
    const std::optional<long long> left =
        code ? BannerTexts::pairingRemaining(code->requestedBy, code->expiresAt, env.now()) : std::nullopt;
    // The timeline keeps ticking while nothing shows: the widget stays, drawn empty.
    const bool show = left.has_value();
    if (show) {
        // The requester is known to be set here, because pairingRemaining gives no seconds without
        // one.
        prompt_->setText(BannerTexts::pairingPrompt(*code->requestedBy));
        code_->setText(BannerTexts::pairingCode(code->code));
        countdown_->setText(BannerTexts::countdown(*left));
    }
    for (int i = 0; i < row()->count(); ++i)
        if (QWidget* w = row()->itemAt(i)->widget()) w->setVisible(show);
    // Measured after the texts and visibility are set, since the layout leaves hidden widgets out
    // of its hint. It is fixed anew at each tick because the texts change width, as when "10 s"
    // becomes "9 s".
    setFixedSize(show ? sizeHint() : QSize(0, 0));
    setProperty("drawsNothing", !show);
    update();
}

MidiLearnBanner::MidiLearnBanner(const WindowEnvironment& environment, QWidget* parent)
    : CapsuleBanner(10, {Color::raised(), Color::withOpacity(Color::accent(), 0.6)}, parent),
      env(environment),
      timer_(new QTimer(this)) {
    symbol_ = Kit::symbol("pianokeys", Color::accent(), 18, this);
    text_ = richText(Fonts::system(15), Color::textPrimary(), this);
    cancel_ = Kit::button(QStringLiteral("Cancel"), {}, this);
    cancel_->setShortcut(QKeySequence(Qt::Key_Escape));
    row()->addWidget(symbol_, 0, Qt::AlignVCenter);
    row()->addWidget(text_, 0, Qt::AlignVCenter);
    row()->addWidget(cancel_, 0, Qt::AlignVCenter);
    ShowStore* store = env.store;
    connect(cancel_, &QPushButton::clicked, this, [store] {
        if (!store) return;
        store->setLearning(std::nullopt);
        store->announceMidiConfig();
    });
    timer_->setInterval(500);
    connect(timer_, &QTimer::timeout, this, &MidiLearnBanner::tick);
    if (store)
        connect(store, &ShowStore::fieldChanged, this, [this](ShowStore::Field f) {
            // The store reports other fields here too; just these two affect what the banner says.
            if (f == ShowStore::Field::learning || f == ShowStore::Field::lastMidi) tick();
        });
    tick();
}

// Chooses between three states: the prompt while learning, a short confirmation after it, or
// nothing. Learning wins, so an earlier confirmation vanishes when a new learn begins. For a
// message learned at 100 s, a tick at 102.5 still shows it; one at 103 hides it and stops the
// timer.
void MidiLearnBanner::tick() {
    const ShowStore* store = env.store;
    bool learning = false;
    std::optional<QString> learned;
    if (store && store->learning()) {
        learning = true;
        text_->setTextFormat(Qt::RichText);
        text_->setText(BannerTexts::learnPrompt(store->learning()->label(store->show().scenes)));
        Kit::setTextColor(text_, Color::textPrimary());
    } else if (store && store->lastMidi()) {
        const auto& last = *store->lastMidi();
        learned = BannerTexts::learnedConfirmation(last.did, last.message, last.at, env.now());
        if (learned) {
            // The label serves both states, so each sets its own format. The prompt has bold tags,
            // while the confirmation is not escaped and must be shown as plain characters.
            text_->setTextFormat(Qt::PlainText);
            text_->setText(*learned);
            Kit::setTextColor(text_, Color::ok());
        }
    }
    confirming_ = learned.has_value();
    // The confirmation needs its 0.5 s timeline only while it may still be showing.
    if (confirming_ && !timer_->isActive()) timer_->start();
    // While learning, confirming_ is false and the timer rests; the store's signal brings the next
    // change. A running timer is not started again above, as that would begin its interval anew.
    if (!confirming_) timer_->stop();
    setLook(learning ? Look{Color::raised(), Color::withOpacity(Color::accent(), 0.6), true}
                     : Look{Color::raised(), std::nullopt, false});
    row()->setSpacing(learning ? 10 : 0);
    symbol_->setVisible(learning);
    // Cancel holds the Escape shortcut, so it is hidden and disabled outside learning to leave
    // that key to the rest of the window.
    cancel_->setVisible(learning);
    cancel_->setEnabled(learning);
    text_->setVisible(learning || confirming_);
    const bool show = learning || confirming_;
    // Comes after the texts, spacing and visibility, all of which the size hint depends on.
    setFixedSize(show ? sizeHint() : QSize(0, 0));
    setProperty("drawsNothing", !show);
    update();
}

EmptyRig::EmptyRig(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(12);
    column->addWidget(Kit::symbol("light.overhead.right", Color::textSecondary(), 40, this), 0, Qt::AlignHCenter);
    column->addWidget(Kit::text(BannerTexts::emptyRigTitle(), Fonts::system(20, QFont::DemiBold), Color::textPrimary(), this),
                      0, Qt::AlignHCenter);
    auto* message = Kit::text(BannerTexts::emptyRigMessage(), Fonts::system(15), Color::textSecondary(), this);
    message->setAlignment(Qt::AlignCenter);
    column->addWidget(message, 0, Qt::AlignHCenter);
    add_ = Kit::button(BannerTexts::emptyRigButton(), {}, this);
    Kit::setTint(add_, Color::accent());
    column->addWidget(add_, 0, Qt::AlignHCenter);
    connect(add_, &QPushButton::clicked, this, &EmptyRig::addFixtures);
    // Keeps the card at its hint in both directions, so a layout with room to spare does not
    // stretch it.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void EmptyRig::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // With no pen nothing is drawn across the edge, so the card can fill its whole rectangle
    // without the capsule's inset.
    p.setPen(Qt::NoPen);
    p.setBrush(Color::withOpacity(Color::panel(), 0.92));
    p.drawRoundedRect(QRectF(rect()), 14, 14);
}

}  // namespace lumora
