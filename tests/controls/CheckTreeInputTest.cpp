/*
 * Tests how TXPCheckTreeView turns mouse and keyboard input into toggles. ShownTree builds a
 * shown, expanded tree R with children A, B and " sp", optionally with a square image of the given
 * width, paints it once and selects A; it sends raw events straight to the viewport or the tree. A
 * left press in the state-image zone of the current node arms a toggle, which a later left release
 * performs while that node is still current. Space toggles on its release.
 */
#include "CheckTreeFixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include <gtest/gtest.h>

using namespace checktree;

namespace {

// A shown tree "R .A .B . sp", expanded and painted once (every node unchecked), A selected.
class ShownTree {
public:
    // icons is declared before tree, so it is built first and destroyed after the tree that holds
    // a pointer to it through SetImages.
    explicit ShownTree(int imageWidth = 0) : icons(imageWidth, imageWidth)
    {
        tree.resize(300, 200);
        tree.setIndentation(19);
        build(tree, "R- .A- .B-");
        tree.Items().addChild(find(tree, "R"), " sp");
        if (imageWidth > 0) {
            QImage picture(imageWidth, imageWidth, QImage::Format_RGB32);
            picture.fill(Qt::darkGreen);
            icons.add(picture);
            tree.SetImages(&icons);
        }
        tree.expandAll();
        tree.show();
        // Forces a paint now instead of waiting for the event loop, since the tests start from the
        // states the first paint gives.
        tree.viewport()->grab();
        a = find(tree, "A");
        tree.setCurrentItem(a);
    }

    void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        // Qt reports the buttons still held: none on a release, the pressed button otherwise.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
        QMouseEvent event(type, at, tree.viewport()->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(tree.viewport(), &event);
    }
    void click(QPoint at)
    {
        mouse(QEvent::MouseButtonPress, at);
        mouse(QEvent::MouseButtonRelease, at);
    }
    void key(QEvent::Type type, int key, const QString &text, bool autoRepeat = false)
    {
        QKeyEvent event(type, key, Qt::NoModifier, text, autoRepeat);
        QApplication::sendEvent(&tree, &event);
    }

    // Centre of A's state image, inside the arming zone.
    QPoint onBox() const { return tree.stateImageRect(a).center(); }
    QPoint onText() const { return tree.textRect(a).center(); }
    // A point off the viewport, over no node.
    QPoint outside() const { return { -5, -5 }; }

