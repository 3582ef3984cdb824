#pragma once

#include <QWidget>

#include "model/screens/CropEdges.h"

class QLabel;
class QPushButton;

namespace lumora {

// The offer to crop off the black bars found in the file: "Crop Them" or "Not Now".
class FoundBarsBanner : public QWidget {
    Q_OBJECT
public:
    FoundBarsBanner(const FoundBars& found, qint64 width, qint64 height, QWidget* parent = nullptr);
    QString text() const;
    QPushButton* useButton() const { return use; }
    QPushButton* dismissButton() const { return dismiss; }

signals:
    void used();
    void dismissed();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* sentence;
    QPushButton* use;
    QPushButton* dismiss;
};

}  // namespace lumora
