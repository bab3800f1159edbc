// Defaults of the engine's settings. main sets the defaults, Vornalith.ini may
// change them (engine/ini.h), later UCI options and console commands change
// some of them unchecked. The values themselves are in base/settings.h.
#pragma once
#include "base/settings.h"

// Defaults of the settings main sets before the start-up tables are built.
void SetFirstSettingDefaults();
// Defaults of the remaining settings (table sizes, weighting, book, resignation).
void SetSecondSettingDefaults();
