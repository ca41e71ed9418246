/*
 * Orders rectangles the way text is read: they are grouped into lines from the top, and each line
 * is ordered left to right. The tab order of a form's direct focusable children is then set to
 * follow that order.
 */
#include "base/ReadingOrder.h"

#include <QWidget>

#include <algorithm>
#include <numeric>

namespace rv {

std::vector<std::size_t> readingOrder(const std::vector<QRect> &frames)
{
    std::vector<std::size_t> byTop(frames.size());
    std::iota(byTop.begin(), byTop.end(), std::size_t(0));
    std::stable_sort(byTop.begin(), byTop.end(),
                     [&](std::size_t a, std::size_t b) { return frames[a].top() < frames[b].top(); });
    std::vector<std::size_t> order;
    order.reserve(frames.size());
    auto lineBegin = byTop.begin();
    while (lineBegin != byTop.end()) {
        const QRect &first = frames[*lineBegin];
        // A frame joins the line while its vertical centre is not below the bottom of the line's
        // first frame. With a first frame covering y 0..19, a frame covering 10..29 has centre 19
        // and joins the line.
        const auto lineEnd = std::find_if(lineBegin, byTop.end(),
                                          [&](std::size_t i) { return frames[i].center().y() > first.bottom(); });
        std::vector<std::size_t> line(lineBegin, lineEnd);
        std::stable_sort(line.begin(), line.end(),
                         [&](std::size_t a, std::size_t b) { return frames[a].left() < frames[b].left(); });
        order.insert(order.end(), line.begin(), line.end());
        lineBegin = lineEnd;
    }
    return order;
}

void setTabOrderByReading(QWidget *form)
{
    std::vector<QWidget *> controls;
    std::vector<QRect> frames;
    // Only direct children count, so every geometry is relative to the same form.
    for (QWidget *control : form->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (control->focusPolicy() & Qt::TabFocus) {
            controls.push_back(control);
            frames.push_back(control->geometry());
        }
    const std::vector<std::size_t> order = readingOrder(frames);
    // Chaining each consecutive pair gives the whole order.
    for (std::size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(controls[order[i - 1]], controls[order[i]]);
}

} // namespace rv
