#pragma once

#include <optional>
#include <stdexcept>

#include <QImage>
#include <QString>
#include <QStringList>

#include "model/geometry/Stage.h"

class QImageReader;

namespace lumora {

// A picture or PDF page shown under the room drawing while the walls are traced over it; never saved.
struct TracingImage {
    // Loading failed; what() is the sentence shown to the operator.
    class LoadError : public std::runtime_error {
    public:
        enum class Kind { unreadable, noPage };
        static LoadError unreadable(const QString& name);
        static LoadError noPage(const QString& name, int page);

        Kind kind;
        QString name;
        int page = 0;  // counted from 0
        QString message() const { return QString::fromUtf8(what()); }

    private:
        LoadError(Kind kind, QString name, int page, const QString& message);
    };

    struct Loaded {
        QImage image;
        int pageCount = 1;
        bool isPDF = false;
    };

    QImage image;
    std::optional<QImage> negative;  // shown instead of image when inverted
    QString name;                    // the file's name, for messages
    std::optional<QString> pdf;      // the PDF's path, so another page can be loaded
    int page = 0;
    int pageCount = 1;
    PlanPoint center;
    double width = 1;      // on the plan, in plan units
    int quarterTurns = 0;  // only its parity matters to fitting
    double opacity = 1;
    bool inverted = false;

    bool operator==(const TracingImage&) const = default;

    // MIME types offered and accepted: every picture type this build reads, and PDF.
    static QStringList fileTypes();
    // Reads a picture file (never a PDF: those are drawn by the reader process). Throws LoadError.
    static Loaded loadPicture(const QString& path);
    // Picture bytes, as a drop carries them; nothing when they are not a picture this build reads.
    static std::optional<QImage> pictureFromData(const QByteArray& data);
    // A new trace of a page or picture as it is first shown: faint, inverted, its negative made,
    // 1 wide at the origin until it is fitted. The negative is made here unless it is given.
    static TracingImage made(QImage image, const QString& name, std::optional<QString> pdf, int pageCount,
                             std::optional<QImage> negative = std::nullopt);

    // Fits the picture into the plan area, 96 % of the tighter side, centred.
    void fit(double minX, double maxX, double minY, double maxY);
    // Scales about a plan point that stays put; a factor that is not a positive number changes nothing.
    void zoom(double factor, double x, double y);

    // White where the picture is dark, clear where it is white; nothing when no bitmap can be made.
    static std::optional<QImage> negativeOf(const QImage& image);
    // True when the file begins with "%PDF-".
    static bool isPDFFile(const QString& path);
    // A PDF by its name or by its first bytes.
    static bool isPDF(const QString& path);
    // The picture with its orientation applied, at most 3200 pixels on its long side.
    static std::optional<QImage> pictureThumbnail(QImageReader& reader);
};

}  // namespace lumora
