/*
 * Checks the programmable schedule file, which holds one entry per line as six TAB-separated
 * fields ended by LF. parse and serialize are checked on bytes, and read and write on real files.
 * read refuses text it cannot use, oversized files and anything that is not a regular file, all
 * without opening them. A failed write must keep the old file. A read result keeps whether the
 * file was opened apart from whether it is bindable, which here needs entries or a file holding
 * nothing.
 */
#include "schedule/views/ProgScheduleFile.h"

#include "ScheduleTestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <fcntl.h>
#include <future>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using rv::ProgrammableEntry;
namespace ProgScheduleFile = rv::ProgScheduleFile;

namespace {

// Fields survive exactly as given: surrounding spaces, an empty call sign, a comma decimal and
// non-ASCII text. The third entry sets only the frequency.
const std::vector<ProgrammableEntry> kEntries = {
    {"ABC", "8080", "935", "X", "Y", ""},
    {" DDK6 ", "13880.6", "0000", "Pinneberg ", "Deutschland – Nord", "1.0002"},
    {"", "7880,5", "", "", "", ""},
};
// The bytes serialize must give: fields joined by TAB and every line ended by LF, so an empty last
// field leaves a trailing TAB.
const QByteArray kBytes = "ABC\t8080\t935\tX\tY\t\n"
                          " DDK6 \t13880.6\t0000\tPinneberg \tDeutschland \xe2\x80\x93 Nord\t1.0002\n"
                          "\t7880,5\t\t\t\t\n";

TEST(ProgScheduleFile, RoundTripIsByteForByte)
{
    EXPECT_EQ(ProgScheduleFile::serialize(kEntries), kBytes);
    const auto parsed = ProgScheduleFile::parse(kBytes);
    EXPECT_EQ(parsed.entries, kEntries);
    EXPECT_EQ(parsed.skippedLines, 0);

    QTemporaryDir dir;
    const QString path = dir.filePath(ProgScheduleFile::defaultFileName());
    // write returns nullopt on success and an error text otherwise.
    EXPECT_EQ(ProgScheduleFile::write(path, kEntries), std::nullopt);
    EXPECT_EQ(contents(path), kBytes);
    const auto read = ProgScheduleFile::read(path);
    // A file that gave entries is bindable.
    EXPECT_TRUE(read.bindable());
    EXPECT_EQ(read.parsed.entries, kEntries);
    // Writing what was read gives the same bytes again.
    EXPECT_EQ(ProgScheduleFile::serialize(read.parsed.entries), kBytes);
    EXPECT_EQ(ProgScheduleFile::defaultFileName(), "fax-prog-schedule.txt");
}

TEST(ProgScheduleFile, OnlyLinesOfSixFieldsAreEntries)
{
    // The seven-field line, the three-field line and the empty line are the three skipped lines.
    // The CR before the LF is not kept in the last field.
    const auto parsed = ProgScheduleFile::parse("A\tB\tC\tD\tE\tF\tstray\n" // seven fields
                                                "A\tB\tC\n"
                                                "\n"
                                                "W\t1\t2\t3\t4\t5\r\n"    // written elsewhere with CR LF
                                                "L\t1\t\t\xe9t\xe9\t\t"); // Latin-1, no final line end
    ASSERT_EQ(parsed.entries.size(), 2u);
    EXPECT_EQ(parsed.entries[0], (ProgrammableEntry{"W", "1", "2", "3", "4", "5"}));
    // The non-UTF-8 bytes still decode to the expected station text.
    EXPECT_EQ(parsed.entries[1].station, QString::fromUtf8("été"));
    EXPECT_EQ(parsed.skippedLines, 3);

    // A field holding a TAB is written as it is; its line then reads as no entry.
    const QByteArray written = ProgScheduleFile::serialize({{"A\tB", "1", "2", "3", "4", "5"}});
    // Nothing is escaped, so the TAB inside the first field makes the line seven fields long.
    EXPECT_EQ(written, "A\tB\t1\t2\t3\t4\t5\n");
    EXPECT_TRUE(ProgScheduleFile::parse(written).entries.empty());
}

// A line an editor ended with several CRs: they are all line end, so what
// a Save writes reads back as the same entry.
// A line's second field is a frequency: one that gives no positive number
// makes the line no entry, so it never reaches the tuning command.
TEST(ProgScheduleFile, ALineWhoseFrequencyIsNoPositiveNumberIsNoEntry)
{
    // Only F and G are entries, and their frequency text is kept as written, comma and unit
    // included. "--help", a negative value, an empty field, "kHz" and 0 are refused.
    const auto parsed = ProgScheduleFile::parse("A\t--help\t935\tX\tY\t\n"
                                                "B\t-4235\t935\tX\tY\t\n"
                                                "C\t\t935\tX\tY\t\n"
                                                "D\tkHz\t935\tX\tY\t\n"
                                                "E\t0\t935\tX\tY\t\n"
                                                "F\t7880,5\t935\tX\tY\t\n"
                                                "G\t4235 kHz\t935\tX\tY\t\n");
    ASSERT_EQ(parsed.entries.size(), 2u);
    EXPECT_EQ(parsed.entries[0].freq, "7880,5");
    EXPECT_EQ(parsed.entries[1].freq, "4235 kHz");
    // Each refused frequency counts as both skipped and unread, because its line has six fields
    // yet gives no entry.
    EXPECT_EQ(parsed.skippedLines, 5);
    EXPECT_EQ(parsed.unreadLines, 5);
}

TEST(ProgScheduleFile, CarriageReturnsEndingALineAreNoPartOfItsLastField)
{
    // Covers CRs before a final LF and CRs that end the data with no LF.
    for (const QByteArray &bytes : {QByteArray("W\t1\t2\t3\t4\t5\r\r\n"), QByteArray("W\t1\t2\t3\t4\t5\r\r")}) {
        const auto parsed = ProgScheduleFile::parse(bytes);
        ASSERT_EQ(parsed.entries.size(), 1u);
        EXPECT_EQ(parsed.entries[0].slant, "5");
        // Serializing and parsing again gives the same entry, since the stripped CRs never reach
        // the last field.
        EXPECT_EQ(ProgScheduleFile::parse(ProgScheduleFile::serialize(parsed.entries)).entries, parsed.entries);
    }
}

TEST(ProgScheduleFile, OnlyAFileThatGaveEntriesOrHeldNothingIsBound)
{
    QTemporaryDir dir;
    struct Case {
        QString name;
        QByteArray bytes;
        bool opened, bindable;
        int unreadLines;
    };
    // An empty file and one holding only blank lines are bindable with no entries. Prose gives one
    // unread line and no entry, so it is not bound. The mixed file binds through its one entry,
    // counting the comment and the five-field line as unread but not the blank line.
    const std::vector<Case> cases = {
        {"schedule.txt", kBytes, true, true, 0},
        {"empty.txt", "", true, true, 0},
        {"blank.txt", "\n\n  \n", true, true, 0},
        {"notes.txt", "call NMF at 0230 on 4235 kHz\n", true, false, 1},
        {"mixed.txt", "A\t1\t2\t3\t4\t5\n# a comment\n\nB\t1\t2\t3\t4\n", true, true, 2},
    };
    for (const Case &c : cases) {
        put(dir.filePath(c.name), c.bytes);
        const auto result = ProgScheduleFile::read(dir.filePath(c.name));
        EXPECT_EQ(result.opened, c.opened) << c.name.toStdString();
        EXPECT_EQ(result.bindable(), c.bindable) << c.name.toStdString();
        EXPECT_EQ(result.parsed.unreadLines, c.unreadLines) << c.name.toStdString();
    }
    // A missing file is neither opened nor bindable, and it carries an error text.
    const auto missing = ProgScheduleFile::read(dir.filePath("missing.txt"));
    EXPECT_FALSE(missing.opened);
    EXPECT_FALSE(missing.bindable());
    EXPECT_FALSE(missing.error.isEmpty());
}

// Files that are no programmable schedule, or too large to be one, are not
// read at all, and say why.
TEST(ProgScheduleFile, FilesThatAreNoTextOrTooLargeAreNotRead)
{
    QTemporaryDir dir;
    // 64 KiB filled from a fixed seed, so the same bytes come back on every run.
    QByteArray random(64 * 1024, '\0');
    uint32_t state = 12345;
    for (char &byte : random) {
        state = state * 1103515245u + 12345u;
        byte = char(state >> 24);
    }
    const QByteArray line = "NMF\t8080\t935\tBoston\tUSA\t\n";
    struct Case {
        const char *name;
        QByteArray bytes;
        const char *why; // nullptr: read
    };
    // Random bytes, an image header and UTF-16 text are refused as not text, while Latin-1 with a
    // form feed and CR LF is read. Exactly kMaximumEntries lines pass, one more is refused with
    // both counts in the message, and one byte over kMaximumBytes is refused too.
    const std::vector<Case> cases = {
        {"random.bin", random, "not a text file"},
        {"picture.png", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "not a text file"},
        {"utf16.txt", QByteArray("N\0M\0F\0\t\0", 8), "not a text file"},
        {"latin1.txt", "L\t\xe9t\xe9\t\t\t\t\f\r\n", nullptr},
        {"most entries.txt", line.repeated(ProgScheduleFile::kMaximumEntries), nullptr},
        {"too many entries.txt", line.repeated(ProgScheduleFile::kMaximumEntries + 1),
         "holds 10001 entries, and a programmable schedule holds at most 10000"},
        {"too large.txt", QByteArray(ProgScheduleFile::kMaximumBytes + 1, ' '), "larger than 1 MB"},
    };
    for (const Case &c : cases) {
        put(dir.filePath(c.name), c.bytes);
        const auto result = ProgScheduleFile::read(dir.filePath(c.name));
        // opened is true exactly for the cases that give no reason.
        EXPECT_EQ(result.opened, c.why == nullptr) << c.name;
        if (c.why) {
            EXPECT_TRUE(result.error.contains(QLatin1String(c.why))) << c.name << ": " << result.error.toStdString();
            EXPECT_TRUE(result.parsed.entries.empty()) << c.name;
            EXPECT_FALSE(result.bindable()) << c.name;
        }
    }
}

// A FIFO, a device or a folder in a schedule file's place is refused by name
// and never opened: the open of a FIFO would wait for a writer for ever.
TEST(ProgScheduleFile, SomethingElseThanAFileIsRefusedWithoutBeingOpened)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("schedule.txt");
    // The FIFO takes the schedule file's name; an open for reading would block until something
    // writes to it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const struct {
        QString path;
        const char *kind;
    } cases[] = {{fifo, "a FIFO"}, {"/dev/zero", "a device"}, {dir.path(), "a folder"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        // Reading on another thread turns a blocking open into a timeout instead of a hung test.
        auto reading = std::async(std::launch::async, [&] { return ProgScheduleFile::read(c.path); });
        if (reading.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            // Lets the open that waits for a writer go, so that the test ends.
            ::close(::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK));
            FAIL() << c.kind << " was opened";
        }
        const ProgScheduleFile::ReadResult result = reading.get();
        EXPECT_FALSE(result.opened);
        EXPECT_FALSE(result.bindable());
        // The error names both the path, in native separators, and the kind of thing found there.
        EXPECT_TRUE(result.error.contains(QDir::toNativeSeparators(c.path))) << result.error.toStdString();
        EXPECT_TRUE(result.error.contains(c.kind)) << result.error.toStdString();
    }
}

