#pragma once

#include <QComboBox>

namespace rv {

// A popup menu that a screen reader names by what it chooses: its
// accessible name (its caption in words) is its name and its current row its
// value. (Qt's own interface names a popup on Linux by its current row, so
// that "576, combo box" is all a screen reader says of the IOC popup.)
class NamedPopup : public QComboBox {
    Q_OBJECT
public:
    explicit NamedPopup(QWidget *parent = nullptr);
};

} // namespace rv
