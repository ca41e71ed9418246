/*
 * Turns Settings into the binary preferences record and back by walking one shared layout. The
 * layout is a list of Fields built once from the reserved fields and every kept row of the
 * settings tables, sorted by place, and each Field carries a writer lambda and a reader lambda.
 * encode runs every writer on a RecordWriter, which appends little-endian bytes in call order.
 * decode runs every reader on a RecordReader in the same order, so a field's offset follows only
 * from the fields before it. Once the reader runs short, each later read yields nothing and its
 * setting keeps its value.
 */
#include "prefs/PreferencesRecord.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <string>

namespace rv {

namespace {

// The length is written as a single byte, so no stored text may exceed what that byte can count;
// storedText holds every string to this.
constexpr int kMaxStoredTextBytes = 255;

// Knows nothing of places: the bytes land in the order the write calls come, so callers must call
// in layout order.
class RecordWriter {
public:
    // The 64-bit value is narrowed to 32 bits before swapping: uint32(5) appends 05 00 00 00, and
    // int32(-1) appends FF FF FF FF.
    void int32(int64_t value) { append(qToLittleEndian(static_cast<int32_t>(value))); }
    void uint32(int64_t value) { append(qToLittleEndian(static_cast<uint32_t>(value))); }
    void real(double value)
    {
        // The double's raw bit pattern is copied out with memcpy and then byte-swapped as a 64-bit
        // integer, so the value comes back to the last bit.
        uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        append(qToLittleEndian(bits));
    }
    void boolean(bool value) { m_bytes.append(char(value ? 1 : 0)); }
    void string(const QString &text)
    {
        const QByteArray bytes = PreferencesRecord::storedText(text);
        // storedText caps the size at 255, so the length fits one unsigned byte: "é" is written as
        // 02 C3 A9.
        m_bytes.append(char(bytes.size()));
        m_bytes.append(bytes);
    }

    QByteArray bytes() const { return m_bytes; }

private:
    template <typename T> void append(T littleEndian)
    {
        // The value is already swapped, so copying its raw bytes gives little-endian output on any
        // host.
        m_bytes.append(reinterpret_cast<const char *>(&littleEndian), sizeof littleEndian);
    }

    QByteArray m_bytes;
};

// Reads fields in order; once a field runs past the end of the record, that
// field and every later one read as absent.
class RecordReader {
public:
    // Holds only a reference, so the record must outlive the reader.
    explicit RecordReader(const QByteArray &record) : m_record(record) { }

