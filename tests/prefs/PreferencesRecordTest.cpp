#include "prefs/PreferencesRecord.h"

#include <gtest/gtest.h>

#include <QtEndian>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

using rv::PreferencesRecord;

namespace {

// Places in the minimal record (every string empty but the control address).
constexpr int kSlantAt = 410;
constexpr int kZoomAt = 418;
constexpr int kFaxTypeAt = 426;
constexpr int kIOCAt = 434;
constexpr int kSaveFormatAt = 447;
constexpr int kFreeRunAt = 451;
constexpr int kMarkerColorAt = 471;
constexpr int kTickBlueAt = 491;
constexpr int kLPMAt = 519;
constexpr int kFreqOffsetAt = 528;
constexpr int kSkewCountAt = 548;
constexpr int kUnoPluginAt = 553;
constexpr int kStartElevationAt = 558;
constexpr int kFilterLengthAt = 579;
constexpr int kFilterDecayAt = 583;
constexpr int kControlAddressAt = 591;
constexpr int kControlTypeAt = 601;
constexpr int kWindowTableAt = 610;

QByteArray le32(uint32_t value)
{
    const uint32_t little = qToLittleEndian(value);
    return QByteArray(reinterpret_cast<const char *>(&little), 4);
}

QByteArray le64(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    const uint64_t little = qToLittleEndian(bits);
    return QByteArray(reinterpret_cast<const char *>(&little), 8);
}

QByteArray minimalRecord()
{
    return PreferencesRecord::encode(AppState{});
}

QByteArray patched(QByteArray record, int offset, const QByteArray &bytes)
{
    record.replace(offset, bytes.size(), bytes);
    return record;
}

AppState decoded(const QByteArray &record)
{
    AppState state;
    PreferencesRecord::decode(record, state);
    return state;
}

// A state in which every kept setting differs from its default.
AppState everySettingChanged()
{
    AppState s;
    s.defaultSoundInputDevice = QStringLiteral("USB Audio CODEC");
    s.defaultSoundOutputDevice = QStringLiteral("Speakers");
    s.prefsInvertScrollWheelPolarity = true;
    s.prefsHideTooltips = true;
    s.prefsSlant = 0.95;
    s.prefsZoom = 2.5;
    s.prefsFaxType = kFaxTypeSatellite;
    s.prefsFaxInvert = 1;
    s.prefsFaxIOC = 288;
    s.prefsFaxAuto = 0;
    s.prefsFaxAutoSave = 1;
    s.prefsSaveDirectory = QStringLiteral("/home/ops/Faxes über See");
    s.prefsSaveFormat = 1;
    s.prefsFreeRun = 1;
    s.windowDisplayPositionX = -1200;
    s.windowDisplayPositionY = 44;
    s.windowDisplayPositionWidth = 1280;
    s.windowDisplayPositionHeight = 900;
    s.prefsSpectrumMarkerColor = QColor(1, 2, 3);
    s.prefsSpectrumTickColor = QColor(4, 5, 6);
    s.prefsSpectrumColor = QColor(7, 8, 9);
    s.prefsSpectrumBackgroundColor = QColor(10, 11, 12);
    s.prefsLPM = 60;
    s.prefsAlertSeconds = 120;
    s.prefsDaySavedDirectory = true;
    s.prefsSkedFreqOffset = 1.25;
    s.prefsKiwiScriptPath = QStringLiteral("/opt/kiwi/kiwirecorder.py");
    s.prefsKiwiSdrScriptEcho = true;
    s.prefsTuningScriptPath = QStringLiteral("rigctl -m 2 F\nsecond line");
    s.prefSdrDxUdpTxPort = 58283;
    s.prefSdrDxUdpRxPort = 58284;
    s.prefsUnoUdpPath = QStringLiteral("/opt/uno");
    s.prefsSkedSkews = {QStringLiteral("NMC\t8682.0\t1.002"), QStringLiteral("DDH\t7880\t0.998"),
                        QStringLiteral("GYA\t4610\t1")};
    s.prefsAutoCopyToClipboard = true;
    s.prefsUseLoopback = 1;
    s.prefsStartSatElevation = 12.5;
    s.prefsStopSatElevation = -3.0;
    s.prefsRangeCorrection = 1;
    s.prefsCustomFiltering = true;
    s.prefsFilterLength = 7;
    s.prefsFilterDecay = 0.5;
    s.prefsControlAddress = QStringLiteral("192.168.1.20");
    s.prefsSdrDxControlType = kEladSw2;
    s.noUpdateCheck = true;
    s.lastUpdateCheckVersion = 140;
    for (int i = 0; i < kWindowSlots; ++i) {
        s.windowWasOpen[i] = i % 2 == 0;
        s.windowPositionX[i] = -100 * i;
        s.windowPositionY[i] = 10 * i;
        s.windowPositionWidth[i] = 300 + i;
        s.windowPositionHeight[i] = 200 + i;
    }
    s.prefsAutoSetFreq = true;
    s.prefsAutoLogFromSked = true;
    s.prefsJustLoggedGraphicalSked = true;
    return s;
}

void expectKeptSettingsEqual(const AppState &a, const AppState &b)
{
    EXPECT_EQ(a.defaultSoundInputDevice, b.defaultSoundInputDevice);
    EXPECT_EQ(a.defaultSoundOutputDevice, b.defaultSoundOutputDevice);
    EXPECT_EQ(a.prefsInvertScrollWheelPolarity, b.prefsInvertScrollWheelPolarity);
    EXPECT_EQ(a.prefsHideTooltips, b.prefsHideTooltips);
    EXPECT_EQ(a.prefsSlant, b.prefsSlant);
    EXPECT_EQ(a.prefsZoom, b.prefsZoom);
    EXPECT_EQ(a.prefsFaxType, b.prefsFaxType);
    EXPECT_EQ(a.prefsFaxInvert, b.prefsFaxInvert);
    EXPECT_EQ(a.prefsFaxIOC, b.prefsFaxIOC);
    EXPECT_EQ(a.prefsFaxAuto, b.prefsFaxAuto);
    EXPECT_EQ(a.prefsFaxAutoSave, b.prefsFaxAutoSave);
    EXPECT_EQ(a.prefsSaveDirectory, b.prefsSaveDirectory);
    EXPECT_EQ(a.prefsSaveFormat, b.prefsSaveFormat);
    EXPECT_EQ(a.prefsFreeRun, b.prefsFreeRun);
    EXPECT_EQ(a.windowDisplayPositionX, b.windowDisplayPositionX);
    EXPECT_EQ(a.windowDisplayPositionY, b.windowDisplayPositionY);
    EXPECT_EQ(a.windowDisplayPositionWidth, b.windowDisplayPositionWidth);
    EXPECT_EQ(a.windowDisplayPositionHeight, b.windowDisplayPositionHeight);
    EXPECT_EQ(a.prefsSpectrumMarkerColor, b.prefsSpectrumMarkerColor);
    EXPECT_EQ(a.prefsSpectrumTickColor, b.prefsSpectrumTickColor);
    EXPECT_EQ(a.prefsSpectrumColor, b.prefsSpectrumColor);
    EXPECT_EQ(a.prefsSpectrumBackgroundColor, b.prefsSpectrumBackgroundColor);
    EXPECT_EQ(a.prefsLPM, b.prefsLPM);
    EXPECT_EQ(a.prefsAlertSeconds, b.prefsAlertSeconds);
    EXPECT_EQ(a.prefsDaySavedDirectory, b.prefsDaySavedDirectory);
    EXPECT_EQ(a.prefsSkedFreqOffset, b.prefsSkedFreqOffset);
    EXPECT_EQ(a.prefsKiwiScriptPath, b.prefsKiwiScriptPath);
    EXPECT_EQ(a.prefsKiwiSdrScriptEcho, b.prefsKiwiSdrScriptEcho);
    EXPECT_EQ(a.prefsTuningScriptPath, b.prefsTuningScriptPath);
    EXPECT_EQ(a.prefSdrDxUdpTxPort, b.prefSdrDxUdpTxPort);
    EXPECT_EQ(a.prefSdrDxUdpRxPort, b.prefSdrDxUdpRxPort);
    EXPECT_EQ(a.prefsUnoUdpPath, b.prefsUnoUdpPath);
    EXPECT_EQ(a.prefsSkedSkews, b.prefsSkedSkews);
    EXPECT_EQ(a.prefsAutoCopyToClipboard, b.prefsAutoCopyToClipboard);
    EXPECT_EQ(a.prefsUseLoopback, b.prefsUseLoopback);
    EXPECT_EQ(a.prefsStartSatElevation, b.prefsStartSatElevation);
    EXPECT_EQ(a.prefsStopSatElevation, b.prefsStopSatElevation);
    EXPECT_EQ(a.prefsRangeCorrection, b.prefsRangeCorrection);
    EXPECT_EQ(a.prefsCustomFiltering, b.prefsCustomFiltering);
    EXPECT_EQ(a.prefsFilterLength, b.prefsFilterLength);
    EXPECT_EQ(a.prefsFilterDecay, b.prefsFilterDecay);
    EXPECT_EQ(a.prefsControlAddress, b.prefsControlAddress);
    EXPECT_EQ(a.prefsSdrDxControlType, b.prefsSdrDxControlType);
    EXPECT_EQ(a.noUpdateCheck, b.noUpdateCheck);
    EXPECT_EQ(a.lastUpdateCheckVersion, b.lastUpdateCheckVersion);
    EXPECT_EQ(a.windowWasOpen, b.windowWasOpen);
    EXPECT_EQ(a.windowPositionX, b.windowPositionX);
    EXPECT_EQ(a.windowPositionY, b.windowPositionY);
    EXPECT_EQ(a.windowPositionWidth, b.windowPositionWidth);
    EXPECT_EQ(a.windowPositionHeight, b.windowPositionHeight);
    EXPECT_EQ(a.prefsAutoSetFreq, b.prefsAutoSetFreq);
    EXPECT_EQ(a.prefsAutoLogFromSked, b.prefsAutoLogFromSked);
    EXPECT_EQ(a.prefsJustLoggedGraphicalSked, b.prefsJustLoggedGraphicalSked);
}

} // namespace

