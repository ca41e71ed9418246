/*
 * Tests for the binary preferences record that `PreferencesRecord` writes and reads. Most tests
 * build a record with `encode`, overwrite bytes at a known offset, and `decode` it into a
 * `Settings`. They then check the value that came through, the repaired value, or the value left
 * in place. The offset constants and helpers assume the minimal record, the encoding of default
 * settings, in which every text is empty except the control address. `everySettingChanged` walks
 * the same settings tables the record uses to build a state in which each kept setting differs
 * from its default. That lets a test see whether decoding overwrote a field, repaired it, or left
 * it alone.
 */
#include "prefs/PreferencesRecord.h"

#include <gtest/gtest.h>

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

using rv::PreferencesRecord;

namespace {

// Places in the minimal record (every string empty but the control address).
constexpr int kSlantAt = 410;
// Each constant is the first byte of its field; a non-empty text earlier in the record moves every
// later field by the text's byte length.
constexpr int kZoomAt = 418;
constexpr int kFaxTypeAt = 426;
constexpr int kInvertAt = 430;
constexpr int kIOCAt = 434;
constexpr int kAutoAt = 438;
constexpr int kAutoSaveAt = 442;
constexpr int kSaveFormatAt = 447;
constexpr int kFreeRunAt = 451;
constexpr int kWindowXAt = 455;
constexpr int kWindowHeightAt = 467;
constexpr int kMarkerColorAt = 471;
constexpr int kTickBlueAt = 491;
constexpr int kLPMAt = 519;
constexpr int kAlertAt = 523;
constexpr int kFreqOffsetAt = 528;
constexpr int kSendPortAt = 539;
constexpr int kReceivePortAt = 543;
constexpr int kSkewCountAt = 548;
constexpr int kUnoPluginAt = 553;
constexpr int kLoopbackAt = 554;
constexpr int kStartElevationAt = 558;
constexpr int kStopElevationAt = 566;
constexpr int kRangeCorrectionAt = 574;
constexpr int kFilterLengthAt = 579;
constexpr int kFilterDecayAt = 583;
// The default control address is one length byte plus nine characters, so the control type starts
// ten bytes later, at 601.
constexpr int kControlAddressAt = 591;
constexpr int kControlTypeAt = 601;
// Window table entries are 17 bytes each (an open flag plus four 32-bit frame values); the three
// flags after the table begin at 967 = 610 + 21 * 17.
constexpr int kWindowTableAt = 610;

// Fixed four-byte little-endian form of a 32-bit value. Negative numbers are passed through
// uint32_t, so -1200 becomes its two's-complement bytes.
QByteArray le32(uint32_t value)
{
    const uint32_t little = qToLittleEndian(value);
    return QByteArray(reinterpret_cast<const char *>(&little), 4);
}

// The double's bit pattern is copied whole with memcpy and then byte-swapped as an integer, giving
// the eight bytes an IEEE double takes in the record, NaN and infinities included.
QByteArray le64(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    const uint64_t little = qToLittleEndian(bits);
    return QByteArray(reinterpret_cast<const char *>(&little), 8);
}

// Encoding default settings gives the layout that all the k...At offsets describe.
QByteArray minimalRecord()
{
    return PreferencesRecord::encode(rv::Settings{});
}

// The replacement takes as many bytes as it inserts, so the record keeps its length and every
// later field its place.
QByteArray patched(QByteArray record, int offset, const QByteArray &bytes)
{
    record.replace(offset, bytes.size(), bytes);
    return record;
}

// Decodes into a fresh default state and drops the success flag, so a field that is not read keeps
// its default.
rv::Settings decoded(const QByteArray &record)
{
    rv::Settings state;
    PreferencesRecord::decode(record, state);
    return state;
}

// Values to try for a setting of each type, in turn.
template <class T> std::vector<T> candidates();
// 1 comes first so a flag-like integer whose default is 0 takes 1. Later values reach the wider
// ranges, for example 288 for the IOC, 58283 for a port and negatives for signed fields.
template <> std::vector<int64_t> candidates()
{
    return {1, 0, 2, 3, 4, 7, 12, 60, 140, 288, 1500, 58283, -5, -300, -1200};
}
template <> std::vector<double> candidates()
{
    return {0.95, 0.5, 2.5, 12.5, 1.25, 0.01, -3.0};
}
template <> std::vector<bool> candidates()
{
    return {true, false};
}
template <> std::vector<QString> candidates()
{
    return {QStringLiteral("/home/ops/Faxes über See"), QStringLiteral("192.168.1.20")};
}
template <> std::vector<QStringList> candidates()
{
    return {{QStringLiteral("NMC\t8682.0\t1.002"), QStringLiteral("DDH\t7880\t0.998"), QStringLiteral("GYA\t4610\t1")}};
}

// A state in which every setting the record keeps differs from its default,
// made from the areas' tables: each setting takes the first value to try that
// is not its default and that its repair rule keeps; the colours and the
// window table take values of their own. (A retired flag is always written as
// off, so it keeps its default.)
rv::Settings everySettingChanged()
{
    // Each colour group member gets a different, non-default colour from this counter: the first
    // gets (1, 2, 3), the second (2, 4, 6), and so on.
    rv::Settings s;
    int colours = 0;
    // A row is one of three kinds: a single stored setting (has `stored`), a colour group (has
    // `members`), or the window table (has `wasOpen` and `frame`).
    rv::forEachSettingsRow([&](auto area, const auto &row) {
        using Area = std::decay_t<decltype(s.*area)>;
        if constexpr (requires { row.stored; }) {
            // Settings the record does not keep are skipped, as is the retired flag, which always
            // encodes as off and so could not round-trip a changed value.
            if (row.place == rv::kNotKept || row.stored == rv::Stored::RetiredFlag)
                return;
            using T = std::decay_t<decltype(s.*area.*row.member)>;
            // A value is taken only if it differs from a default-built area and `repairedSetting`
            // returns it unchanged, so decoding will not replace it with a default.
            for (const T &value : candidates<T>())
                if (!(value == Area{}.*row.member) && rv::repairedSetting(row.member, value) == value) {
                    s.*area.*row.member = value;
                    return;
                }
            // If every candidate is either the default or repaired away, this setting could not
            // show a round trip, so the helper reports it rather than leave it at its default.
            ADD_FAILURE() << rv::describedRow(row) << ": no value to try is kept and differs from the default";
        } else if constexpr (requires { row.members; }) {
            for (auto member : row.members) {
                ++colours;
                s.*area.*member = QColor(colours, 2 * colours, 3 * colours);
            }
        } else {
            Area &windows = s.*area;
            // Even entries are marked open and odd ones closed. Entry 0's frame is {0, 0, 300,
            // 200} and entry 3's is {-300, 30, 303, 203}. Frame columns are filled in row order:
            // left, top, width, height.
            for (std::size_t i = 0; i < (windows.*row.wasOpen).size(); ++i) {
                const auto n = int64_t(i);
                (windows.*row.wasOpen)[i] = i % 2 == 0;
                const int64_t frame[4] = {-100 * n, 10 * n, 300 + n, 200 + n};
                for (std::size_t c = 0; c < row.frame.size(); ++c)
                    (windows.*row.frame[c])[i] = frame[c];
            }
        }
    });
    return s;
}

// Every setting that the record keeps holds the same value in both states.
void expectKeptSettingsEqual(const rv::Settings &a, const rv::Settings &b)
{
    // Compares only what the record keeps. Colour groups are compared member by member, and the
    // window table column by column, so a failure names the table row involved.
    rv::forEachSettingsRow([&](auto area, const auto &row) {
        if constexpr (requires { row.stored; }) {
            if (row.place != rv::kNotKept) {
                // EXPECT_TRUE with == rather than EXPECT_EQ, since this generic lambda compares
                // member types that need not all print.
                EXPECT_TRUE(a.*area.*row.member == b.*area.*row.member) << rv::describedRow(row);
            }
        } else if constexpr (requires { row.members; }) {
            for (auto member : row.members)
                EXPECT_EQ(a.*area.*member, b.*area.*member) << rv::describedRow(row);
        } else {
            EXPECT_TRUE(a.*area.*row.wasOpen == b.*area.*row.wasOpen) << rv::describedRow(row);
            for (auto column : row.frame)
                EXPECT_TRUE(a.*area.*column == b.*area.*column) << rv::describedRow(row);
        }
    });
}

// The record as this program has always written it ends with field 63; with
// every string empty but the control address it takes this many bytes.
constexpr int kLastHistoricField = 63;
// 400 header bytes, then the historic fields up to the four reserved bytes of field 63. Fields
// numbered above 63 are appended after byte 974.
constexpr int kHistoricMinimalBytes = 974;

// Encoded size of one field by the same rules the tests expect: a text is a length byte plus its
// possibly cut UTF-8; a list is a four-byte count plus its texts; a real is 8 bytes, a flag 1, and
// anything else 4.
template <class T> int storedBytes(rv::Stored stored, const T &value)
{
    if constexpr (std::is_same_v<T, QString>) {
        return 1 + int(PreferencesRecord::storedText(value).size());
    } else if constexpr (std::is_same_v<T, QStringList>) {
        int bytes = 4;
        for (const QString &text : value)
            bytes += storedBytes(stored, text);
        return bytes;
    } else {
        return stored == rv::Stored::Real ? 8 : stored == rv::Stored::Flag || stored == rv::Stored::RetiredFlag ? 1 : 4;
    }
}

// The bytes that the fields after the historic ones take for `settings`, by the tables.
int bytesAfterTheHistoricFields(const rv::Settings &settings)
{
    // Sums only rows whose field number is past the historic ones. A colour group takes three
    // four-byte values per colour and the window table 17 bytes per entry.
    int bytes = 0;
    rv::forEachSettingsRow([&](auto area, const auto &row) {
        if constexpr (requires { row.stored; }) {
            if (row.place > kLastHistoricField)
                bytes += storedBytes(row.stored, settings.*area.*row.member);
        } else if constexpr (requires { row.members; }) {
            if (row.firstPlace > kLastHistoricField)
                bytes += int(row.members.size()) * 3 * 4;
        } else if (row.place > kLastHistoricField) {
            bytes += int((settings.*area.*row.wasOpen).size()) * (1 + 4 * 4);
        }
    });
    return bytes;
}

} // namespace

