#pragma once

#include <QLoggingCategory>

// The program's loggers are Qt categories named "com.orvane.lumora.<Category>": "Show" (store,
// updates, start-up and quit), "Output" (engine), "Control" (control API and pairing), "MIDI" (MIDI
// feedback) and "Vistrel" (the screens link, screens/VistrelLog.h). Each area declares the ones it
// writes to; these are the application's.
Q_DECLARE_LOGGING_CATEGORY(lcAppShow)
