#pragma once

#include "app/App.h"

// Puts the settings the receive window reads back to what a first start
// without a preferences file gives, so each window test starts alike.
inline void useFreshReceiveSettings(rv::App &app)
{
    const AppState fresh;
    app.prefsSlant = fresh.prefsSlant;
    app.prefsZoom = fresh.prefsZoom;
    app.prefsFaxType = fresh.prefsFaxType;
    app.prefsFaxInvert = fresh.prefsFaxInvert;
    app.prefsFaxIOC = fresh.prefsFaxIOC;
    app.prefsFaxAuto = fresh.prefsFaxAuto;
    app.prefsFaxAutoSave = fresh.prefsFaxAutoSave;
    app.prefsFreeRun = fresh.prefsFreeRun;
    app.prefsRangeCorrection = fresh.prefsRangeCorrection;
    app.prefsLPM = fresh.prefsLPM;
    app.prefsSaveFormat = fresh.prefsSaveFormat;
    app.prefsCustomFiltering = fresh.prefsCustomFiltering;
    app.prefsHideTooltips = fresh.prefsHideTooltips;
    app.windowDisplayPositionX = fresh.windowDisplayPositionX;
    app.windowDisplayPositionY = fresh.windowDisplayPositionY;
    app.windowDisplayPositionWidth = fresh.windowDisplayPositionWidth;
    app.windowDisplayPositionHeight = fresh.windowDisplayPositionHeight;
}
