/*
 * Makes PDFs for tests and reads words back out of them. Pages are either painted through Qt, with
 * the place of each word recorded as the expected answer, typeset by groff, or put together object
 * by object where the structure itself has to be odd. Outside tools work on files in temporary
 * folders, and a tool that is missing or fails ends in a ToolFailed exception. Positions are in
 * points from the top left corner of the page as shown.
 */
#include "ChartPdfs.h"

#include <algorithm>
#include <cmath>

#include <QBuffer>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace lumora::chartpdf {

namespace {

// In points, 72 to the inch: 8.5 by 11 inches.
constexpr double kLetterWidth = 612;
constexpr double kLetterHeight = 792;

// Without kerning, letter pairs are not drawn closer together. The size is in pixels, which equal
// points at the writer's 72 dots per inch.
QFont drawingFont() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(int(kFontSize));
    font.setKerning(false);
    return font;
}

// Runs a tool to its end (a minute at most); its standard output, or ToolFailed.
QByteArray run(const QString& program, const QStringList& arguments, const QByteArray& input = {}) {
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForStarted(10000)) throw ToolFailed((program + QStringLiteral(" is not installed")).toStdString());
    p.write(input);
    // A tool that reads its standard input, as groff does here, waits for its end before it
    // finishes.
    p.closeWriteChannel();
    // Covers a timeout, a crash and a non-zero exit alike; the tool's error output goes into the
    // message.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw ToolFailed((program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(p.readAllStandardError())).toStdString());
    return p.readAllStandardOutput();
}

// The file is closed on return, so a tool sees all of it. It lives as long as `dir`, which the
// caller must keep until the tool is done.
QString writeTemporary(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) throw ToolFailed("can't write a temporary file");
    return path;
}

// Throws where an empty result would hide that a tool ended well but wrote no output.
QByteArray readWhole(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw ToolFailed(("no file " + path).toStdString());
    return f.readAll();
}

}  // namespace

// Uses the same font as drawPdf, so callers can lay out words before drawing them. Qt fonts need a
// running QGuiApplication.
double wordWidth(const QString& text) { return QFontMetricsF(drawingFont()).horizontalAdvance(text); }

DrawnPdf drawPdf(const std::vector<DrawnPage>& pages) {
    DrawnPdf out;
    QBuffer buffer(&out.pdf);
    buffer.open(QIODevice::WriteOnly);
    QStringList turned;
    {
        // The end of this block finishes the painter and then the writer, which completes the PDF;
        // out.pdf is not whole before that.
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        writer.setPageSize(QPageSize(QPageSize::Letter));
        // Without margins the painter's origin is the corner of the sheet, so word positions need
        // no offset.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        const QFont font = drawingFont();
        painter.setFont(font);
        const QFontMetricsF metrics(font, &writer);
        for (size_t i = 0; i < pages.size(); ++i) {
            // The writer starts on a first page of its own.
            if (i > 0) writer.newPage();
            const DrawnPage& page = pages[i];
            if (page.scanned) {
                // A scanned page is one picture of 1224 by 1584 pixels, two to the point. Its
                // words are not added to out.words, because the PDF holds no text for them.
                QImage scan(int(kLetterWidth) * 2, int(kLetterHeight) * 2, QImage::Format_RGB32);
                scan.fill(Qt::white);
                QPainter ink(&scan);
                // Doubling the scale lets the picture use the same coordinates as the text pages.
                ink.scale(2, 2);
                ink.setFont(font);
                for (const DrawnWord& w : page.words) ink.drawText(QPointF(w.x, w.top + metrics.ascent()), w.text);
                ink.end();
                painter.drawImage(QRectF(0, 0, kLetterWidth, kLetterHeight), scan);
                continue;
            }
            painter.save();
            if (page.turned) {
                // The page turns a quarter clockwise to show: draw so that it then stands upright.
                painter.translate(0, kLetterHeight);
                // A point (x, y) lands at (y, 792 - x): a word at (72, 100) is drawn at (100,
                // 720). The later clockwise quarter turn takes that to (792 - 720, 100), back to
                // (72, 100). The page then shows 792 wide and 612 high.
                painter.rotate(-90);
                // qpdf counts pages from 1, while PlacedWord counts them from 0.
                turned << QString::number(i + 1);
            }
            for (const DrawnWord& w : page.words) {
                // drawText takes the baseline, so the ascent is added to the word's top.
                painter.drawText(QPointF(w.x, w.top + metrics.ascent()), w.text);
                // For a turned page this is the place after the turn, as a reader sees it.
                out.words.push_back(PlacedWord{int(i), w.x, w.x + metrics.horizontalAdvance(w.text), w.top, w.text});
            }
            // Undoes the turn, so the next page starts from the plain coordinates.
            painter.restore();
        }
    }
    // The turn is set as a page property afterwards, so qpdf is needed only when a page asks for
    // it.
    if (!turned.isEmpty()) {
        QTemporaryDir dir;
        const QString in = writeTemporary(dir, QStringLiteral("in.pdf"), out.pdf);
        const QString rotated = dir.filePath(QStringLiteral("out.pdf"));
        run(QStringLiteral("qpdf"), {QStringLiteral("--rotate=+90:") + turned.join(u','), in, rotated});
        out.pdf = readWhole(rotated);
    }
    return out;
}

