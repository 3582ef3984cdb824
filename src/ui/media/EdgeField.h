#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;

namespace lumora {

// One crop edge typed as pixels of the file, or as a percentage when its size is not at hand. It
// limits only its own edge, to 0…0.5; text that is no number snaps back.
class EdgeField : public QWidget {
    Q_OBJECT
public:
    EdgeField(const QString& title, QWidget* parent = nullptr);
    void setShare(double share);
    // The file's size along this edge's direction; 0 or less when it is not at hand.
    void setPixels(qint64 pixels);
    QLineEdit* field() const { return edit; }
    QString unit() const;

signals:
    void shareEdited(double share);

private:
    void commit();
    void showShare();

    QLineEdit* edit;
    QLabel* unitLabel;
    double share = 0;
    qint64 pixels = 0;
};

}  // namespace lumora
