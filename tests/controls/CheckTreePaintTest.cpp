#include "CheckTreeFixture.h"

#include "controls/CheckImages.h"

#include "DrawnTexts.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

using namespace checktree;

namespace {

// '.' transparent, 's' silver frame, 'w' window colour, 'c' check colour.
const char *const uncheckedImage[16] = {
    "................",
    "................",
    "..sssssssssssss.",
    "..swwwwwwwwwwws.",
    "..swwwwwwwwwwws.",
    "..swwwwwwwwwwws.",
    "..swwwwwwwwwwws.",
    "..swwwwwwwwwwws.",
    "..swwwwwwwwwwws.",
    "..swwwwwwwwwwws.",
    "..swwwwwwwwwwws.",
    "..swwwwwwwwwwws.",
    "..swwwwwwwwwwws.",
    "..swwwwwwwwwwws.",
    "..sssssssssssss.",
    "................",
};
const char *const checkedImage[16] = {
    "................",
    "................",
    "..sssssssssssss.",
    "..swwwwwwwwwwws.",
    "..swwwwwwwwwwws.",
    "..swwwwwwwwcwws.",
    "..swwwwwwwccwws.",
    "..swwcwwwcccwws.",
    "..swwccwcccwwws.",
    "..swwcccccwwwws.",
    "..swwwcccwwwwws.",
    "..swwwwcwwwwwws.",
    "..swwwwwwwwwwws.",
    "..swwwwwwwwwwws.",
    "..sssssssssssss.",
    "................",
};
const char *const grayedImage[16] = {
    "................",
    "................",
    "..sssssssssssss.",
    "..swwwwwwwwwwws.",
    "..swwwwwwwwwwws.",
    "..swwcccccccwws.",
    "..swwcccccccwws.",
    "..swwcccccccwws.",
    "..swwcccccccwws.",
    "..swwcccccccwws.",
    "..swwcccccccwws.",
    "..swwcccccccwws.",
    "..swwwwwwwwwwws.",
    "..swwwwwwwwwwws.",
    "..sssssssssssss.",
    "................",
};

QString picture(const QImage &image, QColor window, QColor check)
{
    QStringList rows;
    for (int y = 0; y < image.height(); ++y) {
        QString row;
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() == 0)
                row += u'.';
            else if (pixel == QColor(192, 192, 192))
                row += u's';
            else if (pixel == window)
                row += u'w';
            else if (pixel == check)
                row += u'c';
            else
                row += u'?';
        }
        rows << row;
    }
    return rows.join(u'\n');
}

QString picture(const char *const rows[16])
{
    QStringList lines;
    for (int y = 0; y < 16; ++y)
        lines << QString::fromLatin1(rows[y]);
    return lines.join(u'\n');
}

// A tree created under a parent whose palette gives the window and highlight colours.
struct TreeInPalette {
    TreeInPalette(QColor window, QColor highlight)
    {
        QPalette colours = parent.palette();
        colours.setColor(QPalette::Base, window);
        colours.setColor(QPalette::Highlight, highlight);
        parent.setPalette(colours);
        tree = new TXPCheckTreeView(&parent);
    }
    QWidget parent;
    TXPCheckTreeView *tree = nullptr;
};

TEST(CheckTreeImages, FourBoxesOnAClearBorderInTheColoursOfConstruction)
{
    const QColor window(250, 250, 240);
    const QColor highlight(0, 120, 215);
    TreeInPalette shown(window, highlight);
    const TImageList *images = shown.tree->CheckImages();
    EXPECT_EQ(shown.tree->findChild<QObject *>("CheckImages"), images);
    ASSERT_EQ(images->count(), 4);
    EXPECT_EQ(images->width(), 16);
    EXPECT_EQ(images->height(), 16);

    const char *const *expected[4] = { uncheckedImage, uncheckedImage, checkedImage, grayedImage };
    for (int index = 0; index < 4; ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(picture(images->image(index), window, highlight), picture(expected[index]));
    }
}

TEST(CheckTreeImages, CheckColourEqualToTheMaskOrGreyIsNudged)
{
    struct Case {
        QColor highlight;
        QColor drawn;
    };
    for (const Case &c : { Case { QColor(128, 128, 0), QColor(129, 128, 0) },
             Case { QColor(128, 128, 128), QColor(129, 128, 128) },
             Case { QColor(128, 128, 1), QColor(128, 128, 1) } }) {
        SCOPED_TRACE(c.highlight.name().toStdString());
        EXPECT_EQ(CheckColor(c.highlight), c.drawn);
        TreeInPalette shown(Qt::white, c.highlight);
        EXPECT_EQ(
            picture(shown.tree->CheckImages()->image(csChecked), Qt::white, c.drawn), picture(checkedImage));
        EXPECT_EQ(picture(shown.tree->CheckImages()->image(csPartiallyChecked), Qt::white, c.drawn),
            picture(grayedImage));
    }
}

