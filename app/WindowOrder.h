#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace rv {

// The program's open windows from front to back. The desktop does not tell a
// program how its windows are stacked, so the order is that of activation:
// the window activated last is in front; windows never activated follow, in
// the order they were made.
class WindowOrder : public QObject {
    Q_OBJECT
public:
    // Watches the activations of every window of the application.
    WindowOrder();

    // The visible top-level windows, frontmost first.
    QList<QWidget *> frontToBack() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<QPointer<QWidget>> m_activated; // most recent first
};

// Tile Windows' place for the window at `position` in the front-to-back
// order: a cascade from (400, 400) towards the top left, 30 pixels a step,
// with no lower bound.
int tiledEdge(int position);

} // namespace rv
