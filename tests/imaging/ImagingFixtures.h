#pragma once

#include <QFile>
#include <QList>
#include <QPointer>
#include <QTemporaryDir>
#include <QWidget>

// A map lines file in `dir` with one meridian, at longitude 10.52: map column
// 3810, which strip columns 411 and 412 read for a record at longitude 10.
inline QString writeMeridianMap(const QTemporaryDir &dir)
{
    const QString path = dir.filePath("stateline.txt");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("START\r10.52 -85\r10.52 85\rEND");
    return path;
}

// The windows a test made, closed or not: deleted with it.
class MadeWindows {
public:
    MadeWindows() = default;
    MadeWindows(const MadeWindows &) = delete;
    MadeWindows &operator=(const MadeWindows &) = delete;
    ~MadeWindows()
    {
        for (const QPointer<QWidget> &window : std::as_const(m_windows))
            delete window.data();
    }

    template <class W> W *add(W *window)
    {
        m_windows.append(window);
        return window;
    }

private:
    QList<QPointer<QWidget>> m_windows;
};
