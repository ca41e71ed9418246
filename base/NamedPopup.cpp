/*
 * Registers, once per process, an accessibility factory that answers Qt's queries for NamedPopup
 * objects with its own interface, and keeps the popup's list selection on its current row. The
 * interface reports the shown row as the value, through the text interface, and as the name when
 * no accessible name is set. It exposes the list view as its only child and takes its expanded
 * state from whether that view is visible. selectShownRow runs on every currentIndexChanged, and
 * showPopupRow calls it itself after a signal-blocked change, so the selection follows the current
 * row either way.
 */
#include "base/NamedPopup.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QSignalBlocker>

namespace rv {

namespace {

// Qt's own popup interface less the name: the list of rows is its one
// child, and it opens on the show-menu and press actions; its value and its
// text are the row shown.
class NamedPopupInterface : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit NamedPopupInterface(QComboBox *popup) : QAccessibleWidget(popup, QAccessible::ComboBox) { }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override
    {
        // The name falls back to the shown row only when no accessible name is set: a popup named
        // "IOC" reports Name "IOC" and Value the current row.
        if (kind == QAccessible::Value || (kind == QAccessible::Name && widget()->accessibleName().isEmpty()))
            return shown();
        return QAccessibleWidget::text(kind);
    }

    int childCount() const override { return 1; }
    QAccessibleInterface *child(int index) const override
    {
        return index == 0 ? QAccessible::queryAccessibleInterface(popup()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child && child->object() == popup()->view() ? 0 : -1;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        // Expanded follows the list's visibility and collapsed is its opposite, so exactly one of
        // the two is set.
        state.expanded = popup()->view()->isVisible();
        state.collapsed = !state.expanded;
        return state;
    }

    QStringList actionNames() const override
    {
        // The show-menu and press actions come first, ahead of the base widget's own actions.
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &action) override
    {
        if (action == showMenuAction() || action == pressAction())
            popup()->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }

    // The text is the row shown, read only, with no caret or selection of its own.
    QString text(int startOffset, int endOffset) const override
    {
        // Offsets are converted to a length for mid: with "USB" shown, offsets 1 and 3 give "SB".
        return shown().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(shown().size()); }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override { }
    int selectionCount() const override { return 0; }
    void selection(int, int *startOffset, int *endOffset) const override { *startOffset = *endOffset = 0; }
    void addSelection(int, int) override { }
    void removeSelection(int) override { }
    void setSelection(int, int, int) override { }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override { }
    // The whole text is reported as one run with no attributes.
    QString attributes(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

private:
    QComboBox *popup() const { return static_cast<QComboBox *>(widget()); }
    // With no row chosen, what the popup shows in its place (its placeholder).
    QString shown() const
    {
        // An editable popup reads its line edit, so typed text that matches no row is what is
        // read.
        if (popup()->isEditable())
            return popup()->lineEdit()->text();
        // A current index of -1 means no row is chosen.
        return popup()->currentIndex() < 0 ? popup()->placeholderText() : popup()->currentText();
    }
};

// Selects the popup's current row in its list, alone.
void selectShownRow(QComboBox *popup)
{
    QItemSelectionModel *rows = popup->view()->selectionModel();
    const QModelIndex current =
        popup->model()->index(popup->currentIndex(), popup->modelColumn(), popup->rootModelIndex());
    // Nothing changes when the row is already both current and selected, so repeated calls issue
    // no new selection change.
    if (rows && !(rows->currentIndex() == current && rows->isSelected(current)))
        rows->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect);
}

QAccessibleInterface *namedPopupInterface(const QString &className, QObject *object)
{
    if (className == QLatin1String(NamedPopup::staticMetaObject.className()))
        return new NamedPopupInterface(static_cast<NamedPopup *>(object));
    // Any other class gets nullptr, so this factory does not supply its interface.
    return nullptr;
}

} // namespace

NamedPopup::NamedPopup(QWidget *parent) : QComboBox(parent)
{
    // The static initializer runs only on the first construction, so the factory is installed once
    // however many popups exist.
    static const bool installed = [] {
        QAccessible::installFactory(&namedPopupInterface);
        return true;
    }();
    Q_UNUSED(installed);
    // A row chosen with signals unblocked is selected in the list at once.
    connect(this, &QComboBox::currentIndexChanged, this, [this] { selectShownRow(this); });
}

void showPopupRow(QComboBox *popup, int row)
{
    {
        // The blocker is scoped so signals resume before returning. Because currentIndexChanged
        // was blocked, the connected handler never ran, so the selection is updated explicitly
        // below.
        const QSignalBlocker quiet(popup);
        popup->setCurrentIndex(row);
    }
    selectShownRow(popup);
}

} // namespace rv