TEST(PreferencesRecord, MinimalRecordIs974BytesWithAZeroHeader)
{
    const QByteArray record = minimalRecord();
    ASSERT_EQ(record.size(), PreferencesRecord::kMinimalSize);
    EXPECT_EQ(record.left(400), QByteArray(400, '\0'));
    EXPECT_EQ(record.mid(400, 4), QByteArray(4, '\0')) << "reserved strings and device names are empty";
    EXPECT_EQ(record.mid(kControlAddressAt, 10),
              QByteArray("\x09"
                         "127.0.0.1"));
    EXPECT_EQ(record.right(4), QByteArray(4, '\0'));
}

TEST(PreferencesRecord, EachSettingIsStoredLittleEndianAtItsPlace)
{
    struct Row {
        const char *setting;
        std::function<void(AppState &)> change;
        int offset;
        QByteArray bytes;
    };
    const QByteArray none;
    const std::vector<Row> rows = {
        {"input device", [](AppState &s) { s.defaultSoundInputDevice = "Mic"; }, 402, QByteArray("\x03Mic")},
        {"wheel polarity", [](AppState &s) { s.prefsInvertScrollWheelPolarity = true; }, 404, QByteArray("\x01")},
        {"hide tooltips", [](AppState &s) { s.prefsHideTooltips = true; }, 405, QByteArray("\x01")},
        {"slant", [](AppState &s) { s.prefsSlant = 1.1; }, kSlantAt, le64(1.1)},
        {"zoom", [](AppState &s) { s.prefsZoom = 2.0; }, kZoomAt, le64(2.0)},
        {"fax type", [](AppState &s) { s.prefsFaxType = 2; }, kFaxTypeAt, le32(2)},
        {"invert", [](AppState &s) { s.prefsFaxInvert = 1; }, 430, le32(1)},
        {"IOC", [](AppState &s) { s.prefsFaxIOC = 288; }, kIOCAt, le32(288)},
        {"auto", [](AppState &s) { s.prefsFaxAuto = 7; }, 438, le32(7)},
        {"auto save", [](AppState &s) { s.prefsFaxAutoSave = 1; }, 442, le32(1)},
        {"save folder", [](AppState &s) { s.prefsSaveDirectory = "/x"; }, 446, QByteArray("\x02/x")},
        {"save format", [](AppState &s) { s.prefsSaveFormat = 1; }, kSaveFormatAt, le32(1)},
        {"free run off is stored as 1", [](AppState &) {}, kFreeRunAt, le32(1)},
        {"free run on is stored as 0", [](AppState &s) { s.prefsFreeRun = 1; }, kFreeRunAt, le32(0)},
        {"window left", [](AppState &s) { s.windowDisplayPositionX = -1200; }, 455, le32(uint32_t(-1200))},
        {"window top", [](AppState &s) { s.windowDisplayPositionY = 5; }, 459, le32(5)},
        {"window width", [](AppState &s) { s.windowDisplayPositionWidth = 800; }, 463, le32(800)},
        {"window height", [](AppState &s) { s.windowDisplayPositionHeight = 600; }, 467, le32(600)},
        {"marker colour", [](AppState &s) { s.prefsSpectrumMarkerColor = QColor(1, 2, 3); }, kMarkerColorAt,
         le32(1) + le32(2) + le32(3)},
        {"tick colour", [](AppState &s) { s.prefsSpectrumTickColor = QColor(4, 5, 6); }, 483,
         le32(4) + le32(5) + le32(6)},
        {"spectrum colour", [](AppState &) {}, 495, le32(255) + le32(0) + le32(0)},
        {"background colour", [](AppState &) {}, 507, le32(150) + le32(150) + le32(150)},
        {"LPM", [](AppState &s) { s.prefsLPM = 60; }, kLPMAt, le32(60)},
        {"alert -1 as unsigned", [](AppState &s) { s.prefsAlertSeconds = -1; }, 523, QByteArray(4, '\xff')},
        {"dated folders", [](AppState &s) { s.prefsDaySavedDirectory = true; }, 527, QByteArray("\x01")},
        {"frequency offset", [](AppState &) {}, kFreqOffsetAt, le64(-1.9)},
        {"kiwi script", [](AppState &s) { s.prefsKiwiScriptPath = "k"; }, 536, QByteArray("\x01k")},
        {"kiwi echo", [](AppState &s) { s.prefsKiwiSdrScriptEcho = true; }, 537, QByteArray("\x01")},
        {"tuning script", [](AppState &s) { s.prefsTuningScriptPath = "t"; }, 538, QByteArray("\x01t")},
        {"send port", [](AppState &s) { s.prefSdrDxUdpTxPort = 58283; }, 539, le32(58283)},
        {"receive port", [](AppState &s) { s.prefSdrDxUdpRxPort = 70000; }, 543, le32(70000)},
        {"uno path", [](AppState &s) { s.prefsUnoUdpPath = "u"; }, 547, QByteArray("\x01u")},
        {"skews",
         [](AppState &s) {
             s.prefsSkedSkews = {"a", "bc"};
         },
         kSkewCountAt,
         le32(2) +
             QByteArray("\x01"
                        "a"
                        "\x02"
                        "bc")},
        {"auto copy", [](AppState &s) { s.prefsAutoCopyToClipboard = true; }, 552, QByteArray("\x01")},
        {"old sdrUNO flag written False", [](AppState &s) { s.prefsUnoPluginTemp = true; }, kUnoPluginAt,
         QByteArray(1, '\0')},
        {"loopback", [](AppState &s) { s.prefsUseLoopback = 1; }, 554, le32(1)},
        {"start elevation", [](AppState &s) { s.prefsStartSatElevation = 5.0; }, kStartElevationAt, le64(5.0)},
        {"stop elevation", [](AppState &s) { s.prefsStopSatElevation = 2.5; }, 566, le64(2.5)},
        {"range correction", [](AppState &s) { s.prefsRangeCorrection = 1; }, 574, le32(1)},
        {"custom filtering", [](AppState &s) { s.prefsCustomFiltering = true; }, 578, QByteArray("\x01")},
        {"filter length", [](AppState &s) { s.prefsFilterLength = 12; }, kFilterLengthAt, le32(12)},
        {"filter decay", [](AppState &) {}, kFilterDecayAt, le64(0.03)},
        {"control type", [](AppState &s) { s.prefsSdrDxControlType = 3; }, kControlTypeAt, le32(3)},
        {"no update check", [](AppState &s) { s.noUpdateCheck = true; }, 605, QByteArray("\x01")},
        {"skipped version", [](AppState &s) { s.lastUpdateCheckVersion = 140; }, 606, le32(140)},
        {"window table entry 4",
         [](AppState &s) {
             s.windowWasOpen[4] = true;
             s.windowPositionX[4] = -5;
             s.windowPositionY[4] = 6;
             s.windowPositionWidth[4] = 7;
             s.windowPositionHeight[4] = 8;
         },
         kWindowTableAt + 4 * 17, QByteArray("\x01") + le32(uint32_t(-5)) + le32(6) + le32(7) + le32(8)},
        {"auto set frequency", [](AppState &s) { s.prefsAutoSetFreq = true; }, 967, QByteArray("\x01")},
        {"auto log", [](AppState &s) { s.prefsAutoLogFromSked = true; }, 968, QByteArray("\x01")},
        {"just logged", [](AppState &s) { s.prefsJustLoggedGraphicalSked = true; }, 969, QByteArray("\x01")},
    };
    for (const Row &row : rows) {
        AppState state;
        row.change(state);
        const QByteArray record = PreferencesRecord::encode(state);
        EXPECT_EQ(record.mid(row.offset, row.bytes.size()).toHex(' '), row.bytes.toHex(' ')) << row.setting;
    }
}

