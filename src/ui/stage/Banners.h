#pragma once

#include <optional>

#include <QWidget>

#include "ui/kit/WindowEnvironment.h"

class QHBoxLayout;
class QLabel;
class QPushButton;
class QTimer;

namespace lumora {

// The capsule the Blind, pairing and learning banners stand on.
class CapsuleBanner : public QWidget {
public:
    struct Look {
        QColor fill;
        std::optional<QColor> outline;
        bool shadow = true;
    };
    CapsuleBanner(int spacing, Look look, QWidget* parent);
    void setLook(Look look);
    QHBoxLayout* row() const { return row_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Look look_;
    QHBoxLayout* row_;
};

// Working in Blind: take the look live or throw it away.
class BlindBanner : public CapsuleBanner {
    Q_OBJECT
public:
    explicit BlindBanner(const WindowEnvironment& env, QWidget* parent = nullptr);
    QPushButton* applyButton() const { return apply_; }
    QPushButton* discardButton() const { return discard_; }
    // On one line when there is room.
    QSize sizeHint() const override;

private:
    QLabel* message_;
    QPushButton* apply_;
    QPushButton* discard_;
};

// A controller asks to pair: the code to type there, counting down once a second.
class PairingBanner : public CapsuleBanner {
    Q_OBJECT
public:
    explicit PairingBanner(const WindowEnvironment& env, QWidget* parent = nullptr);
    // One tick of the banner's timeline: reads the code and the clock again.
    void tick();
    QLabel* promptLabel() const { return prompt_; }
    QLabel* codeLabel() const { return code_; }
    QLabel* countdownLabel() const { return countdown_; }
    QPushButton* cancelButton() const { return cancel_; }

protected:
    void showEvent(QShowEvent*) override;

private:
    WindowEnvironment env;
    QLabel* prompt_;
    QLabel* code_;
    QLabel* countdown_;
    QPushButton* cancel_;
    QTimer* timer_;
};

// Learning a MIDI trigger, and for 3 s after, what was learned.
class MidiLearnBanner : public CapsuleBanner {
    Q_OBJECT
public:
    explicit MidiLearnBanner(const WindowEnvironment& env, QWidget* parent = nullptr);
    void tick();
    QLabel* textLabel() const { return text_; }
    QPushButton* cancelButton() const { return cancel_; }
    bool isConfirming() const { return confirming_; }

private:
    WindowEnvironment env;
    QLabel* symbol_;
    QLabel* text_;
    QPushButton* cancel_;
    QTimer* timer_;
    bool confirming_ = false;
};

// The card over an empty stage that invites the operator to add fixtures.
class EmptyRig : public QWidget {
    Q_OBJECT
public:
    explicit EmptyRig(QWidget* parent = nullptr);
    QPushButton* addButton() const { return add_; }

signals:
    void addFixtures();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QPushButton* add_;
};

}  // namespace lumora