// The expected size is derived from the tables, so adding a newer field does not break this test,
// but growing the historic part does.
TEST(PreferencesRecord, MinimalRecordIs974BytesWithAZeroHeaderAndTheNewerFieldsAfterThem)
{
    const QByteArray record = minimalRecord();
    ASSERT_EQ(record.size(), kHistoricMinimalBytes + bytesAfterTheHistoricFields(rv::Settings{}));
    EXPECT_EQ(record.left(400), QByteArray(400, '\0'));
    // Bytes 400–403 are four single length bytes, each zero for an empty text.
    EXPECT_EQ(record.mid(400, 4), QByteArray(4, '\0')) << "reserved strings and device names are empty";
    // 0x09 is the length byte of the nine-character default address.
    EXPECT_EQ(record.mid(kControlAddressAt, 10),
              QByteArray("\x09"
                         "127.0.0.1"));
    // The last four historic bytes, 970–973, stay zero after the three flags at 967–969.
    EXPECT_EQ(record.mid(kHistoricMinimalBytes - 4, 4), QByteArray(4, '\0')) << "reserved field 63";
}

TEST(PreferencesRecord, EachSettingIsStoredLittleEndianAtItsPlace)
{
    // One row per field: a change applied to a default state, where the field starts, and the
    // exact bytes expected there.
    struct Row {
        const char *setting;
        std::function<void(rv::Settings &)> change;
        int offset;
        QByteArray bytes;
    };
    const QByteArray none;
    // A row that changes a text lengthens the record, but it checks only its own field at or
    // before that text, so the fixed offsets still hold.
    const std::vector<Row> rows = {
        {"input device", [](rv::Settings &s) { s.audio.soundInputDevice = "Mic"; }, 402, QByteArray("\x03Mic")},
        {"wheel polarity", [](rv::Settings &s) { s.receive.invertScrollWheel = true; }, 404, QByteArray("\x01")},
        {"hide tooltips", [](rv::Settings &s) { s.general.hideTooltips = true; }, 405, QByteArray("\x01")},
        {"slant", [](rv::Settings &s) { s.receive.slantFactor = 1.1; }, kSlantAt, le64(1.1)},
        {"zoom", [](rv::Settings &s) { s.receive.zoomFactor = 2.0; }, kZoomAt, le64(2.0)},
        {"fax type", [](rv::Settings &s) { s.receive.faxType = 2; }, kFaxTypeAt, le32(2)},
        {"invert", [](rv::Settings &s) { s.receive.invertFax = true; }, 430, le32(1)},
        {"IOC", [](rv::Settings &s) { s.receive.indexOfCooperation = 288; }, kIOCAt, le32(288)},
        {"auto off", [](rv::Settings &s) { s.receive.autoMode = false; }, 438, le32(0)},
        {"auto save", [](rv::Settings &s) { s.receive.autoSave = true; }, 442, le32(1)},
        {"save folder", [](rv::Settings &s) { s.saving.saveDirectory = "/x"; }, 446, QByteArray("\x02/x")},
        {"save format", [](rv::Settings &s) { s.saving.saveFormat = 1; }, kSaveFormatAt, le32(1)},
        {"free run off is stored as 1", [](rv::Settings &) {}, kFreeRunAt, le32(1)},
        {"free run on is stored as 0", [](rv::Settings &s) { s.receive.freeRun = true; }, kFreeRunAt, le32(0)},
        {"window left", [](rv::Settings &s) { s.windows.receiveWindowLeft = -1200; }, 455, le32(uint32_t(-1200))},
        {"window top", [](rv::Settings &s) { s.windows.receiveWindowTop = 5; }, 459, le32(5)},
        {"window width", [](rv::Settings &s) { s.windows.receiveWindowWidth = 800; }, 463, le32(800)},
        {"window height", [](rv::Settings &s) { s.windows.receiveWindowHeight = 600; }, 467, le32(600)},
        {"marker colour", [](rv::Settings &s) { s.spectrum.markerColor = QColor(1, 2, 3); }, kMarkerColorAt,
         le32(1) + le32(2) + le32(3)},
        {"tick colour", [](rv::Settings &s) { s.spectrum.tickColor = QColor(4, 5, 6); }, 483,
         le32(4) + le32(5) + le32(6)},
        {"spectrum colour", [](rv::Settings &) {}, 495, le32(255) + le32(0) + le32(0)},
        {"background colour", [](rv::Settings &) {}, 507, le32(150) + le32(150) + le32(150)},
        {"LPM", [](rv::Settings &s) { s.receive.linesPerMinute = 60; }, kLPMAt, le32(60)},
        {"alert -1 as unsigned", [](rv::Settings &s) { s.schedule.alertLeadSeconds = -1; }, 523, QByteArray(4, '\xff')},
        {"dated folders", [](rv::Settings &s) { s.saving.folderPerDay = true; }, 527, QByteArray("\x01")},
        {"frequency offset", [](rv::Settings &) {}, kFreqOffsetAt, le64(-1.9)},
        {"kiwi script", [](rv::Settings &s) { s.kiwi.kiwiScriptPath = "k"; }, 536, QByteArray("\x01k")},
        {"kiwi echo", [](rv::Settings &s) { s.kiwi.kiwiScriptEcho = true; }, 537, QByteArray("\x01")},
        {"tuning script", [](rv::Settings &s) { s.schedule.tuningCommand = "t"; }, 538, QByteArray("\x01t")},
        {"send port", [](rv::Settings &s) { s.links.sdrDxSendPort = 58283; }, 539, le32(58283)},
        {"receive port", [](rv::Settings &s) { s.links.sdrDxListenPort = 70000; }, 543, le32(70000)},
        {"uno path", [](rv::Settings &s) { s.links.sdrUnoCompanionPath = "u"; }, 547, QByteArray("\x01u")},
        {"skews",
         [](rv::Settings &s) {
             s.schedule.broadcastSkews = {"a", "bc"};
         },
         kSkewCountAt,
         le32(2) +
             QByteArray("\x01"
                        "a"
                        "\x02"
                        "bc")},
        {"auto copy", [](rv::Settings &s) { s.saving.copyToClipboard = true; }, 552, QByteArray("\x01")},
        {"old sdrUNO flag written False", [](rv::Settings &s) { s.links.retiredSdrUnoFlag = true; }, kUnoPluginAt,
         QByteArray(1, '\0')},
        {"loopback", [](rv::Settings &s) { s.links.useLoopback = true; }, 554, le32(1)},
        {"start elevation", [](rv::Settings &s) { s.satellite.startElevation = 5.0; }, kStartElevationAt, le64(5.0)},
        {"stop elevation", [](rv::Settings &s) { s.satellite.stopElevation = 2.5; }, 566, le64(2.5)},
        {"range correction", [](rv::Settings &s) { s.satellite.rangeCorrection = true; }, 574, le32(1)},
        {"custom filtering", [](rv::Settings &s) { s.audio.customFilter = true; }, 578, QByteArray("\x01")},
        {"filter length", [](rv::Settings &s) { s.audio.filterLength = 12; }, kFilterLengthAt, le32(12)},
        {"filter decay", [](rv::Settings &) {}, kFilterDecayAt, le64(0.03)},
        {"control type", [](rv::Settings &s) { s.links.controlType = 3; }, kControlTypeAt, le32(3)},
        {"no update check", [](rv::Settings &s) { s.general.noUpdateCheck = true; }, 605, QByteArray("\x01")},
        {"skipped version", [](rv::Settings &s) { s.general.skippedUpdateVersion = 140; }, 606, le32(140)},
        {"window table entry 4",
         [](rv::Settings &s) {
             s.windows.windowWasOpen[4] = true;
             s.windows.windowLeft[4] = -5;
             s.windows.windowTop[4] = 6;
             s.windows.windowWidth[4] = 7;
             s.windows.windowHeight[4] = 8;
         },
         kWindowTableAt + 4 * 17, QByteArray("\x01") + le32(uint32_t(-5)) + le32(6) + le32(7) + le32(8)},
        {"auto set frequency", [](rv::Settings &s) { s.schedule.autoTune = true; }, 967, QByteArray("\x01")},
        {"auto log", [](rv::Settings &s) { s.schedule.logFromSchedule = true; }, 968, QByteArray("\x01")},
        {"just logged", [](rv::Settings &s) { s.schedule.graphicalScheduleLoggedOnly = true; }, 969,
         QByteArray("\x01")},
    };
    // Each row encodes its own fresh state so no change shifts another row's offsets. The hex with
    // spaces makes a mismatch show which byte differs.
    for (const Row &row : rows) {
        rv::Settings state;
        row.change(state);
        const QByteArray record = PreferencesRecord::encode(state);
        EXPECT_EQ(record.mid(row.offset, row.bytes.size()).toHex(' '), row.bytes.toHex(' ')) << row.setting;
    }
}

