#pragma once

#include <QStringList>

class QWidget;

namespace lumora::MediaImport {

// The open panel for pictures and videos to copy into the show: several files, no folders. The
// chosen paths; empty when the operator cancelled.
QStringList choosePictures(QWidget* parent);

// The dropped or chosen files that can be imported (pictures and MP4 or MOV videos, by their
// extension in any case), in their order; other files are left out.
QStringList importable(const QStringList& files);

}  // namespace lumora::MediaImport