TEST(PreferencesRecord, EveryKeptSettingSurvivesARoundTrip)
{
    const AppState written = everySettingChanged();
    AppState read;
    read.prefsProSkedLeadSeconds = 45;
    read.prefsOutputVolume = 0.7;
    ASSERT_TRUE(PreferencesRecord::decode(PreferencesRecord::encode(written), read));
    expectKeptSettingsEqual(read, written);
    EXPECT_EQ(read.prefsProSkedLeadSeconds, 0) << "the early start never outlives a run";
    EXPECT_EQ(read.prefsOutputVolume, 0.7) << "settings the file does not keep are left alone";
}

TEST(PreferencesRecord, NumbersComeBackWithTheirStoredWidth)
{
    AppState state;
    state.prefsAlertSeconds = -1;
    state.windowDisplayPositionX = -1200;
    state.windowPositionX[2] = -40;
    state.prefsFaxInvert = 4294967296LL + 3; // only the low 32 bits are kept
    const AppState read = decoded(PreferencesRecord::encode(state));
    EXPECT_EQ(read.prefsAlertSeconds, 4294967295LL);
    EXPECT_EQ(read.windowDisplayPositionX, -1200);
    EXPECT_EQ(read.windowPositionX[2], -40);
    EXPECT_EQ(read.prefsFaxInvert, 3);
}

