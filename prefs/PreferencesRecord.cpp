#include "prefs/PreferencesRecord.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace rv {

namespace {

constexpr int kHeaderValues = 100;
constexpr int kMaxStoredTextBytes = 255;
const QString kDefaultControlAddress = QStringLiteral("127.0.0.1");

const QColor kDefaultMarkerColor(0, 0, 255);
const QColor kDefaultTickColor(0, 0, 0);
const QColor kDefaultSpectrumColor(255, 0, 0);
const QColor kDefaultBackgroundColor(150, 150, 150);

class RecordWriter {
public:
    void int32(int64_t value) { append(qToLittleEndian(static_cast<int32_t>(value))); }
    void uint32(int64_t value) { append(qToLittleEndian(static_cast<uint32_t>(value))); }
    void real(double value)
    {
        uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        append(qToLittleEndian(bits));
    }
    void boolean(bool value) { m_bytes.append(char(value ? 1 : 0)); }
    void string(const QString &text)
    {
        const QByteArray bytes = PreferencesRecord::storedText(text);
        m_bytes.append(char(bytes.size()));
        m_bytes.append(bytes);
    }
    void color(const QColor &color)
    {
        uint32(color.red());
        uint32(color.green());
        uint32(color.blue());
    }

    QByteArray bytes() const { return m_bytes; }

private:
    template <typename T> void append(T littleEndian)
    {
        m_bytes.append(reinterpret_cast<const char *>(&littleEndian), sizeof littleEndian);
    }

    QByteArray m_bytes;
};

// Reads fields in order; once a field runs past the end of the record, that
// field and every later one read as absent.
class RecordReader {
public:
    explicit RecordReader(const QByteArray &record) : m_record(record) { }

