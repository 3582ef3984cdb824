#pragma once

#include <optional>

#include <QString>
#include <QToolButton>

#include "ui/subscriptions/SubscriptionViewTexts.h"

namespace lumora {

// The toolbar's downloads button: an arrow in a ring that fills as the running downloads arrive,
// with their count on a badge when several run.
class SubscriptionDownloadsButton : public QToolButton {
    Q_OBJECT
public:
    explicit SubscriptionDownloadsButton(QWidget* parent = nullptr);
    void setStatus(const SubscriptionViewTexts::Downloads& status);
    const SubscriptionViewTexts::Downloads& status() const { return shown; }

    // How much of the ring is drawn: none while nothing runs or no size is known, else at least a sliver.
    static std::optional<double> ringArc(const SubscriptionViewTexts::Downloads& status);
    // The badge's count, empty below two running downloads.
    static QString badgeText(const SubscriptionViewTexts::Downloads& status);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SubscriptionViewTexts::Downloads shown;
};

}  // namespace lumora
