#pragma once

#include <exception>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "model/look/RGB.h"

namespace lumora::DemoMedia {

// One synthetic backdrop file: a short video (seconds set) or a still picture.
struct Piece {
    QString name;
    int width = 0;
    int height = 0;
    std::vector<RGB> colors;  // a video uses the first; a picture runs a gradient through all
    std::optional<double> seconds;
    bool loops = false;  // a travelling wave that runs back into its first frame, else a fade-up
    QStringList tags;    // written to "name.json" beside the file when not empty
    bool operator==(const Piece&) const = default;
};

// A drawing, encoding or writing step failed without an error of its own.
struct Failure : std::exception {
    const char* what() const noexcept override { return "Couldn't make the demo media."; }
};

// The fixed pieces, in the order they are written.
const std::vector<Piece>& pieces();

// Writes every piece flat into the folder (made with its parents), one after another; returns the
// media files' paths in piece order (sidecars not listed). The first error stops it; files already
// written stay. Folder and sidecar failures throw std::runtime_error with the system's words.
QStringList write(const std::vector<Piece>& pieces, const QString& folder);

// An MPEG-4 file with one H.264 track of round(fps × seconds) frames (at least 2); replaces any file
// at the target. Returns the target.
QString writeVideo(const QString& target, int width, int height, int fps, bool loops, double seconds, RGB color);

// A PNG: a top-to-bottom gradient of the colours with a lighter band across the middle.
QString writePicture(const QString& target, int width, int height, const std::vector<RGB>& colors);

// The frames a video of that length has.
int frameCount(int fps, double seconds);
// The level of column x of a frame at t = k / n (0 ≤ t < 1).
double columnLevel(int x, int width, double t, bool loops);
// A colour component times a level as a byte: clamped to 0…1, times 255, fraction dropped.
int levelByte(double component, double level);

}  // namespace lumora::DemoMedia
