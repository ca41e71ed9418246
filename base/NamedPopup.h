#pragma once

#include <QComboBox>

namespace rv {

// A popup menu that a screen reader names by what it chooses and reads the
// row chosen from: its accessible name (its caption in words) is its name,
// and its current row is its value, its text and the one selected row of its
// list. Qt's own interface names a popup on Linux by its current row, and
// Qt's bridge to the Linux accessibility bus (AT-SPI) carries a popup's
// value only as its text or its list's selected row, so a popup named in
// words would otherwise be read without its row ("IOC, combo box").
// A row chosen by the user is selected in the popup's list at once; a
// window that shows a setting in it without running its handlers does so
// through showPopupRow.
class NamedPopup : public QComboBox {
    Q_OBJECT
public:
    explicit NamedPopup(QWidget *parent = nullptr);
};

// Shows `row` in `popup` as a window shows a setting: no handler of the
// popup runs (its signals are blocked), and the row is selected in its list,
// where a screen reader looks for the row chosen while the list is closed.
void showPopupRow(QComboBox *popup, int row);

} // namespace rv
