#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>
#include <vector>

#include <sys/stat.h>

// What may stand in a file's place that a reader must refuse without opening
// it: a FIFO (whose open waits for a writer for ever), a link to /dev/zero
// (which reads without end) and a folder.
struct NotAFile {
    QString path;
    const char *kind; // as the refusal names it
};

// The three, made in `folder` under `name` with a word before it.
inline std::vector<NotAFile> notFilesIn(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    const QString fifo = dir.filePath("fifo-" + name);
    const QString zero = dir.filePath("zero-" + name);
    const QString subfolder = dir.filePath("folder-" + name);
    EXPECT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_TRUE(QFile::link("/dev/zero", zero));
    EXPECT_TRUE(dir.mkdir("folder-" + name));
    return {{fifo, "a FIFO"}, {zero, "a device"}, {subfolder, "a folder"}};
}

// Runs `read` on a thread of its own and answers what it gave. A read that
// has not come back after a long while has opened one of them and waits, or
// reads, for ever: the test program ends there, failed.
template <typename Read> auto readingWithoutOpening(const NotAFile &thing, Read read)
{
    std::packaged_task<decltype(read())()> task(std::move(read));
    auto result = task.get_future();
    std::thread(std::move(task)).detach();
    if (result.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        ADD_FAILURE() << thing.kind << " " << thing.path.toStdString() << " was opened and read without end";
        std::fflush(nullptr);
        std::_Exit(EXIT_FAILURE);
    }
    return result.get();
}
