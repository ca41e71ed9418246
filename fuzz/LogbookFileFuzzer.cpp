// The logbook file as another program may have left it: the program's table
// or one of other columns and types, values of any type in every column (a
// frequency of "nan", a timestamp of blobs, IDs at the edge of their range),
// or bytes that are no database at all. The logbook window's list, the
// graphical schedule's logged minutes, the readers of entries by place and
// by ID, an added entry and edits all take it.
#include "FuzzSupport.h"
#include "logbook/LoggingsModel.h"
#include "schedule/views/GraphicalSchedule.h"

#include "base/Dialogs.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <set>

namespace {

// Every dialog is answered at once, as a user who clicks OK.
class NoDialogs : public rv::DialogLayer {
public:
    void message(QWidget *, const QString &) override { }
    int ask(QWidget *, const rv::DialogQuestion &) override { return -1; }
    QString openFile(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString saveFile(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString selectFolder(QWidget *, const QString &, const QString &) override { return {}; }
    QColor pickColor(QWidget *, const QString &, const QColor &) override { return {}; }
};

const char *const kSchemas[] = {
    ("CREATE TABLE Loggings (ID INTEGER NOT NULL, Timestamp TEXT, TimestampEnd TEXT, Freq REAL, Callsign TEXT, "
     "Station TEXT, Country TEXT, Notes TEXT, PRIMARY KEY(ID))"),
    "CREATE TABLE Loggings (ID, Timestamp, TimestampEnd, Freq, Callsign, Station, Country, Notes)",
    "CREATE TABLE Loggings (ID INTEGER PRIMARY KEY, Timestamp TEXT, Freq TEXT)",
    "CREATE TABLE Other (x)",
};
constexpr int kColumns = 8;

QVariant valueOf(FuzzedDataProvider &input)
{
    switch (input.ConsumeIntegralInRange(0, 5)) {
    case 0:
        return QVariant();
    case 1:
        return QVariant::fromValue<qlonglong>(input.ConsumeIntegral<int64_t>());
    case 2:
        return input.ConsumeFloatingPoint<double>();
    case 3: {
        static const char *const kTexts[] = {
            "nan", "inf", "-inf", "1e400", "2024-02-29 23:59:59", "9999-99-99 99:99:99", "", " 8680.1"};
        return QString::fromLatin1(kTexts[input.ConsumeIntegralInRange(0, 7)]);
    }
    case 4:
        return QString::fromUtf8(input.ConsumeRandomLengthString(64));
    default:
        return QByteArray::fromStdString(input.ConsumeRandomLengthString(64));
    }
}

// Makes the logbook file as the input says.
void writeLogbook(const QString &file, FuzzedDataProvider &input)
{
    if (input.ConsumeIntegralInRange(0, 15) == 0) {
        QFile bytes(file);
        if (!bytes.open(QIODevice::WriteOnly))
            std::abort();
        bytes.write(QByteArray::fromStdString(input.ConsumeRandomLengthString(4096)));
        return;
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fuzz-writer"));
        db.setDatabaseName(file);
        if (!db.open())
            std::abort();
        const int schema = input.ConsumeIntegralInRange(0, 3);
        QSqlQuery(db).exec(QString::fromLatin1(kSchemas[schema]));
        const int columns = schema < 2 ? kColumns : 3;
        QString insert = QStringLiteral("INSERT INTO %1 VALUES (?").arg(schema == 3 ? "Other" : "Loggings");
        insert += QStringLiteral(", ?").repeated(schema == 3 ? 0 : columns - 1) + QLatin1Char(')');
        db.transaction();
        for (int rows = input.ConsumeIntegralInRange(0, 300); rows > 0; --rows) {
            QSqlQuery query(db);
            query.prepare(insert);
            for (int c = 0; c < (schema == 3 ? 1 : columns); ++c)
                query.addBindValue(valueOf(input));
            query.exec();
        }
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fuzz-writer"));
}

// Every entry as the store reads it back, in the order of its IDs.
std::vector<rv::LogbookRecord> everyEntry(rv::LogbookStore &store)
{
    std::vector<rv::LogbookRecord> entries;
    for (const auto &record : store.logEntriesFrom(0, int64_t(1) << 20))
        entries.push_back(*record);
    return entries;
}

bool sameNumber(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Whether two readings of an entry agree, but for `except` when it is a field.
bool sameEntry(const rv::LogbookRecord &a, const rv::LogbookRecord &b, int except = -1)
{
    using F = rv::LogbookField;
    const auto kept = [except](F field) { return int(field) != except; };
    return a.id == b.id && a.notes == b.notes && (!kept(F::Timestamp) || a.timestamp == b.timestamp) &&
        (!kept(F::TimestampEnd) || a.timestampEnd == b.timestampEnd) &&
        (!kept(F::Freq) || sameNumber(a.frequencyKHz, b.frequencyKHz)) &&
        (!kept(F::Callsign) || a.callsign == b.callsign) && (!kept(F::Station) || a.station == b.station) &&
        (!kept(F::Country) || a.country == b.country);
}

bool idsUnique(const std::vector<rv::LogbookRecord> &entries)
{
    std::set<int64_t> ids;
    for (const rv::LogbookRecord &entry : entries)
        if (!ids.insert(entry.id).second)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::startQt();
    static NoDialogs dialogs;
    rv::setDialogLayer(&dialogs);
    FuzzedDataProvider input(data, size);
    static QTemporaryDir dataFolder;
    const QString folder = QDir(dataFolder.path()).filePath(QStringLiteral("KVS REDED"));
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    writeLogbook(QDir(folder).filePath(QStringLiteral("KVS-REDED-Logbook.sqlite")), input);

    rv::LogbookStore store(dataFolder.path());
    store.openLogbookStore();
    rv::LoggingsModel model(store);
    model.reload();
    for (int row = 0; row < model.rowCount(); ++row)
        for (int column = 0; column < model.columnCount(); ++column) {
            model.data(model.index(row, column));
            model.data(model.index(row, column), Qt::EditRole);
        }
    rv::LoggedMinutes minutes;
    rv::GraphicalSchedule::addLoggedMinutes(minutes, store.logEntriesFrom(0, 1000));
    rv::GraphicalSchedule::build({}, 0.0, minutes, true);

    const QString text = QString::fromUtf8(input.ConsumeRandomLengthString(64));
    store.logEntriesAfter(input.ConsumeIntegral<int64_t>(), input.ConsumeIntegralInRange<int64_t>(-1, 50));
    store.countLogEntriesBelow(input.ConsumeIntegral<int64_t>());
    store.addLogEntry(text, text, text, text, text, input.ConsumeFloatingPoint<double>(), text);
    model.followChanges();
    if (model.rowCount() > 0) {
        // An edit changes the one cell edited, of the one entry edited, and nothing else.
        const std::vector<rv::LogbookRecord> before = everyEntry(store);
        const int row = input.ConsumeIntegralInRange(0, model.rowCount() - 1);
        const int column = input.ConsumeIntegralInRange(0, model.columnCount() - 1);
        const int64_t edited = model.recordAt(row) ? model.recordAt(row)->id : 0;
        model.setData(model.index(row, column), text);
        const std::vector<rv::LogbookRecord> after = everyEntry(store);
        if (idsUnique(before)) {
            if (after.size() != before.size())
                std::abort();
            for (size_t i = 0; i < before.size(); ++i)
                if (!sameEntry(before[i], after[i], before[i].id == edited ? column : -1))
                    std::abort();
        }
    }
    return 0;
}
