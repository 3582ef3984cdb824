#pragma once

#include <functional>
#include <optional>

#include <QAbstractButton>
#include <QWidget>

#include "ui/timeline/TimelineRows.h"

class QLabel;
class QTimer;

namespace lumora {

// The accent capsule that marks the row on air.
class LiveBadge : public QWidget {
public:
    explicit LiveBadge(QString text, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString text_;
};

// The rail down the left of the rows: lines and a dot per item.
class TimelineRail : public QWidget {
public:
    TimelineRail(const TimelineRowRecord& row, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    TimelineRowRecord row_;
};

// The count of sub-items with a chevron that folds them.
class TimelineGroupToggle : public QAbstractButton {
public:
    TimelineGroupToggle(int count, bool isExpanded, bool isLive, QColor color, QString noun, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int count_;
    bool expanded_;
    bool live_;
    QColor color_;
};

// The start time at the right of a row, or the LIVE badge on the row on air; nothing without either.
QWidget* timelineTimeLabel(bool isLiveRow, const std::optional<QDateTime>& start, bool isEstimate,
                           Timeline::Phase phase, QWidget* parent);

// One row of the run of show. It draws what it is given; `detail`, `accessories`, `trailing` and
// `bar` are the caller's views (none: the subtitle, nothing, the time label, nothing).
class TimelineRow : public QWidget {
public:
    TimelineRow(const TimelineRowRecord& row, QWidget* detail = nullptr, QWidget* accessories = nullptr,
                QWidget* trailing = nullptr, QWidget* bar = nullptr, QWidget* parent = nullptr);
    const TimelineRowRecord& record() const { return row_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    TimelineRowRecord row_;
    QWidget* bar_;
};

// Seconds since 2001 on the caller's clock.
using TimelineClock = std::function<double()>;
using TimingSource = std::function<std::optional<Timeline::LiveTiming>()>;

// Elapsed and planned time of the item on air, redrawn once a second.
class TimelineLiveClock : public QWidget {
public:
    TimelineLiveClock(TimingSource timing, std::optional<QString> partName, TimelineClock now, QWidget* parent = nullptr);
    void tick();
    QLabel* label() const { return label_; }

private:
    TimingSource timing_;
    std::optional<QString> partName_;
    TimelineClock now_;
    QLabel* label_;
    QTimer* timer_;
};

class TimelineLiveBar : public QWidget {
public:
    TimelineLiveBar(TimingSource timing, TimelineClock now, QWidget* parent = nullptr);
    void tick();
    // The filled part, 0…1; none when nothing is on air.
    std::optional<double> fraction() const { return fraction_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    TimingSource timing_;
    TimelineClock now_;
    std::optional<double> fraction_;
    QColor color_;
    QTimer* timer_;
};

// The next item, as a button that takes it.
class TimelineNextButton : public QAbstractButton {
public:
    struct Next {
        QString symbol;
        QColor color;
        QString name;
    };
    struct Due {
        QString text;
        bool late = false;
    };
    TimelineNextButton(QString caption, std::optional<Next> next, std::optional<Due> due, QString help,
                       QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString caption_;
    std::optional<Next> next_;
    std::optional<Due> due_;
};

class TimelineHoldButton : public QAbstractButton {
public:
    TimelineHoldButton(bool held, QString help, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool held_;
};

// The card at the bottom of the run of show: the next button, and the time elapsed since a start.
class TimelineFooter : public QWidget {
public:
    TimelineFooter(QWidget* next, QWidget* leading, std::function<std::optional<double>()> elapsedSince,
                   QString elapsedLabel, bool showsElapsed, TimelineClock now, QWidget* parent = nullptr);
    void tick();
    QLabel* elapsedText() const { return elapsed_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::function<std::optional<double>()> since_;
    TimelineClock now_;
    QLabel* elapsed_ = nullptr;
    QTimer* timer_;
};

}  // namespace lumora
