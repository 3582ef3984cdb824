/*
 * Tries the labeller on photographs, drawn pictures, flat colours and noise, and checks its
 * labels, its feature prints and the processor time it takes. Photographs go through MediaAnalysis
 * first, while the synthetic pictures go straight to the static look() and featurePrint(). The
 * noise comes from fixed seeds, so its pixels are the same each time. The last test covers
 * mediaVisualAverage(), which joins the descriptions of several pictures into one.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <span>

#include <QFile>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>

#include "media/index/MediaAnalysis.h"
#include "media/index/MediaLabeller.h"

namespace lumora {
namespace {

// Photographs of Debian's python3-skimage data, unpacked for the tests by scripts/setup.
QString photo(const char* name) {
    // An unset variable and an empty one both lead to the default folder.
    const QByteArray folder = qgetenv("LUMORA_SKIMAGE_DATA");
    return (folder.isEmpty() ? QStringLiteral("/usr/local/share/lumora-test-data/skimage") : QString::fromLocal8Bit(folder)) + "/" + name;
}

QStringList labelsOf(const char* name) {
    // As the indexer hands it over: the picture decoded at the analysis size.
    const MediaAnalysis a = MediaAnalysis::analyzePicture(photo(name), {});
    QStringList out;
    for (const MediaLabel& l : VisionMediaLabeller().describe(a.frames).labels) out << l.identifier;
    return out;
}

TEST(VisionMediaLabeller, NamesPeopleAndCatsInPhotographs) {
    for (const char* name : {"astronaut.png", "chelsea.png", "coffee.png"})
        ASSERT_TRUE(QFile::exists(photo(name))) << photo(name).toStdString() << " is missing: run scripts/setup tests";
    // Photographs and cascades are asserted before any label is looked at, so an incomplete setup
    // isn't taken for a wrong detection.
    ASSERT_TRUE(VisionMediaLabeller::isAvailable()) << "opencv-data's cascades are missing";
    const QStringList face = labelsOf("astronaut.png");
    EXPECT_TRUE(face.contains("person")) << face.join(",").toStdString();
    EXPECT_TRUE(face.contains("face"));
    EXPECT_FALSE(face.contains("cat"));
    const QStringList cat = labelsOf("chelsea.png");
    EXPECT_TRUE(cat.contains("cat")) << cat.join(",").toStdString();
    EXPECT_FALSE(cat.contains("person"));
    const QStringList stillLife = labelsOf("coffee.png");
    EXPECT_FALSE(stillLife.contains("person")) << stillLife.join(",").toStdString();
    EXPECT_FALSE(stillLife.contains("cat"));
}

// Pictures with no face or cat in them, as a church's slides have: none may be labelled with one.
TEST(VisionMediaLabeller, FindsNoSubjectInDrawnPictures) {
    struct Case {
        const char* name;
        std::function<void(QImage&)> draw;
    };
    // Gives back a function that draws later. Its painter ends with the call, so the drawing is
    // complete before look() reads the picture. The size is in pixels and so doesn't depend on the
    // screen's resolution.
    const auto text = [](const char* words, int size) {
        return [=](QImage& p) {
            p.fill(QColor(30, 60, 120));
            QPainter painter(&p);
            painter.setPen(Qt::white);
            QFont font("DejaVu Sans");
            font.setPixelSize(size);
            painter.setFont(font);
            painter.drawText(p.rect(), Qt::AlignCenter | Qt::TextWordWrap, words);
        };
    };
    const auto pixels = [](std::function<QRgb(int, int)> at) {
        return [=](QImage& p) {
            for (int y = 0; y < p.height(); ++y)
                for (int x = 0; x < p.width(); ++x) p.setPixel(x, y, at(x, y));
        };
    };
    // Must outlive `cases`: the two noise entries keep a reference to it and draw from it only in
    // the loop below. They share one sequence, so swapping them changes both pictures.
    QRandomGenerator random(5);
    const std::vector<Case> cases = {
        {"black", [](QImage& p) { p.fill(Qt::black); }},
        {"white", [](QImage& p) { p.fill(Qt::white); }},
        {"red", [](QImage& p) { p.fill(QColor(200, 30, 30)); }},
        {"gradient",
         [](QImage& p) {
             QPainter painter(&p);
             QLinearGradient g(0, 0, p.width(), p.height());
             g.setColorAt(0, Qt::black);
             g.setColorAt(0.5, QColor(240, 180, 40));
             g.setColorAt(1, Qt::white);
             painter.fillRect(p.rect(), g);
         }},
        {"grey noise", pixels([&](int, int) { return qRgb(0, 0, 0) | (0x010101u * (random.generate() & 0xff)); })},
        {"colour noise", pixels([&](int, int) { return 0xff000000u | random.generate(); })},
        {"blocks", pixels([](int x, int y) { return 0xff000000u | (0x010101u * ((quint32(x / 8 * 7919 + y / 8 * 104729) * 2654435761u) >> 24)); })},
        {"checks", pixels([](int x, int y) { return (x / 16 + y / 16) % 2 ? 0xffffffffu : 0xff000000u; })},
        {"stripes", pixels([](int x, int) { return (x / 32) % 2 ? 0xffe0e0e0u : 0xff202020u; })},
        {"title", text("Amazing Grace", 48)},
        {"notice", text("Welcome\nSunday Service\n10:30", 96)},
        {"verse", text("Psalm 23\nThe Lord is my shepherd;\nI shall not want.", 24)},
        {"letters", text("O O O O\no o o o", 96)},
        {"faces drawn as ovals",
         [](QImage& p) {
             p.fill(QColor(60, 90, 60));
             QPainter painter(&p);
             painter.setRenderHint(QPainter::Antialiasing);
             painter.setBrush(QColor(220, 190, 160));
             // Left edges at 40, 190 and 340 with a width of 130: the last oval ends at 470,
             // inside the 512.
             for (int k = 0; k < 3; ++k) painter.drawEllipse(QRect(40 + k * 150, 60, 130, 170));
         }},
    };
    for (const Case& c : cases) {
        // A new QImage has undefined pixels, so each draw function has to cover all of them.
        QImage picture(512, 384, QImage::Format_RGB32);
        c.draw(picture);
        // Adds a failure for each label and goes on, so one run names every picture that was
        // mislabelled.
        for (const MediaLabel& l : VisionMediaLabeller::look(picture).labels) ADD_FAILURE() << c.name << ": " << l.identifier.toStdString();
    }
}

// Processor time, not time on the clock, so waiting doesn't count. 1 s and 500000000 ns give 1.5.
double cpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The indexer labels two pictures at a time: OpenCV's own helper threads would make it three.
TEST(VisionMediaLabeller, LooksOnTheCallersThreadAlone) {
    QImage noise(512, 384, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < noise.height(); ++y)
        random.fillRange(reinterpret_cast<quint32*>(noise.scanLine(y)), noise.width());
    VisionMediaLabeller::look(noise);  // the detectors load
    const double process = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID), thread = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    for (int i = 0; i < 5; ++i) VisionMediaLabeller::look(noise);
    const double byThread = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - thread;
    // Work on helper threads counts for the process but not for this thread. With 0.4 s here the
    // limit is 0.505 s; one helper as busy as the caller would bring the process to about 0.8.
    EXPECT_LT(cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - process, byThread * 1.25 + 0.005) << "seconds on this thread: " << byThread;
    // Too small to hold a face: no labels, still a print.
    QImage tiny(16, 12, QImage::Format_RGB32);
    tiny.fill(Qt::darkGreen);
    const MediaPictureLook small = VisionMediaLabeller::look(tiny);
    EXPECT_TRUE(small.labels.empty());
    EXPECT_TRUE(small.print.has_value());
}

TEST(VisionMediaLabeller, PrintsAreUnitLengthAndTellPicturesApart) {
    QImage red(64, 48, QImage::Format_RGB32), blue(64, 48, QImage::Format_RGB32);
    red.fill(Qt::red);
    blue.fill(Qt::blue);
    const MediaVector a = VisionMediaLabeller::featurePrint(red), b = VisionMediaLabeller::featurePrint(blue);
    ASSERT_FALSE(a.empty());
    EXPECT_NEAR(dotProduct(a, a), 1, 1e-5);
    // For unit vectors a larger product means more alike: red scaled to 30 by 30 must stay nearer
    // to red than blue is.
    EXPECT_LT(dotProduct(a, b), dotProduct(a, VisionMediaLabeller::featurePrint(red.scaled(30, 30))));
    // Pinned in full because the index describes its pictures again when this text changes.
    EXPECT_EQ(VisionMediaLabeller().version(), "vision-classify-r3-print-r1-n12-c10");
    EXPECT_TRUE(VisionMediaLabeller().version().endsWith("-n12-c10"));
    EXPECT_EQ(VisionMediaLabeller().describe({}), MediaVisualDescription{});
}

// A decoded JPEG is scaled for its print without going through RGB888 first: the print must be
// the one the same pixels give in RGB888.
TEST(VisionMediaLabeller, APrintIsTheSameWhateverFormatThePixelsComeIn) {
    std::vector<QImage> pictures;
    // Missing photographs are skipped here; the noise below makes sure that there is a picture to
    // compare.
    for (const char* name : {"astronaut.png", "chelsea.png", "coffee.png"})
        if (QFile::exists(photo(name))) pictures.push_back(MediaAnalysis::analyzePicture(photo(name), {}).frames.at(0));
    QImage noise(320, 240, QImage::Format_RGB32);
    QRandomGenerator random(11);
    for (int y = 0; y < noise.height(); ++y)
        for (QRgb& p : std::span(reinterpret_cast<QRgb*>(noise.scanLine(y)), size_t(noise.width()))) p = 0xff000000u | random.generate();
    pictures.push_back(noise);
    for (const QImage& picture : pictures) {
        // Brought to RGB32 first, so the two inputs hold the same pixels and differ only in
        // layout. The prints must be exactly equal, with no tolerance.
        const QImage rgb32 = picture.convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(VisionMediaLabeller::featurePrint(rgb32), VisionMediaLabeller::featurePrint(rgb32.convertToFormat(QImage::Format_RGB888)));
    }
}

TEST(MediaVisualAverage, AveragesOverEveryPicture) {
    using L = std::vector<MediaLabel>;
    // The picture without labels counts as 0: (0.5 + 0) / 2 = 0.25, which passes a limit of 0.1
    // and fails the 0.3 of the next check.
    EXPECT_EQ(mediaVisualAverage({{L{{"sky", 0.5}}, {}}, {L{}, {}}}, 12, 0.1).labels, (L{{"sky", 0.25}}));
    EXPECT_TRUE(mediaVisualAverage({{L{{"sky", 0.5}}, {}}, {L{}, {}}}, 12, 0.3).labels.empty());
    // An average of 0.01 is dropped even at a limit of 0, so that limit doesn't let everything
    // through.
    EXPECT_TRUE(mediaVisualAverage({{L{{"sky", 0.01}}, {}}, {L{{"sky", 0.01}}, {}}}, 12, 0).labels.empty());
    L fourteen;
    for (int i = 0; i < 14; ++i) fourteen.push_back({QString("l%1").arg(i, 2, 10, QChar('0')), 0.9 - i * 0.01});
    // Equal to l00 at 0.9 and added last, yet it comes first, as ties go by identifier. Of the 15
    // labels 12 stay: this one and l00 to l10.
    fourteen.push_back({"a-tie", 0.9});
    const auto kept = mediaVisualAverage({{fourteen, {}}}, 12, 0.1).labels;
    ASSERT_EQ(kept.size(), 12u);
    EXPECT_EQ(kept[0].identifier, "a-tie");
    EXPECT_EQ(kept[1].identifier, "l00");
    // Each component is the mean of 1 and 3, with no scaling back to unit length. Prints of
    // different lengths, as in the next check, give no print at all.
    EXPECT_EQ(mediaVisualAverage({{{}, MediaVector(768, 1)}, {{}, MediaVector(768, 3)}}, 12, 0.1).featurePrint, MediaVector(768, 2));
    EXPECT_EQ(mediaVisualAverage({{{}, MediaVector(768, 1)}, {{}, MediaVector(1024, 3)}}, 12, 0.1).featurePrint, std::nullopt);
}

}  // namespace
}  // namespace lumora