QByteArray groffPdf(const QString& source) {
    QTemporaryDir dir;
    // -t sends the source through tbl first, so it may contain tables.
    const QString ps = writeTemporary(dir, QStringLiteral("chart.ps"),
                                      run(QStringLiteral("groff"), {QStringLiteral("-t"), QStringLiteral("-Tps")}, source.toUtf8()));
    const QString pdf = dir.filePath(QStringLiteral("chart.pdf"));
    run(QStringLiteral("ps2pdf"), {ps, pdf});
    return readWhole(pdf);
}

// Builds words from single characters: a blank, the end of a line or a new page closes the word in
// hand. Should the XML be broken, reading stops there and the words found so far are returned.
std::vector<PlacedWord> mutoolWords(const QByteArray& pdf) {
    QTemporaryDir dir;
    const QString in = writeTemporary(dir, QStringLiteral("in.pdf"), pdf);
    const QByteArray xml = run(QStringLiteral("mutool"), {QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-F"),
                                                          QStringLiteral("stext"), QStringLiteral("-o"), QStringLiteral("-"), in});
    std::vector<PlacedWord> words;
    QXmlStreamReader r(xml);
    // The first page element raises this to 0.
    int page = -1;
    std::optional<PlacedWord> word;
    const auto close = [&] {
        if (word) words.push_back(*word);
        word.reset();
    };
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("page")) {
            close();
            ++page;
        } else if (r.isEndElement() && r.name() == QLatin1String("line")) {
            close();
        } else if (r.isStartElement() && r.name() == QLatin1String("char")) {
            const QString c = r.attributes().value(QLatin1String("c")).toString();
            if (c.trimmed().isEmpty()) {
                close();
                continue;
            }
            const QStringList q = r.attributes().value(QLatin1String("quad")).toString().split(u' ');
            // A character without four full corners has no place and is left out, but doesn't end
            // the word.
            if (q.size() != 8) continue;
            double left = q[0].toDouble(), right = left, top = q[1].toDouble();
            // The quad holds four corners as x and y pairs in turn. "10 20 16 20 10 32 16 32"
            // gives left 10, right 16 and top 20; taking the extremes makes the order of the
            // corners irrelevant.
            for (int i = 0; i < 8; i += 2) {
                left = std::min(left, q[i].toDouble());
                right = std::max(right, q[i].toDouble());
                top = std::min(top, q[i + 1].toDouble());
            }
            if (!word) word = PlacedWord{page, left, right, top, QString()};
            word->x = std::min(word->x, left);
            word->x2 = std::max(word->x2, right);
            word->top = std::min(word->top, top);
            word->text += c;
        }
    }
    close();
    // Splits joined letters, so a single "ﬁ" sign becomes "f" and "i" and compares equal to typed
    // text.
    for (PlacedWord& w : words) w.text = w.text.normalized(QString::NormalizationForm_KC);
    return words;
}