// Field numbers run from 1 up, each taken once, in record order; a setting
// whose place repeats another's or leaves a gap is named.
TEST(PreferencesRecord, TheTablesFillEveryPlaceOfTheRecordOnce)
{
    // `places` pairs each field number with the name of what holds it, walked here in record
    // order.
    const std::vector<PreferencesRecord::Place> places = PreferencesRecord::places();
    int next = 1;
    std::string previous = "the start of the record";
    // `next` is the field number expected next. With places 1, 2, 2, 4, the second 2 is reported
    // as a repeat, and 4 as leaving field 3 empty.
    for (const auto &[place, holder] : places) {
        if (place < next)
            ADD_FAILURE() << previous << " and " << holder << " take the same field";
        else if (place > next)
            ADD_FAILURE() << "nothing takes field " << next << ", between " << previous << " and " << holder;
        // max keeps a repeated field from moving `next` back, so one repeat is not also reported
        // as a gap.
        next = std::max(next, place + 1);
        previous = holder;
    }
    EXPECT_GE(places.size(), std::size_t(kLastHistoricField)) << "the historic fields stay";
}

TEST(PreferencesRecord, DefaultsSurviveARoundTrip)
{
    // Starting from a state where every kept setting differs shows that decoding overwrites each
    // one rather than skipping defaults.
    rv::Settings read = everySettingChanged();
    ASSERT_TRUE(PreferencesRecord::decode(PreferencesRecord::encode(rv::Settings{}), read));
    EXPECT_TRUE(read == rv::Settings{});
    // Re-encoding what was read gives the same bytes, so no repair changed a default value.
    EXPECT_EQ(PreferencesRecord::encode(read), PreferencesRecord::encode(rv::Settings{}));
}

