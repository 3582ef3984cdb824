#pragma once

// The screens link's scripted peer, for the window tests. Its store harness names a scheduler as
// this program's MIDI fakes do, and two classes of one name in one program break the
// one-definition rule (their inline members are merged at link time), so here it takes its own.
#define ManualScheduler ScreensLinkScheduler
#include "screens/ScriptedVistrel.h"
#undef ManualScheduler
