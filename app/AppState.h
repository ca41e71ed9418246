#pragma once

#include "base/FileType.h"

#include <QByteArray>
#include <QColor>
#include <QPointer>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class MapLineObject;
class WindowProgSchedule;
class DesktopNotifier;
namespace rv {
class IdleInhibitor;
}

// Number of entries of each window placement array (window numbers 0..20).
inline constexpr int kWindowSlots = 21;

// Window numbers of the placement memory.
enum WindowNumber : int {
    kLogWindowNumber = 0,
    kSkedWindowNumber = 1,
    kLoggingsWindowNumber = 2,
    kGraphicalSkedWindowNumber = 3,
    kProgSkedWindowNumber = 4,
};

// Every setting and all program-wide shared state, as plain public data in
// declaration order. The application object inherits it; the preferences
// file reads and writes it; tests construct it on its own.
struct AppState {
    bool prefsHideTooltips = false;
    QString defaultSoundInputDevice;
    QString defaultSoundOutputDevice;
    bool prefsInvertScrollWheelPolarity = false;
    double prefsOutputVolume = 0.0;
    bool isDarkMode = false;
    double prefsSlant = 1.0;
    double prefsZoom = 1.0;
    int64_t prefsFaxType = 0;
    int64_t prefsFaxInvert = 0;
    int64_t prefsFaxIOC = 576;
    int64_t prefsFaxAuto = 1;
    int64_t prefsFaxAutoSave = 0;
    QString prefsSaveDirectory;
    int64_t prefsSaveFormat = 0;
    int64_t utcOffset = 0;
    int64_t prefsFreeRun = 0;
    int64_t windowDisplayPositionHeight = 0;
    int64_t windowDisplayPositionWidth = 0;
    int64_t windowDisplayPositionX = 0;
    int64_t windowDisplayPositionY = 0;
    QColor prefsSpectrumBackgroundColor = QColor(150, 150, 150);
    QColor prefsSpectrumColor = QColor(255, 0, 0);
    QColor prefsSpectrumTickColor = QColor(0, 0, 0);
    QColor prefsSpectrumMarkerColor = QColor(0, 0, 255);
    int64_t prefsLPM = 120;
    int64_t prefsAlertSeconds = 60;
    DesktopNotifier *notificationCenter = nullptr;   // the service the latest notification went through
    rv::IdleInhibitor *SleepDisableHandle = nullptr; // held for the whole run
    bool prefsDaySavedDirectory = false;
    double prefsSkedFreqOffset = -1.9;
    QString prefsKiwiScriptPath;
    bool prefsKiwiSdrScriptEcho = false;
    QString prefsTuningScriptPath;
    int64_t prefSdrDxUdpTxPort = 0;
    int64_t prefSdrDxUdpRxPort = 0;
    QString prefsUnoUdpPath;
    QStringList prefsSkedSkews;
    bool prefsAutoCopyToClipboard = false;
    bool prefsUnoPluginTemp = false;
    int64_t prefsUseLoopback = 0;
    double prefsStartSatElevation = 0.0;
    double prefsStopSatElevation = 0.0;
    int64_t prefsRangeCorrection = 0;
    QByteArray mapMB;
    std::vector<std::shared_ptr<MapLineObject>> stateLines;
    int64_t mapMult = 0;
    bool prefsCustomFiltering = false;
    int64_t prefsFilterLength = 24;
    double prefsFilterDecay = 0.03;
    int64_t prefsSdrDxControlType = 0;
    QString prefsControlAddress = QStringLiteral("127.0.0.1");
    bool noUpdateCheck = false;
    int64_t lastUpdateCheckVersion = 0;
    std::array<bool, kWindowSlots> windowWasOpen{};
    std::array<int64_t, kWindowSlots> windowPositionX{};
    std::array<int64_t, kWindowSlots> windowPositionY{};
    std::array<int64_t, kWindowSlots> windowPositionWidth{};
    std::array<int64_t, kWindowSlots> windowPositionHeight{};
    QSqlDatabase dbSQL; // the logbook connection (invalid until opened)
    int64_t numberOfDatabaseRows = 0;
    bool gDBError = false;
    bool prefsAutoSetFreq = false;
    bool prefsAutoLogFromSked = false;
    bool prefsJustLoggedGraphicalSked = false;
    QPointer<WindowProgSchedule> theProgSkedWindow;
    rv::FileType csvType;
    rv::FileType textType;
    rv::FileType wavType;
    int64_t prefsProSkedLeadSeconds = 0;
};

// Fax types: the rows of the receive window's mode popup.
enum FaxType : int64_t { kFaxTypeGrey = 0, kFaxTypeTwoLevel = 1, kFaxTypeSatellite = 2 };

// Receiver-control types: the rows of the preferences popup.
enum ControlType : int64_t {
    kNoControl = 0,
    kSdrDxControl = 1,
    kSdrUnoPlugin = 2,
    kEladSw2 = 3,
    kSdrSharpNetRemote = 4,
};