TEST(PreferencesRecord, EveryKeptSettingSurvivesARoundTrip)
{
    const rv::Settings written = everySettingChanged();
    rv::Settings read;
    // These two are set away from their defaults before decoding to see which fields decoding
    // resets and which it leaves alone.
    read.schedule.programmableLeadSeconds = 45;
    read.audio.outputVolume = 0.7;
    ASSERT_TRUE(PreferencesRecord::decode(PreferencesRecord::encode(written), read));
    expectKeptSettingsEqual(read, written);
    // Decoding sets this to zero even though the record does not carry it.
    EXPECT_EQ(read.schedule.programmableLeadSeconds, 0) << "the early start never outlives a run";
    EXPECT_EQ(read.audio.outputVolume, 0.7) << "settings the file does not keep are left alone";
}

TEST(PreferencesRecord, NumbersComeBackWithTheirStoredWidth)
{
    rv::Settings state;
    // The skipped version and the alert share a four-byte width but not signedness: -1 comes back
    // as 4294967295 for the first and as -1 for the second.
    state.general.skippedUpdateVersion = -1;
    state.schedule.alertLeadSeconds = -1;
    state.windows.receiveWindowLeft = -1200;
    state.windows.windowLeft[2] = -40;
    const rv::Settings read = decoded(PreferencesRecord::encode(state));
    EXPECT_EQ(read.general.skippedUpdateVersion, 4294967295LL);
    EXPECT_EQ(read.schedule.alertLeadSeconds, -1) << "kept as Int32, in the same four bytes";
    EXPECT_EQ(read.windows.receiveWindowLeft, -1200);
    EXPECT_EQ(read.windows.windowLeft[2], -40);
}

