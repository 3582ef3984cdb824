/*
 * Defines the logging category through which MIDI code reports failures.
 */
#include "midi/MidiLog.h"

Q_LOGGING_CATEGORY(lcMidi, "com.orvane.lumora.MIDI")