    std::optional<int64_t> int32()
    {
        auto bytes = take(4);
        if (!bytes)
            return std::nullopt;
        return qFromLittleEndian<int32_t>(bytes);
    }
    std::optional<int64_t> uint32()
    {
        auto bytes = take(4);
        if (!bytes)
            return std::nullopt;
        return qFromLittleEndian<uint32_t>(bytes);
    }
    std::optional<double> real()
    {
        auto bytes = take(8);
        if (!bytes)
            return std::nullopt;
        const uint64_t bits = qFromLittleEndian<uint64_t>(bytes);
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    std::optional<bool> boolean()
    {
        auto bytes = take(1);
        if (!bytes)
            return std::nullopt;
        return *bytes != 0;
    }
    std::optional<QString> string()
    {
        auto length = take(1);
        if (!length)
            return std::nullopt;
        const int size = static_cast<unsigned char>(*length);
        auto text = take(size);
        if (!text)
            return std::nullopt;
        return QString::fromUtf8(text, size);
    }
    // Twelve colour values (marker, tick, spectrum, background), read whole or not at all.
    std::optional<std::array<int64_t, 12>> colorValues()
    {
        std::array<int64_t, 12> values{};
        for (int64_t &value : values) {
            auto read = uint32();
            if (!read)
                return std::nullopt;
            value = *read;
        }
        return values;
    }
    void skip(int bytes) { take(bytes); }

    bool ended() const { return m_ended; }

private:
    const char *take(int size)
    {
        if (m_ended || m_record.size() - m_position < size) {
            m_ended = true;
            return nullptr;
        }
        const char *start = m_record.constData() + m_position;
        m_position += size;
        return start;
    }

    const QByteArray &m_record;
    qsizetype m_position = 0;
    bool m_ended = false;
};

template <typename T, typename Setting> void assign(const std::optional<T> &value, Setting &setting)
{
    if (value)
        setting = *value;
}

template <typename T, typename Setting, typename Repair>
void assign(const std::optional<T> &value, Setting &setting, Repair repair)
{
    if (value)
        setting = repair(*value);
}

QColor colorFrom(const std::array<int64_t, 12> &values, int first)
{
    auto byte = [](int64_t value) { return int(std::min<int64_t>(value, 255)); };
    return QColor(byte(values[first]), byte(values[first + 1]), byte(values[first + 2]));
}

void readColors(RecordReader &reader, AppState &state)
{
    const auto values = reader.colorValues();
    if (!values)
        return;
    if (std::all_of(values->begin(), values->end(), [](int64_t value) { return value == 0; })) {
        state.prefsSpectrumMarkerColor = kDefaultMarkerColor;
        state.prefsSpectrumTickColor = kDefaultTickColor;
        state.prefsSpectrumColor = kDefaultSpectrumColor;
        state.prefsSpectrumBackgroundColor = kDefaultBackgroundColor;
        return;
    }
    state.prefsSpectrumMarkerColor = colorFrom(*values, 0);
    state.prefsSpectrumTickColor = colorFrom(*values, 3);
    state.prefsSpectrumColor = colorFrom(*values, 6);
    state.prefsSpectrumBackgroundColor = colorFrom(*values, 9);
}

// The count is taken as stored; the strings themselves bound the loop, since
// each needs at least its length byte.
void readSkews(RecordReader &reader, AppState &state)
{
    const auto count = reader.uint32();
    if (!count)
        return;
    state.prefsSkedSkews.clear();
    for (int64_t i = 0; i < *count; ++i) {
        const auto skew = reader.string();
        if (!skew)
            return;
        state.prefsSkedSkews.append(*skew);
    }
}

void readWindowTable(RecordReader &reader, AppState &state)
{
    for (int i = 0; i < kWindowSlots; ++i) {
        assign(reader.boolean(), state.windowWasOpen[i]);
        assign(reader.int32(), state.windowPositionX[i]);
        assign(reader.int32(), state.windowPositionY[i]);
        assign(reader.int32(), state.windowPositionWidth[i]);
        assign(reader.int32(), state.windowPositionHeight[i]);
    }
}

void writeWindowTable(RecordWriter &writer, const AppState &state)
{
    for (int i = 0; i < kWindowSlots; ++i) {
        writer.boolean(state.windowWasOpen[i]);
        writer.int32(state.windowPositionX[i]);
        writer.int32(state.windowPositionY[i]);
        writer.int32(state.windowPositionWidth[i]);
        writer.int32(state.windowPositionHeight[i]);
    }
}

} // namespace

QByteArray PreferencesRecord::encode(const AppState &state)
{
    RecordWriter writer;
    for (int i = 0; i < kHeaderValues; ++i)
        writer.int32(0);
    writer.string(QString());
    writer.string(QString());
    writer.string(state.defaultSoundInputDevice);
    writer.string(state.defaultSoundOutputDevice);
    writer.boolean(state.prefsInvertScrollWheelPolarity);
    writer.boolean(state.prefsHideTooltips);
    writer.int32(0);
    writer.real(state.prefsSlant);
    writer.real(state.prefsZoom);
    writer.uint32(state.prefsFaxType);
    writer.uint32(state.prefsFaxInvert);
    writer.uint32(state.prefsFaxIOC);
    writer.uint32(state.prefsFaxAuto);
    writer.uint32(state.prefsFaxAutoSave);
    writer.string(state.prefsSaveDirectory);
    writer.uint32(state.prefsSaveFormat);
    writer.uint32(1 - state.prefsFreeRun);
    writer.int32(state.windowDisplayPositionX);
    writer.int32(state.windowDisplayPositionY);
    writer.int32(state.windowDisplayPositionWidth);
    writer.int32(state.windowDisplayPositionHeight);
    writer.color(state.prefsSpectrumMarkerColor);
    writer.color(state.prefsSpectrumTickColor);
    writer.color(state.prefsSpectrumColor);
    writer.color(state.prefsSpectrumBackgroundColor);
    writer.uint32(state.prefsLPM);
    writer.uint32(state.prefsAlertSeconds);
    writer.boolean(state.prefsDaySavedDirectory);
    writer.real(state.prefsSkedFreqOffset);
    writer.string(state.prefsKiwiScriptPath);
    writer.boolean(state.prefsKiwiSdrScriptEcho);
    writer.string(state.prefsTuningScriptPath);
    writer.uint32(state.prefSdrDxUdpTxPort);
    writer.uint32(state.prefSdrDxUdpRxPort);
    writer.string(state.prefsUnoUdpPath);
    writer.uint32(state.prefsSkedSkews.size());
    for (const QString &skew : state.prefsSkedSkews)
        writer.string(skew);
    writer.boolean(state.prefsAutoCopyToClipboard);
    writer.boolean(false); // the older sdrUNO flag is folded into the control type
    writer.uint32(state.prefsUseLoopback);
    writer.real(state.prefsStartSatElevation);
    writer.real(state.prefsStopSatElevation);
    writer.uint32(state.prefsRangeCorrection);
    writer.boolean(state.prefsCustomFiltering);
    writer.uint32(state.prefsFilterLength);
    writer.real(state.prefsFilterDecay);
    writer.string(state.prefsControlAddress);
    writer.uint32(state.prefsSdrDxControlType);
    writer.boolean(state.noUpdateCheck);
    writer.uint32(state.lastUpdateCheckVersion);
    writeWindowTable(writer, state);
    writer.boolean(state.prefsAutoSetFreq);
    writer.boolean(state.prefsAutoLogFromSked);
    writer.boolean(state.prefsJustLoggedGraphicalSked);
    writer.uint32(0);
    return writer.bytes();
}

bool PreferencesRecord::decode(const QByteArray &record, AppState &state)
{
    RecordReader reader(record);
    reader.skip(kHeaderValues * 4);
    reader.string();
    reader.string();
    assign(reader.string(), state.defaultSoundInputDevice);
    assign(reader.string(), state.defaultSoundOutputDevice);
    assign(reader.boolean(), state.prefsInvertScrollWheelPolarity);
    assign(reader.boolean(), state.prefsHideTooltips);
    reader.int32();
    assign(reader.real(), state.prefsSlant, repairedSlant);
    assign(reader.real(), state.prefsZoom, repairedZoom);
    assign(reader.uint32(), state.prefsFaxType, repairedFaxType);
    assign(reader.uint32(), state.prefsFaxInvert);
    assign(reader.uint32(), state.prefsFaxIOC, repairedFaxIOC);
    assign(reader.uint32(), state.prefsFaxAuto);
    assign(reader.uint32(), state.prefsFaxAutoSave);
    assign(reader.string(), state.prefsSaveDirectory);
    assign(reader.uint32(), state.prefsSaveFormat, repairedSaveFormat);
    assign(reader.uint32(), state.prefsFreeRun, [](int64_t stored) { return 1 - stored; });
    assign(reader.int32(), state.windowDisplayPositionX);
    assign(reader.int32(), state.windowDisplayPositionY);
    assign(reader.int32(), state.windowDisplayPositionWidth);
    assign(reader.int32(), state.windowDisplayPositionHeight);
    readColors(reader, state);
    assign(reader.uint32(), state.prefsLPM, repairedLPM);
    assign(reader.uint32(), state.prefsAlertSeconds);
    assign(reader.boolean(), state.prefsDaySavedDirectory);
    assign(reader.real(), state.prefsSkedFreqOffset, [](double offset) { return repairedFinite(offset, -1.9); });
    assign(reader.string(), state.prefsKiwiScriptPath);
    assign(reader.boolean(), state.prefsKiwiSdrScriptEcho);
    assign(reader.string(), state.prefsTuningScriptPath);
    assign(reader.uint32(), state.prefSdrDxUdpTxPort);
    assign(reader.uint32(), state.prefSdrDxUdpRxPort);
    assign(reader.string(), state.prefsUnoUdpPath);
    readSkews(reader, state);
    assign(reader.boolean(), state.prefsAutoCopyToClipboard);
    assign(reader.boolean(), state.prefsUnoPluginTemp);
    assign(reader.uint32(), state.prefsUseLoopback);
    auto elevation = [](double degrees) { return repairedFinite(degrees, 0.0); };
    assign(reader.real(), state.prefsStartSatElevation, elevation);
    assign(reader.real(), state.prefsStopSatElevation, elevation);
    assign(reader.uint32(), state.prefsRangeCorrection);
    assign(reader.boolean(), state.prefsCustomFiltering);
    assign(reader.uint32(), state.prefsFilterLength, repairedFilterLength);
    assign(reader.real(), state.prefsFilterDecay, repairedFilterDecay);
    assign(reader.string(), state.prefsControlAddress,
           [](const QString &address) { return address.isEmpty() ? kDefaultControlAddress : address; });
    assign(reader.uint32(), state.prefsSdrDxControlType, repairedControlType);
    if (state.prefsUnoPluginTemp)
        state.prefsSdrDxControlType = kSdrUnoPlugin;
    assign(reader.boolean(), state.noUpdateCheck);
    assign(reader.uint32(), state.lastUpdateCheckVersion);
    readWindowTable(reader, state);
    assign(reader.boolean(), state.prefsAutoSetFreq);
    assign(reader.boolean(), state.prefsAutoLogFromSked);
    assign(reader.boolean(), state.prefsJustLoggedGraphicalSked);
    state.prefsProSkedLeadSeconds = 0;
    reader.uint32();
    return !reader.ended();
}

void PreferencesRecord::applyDefaults(AppState &state)
{
    state.prefsSlant = 1.0;
    state.prefsZoom = 1.0;
    state.prefsFaxType = kFaxTypeGrey;
    state.prefsFaxInvert = 0;
    state.prefsFaxAuto = 1;
    state.prefsFaxIOC = 576;
    state.prefsLPM = 120;
    state.prefsAlertSeconds = 60;
    state.prefsSkedFreqOffset = -1.9;
    state.prefsSpectrumMarkerColor = kDefaultMarkerColor;
    state.prefsSpectrumTickColor = kDefaultTickColor;
    state.prefsSpectrumColor = kDefaultSpectrumColor;
    state.prefsSpectrumBackgroundColor = kDefaultBackgroundColor;
    state.prefsKiwiScriptPath.clear();
    state.prefsCustomFiltering = false;
    state.prefsFilterLength = 24;
    state.prefsFilterDecay = 0.03;
    state.prefsControlAddress = kDefaultControlAddress;
}

double PreferencesRecord::repairedSlant(double slant)
{
    return std::isfinite(slant) && slant >= 0.8 && slant <= 1.2 ? slant : 1.0;
}

double PreferencesRecord::repairedZoom(double zoom)
{
    return std::isfinite(zoom) && zoom > 0.0 && zoom <= 100.0 ? zoom : 1.0;
}

int64_t PreferencesRecord::repairedFaxType(int64_t faxType)
{
    return faxType >= kFaxTypeGrey && faxType <= kFaxTypeSatellite ? faxType : kFaxTypeGrey;
}

int64_t PreferencesRecord::repairedFaxIOC(int64_t ioc)
{
    return ioc == 0 ? 576 : ioc;
}

int64_t PreferencesRecord::repairedSaveFormat(int64_t saveFormat)
{
    return saveFormat == 0 || saveFormat == 1 ? saveFormat : 0;
}

int64_t PreferencesRecord::repairedLPM(int64_t lpm)
{
    return lpm == 60 || lpm == 120 ? lpm : 120;
}

int64_t PreferencesRecord::repairedFilterLength(int64_t length)
{
    return length >= 1 && length <= 24 ? length : 24;
}

double PreferencesRecord::repairedFilterDecay(double decay)
{
    if (!(decay >= 0.01)) // also NaN
        return 0.03;
    return std::min(decay, 1.0);
}

int64_t PreferencesRecord::repairedControlType(int64_t controlType)
{
    return controlType >= kNoControl && controlType <= kSdrSharpNetRemote ? controlType : kNoControl;
}

double PreferencesRecord::repairedFinite(double value, double fallback)
{
    return std::isfinite(value) ? value : fallback;
}

QByteArray PreferencesRecord::storedText(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.size() <= kMaxStoredTextBytes)
        return bytes;
    qsizetype cut = kMaxStoredTextBytes;
    // A byte 10xxxxxx continues the character before it: cut before its lead byte.
    while (cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80)
        --cut;
    bytes.truncate(cut);
    return bytes;
}

} // namespace rv