TEST(PreferencesRecord, OutOfRangeValuesAreRepairedOnReading)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Row {
        const char *what;
        int offset;
        QByteArray bytes;
        std::function<bool(const rv::Settings &)> holds;
    };
    // Each row writes one raw value into the minimal record and names the value the setting must
    // hold after reading. Rows marked "kept" sit at the edge of a range; the others fall outside
    // it or are not numbers and take the default.
    const std::vector<Row> rows = {
        {"slant 0.8 kept", kSlantAt, le64(0.8), [](auto &s) { return s.receive.slantFactor == 0.8; }},
        {"slant 1.2 kept", kSlantAt, le64(1.2), [](auto &s) { return s.receive.slantFactor == 1.2; }},
        {"slant 0.7999", kSlantAt, le64(0.7999), [](auto &s) { return s.receive.slantFactor == 1.0; }},
        {"slant 1.2001", kSlantAt, le64(1.2001), [](auto &s) { return s.receive.slantFactor == 1.0; }},
        {"slant NaN", kSlantAt, le64(nan), [](auto &s) { return s.receive.slantFactor == 1.0; }},
        {"zoom 100 kept", kZoomAt, le64(100), [](auto &s) { return s.receive.zoomFactor == 100.0; }},
        {"zoom 0", kZoomAt, le64(0), [](auto &s) { return s.receive.zoomFactor == 1.0; }},
        {"zoom -2", kZoomAt, le64(-2), [](auto &s) { return s.receive.zoomFactor == 1.0; }},
        {"zoom 100.5", kZoomAt, le64(100.5), [](auto &s) { return s.receive.zoomFactor == 1.0; }},
        {"zoom infinite", kZoomAt, le64(inf), [](auto &s) { return s.receive.zoomFactor == 1.0; }},
        {"fax type 2 kept", kFaxTypeAt, le32(2), [](auto &s) { return s.receive.faxType == 2; }},
        {"fax type 3", kFaxTypeAt, le32(3), [](auto &s) { return s.receive.faxType == 0; }},
        {"IOC 0", kIOCAt, le32(0), [](auto &s) { return s.receive.indexOfCooperation == 576; }},
        {"IOC 288 kept", kIOCAt, le32(288), [](auto &s) { return s.receive.indexOfCooperation == 288; }},
        {"IOC 1000", kIOCAt, le32(1000), [](auto &s) { return s.receive.indexOfCooperation == 576; }},
        {"IOC 4294967295", kIOCAt, le32(0xFFFFFFFF), [](auto &s) { return s.receive.indexOfCooperation == 576; }},
        {"invert 1 kept", kInvertAt, le32(1), [](auto &s) { return s.receive.invertFax; }},
        {"invert 2", kInvertAt, le32(2), [](auto &s) { return !s.receive.invertFax; }},
        {"Auto 0 kept", kAutoAt, le32(0), [](auto &s) { return !s.receive.autoMode; }},
        {"Auto 77", kAutoAt, le32(77), [](auto &s) { return s.receive.autoMode; }},
        {"Auto Save 0xDEADBEEF", kAutoSaveAt, le32(0xDEADBEEF), [](auto &s) { return !s.receive.autoSave; }},
        {"save format 2", kSaveFormatAt, le32(2), [](auto &s) { return s.saving.saveFormat == 0; }},
        {"free run stored 0 is on", kFreeRunAt, le32(0), [](auto &s) { return s.receive.freeRun; }},
        {"free run stored 9", kFreeRunAt, le32(9), [](auto &s) { return !s.receive.freeRun; }},
        {"window left -1200 kept", kWindowXAt, le32(uint32_t(-1200)),
         [](auto &s) { return s.windows.receiveWindowLeft == -1200; }},
        {"window left -2000000000", kWindowXAt, le32(uint32_t(-2000000000)),
         [](auto &s) { return s.windows.receiveWindowLeft == 0; }},
        {"window height 2000000000", kWindowHeightAt, le32(2000000000),
         [](auto &s) { return s.windows.receiveWindowHeight == 0; }},
        {"window height -5", kWindowHeightAt, le32(uint32_t(-5)),
         [](auto &s) { return s.windows.receiveWindowHeight == 0; }},
        {"alert -300 kept", kAlertAt, le32(uint32_t(-300)),
         [](auto &s) { return s.schedule.alertLeadSeconds == -300; }},
        {"alert 100000", kAlertAt, le32(100000), [](auto &s) { return s.schedule.alertLeadSeconds == 60; }},
        {"LPM 60 kept", kLPMAt, le32(60), [](auto &s) { return s.receive.linesPerMinute == 60; }},
        {"LPM 90", kLPMAt, le32(90), [](auto &s) { return s.receive.linesPerMinute == 120; }},
        {"LPM 0", kLPMAt, le32(0), [](auto &s) { return s.receive.linesPerMinute == 120; }},
        {"frequency offset NaN", kFreqOffsetAt, le64(nan),
         [](auto &s) { return s.schedule.frequencyOffsetKHz == -1.9; }},
        {"start elevation infinite", kStartElevationAt, le64(-inf),
         [](auto &s) { return s.satellite.startElevation == 0.0; }},
        {"start elevation 90 kept", kStartElevationAt, le64(90),
         [](auto &s) { return s.satellite.startElevation == 90.0; }},
        {"start elevation 1e300", kStartElevationAt, le64(1e300),
         [](auto &s) { return s.satellite.startElevation == 0.0; }},
        {"end elevation -90 kept", kStopElevationAt, le64(-90),
         [](auto &s) { return s.satellite.stopElevation == -90.0; }},
        {"end elevation -90.5", kStopElevationAt, le64(-90.5),
         [](auto &s) { return s.satellite.stopElevation == 0.0; }},
        {"send port 65535 kept", kSendPortAt, le32(65535), [](auto &s) { return s.links.sdrDxSendPort == 65535; }},
        {"send port 70000", kSendPortAt, le32(70000), [](auto &s) { return s.links.sdrDxSendPort == 0; }},
        {"receive port 4294967295", kReceivePortAt, le32(0xFFFFFFFF),
         [](auto &s) { return s.links.sdrDxListenPort == 0; }},
        {"loopback 3", kLoopbackAt, le32(3), [](auto &s) { return !s.links.useLoopback; }},
        {"range correction 1 kept", kRangeCorrectionAt, le32(1), [](auto &s) { return s.satellite.rangeCorrection; }},
        {"range correction 2", kRangeCorrectionAt, le32(2), [](auto &s) { return !s.satellite.rangeCorrection; }},
        {"filter length 1 kept", kFilterLengthAt, le32(1), [](auto &s) { return s.audio.filterLength == 1; }},
        {"filter length 0", kFilterLengthAt, le32(0), [](auto &s) { return s.audio.filterLength == 24; }},
        {"filter length 25", kFilterLengthAt, le32(25), [](auto &s) { return s.audio.filterLength == 24; }},
        {"decay 0.01 kept", kFilterDecayAt, le64(0.01), [](auto &s) { return s.audio.filterDecay == 0.01; }},
        {"decay 1.0 kept", kFilterDecayAt, le64(1.0), [](auto &s) { return s.audio.filterDecay == 1.0; }},
        {"decay 0.0099", kFilterDecayAt, le64(0.0099), [](auto &s) { return s.audio.filterDecay == 0.03; }},
        {"decay 1.5", kFilterDecayAt, le64(1.5), [](auto &s) { return s.audio.filterDecay == 1.0; }},
        {"decay NaN", kFilterDecayAt, le64(nan), [](auto &s) { return s.audio.filterDecay == 0.03; }},
        {"control type 4 kept", kControlTypeAt, le32(4), [](auto &s) { return s.links.controlType == 4; }},
        {"control type 5", kControlTypeAt, le32(5), [](auto &s) { return s.links.controlType == 0; }},
        {"colour value 300", kMarkerColorAt, le32(300),
         [](auto &s) { return s.spectrum.markerColor == QColor(255, 0, 255); }},
        {"old sdrUNO flag forces type 2", kUnoPluginAt, QByteArray("\x01"),
         [](auto &s) { return s.links.controlType == rv::kSdrUnoPlugin; }},
    };
    // Each row decodes into a state in which everything differs from its default, so a repaired
    // field visibly takes its default rather than keeping the old value.
    for (const Row &row : rows) {
        // A damaged field takes its default, not the value held before.
        rv::Settings state = everySettingChanged();
        state.schedule.programmableLeadSeconds = 30;
        // The rest of the record is the minimal one, so every other setting reads as its default;
        // only the patched field tests the repair.
        ASSERT_TRUE(PreferencesRecord::decode(patched(minimalRecord(), row.offset, row.bytes), state)) << row.what;
        EXPECT_TRUE(row.holds(state)) << row.what;
        EXPECT_EQ(state.schedule.programmableLeadSeconds, 0) << row.what;
    }
}

