#pragma once

#include <QFlags>
#include <QObject>
#include <QPointer>
#include <QSize>

class QWidget;

namespace rv {

// Keeps controls attached to the edges of their container while it is
// resized. A locked edge keeps its distance to the same edge of the
// container: locked left and right, a control grows in width with the
// container; locked right only, it moves with the right edge (the same
// holds vertically). The changes are applied to the controls' current
// frames, so a frame that code changed meanwhile keeps following the edges.
class EdgeLocks : public QObject {
    Q_OBJECT
public:
    enum Edge { Left = 1, Top = 2, Right = 4, Bottom = 8 };
    Q_DECLARE_FLAGS(Edges, Edge)

    // `designSize` is the container size for which the controls' frames were laid out.
    EdgeLocks(QWidget *container, QSize designSize);

    void lock(QWidget *control, Edges edges);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow(QSize containerSize);

    struct Locked {
        QPointer<QWidget> control;
        Edges edges;
    };

    QSize m_size;
    QList<Locked> m_locked;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(EdgeLocks::Edges)

} // namespace rv