TEST(ProgScheduleFile, SavingAnEmptyListLeavesAnEmptyFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("s.txt");
    put(path, kBytes);
    // An empty list truncates the existing file to zero bytes instead of leaving it alone.
    EXPECT_EQ(ProgScheduleFile::write(path, {}), std::nullopt);
    EXPECT_EQ(contents(path), "");
}

// Holds the size of any file this process writes to `bytes` while it lives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending the
        // process.
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_previous);
        rlimit limited = m_previous;
        // Only the soft limit is lowered, so the destructor is allowed to raise it back to the
        // saved value.
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        // The limit is restored before the handler, so no later write runs under the small cap.
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
    }

private:
    rlimit m_previous{};
    void (*m_previousHandler)(int) = nullptr;
};

TEST(ProgScheduleFile, AFailedSaveReportsAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("s.txt");
    put(path, kBytes);
    // 200 copies of the long second entry far exceed the 512 bytes allowed below.
    std::vector<ProgrammableEntry> many(200, kEntries[1]);
    std::optional<QString> error;
    {
        FileSizeLimit limit(512); // the device fills up halfway through the save
        error = ProgScheduleFile::write(path, many);
    }
    ASSERT_TRUE(error.has_value());
    EXPECT_FALSE(error->isEmpty());
    // The failed save leaves the old bytes, and the folder holds only s.txt, so no partial file is
    // left behind.
    EXPECT_EQ(contents(path), kBytes);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"s.txt"}); // no leftovers

    // A path through folders that do not exist also fails with an error.
    EXPECT_TRUE(ProgScheduleFile::write(dir.filePath("no/such/folder/s.txt"), kEntries).has_value());
}

} // namespace
