#include "FileSizeLimit.h"

#include "base/AtomicFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QTemporaryDir>

using rv::AtomicFile;
using rv::AtomicWriteResult;

namespace {

class AtomicFileTest : public ::testing::Test {
protected:
    QString path() const { return m_dir.filePath("settings"); }

    void place(const QByteArray &bytes) const
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QByteArray contents() const
    {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(no file)");
    }

    QStringList files() const { return QDir(m_dir.path()).entryList(QDir::Files); }

    QTemporaryDir m_dir;
};

// Writes `bytes` in small pieces, as an image encoder does.
AtomicFile::Fill inPieces(const QByteArray &bytes)
{
    return [bytes](QIODevice &device) {
        for (qsizetype at = 0; at < bytes.size(); at += 100) {
            if (device.write(bytes.mid(at, 100)) < 0)
                return device.errorString();
        }
        return QString();
    };
}

} // namespace

TEST_F(AtomicFileTest, ReplacesTheFileWholeByRenaming)
{
    place("old content");
    QFile before(path());
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));

    const AtomicWriteResult result = AtomicFile::write(path(), QByteArray("new"));
    EXPECT_TRUE(result.written);
    EXPECT_TRUE(result.error.isEmpty());
    EXPECT_EQ(contents(), "new");
    EXPECT_EQ(before.readAll(), "old content") << "the old file is replaced, never rewritten in place";
    EXPECT_EQ(files(), QStringList{"settings"}) << "no temporary file is left behind";

    ASSERT_TRUE(AtomicFile::write(path(), inPieces(QByteArray(1000, 'x'))));
    EXPECT_EQ(contents(), QByteArray(1000, 'x'));
}

// QSaveFile on its own reports success here and leaves an empty or cut file.
TEST_F(AtomicFileTest, AFullDiskKeepsTheOldFileAndSaysWhy)
{
    const QByteArray larger(4000, 'n');
    struct Case {
        const char *what;
        bool oldFile;
        AtomicFile::Fill fill;
    } cases[] = {
        {"one write over an old file", true, [&](QIODevice &d) { return d.write(larger) < 0 ? d.errorString() : ""; }},
        {"many small writes over an old file", true, inPieces(larger)},
        {"a new file", false, inPieces(larger)},
    };
    for (const Case &c : cases) {
        QFile::remove(path());
        if (c.oldFile)
            place("old content");
        AtomicWriteResult result;
        {
            FileSizeLimit full(1000);
            result = AtomicFile::write(path(), c.fill);
        }
        EXPECT_FALSE(result.written) << c.what;
        EXPECT_TRUE(result.error.contains("too large", Qt::CaseInsensitive))
            << c.what << ": " << result.error.toStdString();
        EXPECT_EQ(contents(), c.oldFile ? QByteArray("old content") : QByteArray("(no file)")) << c.what;
        EXPECT_EQ(files().size(), c.oldFile ? 1 : 0) << c.what << ": no temporary file is left behind";
    }
    FileSizeLimit full(1000);
    EXPECT_FALSE(AtomicFile::write(path(), larger)) << "the plain bytes variant checks as well";
}

TEST_F(AtomicFileTest, AFailedFillOrFolderKeepsTheOldFile)
{
    place("old content");
    const AtomicWriteResult refused = AtomicFile::write(path(), [](QIODevice &device) {
        device.write("half of it");
        return QStringLiteral("the encoder gave up");
    });
    EXPECT_FALSE(refused.written);
    EXPECT_EQ(refused.error, "the encoder gave up");
    EXPECT_EQ(contents(), "old content");
    EXPECT_EQ(files(), QStringList{"settings"});

    const AtomicWriteResult noFolder = AtomicFile::write(m_dir.filePath("missing/settings"), QByteArray("x"));
    EXPECT_FALSE(noFolder.written);
    EXPECT_FALSE(noFolder.error.isEmpty());
}
