#pragma once

#include "base/settings/WindowSettings.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QRect>
#include <QString>

// The bytes of a file, or "<unreadable>".
inline QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

inline void put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Puts a saved frame for window `number` into the placement memory.
inline void saveFrame(rv::WindowSettings &windows, int number, const QRect &frame)
{
    windows.windowLeft[number] = frame.x();
    windows.windowTop[number] = frame.y();
    windows.windowWidth[number] = frame.width();
    windows.windowHeight[number] = frame.height();
}