TEST(PreferencesRecord, OutOfRangeValuesAreRepairedOnReading)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Row {
        const char *what;
        int offset;
        QByteArray bytes;
        std::function<bool(const AppState &)> holds;
    };
    const std::vector<Row> rows = {
        {"slant 0.8 kept", kSlantAt, le64(0.8), [](auto &s) { return s.prefsSlant == 0.8; }},
        {"slant 1.2 kept", kSlantAt, le64(1.2), [](auto &s) { return s.prefsSlant == 1.2; }},
        {"slant 0.7999", kSlantAt, le64(0.7999), [](auto &s) { return s.prefsSlant == 1.0; }},
        {"slant 1.2001", kSlantAt, le64(1.2001), [](auto &s) { return s.prefsSlant == 1.0; }},
        {"slant NaN", kSlantAt, le64(nan), [](auto &s) { return s.prefsSlant == 1.0; }},
        {"zoom 100 kept", kZoomAt, le64(100), [](auto &s) { return s.prefsZoom == 100.0; }},
        {"zoom 0", kZoomAt, le64(0), [](auto &s) { return s.prefsZoom == 1.0; }},
        {"zoom -2", kZoomAt, le64(-2), [](auto &s) { return s.prefsZoom == 1.0; }},
        {"zoom 100.5", kZoomAt, le64(100.5), [](auto &s) { return s.prefsZoom == 1.0; }},
        {"zoom infinite", kZoomAt, le64(inf), [](auto &s) { return s.prefsZoom == 1.0; }},
        {"fax type 2 kept", kFaxTypeAt, le32(2), [](auto &s) { return s.prefsFaxType == 2; }},
        {"fax type 3", kFaxTypeAt, le32(3), [](auto &s) { return s.prefsFaxType == 0; }},
        {"IOC 0", kIOCAt, le32(0), [](auto &s) { return s.prefsFaxIOC == 576; }},
        {"IOC 288 kept", kIOCAt, le32(288), [](auto &s) { return s.prefsFaxIOC == 288; }},
        {"IOC 1000 kept", kIOCAt, le32(1000), [](auto &s) { return s.prefsFaxIOC == 1000; }},
        {"save format 2", kSaveFormatAt, le32(2), [](auto &s) { return s.prefsSaveFormat == 0; }},
        {"free run stored 0 is on", kFreeRunAt, le32(0), [](auto &s) { return s.prefsFreeRun == 1; }},
        {"LPM 60 kept", kLPMAt, le32(60), [](auto &s) { return s.prefsLPM == 60; }},
        {"LPM 90", kLPMAt, le32(90), [](auto &s) { return s.prefsLPM == 120; }},
        {"LPM 0", kLPMAt, le32(0), [](auto &s) { return s.prefsLPM == 120; }},
        {"frequency offset NaN", kFreqOffsetAt, le64(nan), [](auto &s) { return s.prefsSkedFreqOffset == -1.9; }},
        {"start elevation infinite", kStartElevationAt, le64(-inf),
         [](auto &s) { return s.prefsStartSatElevation == 0.0; }},
        {"filter length 1 kept", kFilterLengthAt, le32(1), [](auto &s) { return s.prefsFilterLength == 1; }},
        {"filter length 0", kFilterLengthAt, le32(0), [](auto &s) { return s.prefsFilterLength == 24; }},
        {"filter length 25", kFilterLengthAt, le32(25), [](auto &s) { return s.prefsFilterLength == 24; }},
        {"decay 0.01 kept", kFilterDecayAt, le64(0.01), [](auto &s) { return s.prefsFilterDecay == 0.01; }},
        {"decay 1.0 kept", kFilterDecayAt, le64(1.0), [](auto &s) { return s.prefsFilterDecay == 1.0; }},
        {"decay 0.0099", kFilterDecayAt, le64(0.0099), [](auto &s) { return s.prefsFilterDecay == 0.03; }},
        {"decay 1.5", kFilterDecayAt, le64(1.5), [](auto &s) { return s.prefsFilterDecay == 1.0; }},
        {"decay NaN", kFilterDecayAt, le64(nan), [](auto &s) { return s.prefsFilterDecay == 0.03; }},
        {"control type 4 kept", kControlTypeAt, le32(4), [](auto &s) { return s.prefsSdrDxControlType == 4; }},
        {"control type 5", kControlTypeAt, le32(5), [](auto &s) { return s.prefsSdrDxControlType == 0; }},
        {"colour value 300", kMarkerColorAt, le32(300),
         [](auto &s) { return s.prefsSpectrumMarkerColor == QColor(255, 0, 255); }},
        {"old sdrUNO flag forces type 2", kUnoPluginAt, QByteArray("\x01"),
         [](auto &s) { return s.prefsSdrDxControlType == kSdrUnoPlugin; }},
    };
    for (const Row &row : rows) {
        AppState state;
        state.prefsProSkedLeadSeconds = 30;
        ASSERT_TRUE(PreferencesRecord::decode(patched(minimalRecord(), row.offset, row.bytes), state)) << row.what;
        EXPECT_TRUE(row.holds(state)) << row.what;
        EXPECT_EQ(state.prefsProSkedLeadSeconds, 0) << row.what;
    }
}

