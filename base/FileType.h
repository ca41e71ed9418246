#pragma once

#include <QByteArray>
#include <QString>

namespace rv {

// A file type offered by open and save dialogs: "Text File (*.txt)", "txt".
struct FileType {
    QString name;
    QString extension;

    // The dialog filter text, e.g. "Text File (*.txt)".
    QString filter() const { return name; }
};

// The picture format that a file's name says (its ending, in any letter
// case): "png" for .png, "jpeg" for .jpg and .jpeg, empty for any other name.
inline QByteArray pictureFormatOf(const QString &fileName)
{
    const auto endsWith = [&](const char *suffix) {
        return fileName.endsWith(QLatin1String(suffix), Qt::CaseInsensitive);
    };
    if (endsWith(".png"))
        return "png";
    if (endsWith(".jpg") || endsWith(".jpeg"))
        return "jpeg";
    return {};
}

} // namespace rv