TEST(PreferencesRecord, DamagedSkewEntriesAndWindowFramesAreRepairedOnReading)
{
    rv::Settings damaged;
    // Entries read back only with exactly three TAB-separated parts: "garbage", the empty entry,
    // the two-part one and the four-part one are dropped, and the order of the rest is kept.
    damaged.schedule.broadcastSkews = {"NMC\t8682.0\t1.002", "garbage",    "",
                                       "NMC\t8682.0",        "a\tb\tc\td", "DDH\t7880.0\t0.998"};
    // Frame values are repaired one by one: left 1500 and width 32767 come back, while top -40000,
    // width -300 and height 40000 read as 0.
    damaged.windows.windowLeft[1] = 1500;
    damaged.windows.windowTop[1] = -40000;
    damaged.windows.windowWidth[1] = -300;
    damaged.windows.windowHeight[1] = 40000;
    damaged.windows.windowWidth[4] = 32767;
    const rv::Settings read = decoded(PreferencesRecord::encode(damaged));
    EXPECT_EQ(read.schedule.broadcastSkews, QStringList({"NMC\t8682.0\t1.002", "DDH\t7880.0\t0.998"}));
    EXPECT_EQ(read.windows.windowLeft[1], 1500);
    EXPECT_EQ(read.windows.windowTop[1], 0);
    EXPECT_EQ(read.windows.windowWidth[1], 0) << "no frame stored";
    EXPECT_EQ(read.windows.windowHeight[1], 0);
    EXPECT_EQ(read.windows.windowWidth[4], 32767);
}

TEST(PreferencesRecord, ColoursAreDefaultOnlyWhenAllTwelveValuesAreZero)
{
    // 48 zero bytes cover all twelve colour values (four colours of three). barColor is set
    // beforehand to show that the all-zero case sets every colour to its default.
    const QByteArray allZero = patched(minimalRecord(), kMarkerColorAt, QByteArray(48, '\0'));
    rv::Settings state;
    state.spectrum.barColor = QColor(1, 1, 1);
    PreferencesRecord::decode(allZero, state);
    EXPECT_EQ(state.spectrum.markerColor, QColor(0, 0, 255));
    EXPECT_EQ(state.spectrum.tickColor, QColor(0, 0, 0));
    EXPECT_EQ(state.spectrum.barColor, QColor(255, 0, 0));
    EXPECT_EQ(state.spectrum.backgroundColor, QColor(150, 150, 150));

    // One non-zero value out of twelve (tick blue, at 483 + 8) makes all four colours read as
    // stored, zeros included.
    const rv::Settings tickBlueOnly = decoded(patched(allZero, kTickBlueAt, le32(1)));
    EXPECT_EQ(tickBlueOnly.spectrum.tickColor, QColor(0, 0, 1));
    EXPECT_EQ(tickBlueOnly.spectrum.markerColor, QColor(0, 0, 0));
    EXPECT_EQ(tickBlueOnly.spectrum.barColor, QColor(0, 0, 0));
    EXPECT_EQ(tickBlueOnly.spectrum.backgroundColor, QColor(0, 0, 0));
}

TEST(PreferencesRecord, EmptyControlAddressReadsAsLoopback)
{
    QByteArray record = minimalRecord();
    // Swapping the ten address bytes for a single zero length byte moves every later field nine
    // bytes earlier, so the rest of the record still parses.
    record.replace(kControlAddressAt, 10, QByteArray(1, '\0'));
    rv::Settings state;
    state.links.controlAddress = "10.0.0.1";
    EXPECT_TRUE(PreferencesRecord::decode(record, state));
    EXPECT_EQ(state.links.controlAddress, "127.0.0.1");
}

