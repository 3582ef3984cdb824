#pragma once

#include <optional>
#include <stdexcept>
#include <vector>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// PDFs for the chart reader's tests and benches: drawn with QPdfWriter where every word's box is
// known, set by groff's tbl and ghostscript as many makers' manuals are, and damaged ones written
// byte by byte. The third-party tools are Debian's; a missing one throws, so no test passes quietly.
namespace lumora::chartpdf {

// A tool the test needs is missing or failed.
struct ToolFailed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A word on a page as shown: x from the left, top of its font box from the top, in points.
struct PlacedWord {
    int page = 0;
    double x = 0;
    double x2 = 0;
    double top = 0;
    QString text;
};

struct DrawnWord {
    double x = 0;
    double top = 0;
    QString text;
};

struct DrawnPage {
    std::vector<DrawnWord> words;
    // Drawn on its side and turned a quarter by the page's /Rotate, so that it shows upright and
    // landscape (792 wide) as a maker's wide table does.
    bool turned = false;
    // A picture of the words, as a scanned page is: no text at all.
    bool scanned = false;
};

struct DrawnPdf {
    QByteArray pdf;
    std::vector<PlacedWord> words;  // where each word was drawn, as the page shows it
};

// Letter pages in DejaVu Sans at 9 points.
inline constexpr double kFontSize = 9;
DrawnPdf drawPdf(const std::vector<DrawnPage>& pages);
// Width of a word in the drawing font, for laying out words side by side.
double wordWidth(const QString& text);

// A document set by groff (-t: its tbl tables) and made a PDF by ghostscript's ps2pdf.
QByteArray groffPdf(const QString& source);
// The words mupdf finds, split at its spaces: a third engine's boxes.
std::vector<PlacedWord> mutoolWords(const QByteArray& pdf);
// qpdf's AES-256 encryption: a user password locks the file, an owner password alone only limits it.
QByteArray encrypted(const QByteArray& pdf, const QString& userPassword, const QString& ownerPassword);

// A PDF made of the given objects, numbered from 1 (the first one the catalog), with a right xref.
QByteArray rawPdf(const QList<QByteArray>& objects);
QByteArray streamObject(const QByteArray& data, bool compressed = false);
QByteArray zeroPages();
QByteArray lyingPageCount();
QByteArray loopingPageTree();
// A page box a thousand billion billion points wide, words drawn out there, and a sound page after.
QByteArray hugeBoxes();
// A few kilobytes whose one page holds the same compressed stream three hundred times over: seconds
// of poppler's time for each kilobyte.
QByteArray processorBomb();

// A manual of `pages` pages of prose, about 540 words each, with a chart of 16 channels over three
// of them starting at `chartPage`, as a maker's user manual has.
QByteArray manualPdf(int pages, int chartPage);

}  // namespace lumora::chartpdf