TEST(PreferencesRecord, ColoursAreDefaultOnlyWhenAllTwelveValuesAreZero)
{
    const QByteArray allZero = patched(minimalRecord(), kMarkerColorAt, QByteArray(48, '\0'));
    AppState state;
    state.prefsSpectrumColor = QColor(1, 1, 1);
    PreferencesRecord::decode(allZero, state);
    EXPECT_EQ(state.prefsSpectrumMarkerColor, QColor(0, 0, 255));
    EXPECT_EQ(state.prefsSpectrumTickColor, QColor(0, 0, 0));
    EXPECT_EQ(state.prefsSpectrumColor, QColor(255, 0, 0));
    EXPECT_EQ(state.prefsSpectrumBackgroundColor, QColor(150, 150, 150));

    const AppState tickBlueOnly = decoded(patched(allZero, kTickBlueAt, le32(1)));
    EXPECT_EQ(tickBlueOnly.prefsSpectrumTickColor, QColor(0, 0, 1));
    EXPECT_EQ(tickBlueOnly.prefsSpectrumMarkerColor, QColor(0, 0, 0));
    EXPECT_EQ(tickBlueOnly.prefsSpectrumColor, QColor(0, 0, 0));
    EXPECT_EQ(tickBlueOnly.prefsSpectrumBackgroundColor, QColor(0, 0, 0));
}