class CheckTreePainted : public ::testing::Test {
protected:
    void SetUp() override
    {
        tree.resize(300, 200);
        tree.show();
    }
    QImage paint() { return tree.viewport()->grab().toImage(); }
    // The pixel of the node's box at (x, y) of the 16 x 16 state image.
    QColor boxPixel(const QImage &painted, const TTreeNode *node, int x, int y)
    {
        return painted.pixelColor(tree.stateImageRect(node).topLeft() + QPoint(x, y));
    }
    TXPCheckTreeView tree;
};

TEST_F(CheckTreePainted, NewNodesGetAnEmptyBoxAtTheFirstPaintWithoutEvents)
{
    build(tree, "A- .B- C-");
    tree.Items().node(2)->setStateIndex(csChecked); // set before the first paint: kept
    EventLog log;
    log.attach(tree);
    EXPECT_EQ(describe(tree), "A- .B- C2");
    EXPECT_TRUE(tree.stateImageRect(tree.Items().node(0)).isNull());

    const QImage painted = paint();
    EXPECT_EQ(describe(tree), "A1 .B1 C2");
    EXPECT_EQ(log.text(), "");

    const QColor window = tree.palette().color(QPalette::Base);
    const QColor check = CheckColor(tree.palette().color(QPalette::Highlight));
    const TTreeNode *a = tree.Items().node(0);
    const TTreeNode *c = tree.Items().node(2);
    EXPECT_EQ(boxPixel(painted, a, 2, 2), QColor(192, 192, 192));
    EXPECT_EQ(boxPixel(painted, a, 11, 5), window);
    EXPECT_EQ(boxPixel(painted, c, 11, 5), check);
    EXPECT_EQ(boxPixel(painted, c, 4, 5), window);
}

TEST_F(CheckTreePainted, StatesWithoutAnImageReserveNoBoxOrAnEmptyOne)
{
    build(tree, "A0 B7 C1");
    const QImage painted = paint();
    EXPECT_EQ(describe(tree), "A0 B7 C1");
    EXPECT_TRUE(tree.stateImageRect(tree.Items().node(0)).isNull());
    const TTreeNode *b = tree.Items().node(1);
    const TTreeNode *c = tree.Items().node(2);
    ASSERT_FALSE(tree.stateImageRect(b).isNull());
    EXPECT_NE(boxPixel(painted, b, 2, 2), QColor(192, 192, 192));
    EXPECT_EQ(boxPixel(painted, c, 2, 2), QColor(192, 192, 192));
    EXPECT_EQ(boxPixel(painted, b, 2, 2), boxPixel(painted, b, 0, 0));
}

TEST_F(CheckTreePainted, HidingTheBoxesForgetsEveryStateAndTheNextPaintUnchecksAll)
{
    build(tree, "A2 .B3 ..C2 D0");
    tree.SetShowCheckImage(false);
    EXPECT_EQ(describe(tree), "A- .B- ..C- D-");
    paint();
    EXPECT_EQ(describe(tree), "A- .B- ..C- D-");

    tree.SetShowCheckImage(true);
    EXPECT_EQ(describe(tree), "A- .B- ..C- D-");
    paint();
    EXPECT_EQ(describe(tree), "A1 .B1 ..C1 D1");
}

TEST_F(CheckTreePainted, TextsAreCutOnlyWhereTheyDoNotFitTheTreesWidth)
{
    const QStringList names = { "Ёлки", "Арбузы", "Бумага", "Вино", "Игрушки", "Книги", "Молоко", "Обувь",
        "Соль", "Хлеб", "Чай", "Яблоки" };
    const QString tooLong
        = QStringLiteral("Товары для дома, сада и огорода: инструменты, удобрения и семена");
    tree.resize(305, 400);
    tree.setIndentation(19);
    // The tests' font and the screens' Tahoma (with what stands in for it) at several sizes.
    for (const QFont &font : { QApplication::font(), QFont(QStringLiteral("Tahoma"), 8),
             QFont(QStringLiteral("Tahoma"), 9), QFont(QStringLiteral("Tahoma"), 11) }) {
        SCOPED_TRACE(font.toString().toStdString());
        tree.setFont(font);
        tree.Items().clear();
        for (const QString &name : names)
            tree.Items().addRoot(name, nullptr);
        tree.Items().addChild(tree.Items().node(names.size() - 1), tooLong);
        tree.expandAll();
        const QStringList drawn = DrawnTexts::of(tree);
        ASSERT_EQ(drawn.size(), names.size() + 1);
        EXPECT_EQ(drawn.mid(0, names.size()), names);
        // The long one is cut at the tree's edge.
        const QString cut = drawn.last();
        EXPECT_TRUE(cut.endsWith(QChar(0x2026))) << cut.toStdString();
        EXPECT_TRUE(tooLong.startsWith(cut.chopped(1))) << cut.toStdString();
        const QRect text = tree.textRect(tree.Items().node(names.size()));
        EXPECT_LE(text.left() + QFontMetrics(font).horizontalAdvance(cut), tree.viewport()->width());
    }
}

TEST_F(CheckTreePainted, AHiddenTreeIsNeverPaintedSoItsNodesKeepNoState)
{
    tree.hide();
    build(tree, "A- B2");
    QApplication::processEvents();
    EXPECT_EQ(describe(tree), "A- B2");
}

} // namespace
