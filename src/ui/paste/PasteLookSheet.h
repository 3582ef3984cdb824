#pragma once

#include <vector>

#include <QDialog>

#include "store/StoreRecords.h"

class QLabel;
class QPushButton;

namespace lumora {

class ShowStore;
class PastePartRow;

// "Paste Attribute…": every part of the copied look with what it would carry; the parts that
// cannot go onto the request's targets are dimmed with the reason. The pick pasted here is
// remembered for Paste Attribute Again.
class PasteLookSheet : public QDialog {
    Q_OBJECT
public:
    PasteLookSheet(ShowStore& store, PasteRequest request, QWidget* parent = nullptr);

    PastePart picked() const { return picked_; }
    void setPicked(PastePart part);
    std::vector<PastePart> offeredParts() const;
    // Arrows: −1 up, +1 down, held to the offered parts' ends.
    void movePick(int step);
    // Letters cycle the offered parts whose label starts with them; whether any did.
    bool pickByLetters(const QString& typed);
    QString note() const;
    // Sets the remembered pick, pastes it and closes; nothing while the pick has a problem.
    void pastePicked();

    QString headerText() const;
    QString sourceText() const;
    QString footerText() const;
    QPushButton* pasteButton() const { return paste_; }
    PastePartRow* row(PastePart part) const;
    const PasteRequest& request() const { return request_; }

    void refresh();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    ShowStore& store;
    PasteRequest request_;
    PastePart picked_;
    std::vector<PastePartRow*> rows;
    QLabel* header_;
    QLabel* source_;
    QLabel* footer_;
    QPushButton* paste_;
};

// One part's row: symbol, label and what it would carry, lit when picked.
class PastePartRow : public QWidget {
    Q_OBJECT
public:
    PastePartRow(ShowStore& store, PastePart part, QWidget* parent);
    void setState(bool lit, const std::optional<QString>& problem);
    PastePart part() const { return part_; }
    const std::optional<QString>& problem() const { return problem_; }
    QSize sizeHint() const override;

signals:
    void clicked(PastePart part);
    void doubleClicked(PastePart part);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;

private:
    ShowStore& store;
    PastePart part_;
    bool lit = false;
    std::optional<QString> problem_;
};

}  // namespace lumora