TEST(PreferencesRecord, EmptyControlAddressReadsAsLoopback)
{
    QByteArray record = minimalRecord();
    record.replace(kControlAddressAt, 10, QByteArray(1, '\0'));
    AppState state;
    state.prefsControlAddress = "10.0.0.1";
    EXPECT_TRUE(PreferencesRecord::decode(record, state));
    EXPECT_EQ(state.prefsControlAddress, "127.0.0.1");
}

TEST(PreferencesRecord, OldSdrUnoFlagIsWrittenBackAsControlTypeTwo)
{
    QByteArray record = patched(minimalRecord(), kUnoPluginAt, QByteArray("\x01"));
    record = patched(record, kControlTypeAt, le32(3));
    const QByteArray rewritten = PreferencesRecord::encode(decoded(record));
    EXPECT_EQ(rewritten.mid(kUnoPluginAt, 1), QByteArray(1, '\0'));
    EXPECT_EQ(rewritten.mid(kControlTypeAt, 4), le32(2));
}

TEST(PreferencesRecord, ARecordThatEndsEarlyIsReadAsFarAsItGoes)
{
    const AppState written = everySettingChanged();
    const QByteArray record = PreferencesRecord::encode(written);
    for (int length = 0; length < record.size(); ++length) {
        AppState state;
        state.prefsProSkedLeadSeconds = 9;
        ASSERT_FALSE(PreferencesRecord::decode(record.left(length), state)) << length;
        EXPECT_EQ(state.prefsProSkedLeadSeconds, 0) << length;
    }

    // Cut right after the zoom: what came before is read, the rest keeps its value.
    const AppState cut = decoded(minimalRecord().left(kFaxTypeAt).replace(kSlantAt, 8, le64(0.9)));
    EXPECT_EQ(cut.prefsSlant, 0.9);
    const AppState untouched;
    EXPECT_EQ(cut.prefsFreeRun, 0) << "not read as on";
    EXPECT_EQ(cut.prefsFaxAuto, untouched.prefsFaxAuto);
    EXPECT_EQ(cut.prefsLPM, untouched.prefsLPM);
    EXPECT_EQ(cut.prefsControlAddress, untouched.prefsControlAddress);

    // A string that claims more bytes than remain is not read, nor is anything after it.
    QByteArray damaged = PreferencesRecord::encode(written);
    const int saveFolderAt = 400 + 2 + 1 + written.defaultSoundInputDevice.toUtf8().size() + 1 +
        written.defaultSoundOutputDevice.toUtf8().size() + 2 + 4 + 16 + 20;
    damaged.truncate(saveFolderAt + 5);
    const AppState partial = decoded(damaged);
    EXPECT_EQ(partial.prefsFaxAutoSave, written.prefsFaxAutoSave);
    EXPECT_EQ(partial.prefsSaveDirectory, untouched.prefsSaveDirectory);
    EXPECT_EQ(partial.prefsSaveFormat, untouched.prefsSaveFormat);
}

