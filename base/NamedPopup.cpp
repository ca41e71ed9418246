#include "base/NamedPopup.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QLineEdit>

namespace rv {

namespace {

// Qt's own popup interface less the name: the list of rows is its one
// child, and it opens on the show-menu and press actions.
class NamedPopupInterface : public QAccessibleWidget {
public:
    explicit NamedPopupInterface(QComboBox *popup) : QAccessibleWidget(popup, QAccessible::ComboBox) { }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value || (kind == QAccessible::Name && widget()->accessibleName().isEmpty()))
            return popup()->isEditable() ? popup()->lineEdit()->text() : popup()->currentText();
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
        state.expanded = popup()->view()->isVisible();
        state.collapsed = !state.expanded;
        return state;
    }

    QStringList actionNames() const override
    {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &action) override
    {
        if (action == showMenuAction() || action == pressAction())
            popup()->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    QComboBox *popup() const { return static_cast<QComboBox *>(widget()); }
};

QAccessibleInterface *namedPopupInterface(const QString &className, QObject *object)
{
    if (className == QLatin1String(NamedPopup::staticMetaObject.className()))
        return new NamedPopupInterface(static_cast<NamedPopup *>(object));
    return nullptr;
}

} // namespace

NamedPopup::NamedPopup(QWidget *parent) : QComboBox(parent)
{
    static const bool installed = [] {
        QAccessible::installFactory(&namedPopupInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace rv
