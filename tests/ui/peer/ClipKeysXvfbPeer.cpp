// The clip editor on a real clip in a real window, for keys typed with xdotool: it writes its state
// to the file named by its second argument whenever that changes.
// Usage: clip_keys_xvfb_peer CLIP STATE_FILE
#include <memory>

#include <QApplication>
#include <QFile>
#include <QSaveFile>
#include <QTimer>

#include "media/clips/ClipFrames.h"
#include "ui/kit/Palette.h"
#include "ui/media/ClipEditor.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3) return 2;
    lumora::applyDarkAppearance(app);
    const QString clip = QString::fromLocal8Bit(argv[1]);
    const QString stateFile = QString::fromLocal8Bit(argv[2]);
    lumora::ClipFrames frames(clip);
    const lumora::ClipEditState start({QStringLiteral("Count"), true, 320, 180}, std::nullopt, std::nullopt);
    lumora::ClipEditor editor(&frames, start, std::nullopt, {}, lumora::ClipEditor::systemServices());
    editor.setWindowTitle(QStringLiteral("Clip keys"));
    editor.resize(860, 820);
    editor.show();
    QString written;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const lumora::ClipEditState& s = editor.state();
        const QString line = QStringLiteral("grid=%1 playhead=%2 start=%3 end=%4 playing=%5\n")
                                 .arg(frames.grid() ? 1 : 0)
                                 .arg(s.playhead, 0, 'f', 3)
                                 .arg(s.trim.start, 0, 'f', 3)
                                 .arg(s.trim.end ? QString::number(*s.trim.end, 'f', 3) : QStringLiteral("none"))
                                 .arg(s.playing ? 1 : 0);
        if (line == written) return;
        QSaveFile out(stateFile);
        if (out.open(QIODevice::WriteOnly) && out.write(line.toUtf8()) == line.size() && out.commit()) written = line;
    });
    watch.start(30);
    return app.exec();
}