TEST(PreferencesRecord, ColoursCutShortKeepTheirValues)
{
    const AppState written = everySettingChanged();
    const QByteArray record = PreferencesRecord::encode(written);
    const int textsBefore = written.defaultSoundInputDevice.toUtf8().size() +
        written.defaultSoundOutputDevice.toUtf8().size() + written.prefsSaveDirectory.toUtf8().size();
    const int sixColourValuesIn = kMarkerColorAt + textsBefore + 6 * 4;
    AppState state;
    PreferencesRecord::decode(record.left(sixColourValuesIn), state);
    EXPECT_EQ(state.prefsSpectrumMarkerColor, AppState{}.prefsSpectrumMarkerColor);
    EXPECT_EQ(state.prefsSpectrumTickColor, AppState{}.prefsSpectrumTickColor);
}

TEST(PreferencesRecord, ADamagedSkewCountStopsAtTheEndOfTheRecord)
{
    QByteArray record = minimalRecord().left(kSkewCountAt);
    record += le32(0xFFFFFFFFu) +
        QByteArray("\x03NMC\x03"
                   "DDH");
    AppState state;
    state.prefsSkedSkews = {"old"};
    EXPECT_FALSE(PreferencesRecord::decode(record, state));
    EXPECT_EQ(state.prefsSkedSkews, QStringList({"NMC", "DDH"}));
}

