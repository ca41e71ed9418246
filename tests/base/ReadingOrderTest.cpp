#include "base/ReadingOrder.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using rv::readingOrder;

// Frames as they stand on a form, and the order a reader meets them in.
TEST(ReadingOrder, LineByLineFromTheTopEachFromTheLeft)
{
    struct Case {
        const char *name;
        std::vector<QRect> frames;
        std::vector<std::size_t> order;
    };
    const Case cases[] = {
        {"nothing", {}, {}},
        {"one line, made right to left", {{300, 20, 50, 20}, {200, 20, 50, 20}, {100, 20, 50, 20}}, {2, 1, 0}},
        {"two lines, the lower one made first", {{100, 60, 50, 20}, {200, 20, 50, 20}, {20, 20, 50, 20}}, {2, 1, 0}},
        {"a line whose frames stand a pixel or two apart",
         {{470, 56, 50, 20}, {411, 56, 50, 20}, {349, 55, 50, 20}, {642, 55, 50, 20}},
         {2, 1, 0, 3}},
        {"a frame whose middle lies below the first frame of the line starts the next",
         {{100, 20, 50, 20}, {20, 31, 50, 20}},
         {0, 1}},
        {"a frame whose middle lies within the first frame of the line joins it",
         {{100, 20, 50, 20}, {20, 29, 50, 20}},
         {1, 0}},
        {"a tall frame takes in what stands beside it",
         {{854, 219, 20, 475}, {20, 300, 50, 20}, {20, 694, 838, 15}},
         {1, 0, 2}},
        {"frames at the same place keep their order", {{20, 20, 50, 20}, {20, 20, 50, 20}}, {0, 1}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(readingOrder(c.frames), c.order) << c.name;
}

// Tab follows the reading order through the form's controls that take the
// focus, and passes over those that take none.
TEST(ReadingOrder, TheTabKeyFollowsIt)
{
    QWidget form;
    std::vector<QWidget *> buttons;
    for (const QRect &frame :
         {QRect(200, 60, 50, 20), QRect(300, 20, 50, 20), QRect(20, 60, 50, 20), QRect(20, 20, 50, 20)}) {
        auto *button = new QPushButton(&form);
        button->setGeometry(frame);
        buttons.push_back(button);
    }
    auto *caption = new QLabel(QStringLiteral("Caption:"), &form);
    caption->setGeometry(100, 20, 50, 20);
    rv::setTabOrderByReading(&form);
    // The Tab key passes over what takes no focus, the form itself among them.
    const auto nextTabStop = [](QWidget *from) {
        QWidget *next = from->nextInFocusChain();
        while (next->focusPolicy() == Qt::NoFocus)
            next = next->nextInFocusChain();
        return next;
    };
    std::vector<QWidget *> visited{buttons[3]};
    for (int i = 0; i < 4; ++i)
        visited.push_back(nextTabStop(visited.back()));
    EXPECT_EQ(visited, (std::vector<QWidget *>{buttons[3], buttons[1], buttons[2], buttons[0], buttons[3]}));
}