QByteArray encrypted(const QByteArray& pdf, const QString& userPassword, const QString& ownerPassword) {
    QTemporaryDir dir;
    const QString in = writeTemporary(dir, QStringLiteral("in.pdf"), pdf);
    const QString out = dir.filePath(QStringLiteral("out.pdf"));
    QStringList args{QStringLiteral("--encrypt"), userPassword, ownerPassword, QStringLiteral("256")};
    // With an empty user password the file opens without asking, so what is tested then is the ban
    // on extracting and printing.
    if (userPassword.isEmpty()) args << QStringLiteral("--extract=n") << QStringLiteral("--print=none");
    args << QStringLiteral("--") << in << out;
    run(QStringLiteral("qpdf"), args);
    return readWhole(out);
}

// Numbers the objects from 1 in list order. The catalog must come first, as the trailer names
// object 1 as the root, and references inside the objects must fit that order.
QByteArray rawPdf(const QList<QByteArray>& objects) {
    QByteArray out = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // Taken before the object is added, so it points at the object's first byte; the first is
        // 9, the length of the header line.
        offsets << out.size();
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    // The table counts one entry more than there are objects, for the free entry 0 that the format
    // requires.
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    // Each entry must be exactly 20 bytes, hence the padding to ten digits and the blank before
    // the line end: 9 becomes 0000000009.
    for (qsizetype offset : offsets) out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

QByteArray streamObject(const QByteArray& data, bool compressed) {
    // qCompress gives zlib's format after a length of four bytes: FlateDecode wants it without them.
    const QByteArray body = compressed ? qCompress(data, 9).mid(4) : data;
    // The length is that of the bytes as stored, after any compression, and leaves out the line
    // break before endstream.
    return "<< /Length " + QByteArray::number(body.size()) + (compressed ? " /Filter /FlateDecode" : "") + " >>\nstream\n" +
           body + "\nendstream";
}

namespace {

const QByteArray kCatalog = "<< /Type /Catalog /Pages 2 0 R >>";
const QByteArray kHelvetica = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";

// `contents` is one reference or an array of them, and `font` is an object number. The parent is
// fixed, so the page tree must be object 2.
QByteArray pageObject(const QByteArray& box, const QByteArray& contents, int font) {
    return "<< /Type /Page /Parent 2 0 R /MediaBox " + box + " /Contents " + contents + " /Resources << /Font << /F1 " +
           QByteArray::number(font) + " 0 R >> >> >>";
}

}  // namespace

QByteArray zeroPages() { return rawPdf({kCatalog, "<< /Type /Pages /Kids [] /Count 0 >>"}); }

// The tree claims two billion pages but lists one, so a reader that reserves room by the count
// runs out of memory.
QByteArray lyingPageCount() {
    return rawPdf({kCatalog, "<< /Type /Pages /Kids [3 0 R] /Count 2000000000 >>",
                   pageObject("[0 0 612 792]", "4 0 R", 5), streamObject("BT /F1 12 Tf 72 700 Td (Dimmer) Tj ET"), kHelvetica});
}

// Object 2 is its own child and also a child of object 3, and there is no page at all. A walk that
// doesn't remember where it has been never ends.
QByteArray loopingPageTree() {
    return rawPdf({kCatalog, "<< /Type /Pages /Kids [2 0 R 3 0 R] /Count 2 >>",
                   "<< /Type /Pages /Parent 2 0 R /Kids [2 0 R 3 0 R] /Count 2 >>"});
}

QByteArray hugeBoxes() {
    // 10 to the power 30 fits a double but no 64-bit integer, while the 10 to the power 400 below
    // is beyond a double as well.
    const QByteArray huge = "1" + QByteArray(30, '0');
    const QByteArray endless = "1" + QByteArray(400, '0');
    // The second page is an ordinary one, so a test can see whether a reader still gets to it
    // after the first.
    return rawPdf({kCatalog, "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>",
                   pageObject("[0 0 " + huge + " 792]", "4 0 R", 7),
                   streamObject("BT /F1 12 Tf 72 700 Td (Dimmer) Tj ET BT /F1 12 Tf " + huge + " 0 0 " + huge +
                                " 0 0 Tm (Huge) Tj ET BT /F1 12 Tf " + endless + " 0 0 1 0 0 Tm (Endless) Tj ET"),
                   pageObject("[0 0 612 792]", "6 0 R", 7), streamObject("BT /F1 12 Tf 72 700 Td (Green) Tj ET"), kHelvetica});
}

QByteArray processorBomb() {
    const QByteArray unit = "BT /F1 1 Tf 10 10 Td (ab) Tj ET\n";
    QByteArray references;
    for (int i = 0; i < 300; ++i) references += "4 0 R ";
    // The page names one stream 300 times, and that stream repeats a 32-byte piece 30,000 times.
    // That makes 9 million text runs and 288 million bytes to process, while the file holds the
    // stream once, compressed.
    return rawPdf({kCatalog, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", pageObject("[0 0 612 792]", "[" + references + "]", 5),
                   streamObject(unit.repeated(30000), true), kHelvetica});
}

// `chartPage` counts from 0. The chart takes three pages from there, or fewer if the document ends
// first; the other pages are prose.
QByteArray manualPdf(int pageCount, int chartPage) {
    static const QStringList prose{
        "Always", "disconnect", "the", "fixture", "from", "power", "before", "cleaning", "or", "servicing", "it.",
        "Keep", "flammable", "materials", "well", "away", "while", "operating.", "The", "lamp", "housing", "becomes",
        "hot", "during", "use,", "so", "allow", "cooling", "time", "afterwards.", "Mount", "securely", "with", "a",
        "safety", "cable", "rated", "for", "ten", "times", "weight.", "Only", "qualified", "staff", "should", "open"};
    const double margin = 54;
    std::vector<DrawnPage> pages(static_cast<size_t>(pageCount));
    // Runs on across lines and pages, so the prose continues where it stopped.
    int n = 0;
    for (int p = 0; p < pageCount; ++p) {
        DrawnPage& page = pages[size_t(p)];
        if (p >= chartPage && p < chartPage + 3) {
            const int part = p - chartPage;
            page.words.push_back({300, 40, "Elation"});
            page.words.push_back({345, 40, "Manual"});
            double top = 80;
            for (const auto& [x, text] : std::vector<std::pair<double, QString>>{
                     {60, "8CH"}, {90, "16CH"}, {200, "VALUE"}, {260, "FUNCTION"}})
                page.words.push_back({x, top, text});
            // Six channels a page: the parts hold 1 to 6, 7 to 12 and 13 to 16, the last one cut
            // short by the limit of 16.
            for (int c = part * 6; c < std::min(16, part * 6 + 6); ++c) {
                top += 14;
                // The first column is the 8-channel mode, so it stays blank from channel 9 on.
                if (c < 8) page.words.push_back({60, top, QString::number(c + 1)});
                page.words.push_back({90, top, QString::number(c + 1)});
                page.words.push_back({260, top, QStringLiteral("Channel%1").arg(QChar(u'A' + c))});
                for (int r = 0; r < 4; ++r) {
                    top += 14;
                    // Four equal ranges cover a whole byte: 0-63, 64-127, 128-191 and 192-255.
                    page.words.push_back({200, top, QStringLiteral("%1-%2").arg(r * 64).arg(r * 64 + 63)});
                    page.words.push_back({260, top, QStringLiteral("Setting")});
                    page.words.push_back({300, top, QString::number(r + 1)});
                }
            }
            continue;
        }
        // 45 lines of 12 words: about 540 a page.
        for (int line = 0; line < 45; ++line) {
            double x = margin;
            for (int w = 0; w < 12; ++w) {
                const QString& word = prose[(n++) % prose.size()];
                page.words.push_back({x, 60.0 + line * 15, word});
                // The step uses the drawn width plus a gap of 4 points, so neighbouring words
                // never touch.
                x += wordWidth(word) + 4;
            }
        }
    }
    return drawPdf(pages).pdf;
}

}  // namespace lumora::chartpdf
