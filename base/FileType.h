#pragma once

#include <QString>

namespace rv {

// A file type offered by open and save dialogs: "Text File (*.txt)", "txt".
struct FileType {
    QString name;
    QString extension;

    // The dialog filter text, e.g. "Text File (*.txt)".
    QString filter() const { return name; }
};

} // namespace rv