    TImageList icons;
    TXPCheckTreeView tree;
    TTreeNode *a = nullptr;
};

struct ZoneCase {
    int imageWidth;
    int dx; // from the left edge of the text
    // Whether a click there toggles A from unchecked to checked.
    bool arms;
};

void PrintTo(const ZoneCase &c, std::ostream *out)
{
    *out << "image width " << c.imageWidth << ", text left " << c.dx << (c.arms ? ": arms" : ": no");
}

class CheckTreeHitZone : public ::testing::TestWithParam<ZoneCase> { };

TEST_P(CheckTreeHitZone, PressArmsOnlyInTheStateImageColumn)
{
    const ZoneCase &c = GetParam();
    ShownTree shown(c.imageWidth);
    const QRect R = shown.tree.textRect(shown.a);
    ASSERT_TRUE(R.isValid());
    // Checks the layout the zone is measured from: the state image ends exactly imageWidth pixels
    // before the text.
    EXPECT_EQ(shown.tree.stateImageRect(shown.a).right() + 1 + c.imageWidth, R.left());

    // With no image the zone is -16 < dx <= 0 from the text's left edge, so -15 and 0 arm while
    // -16 and 1 don't; a 20-pixel image shifts it to -36 < dx <= -20.
    shown.click({ R.left() + c.dx, R.center().y() });
    EXPECT_EQ(shown.a->stateIndex(), c.arms ? csChecked : csUnchecked);
    EXPECT_EQ(shown.tree.currentItem(), shown.a);
}

// The zone is R.Left - 16 - W < X <= R.Left - W.
INSTANTIATE_TEST_SUITE_P(Pixels, CheckTreeHitZone,
    ::testing::Values(ZoneCase { 0, -16, false }, ZoneCase { 0, -15, true }, ZoneCase { 0, -8, true },
        ZoneCase { 0, 0, true }, ZoneCase { 0, 1, false }, ZoneCase { 20, -36, false },
        ZoneCase { 20, -35, true }, ZoneCase { 20, -20, true }, ZoneCase { 20, -19, false },
        ZoneCase { 20, 5, false }));

// The text rectangle's bottom edge counts as in: below the last node, its first empty pixel
// row still arms it, the next one does not.
TEST(CheckTreeMouse, TheRowJustBelowTheLastNodeStillArmsIt)
{
    // R.top() + R.height() is one past QRect::bottom(), so below = 0 is the first pixel row under
    // the text.
    for (const auto &[below, arms] : { std::pair { 0, true }, std::pair { 1, false } }) {
        SCOPED_TRACE(below);
        ShownTree shown;
        // lastNode is " sp", the last node in display order.
        TTreeNode *last = shown.tree.Items().lastNode();
        shown.tree.setCurrentItem(last);
        const QRect R = shown.tree.textRect(last);
        shown.click({ R.left() - 8, R.top() + R.height() + below });
        EXPECT_EQ(shown.tree.currentItem(), last);
        EXPECT_EQ(last->stateIndex(), arms ? csChecked : csUnchecked);
    }
}

TEST(CheckTreeMouse, ReleaseOutsideKeepsTheArmUntilAReleaseInside)
{
    ShownTree shown;
    shown.mouse(QEvent::MouseButtonPress, shown.onBox());
    // A release over no node neither toggles nor clears the arm.
    shown.mouse(QEvent::MouseButtonRelease, shown.outside());
    EXPECT_EQ(shown.a->stateIndex(), csUnchecked);

    // A release over A's text, outside the box zone, still performs the armed toggle.
    shown.mouse(QEvent::MouseButtonRelease, shown.onText());
    EXPECT_EQ(shown.a->stateIndex(), csChecked);

    // The toggle cleared the arm.
    shown.click(shown.onText());
    // The new press on the text doesn't arm, so A stays checked.
    EXPECT_EQ(shown.a->stateIndex(), csChecked);
}

TEST(CheckTreeMouse, APressElsewhereLeavesTheArmSet)
{
    ShownTree shown;
    shown.mouse(QEvent::MouseButtonPress, shown.onBox());
    shown.mouse(QEvent::MouseButtonRelease, shown.outside());
    // This press is outside the zone and doesn't arm again; its release performs the arm left over
    // from the first press.
    shown.click(shown.onText());
    EXPECT_EQ(shown.a->stateIndex(), csChecked);
}

TEST(CheckTreeMouse, RightButtonNeitherArmsNorToggles)
{
    ShownTree shown;
    shown.mouse(QEvent::MouseButtonPress, shown.onBox(), Qt::RightButton);
    // A right press doesn't arm, so the left release has nothing to toggle.
    shown.mouse(QEvent::MouseButtonRelease, shown.onBox(), Qt::LeftButton);
    EXPECT_EQ(shown.a->stateIndex(), csUnchecked);

    shown.mouse(QEvent::MouseButtonPress, shown.onBox());
    // A left press arms, but a right release doesn't perform the toggle.
    shown.mouse(QEvent::MouseButtonRelease, shown.onBox(), Qt::RightButton);
    EXPECT_EQ(shown.a->stateIndex(), csUnchecked);
}

TEST(CheckTreeMouse, AnotherNodeSelectedBeforeTheReleaseToggleNothing)
{
    ShownTree shown;
    shown.mouse(QEvent::MouseButtonPress, shown.onBox());
    // Making B current before the release cancels A's toggle, and B isn't toggled either.
    shown.tree.setCurrentItem(find(shown.tree, "B"));
    shown.mouse(QEvent::MouseButtonRelease, shown.onBox());
    EXPECT_EQ(describe(shown.tree), "R1 .A1 .B1 . sp1");
}

TEST(CheckTreeMouse, DoubleClickOnTheBoxTogglesTwice)
{
    ShownTree shown;
    shown.click(shown.onBox());
    EXPECT_EQ(shown.a->stateIndex(), csChecked);
    // The double-click event arms like a press in the zone, so its release makes the second
    // toggle.
    shown.mouse(QEvent::MouseButtonDblClick, shown.onBox());
    shown.mouse(QEvent::MouseButtonRelease, shown.onBox());
    EXPECT_EQ(shown.a->stateIndex(), csUnchecked);
}

TEST(CheckTreeKeyboard, SpaceTogglesOnReleaseAndItsCharacterIsSwallowed)
{
    ShownTree shown;
    shown.tree.clearSelection();
    shown.key(QEvent::KeyPress, Qt::Key_Space, " ");
    EXPECT_EQ(shown.a->stateIndex(), csUnchecked);
    // Neither selected nor searched for the node " sp".
    EXPECT_TRUE(shown.tree.selectedItems().isEmpty());
    EXPECT_EQ(shown.tree.currentItem(), shown.a);

    shown.key(QEvent::KeyRelease, Qt::Key_Space, " ");
    // R becomes 3 because A is checked while B and " sp" stay unchecked.
    EXPECT_EQ(describe(shown.tree), "R3 .A2 .B1 . sp1");
}

TEST(CheckTreeKeyboard, HoldingSpaceTogglesOncePerRelease)
{
    ShownTree shown;
    shown.key(QEvent::KeyPress, Qt::Key_Space, " ");
    for (int repeat = 0; repeat < 3; ++repeat) {
        // The auto-repeated release and press pairs do nothing; only the final real release
        // toggles, once.
        shown.key(QEvent::KeyRelease, Qt::Key_Space, " ", true);
        shown.key(QEvent::KeyPress, Qt::Key_Space, " ", true);
    }
    shown.key(QEvent::KeyRelease, Qt::Key_Space, " ");
    EXPECT_EQ(shown.a->stateIndex(), csChecked);
}

TEST(CheckTreeKeyboard, SpaceDoesNothingWhileATextIsEditedOrNothingIsSelected)
{
    ShownTree shown;
    shown.tree.SetReadOnly(false);
    // Editing needs a writable tree; finding the line edit confirms an editor is open.
    shown.tree.editItem(shown.a);
    ASSERT_NE(shown.tree.findChild<QLineEdit *>(), nullptr);
    shown.key(QEvent::KeyRelease, Qt::Key_Space, " ");
    EXPECT_EQ(shown.a->stateIndex(), csUnchecked);
    shown.tree.closePersistentEditor(shown.a);

    ShownTree unselected;
    // With no current node, the release has nothing to toggle.
    unselected.tree.setCurrentItem(nullptr);
    unselected.key(QEvent::KeyRelease, Qt::Key_Space, " ");
    EXPECT_EQ(describe(unselected.tree), "R1 .A1 .B1 . sp1");
}

TEST(CheckTreeKeyboard, OtherCharactersReachTheTreeView)
{
    ShownTree shown;
    // Other keys still reach keyboard search: "b" moves to B.
    shown.key(QEvent::KeyPress, Qt::Key_B, "b");
    EXPECT_EQ(shown.tree.currentItem(), find(shown.tree, "B"));
}

} // namespace