TEST(PreferencesRecord, OldSdrUnoFlagIsWrittenBackAsControlTypeTwo)
{
    // The old flag set together with control type 3 shows that the flag overrides the stored type
    // when read. Writing back then clears the flag and stores type 2.
    QByteArray record = patched(minimalRecord(), kUnoPluginAt, QByteArray("\x01"));
    record = patched(record, kControlTypeAt, le32(3));
    const QByteArray rewritten = PreferencesRecord::encode(decoded(record));
    EXPECT_EQ(rewritten.mid(kUnoPluginAt, 1), QByteArray(1, '\0'));
    EXPECT_EQ(rewritten.mid(kControlTypeAt, 4), le32(2));
}

TEST(PreferencesRecord, ARecordThatEndsEarlyIsReadAsFarAsItGoes)
{
    const rv::Settings written = everySettingChanged();
    const QByteArray record = PreferencesRecord::encode(written);
    // Each shorter prefix makes decode return false, yet the early-start setting is still reset to
    // 0, even for an empty record.
    for (int length = 0; length < record.size(); ++length) {
        rv::Settings state;
        state.schedule.programmableLeadSeconds = 9;
        ASSERT_FALSE(PreferencesRecord::decode(record.left(length), state)) << length;
        EXPECT_EQ(state.schedule.programmableLeadSeconds, 0) << length;
    }

    // Cut right after the zoom: what came before is read, the rest keeps its value.
    const rv::Settings cut = decoded(minimalRecord().left(kFaxTypeAt).replace(kSlantAt, 8, le64(0.9)));
    EXPECT_EQ(cut.receive.slantFactor, 0.9);
    const rv::Settings untouched;
    // Free run is on when its stored value is 0, so this shows that bytes past the end are not
    // taken as zeros.
    EXPECT_FALSE(cut.receive.freeRun) << "not read as on";
    EXPECT_EQ(cut.receive.autoMode, untouched.receive.autoMode);
    EXPECT_EQ(cut.receive.linesPerMinute, untouched.receive.linesPerMinute);
    EXPECT_EQ(cut.links.controlAddress, untouched.links.controlAddress);

    // A string that claims more bytes than remain is not read, nor is anything after it.
    QByteArray damaged = PreferencesRecord::encode(written);
    // Minimal save-folder offset 446 grows by the two device texts: two reserved length bytes, the
    // input length byte and text, the output length byte and text, two flags, 4 bytes, slant and
    // zoom (16), and five four-byte fields (20).
    const int saveFolderAt = 400 + 2 + 1 + written.audio.soundInputDevice.toUtf8().size() + 1 +
        written.audio.soundOutputDevice.toUtf8().size() + 2 + 4 + 16 + 20;
    // The length byte and four text bytes remain; the folder text is longer than four bytes, so
    // its length claims more than is left.
    damaged.truncate(saveFolderAt + 5);
    const rv::Settings partial = decoded(damaged);
    // Auto save ends just before the folder, so it still reads, while the folder and everything
    // after it keep the defaults.
    EXPECT_EQ(partial.receive.autoSave, written.receive.autoSave);
    EXPECT_EQ(partial.saving.saveDirectory, untouched.saving.saveDirectory);
    EXPECT_EQ(partial.saving.saveFormat, untouched.saving.saveFormat);
}

TEST(PreferencesRecord, ColoursCutShortKeepTheirValues)
{
    const rv::Settings written = everySettingChanged();
    const QByteArray record = PreferencesRecord::encode(written);
    const int textsBefore = written.audio.soundInputDevice.toUtf8().size() +
        written.audio.soundOutputDevice.toUtf8().size() + written.saving.saveDirectory.toUtf8().size();
    // The cut falls after the marker and tick colours are complete, but both keep their previous
    // values, so no colour is taken until all twelve values have been read.
    const int sixColourValuesIn = kMarkerColorAt + textsBefore + 6 * 4;
    rv::Settings state;
    PreferencesRecord::decode(record.left(sixColourValuesIn), state);
    EXPECT_EQ(state.spectrum.markerColor, rv::Settings{}.spectrum.markerColor);
    EXPECT_EQ(state.spectrum.tickColor, rv::Settings{}.spectrum.tickColor);
}

TEST(PreferencesRecord, ADamagedSkewCountStopsAtTheEndOfTheRecord)
{
    QByteArray record = minimalRecord().left(kSkewCountAt);
    // The count claims 4294967295 entries while two follow. Each starts with a length byte of 14
    // for its fourteen characters.
    record += le32(0xFFFFFFFFu) +
        QByteArray("\x0eNMC\t8682.0\t1.0\x0e"
                   "DDH\t7880.0\t1.0");
    rv::Settings state;
    state.schedule.broadcastSkews = {"old"};
    // decode reports the early end but keeps the entries it finished, replacing the previous list.
    EXPECT_FALSE(PreferencesRecord::decode(record, state));
    EXPECT_EQ(state.schedule.broadcastSkews, QStringList({"NMC\t8682.0\t1.0", "DDH\t7880.0\t1.0"}));
}