TEST(PreferencesRecord, LongTextsAreCutAtACharacterBoundary)
{
    struct Row {
        QString text;
        int storedBytes;
    };
    const QString e = QString::fromUtf8("é");    // two bytes
    const QString clef = QString::fromUtf8("𝄞"); // four bytes
    const std::vector<Row> rows = {
        {QString(255, 'a'), 255},     {QString(300, 'a'), 255},        {e.repeated(200), 254},
        {QString(254, 'a') + e, 254}, {QString(253, 'a') + clef, 253}, {QString(251, 'a') + clef, 255},
    };
    for (const Row &row : rows) {
        const QByteArray stored = PreferencesRecord::storedText(row.text);
        EXPECT_EQ(stored.size(), row.storedBytes) << row.text.size();
        EXPECT_TRUE(row.text.startsWith(QString::fromUtf8(stored)));
    }

    AppState state;
    state.prefsTuningScriptPath = e.repeated(200);
    state.prefSdrDxUdpTxPort = 4242;
    const AppState read = decoded(PreferencesRecord::encode(state));
    EXPECT_EQ(read.prefsTuningScriptPath, e.repeated(127));
    EXPECT_EQ(read.prefSdrDxUdpTxPort, 4242) << "the record stays well formed after a cut text";
}

TEST(PreferencesRecord, BytesThatAreNotUtf8AreReadWithReplacementCharacters)
{
    QByteArray record = minimalRecord();
    record.replace(402, 1, QByteArray("\x02\xff\xfe"));
    AppState state;
    EXPECT_TRUE(PreferencesRecord::decode(record, state));
    EXPECT_EQ(state.defaultSoundInputDevice, QString(2, QChar::ReplacementCharacter));
}

TEST(PreferencesRecord, DefaultsSetExactlyTheirSettings)
{
    AppState state = everySettingChanged();
    PreferencesRecord::applyDefaults(state);
    EXPECT_EQ(state.prefsSlant, 1.0);
    EXPECT_EQ(state.prefsZoom, 1.0);
    EXPECT_EQ(state.prefsFaxType, 0);
    EXPECT_EQ(state.prefsFaxInvert, 0);
    EXPECT_EQ(state.prefsFaxAuto, 1);
    EXPECT_EQ(state.prefsFaxIOC, 576);
    EXPECT_EQ(state.prefsLPM, 120);
    EXPECT_EQ(state.prefsAlertSeconds, 60);
    EXPECT_EQ(state.prefsSkedFreqOffset, -1.9);
    EXPECT_EQ(state.prefsSpectrumMarkerColor, QColor(0, 0, 255));
    EXPECT_EQ(state.prefsSpectrumTickColor, QColor(0, 0, 0));
    EXPECT_EQ(state.prefsSpectrumColor, QColor(255, 0, 0));
    EXPECT_EQ(state.prefsSpectrumBackgroundColor, QColor(150, 150, 150));
    EXPECT_EQ(state.prefsKiwiScriptPath, QString());
    EXPECT_FALSE(state.prefsCustomFiltering);
    EXPECT_EQ(state.prefsFilterLength, 24);
    EXPECT_EQ(state.prefsFilterDecay, 0.03);
    EXPECT_EQ(state.prefsControlAddress, "127.0.0.1");
    EXPECT_EQ(state.prefsFreeRun, 1) << "other settings are not defaults' business";
    EXPECT_EQ(state.prefsSdrDxControlType, kEladSw2);
}