    std::optional<int64_t> int32()
    {
        const char *bytes = take(4);
        // A stored FF FF FF FF reads as -1 here but as 4294967295 through uint32(); the field's
        // Stored kind must match on both sides.
        return bytes ? std::optional<int64_t>(qFromLittleEndian<int32_t>(bytes)) : std::nullopt;
    }
    std::optional<int64_t> uint32()
    {
        const char *bytes = take(4);
        return bytes ? std::optional<int64_t>(qFromLittleEndian<uint32_t>(bytes)) : std::nullopt;
    }
    std::optional<double> real()
    {
        const char *bytes = take(8);
        if (!bytes)
            return std::nullopt;
        const uint64_t bits = qFromLittleEndian<uint64_t>(bytes);
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    std::optional<bool> boolean()
    {
        const char *byte = take(1);
        // Any nonzero byte reads as true, not just 1.
        return byte ? std::optional<bool>(*byte != 0) : std::nullopt;
    }
    std::optional<QString> string()
    {
        const char *length = take(1);
        if (!length)
            return std::nullopt;
        // Read as unsigned so that a length of 200 is not taken as negative; a length byte longer
        // than the bytes left ends the record.
        const int size = static_cast<unsigned char>(*length);
        const char *text = take(size);
        if (!text)
            return std::nullopt;
        // Bytes that are not UTF-8 read as replacement characters, which take
        // more bytes than they replace: the text is cut as writing cuts it.
        return QString::fromUtf8(PreferencesRecord::storedText(QString::fromUtf8(text, size)));
    }
    // The count is taken as stored; the strings themselves bound the loop,
    // since each needs at least its length byte.
    std::optional<QStringList> strings()
    {
        const std::optional<int64_t> count = uint32();
        if (!count)
            return std::nullopt;
        QStringList list;
        // The loop stops at the first string that runs past the end and keeps the strings read
        // before it. The reader is then ended, so the fields after it read as absent.
        for (int64_t i = 0; i < *count; ++i) {
            const std::optional<QString> text = string();
            if (!text)
                break;
            list.append(*text);
        }
        return list;
    }
    // Skipping past the end marks the reader ended, like any short read.
    void skip(int bytes) { take(bytes); }

    bool ended() const { return m_ended; }

private:
    // Returns where the next `size` bytes start and moves past them. The end is sticky: with 6
    // bytes and the position at 4, take(4) fails, and take(1) after it fails as well, though a
    // byte remains.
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

// One field of the record in its place, with how it is written and read.
struct Field {
    // The field number where this field starts; layout() orders fields by it.
    int place = 0;
    int width = 1; // places it takes
    std::function<void(RecordWriter &, const Settings &)> write;
    std::function<void(RecordReader &, Settings &)> read;
    // Filled from describedRow for table rows; places() reports it.
    std::string holder = "a reserved field"; // what fills the places, for a test's message
};

// The encoding is chosen at compile time by the setting's type and at run time by its Stored kind.
// An inverted flag word stores the negation: true gives true != true, which is false, so the word
// is 0. RetiredFlag writes false whatever the setting holds.
template <class T> void writeValue(RecordWriter &writer, Stored stored, const T &value)
{
    if constexpr (std::is_same_v<T, int64_t>) {
        if (stored == Stored::Int32)
            writer.int32(value);
        else
            writer.uint32(value);
    } else if constexpr (std::is_same_v<T, double>) {
        writer.real(value);
    } else if constexpr (std::is_same_v<T, bool>) {
        if (stored == Stored::FlagWord || stored == Stored::InvertedFlagWord)
            writer.uint32(value != (stored == Stored::InvertedFlagWord) ? 1 : 0);
        else
            writer.boolean(stored == Stored::RetiredFlag ? false : value);
    } else if constexpr (std::is_same_v<T, QString>) {
        writer.string(value);
    } else {
        // Only a string list is left; it is written as a uint32 count followed by each string.
        static_assert(std::is_same_v<T, QStringList>);
        writer.uint32(value.size());
        for (const QString &text : value)
            writer.string(text);
    }
}

// The value read for a setting whose default is `byDefault` (a damaged flag
// word takes it); nothing when the record ends before it.
template <class T> std::optional<T> readValue(RecordReader &reader, Stored stored, [[maybe_unused]] const T &byDefault)
{
    if constexpr (std::is_same_v<T, int64_t>) {
        return stored == Stored::Int32 ? reader.int32() : reader.uint32();
    } else if constexpr (std::is_same_v<T, double>) {
        return reader.real();
    } else if constexpr (std::is_same_v<T, bool>) {
        if (stored != Stored::FlagWord && stored != Stored::InvertedFlagWord)
            return reader.boolean();
        const std::optional<int64_t> word = reader.uint32();
        if (!word)
            return std::nullopt;
        // A word other than 0 or 1 gives the default rather than nothing, so the setting is reset
        // instead of kept: 7 reads as byDefault.
        if (*word != 0 && *word != 1)
            return byDefault;
        // For InvertedFlagWord, a stored 0 reads as true.
        return (*word == 1) != (stored == Stored::InvertedFlagWord);
    } else if constexpr (std::is_same_v<T, QString>) {
        return reader.string();
    } else {
        return reader.strings();
    }
}

// The default comes from a value-initialised Area. A value that was read passes through
// repairedSetting before it is stored; when nothing was read, the setting is left untouched.
template <class Area, class T> Field fieldOf(Area Settings::*area, const Setting<Area, T> &setting)
{
    return {setting.place, 1,
            [=](RecordWriter &writer, const Settings &settings) {
                writeValue(writer, setting.stored, settings.*area.*setting.member);
            },
            [=](RecordReader &reader, Settings &settings) {
                if (const std::optional<T> value = readValue<T>(reader, setting.stored, Area{}.*setting.member))
                    settings.*area.*setting.member = repairedSetting(setting.member, *value);
            }};
}

int colourByte(int64_t value)
{
    // Values come from uint32 reads, so they are never negative; only the top needs a cap, and a
    // stored 300 becomes 255.
    return int(std::min<int64_t>(value, 255));
}

template <class Area, std::size_t N> Field fieldOf(Area Settings::*area, const ColourSet<Area, N> &colours)
{
    // One uint32 for each channel of each colour, so a set of N colours takes 3·N places.
    return {colours.firstPlace, int(3 * N),
            [=](RecordWriter &writer, const Settings &settings) {
                for (QColor Area::*member : colours.members) {
                    const QColor &colour = settings.*area.*member;
                    writer.uint32(colour.red());
                    writer.uint32(colour.green());
                    writer.uint32(colour.blue());
                }
            },
            [=](RecordReader &reader, Settings &settings) {
                // All 3·N words are read before any colour is assigned, so a record that ends
                // inside the set changes none of its colours.
                std::array<int64_t, 3 * N> values{};
                for (int64_t &value : values) {
                    const std::optional<int64_t> read = reader.uint32();
                    if (!read)
                        return;
                    value = *read;
                }
                // A set that is all zeros takes its defaults instead of becoming black.
                const bool allZero = std::all_of(values.begin(), values.end(), [](int64_t v) { return v == 0; });
                for (std::size_t i = 0; i < N; ++i)
                    settings.*area.*colours.members[i] = allZero
                        ? Area{}.*colours.members[i]
                        : QColor(colourByte(values[3 * i]), colourByte(values[3 * i + 1]),
                                 colourByte(values[3 * i + 2]));
            }};
}

template <class Area, std::size_t N> Field fieldOf(Area Settings::*area, const WindowTable<Area, N> &table)
{
    // One place in the record, but for each window it holds an open flag followed by one int32 per
    // frame column.
    return {table.place, 1,
            [=](RecordWriter &writer, const Settings &settings) {
                const Area &windows = settings.*area;
                for (std::size_t i = 0; i < N; ++i) {
                    writer.boolean((windows.*table.wasOpen)[i]);
                    for (auto column : table.frame)
                        writer.int32((windows.*column)[i]);
                }
            },
            [=](RecordReader &reader, Settings &settings) {
                Area &windows = settings.*area;
                for (std::size_t i = 0; i < N; ++i) {
                    if (const std::optional<bool> open = reader.boolean())
                        (windows.*table.wasOpen)[i] = *open;
                    for (std::size_t c = 0; c < table.frame.size(); ++c)
                        if (const std::optional<int64_t> value = reader.int32())
                            (windows.*table.frame[c])[i] = table.frameRepair[c](*value).value_or(0);
                }
            }};
}

// Fields that carry nothing for this program: written as given, skipped on reading.
std::vector<Field> reservedFields()
{
    // The header is 100 int32 zeros, 400 bytes, which reading skips whole.
    constexpr int kHeaderValues = 100;
    // An empty string is just a length byte of 0.
    auto emptyString = [](int place) {
        return Field{place, 1, [](RecordWriter &writer, const Settings &) { writer.string(QString()); },
                     [](RecordReader &reader, Settings &) { reader.string(); }};
    };
    return {
        {1, 1,
         [](RecordWriter &writer, const Settings &) {
             for (int i = 0; i < kHeaderValues; ++i)
                 writer.int32(0);
         },
         [](RecordReader &reader, Settings &) { reader.skip(kHeaderValues * 4); }},
        emptyString(2),
        emptyString(3),
        {8, 1, [](RecordWriter &writer, const Settings &) { writer.int32(0); },
         [](RecordReader &reader, Settings &) { reader.int32(); }},
        {63, 1, [](RecordWriter &writer, const Settings &) { writer.uint32(0); },
         [](RecordReader &reader, Settings &) { reader.uint32(); }},
    };
}

// Every field of the record in record order.
const std::vector<Field> &layout()
{
    // Built on first use and kept; fields are written in the order of their places, whatever order
    // the tables list them in.
    static const std::vector<Field> fields = [] {
        std::vector<Field> all = reservedFields();
        forEachSettingsRow([&](auto area, const auto &row) {
            // Only rows that have a Stored kind can be marked kNotKept; colour sets and window
            // tables are always in the record.
            if constexpr (requires { row.stored; }) {
                if (row.place == kNotKept)
                    return;
            }
            all.push_back(fieldOf(area, row));
            all.back().holder = describedRow(row);
        });
        std::sort(all.begin(), all.end(), [](const Field &a, const Field &b) { return a.place < b.place; });
        return all;
    }();
    return fields;
}

} // namespace

QByteArray PreferencesRecord::encode(const Settings &settings)
{
    RecordWriter writer;
    for (const Field &field : layout())
        field.write(writer, settings);
    return writer.bytes();
}

// afterReadingSettings runs for a short record as well. Bytes left over after the last field do
// not end the reader, so such a record still counts as whole.
bool PreferencesRecord::decode(const QByteArray &record, Settings &settings)
{
    RecordReader reader(record);
    for (const Field &field : layout())
        field.read(reader, settings);
    afterReadingSettings(settings);
    return !reader.ended();
}

void PreferencesRecord::applyDefaults(Settings &settings)
{
    forEachSettingsRow([&](auto area, const auto &row) {
        using Area = std::decay_t<decltype(settings.*area)>;
        // Only rows that have a firstRunDefault member, and hold it true, are set; colour sets set
        // each of their members.
        if constexpr (requires { row.firstRunDefault; }) {
            if (!row.firstRunDefault)
                return;
            if constexpr (requires { row.member; })
                settings.*area.*row.member = Area{}.*row.member;
            else
                for (auto member : row.members)
                    settings.*area.*member = Area{}.*member;
        }
    });
}

std::vector<PreferencesRecord::Place> PreferencesRecord::places()
{
    std::vector<Place> all;
    // A field of width w yields w entries: a two-colour set starting at place 20 gives 20 through
    // 25.
    for (const Field &field : layout())
        for (int i = 0; i < field.width; ++i)
            all.push_back({field.place + i, field.holder});
    return all;
}

QByteArray PreferencesRecord::storedText(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.size() <= kMaxStoredTextBytes)
        return bytes;
    // For example, 254 ASCII bytes followed by "é" (C3 A9) make 256 bytes. bytes[255] is A9, a
    // continuation byte, so cut moves to 254, the lead byte C3. The text is kept to 254 bytes and
    // the é is dropped whole. If bytes[255] is ASCII or a lead byte, the cut stays at 255.
    qsizetype cut = kMaxStoredTextBytes;
    // A byte 10xxxxxx continues the character before it: cut before its lead byte.
    while (cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80)
        --cut;
    bytes.truncate(cut);
    return bytes;
}

} // namespace rv