TEST(PreferencesRecord, LongTextsAreCutAtACharacterBoundary)
{
    struct Row {
        QString text;
        int storedBytes;
    };
    // Cut points are worked in bytes: 200 é are 400 bytes and cut to 127 é (254). 254 a + é is 256
    // bytes and drops the é. 253 a + clef is 257 and drops the clef. 251 a + clef is exactly 255
    // and is kept.
    const QString e = QString::fromUtf8("é");    // two bytes
    const QString clef = QString::fromUtf8("𝄞"); // four bytes
    const std::vector<Row> rows = {
        {QString(255, 'a'), 255},     {QString(300, 'a'), 255},        {e.repeated(200), 254},
        {QString(254, 'a') + e, 254}, {QString(253, 'a') + clef, 253}, {QString(251, 'a') + clef, 255},
    };
    for (const Row &row : rows) {
        const QByteArray stored = PreferencesRecord::storedText(row.text);
        EXPECT_EQ(stored.size(), row.storedBytes) << row.text.size();
        // startsWith shows the cut only removes a tail and never splits a character into something
        // else.
        EXPECT_TRUE(row.text.startsWith(QString::fromUtf8(stored)));
    }

    rv::Settings state;
    state.schedule.tuningCommand = e.repeated(200);
    state.links.sdrDxSendPort = 4242;
    const rv::Settings read = decoded(PreferencesRecord::encode(state));
    // 127 two-byte characters are the 254 bytes that fit. The port after the text still decodes,
    // so the length byte matches what was written.
    EXPECT_EQ(read.schedule.tuningCommand, e.repeated(127));
    EXPECT_EQ(read.links.sdrDxSendPort, 4242) << "the record stays well formed after a cut text";
}

TEST(PreferencesRecord, BytesThatAreNotUtf8AreReadWithReplacementCharacters)
{
    QByteArray record = minimalRecord();
    // One length byte is replaced by three bytes, which inserts two text bytes and moves the rest
    // of the record two places on.
    record.replace(402, 1, QByteArray("\x02\xff\xfe"));
    rv::Settings state;
    EXPECT_TRUE(PreferencesRecord::decode(record, state));
    EXPECT_EQ(state.audio.soundInputDevice, QString(2, QChar::ReplacementCharacter));
}

// A byte that is not UTF-8 reads as a replacement character of three bytes,
// so such a text may read longer than the record holds: it is cut as a
// written text is, so that what is read is what the next reading gives.
TEST(PreferencesRecord, TextsThatAreNotUtf8ReadAsTheyWillBeWrittenBack)
{
    // 255 invalid bytes read as 255 replacement characters of three bytes each (765 bytes), which
    // are cut back to 255 bytes, 85 characters.
    const QByteArray device(255, '\xfe');
    // 11 readable bytes plus 244 invalid: both TABs stay inside the first 255 bytes after
    // conversion, so the entry survives with its slant part cut.
    const QByteArray skewCutInItsSlant = "NMC\t8682.0\t" + QByteArray(244, '\xfe');
    // 240 invalid bytes become 720 bytes of replacement characters, so the TABs fall past the
    // 255-byte cut and the entry no longer has three parts.
    const QByteArray skewCutBeforeItsTabs = QByteArray(240, '\xfe') + "\t8682.0\t1.0";
    QByteArray record = minimalRecord();
    record.replace(kSkewCountAt, 4,
                   le32(2) + char(skewCutInItsSlant.size()) + skewCutInItsSlant + char(skewCutBeforeItsTabs.size()) +
                       skewCutBeforeItsTabs);
    record.replace(402, 1, char(device.size()) + device);

    const rv::Settings read = decoded(record);
    EXPECT_EQ(read.audio.soundInputDevice.toUtf8().size(), 255);
    ASSERT_EQ(read.schedule.broadcastSkews.size(), 1) << "the entry whose TABs fall beyond the cut is dropped";
    EXPECT_TRUE(read.schedule.broadcastSkews[0].startsWith("NMC\t8682.0\t\uFFFD"));
    const QByteArray written = PreferencesRecord::encode(read);
    // Writing what was read and reading it again gives the same bytes and the same list, so the
    // repairs made on reading are already in their final form.
    EXPECT_EQ(PreferencesRecord::encode(decoded(written)), written);
    EXPECT_EQ(decoded(written).schedule.broadcastSkews, read.schedule.broadcastSkews);
}

TEST(PreferencesRecord, DefaultsSetExactlyTheirSettings)
{
    const rv::Settings changed = everySettingChanged();
    rv::Settings state = changed;
    // applyDefaults runs on a state where every kept setting differs, so each check below shows
    // that setting was set.
    PreferencesRecord::applyDefaults(state);
    EXPECT_EQ(state.receive.slantFactor, 1.0);
    EXPECT_EQ(state.receive.zoomFactor, 1.0);
    EXPECT_EQ(state.receive.faxType, 0);
    EXPECT_FALSE(state.receive.invertFax);
    EXPECT_TRUE(state.receive.autoMode);
    EXPECT_EQ(state.receive.indexOfCooperation, 576);
    EXPECT_EQ(state.receive.linesPerMinute, 120);
    EXPECT_EQ(state.schedule.alertLeadSeconds, 60);
    EXPECT_EQ(state.schedule.frequencyOffsetKHz, -1.9);
    EXPECT_EQ(state.spectrum.markerColor, QColor(0, 0, 255));
    EXPECT_EQ(state.spectrum.tickColor, QColor(0, 0, 0));
    EXPECT_EQ(state.spectrum.barColor, QColor(255, 0, 0));
    EXPECT_EQ(state.spectrum.backgroundColor, QColor(150, 150, 150));
    EXPECT_EQ(state.kiwi.kiwiScriptPath, QString());
    EXPECT_FALSE(state.audio.customFilter);
    EXPECT_EQ(state.audio.filterLength, 24);
    EXPECT_EQ(state.audio.filterDecay, 0.03);
    EXPECT_EQ(state.links.controlAddress, "127.0.0.1");
    // Other settings are not the defaults' business.
    ASSERT_NE(changed.receive.freeRun, rv::Settings{}.receive.freeRun);
    EXPECT_EQ(state.receive.freeRun, changed.receive.freeRun);
    ASSERT_NE(changed.links.controlType, rv::Settings{}.links.controlType);
    EXPECT_EQ(state.links.controlType, changed.links.controlType);
    ASSERT_NE(changed.saving.saveDirectory, rv::Settings{}.saving.saveDirectory);
    EXPECT_EQ(state.saving.saveDirectory, changed.saving.saveDirectory);
}
