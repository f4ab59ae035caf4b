#include "CheckTreeFixture.h"

#include "controls/CheckTreeStrings.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace checktree;

namespace {

QByteArray save(TCustomCheckTreeView &tree)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    tree.SaveToStream(buffer);
    return buffer.data();
}

void load(TCustomCheckTreeView &tree, const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    tree.LoadFromStream(buffer);
}

QByteArray utf16(const QString &text, QStringEncoder::Encoding encoding)
{
    QStringEncoder encoder(encoding, QStringEncoder::Flag::WriteBom);
    return encoder(text);
}

TEST(CheckTreeTextForm, WritesTabsStateDigitTextAndCrLfPerNode)
{
    TXPCheckTreeView tree;
    build(tree, "A3 .B2 .C1");
    EXPECT_EQ(save(tree), QByteArray("3A\r\n\t2B\r\n\t1C\r\n"));

    TXPCheckTreeView empty;
    EXPECT_EQ(save(empty), QByteArray());
}

TEST(CheckTreeTextForm, RoundTripKeepsShapeTextsAndStates)
{
    TXPCheckTreeView tree;
    build(tree, "A0 .B1 ..C2 ...D3 .E7 F- .G-");
    tree.Items().node(1)->setText(0, QStringLiteral("Обувь \tзимняя "));

    const QByteArray bytes = save(tree);
    EXPECT_TRUE(bytes.contains(QByteArray("\t1\xCE\xE1\xF3\xE2\xFC \t")));
    TXPCheckTreeView copy;
    load(copy, bytes);
    // A node without a state yet is written as 1, the box its next paint would give it.
    tree.Items().node(5)->setStateIndex(csUnchecked);
    tree.Items().node(6)->setStateIndex(csUnchecked);
    EXPECT_EQ(describe(copy), describe(tree));
    EXPECT_EQ(save(copy), bytes);
}

TEST(CheckTreeTextForm, ReadsEveryLineLayout)
{
    struct Case {
        const char *title;
        QByteArray bytes;
        const char *tree;
    };
    const Case cases[] = {
        { "empty file", "", "" },
        { "levels 0, 1, 2, then 0", "1A\r\n\t1B\r\n\t\t1C\r\n1D\r\n", "A1 .B1 ..C1 D1" },
        { "spaces count as TABs", "1A\r\n 2B\r\n  3C\r\n\t 0D\r\n", "A1 .B2 ..C3 ..D0" },
        { "LF, CR and a last line without an end", "1A\n\t2B\r\t3C", "A1 .B2 .C3" },
        { "climbing back to a middle level", "1A\r\n\t1B\r\n\t\t1C\r\n\t\t\t1D\r\n\t2E\r\n",
            "A1 .B1 ..C1 ...D1 .E2" },
        { "an indented first line is top-level; its equal is its child", "\t1A\r\n\t2B\r\n", "A1 .B2" },
        { "any digit is stored", "9A\r\n\t7B\r\n", "A9 .B7" },
        { "UTF-8 with its mark",
            "\xEF\xBB\xBF"
            "1A\r\n\t2B\r\n",
            "A1 .B2" },
        { "UTF-16 LE with its mark", utf16("1A\r\n\t2B\r\n", QStringEncoder::Utf16LE), "A1 .B2" },
        { "UTF-16 BE with its mark", utf16("1A\r\n\t2B\r\n", QStringEncoder::Utf16BE), "A1 .B2" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        TXPCheckTreeView tree;
        build(tree, "Old2");
        load(tree, c.bytes);
        EXPECT_EQ(describe(tree), QString::fromUtf8(c.tree));
    }
}

TEST(CheckTreeTextForm, TextsWithoutMarkAreWindows1251AndKeptAsTheyStand)
{
    TXPCheckTreeView tree;
    load(tree, QByteArray("2\xCE\xE1\xF3\xE2\xFC  \t\r\n"));
    ASSERT_EQ(tree.Items().count(), 1);
    EXPECT_EQ(tree.Items().node(0)->text(0), QStringLiteral("Обувь  \t"));
    EXPECT_EQ(tree.Items().node(0)->stateIndex(), csChecked);
}

TEST(CheckTreeTextForm, BadLinesFailWithTheirErrorAndKeepTheNodesReadBefore)
{
    struct Case {
        const char *title;
        QByteArray bytes;
        QString error;
        const char *kept;
    };
    const Case cases[] = {
        { "two levels deeper", "1A\r\n\t\t2B\r\n1C\r\n", "Invalid level (2) for item \"B\"", "A1" },
        { "first line two deep, next equal", "\t\t1A\r\n\t\t2B\r\n", "Invalid level (2) for item \"B\"",
            "A1" },
        { "a letter as state", "1A\r\n\tzB\r\n", "'z' is not a valid integer value", "A1" },
        { "the state is checked before the level", "1A\r\n\t\t\tqB\r\n", "'q' is not a valid integer value",
            "A1" },
        { "an empty line", "1A\r\n\r\n1B\r\n", "'' is not a valid integer value", "A1" },
        { "indentation only", "1A\r\n\t2B\r\n\t \r\n", "'' is not a valid integer value", "A1 .B2" },
        { "a minus sign", "-1A\r\n", "'-' is not a valid integer value", "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        TXPCheckTreeView tree;
        build(tree, "Old2");
        EXPECT_EQ(errorOf<common::Error>([&] { load(tree, c.bytes); }), c.error);
        EXPECT_EQ(describe(tree), QString::fromUtf8(c.kept));
        EXPECT_TRUE(tree.updatesEnabled());
    }
}

// Read as Windows-1251, UTF-16 without its mark puts a NUL where the second line's state is.
TEST(CheckTreeTextForm, Utf16WithoutItsMarkFailsOnTheSecondLine)
{
    TXPCheckTreeView tree;
    const QString text = QStringLiteral("1Обувь\r\n\t2Сапоги\r\n");
    const QByteArray bytes(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    // The message keeps the NUL and what follows it.
    EXPECT_EQ(errorOf<EConvertError>([&] { load(tree, bytes); }),
        QStringLiteral("'") + QChar(0) + QStringLiteral("' is not a valid integer value"));
    ASSERT_EQ(tree.Items().count(), 1);
    EXPECT_EQ(tree.Items().node(0)->stateIndex(), 1);
}

TEST(CheckTreeTextForm, TenMegabytesLoadUpToTheFirstBadLine)
{
    QByteArray bytes;
    const QByteArray padding(90, 'x');
    int lines = 0;
    while (bytes.size() < 10 * 1024 * 1024) {
        bytes += "1group" + padding + "\r\n\t2sub" + padding + "\r\n\t\t1item" + padding + "\r\n";
        lines += 3;
    }
    bytes += "1\r\nbad line\r\n1never\r\n";

    TXPCheckTreeView tree;
    EXPECT_EQ(errorOf<EConvertError>([&] { load(tree, bytes); }), "'b' is not a valid integer value");
    EXPECT_EQ(tree.Items().count(), lines + 1);
    EXPECT_EQ(tree.Items().node(lines)->text(0), "");
    EXPECT_EQ(tree.Items().node(lines - 1)->level(), 2);

    TXPCheckTreeView oneLine;
    load(oneLine, "2" + QByteArray(10 * 1024 * 1024, 'y'));
    ASSERT_EQ(oneLine.Items().count(), 1);
    EXPECT_EQ(oneLine.Items().node(0)->text(0).size(), 10 * 1024 * 1024);
}

TEST(CheckTreeTextForm, FilesAreReplacedOnSaveAndMissingOnesNamed)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("tree.txt");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(1000, 'z'));
    }
    TXPCheckTreeView tree;
    build(tree, "A2 .B1");
    tree.SaveToFile(path);
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("2A\r\n\t1B\r\n"));

    TXPCheckTreeView copy;
    copy.LoadFromFile(path);
    EXPECT_EQ(describe(copy), "A2 .B1");

    // The file's name, then the system's reason.
    const QString missing = folder.filePath("missing.txt");
    const QString openError = errorOf<EStreamError>([&] { copy.LoadFromFile(missing); });
    EXPECT_TRUE(openError.startsWith("Cannot open file \"" + missing + "\". ")) << openError.toStdString();
    EXPECT_GT(openError.size(), ("Cannot open file \"" + missing + "\". ").size());
    EXPECT_EQ(describe(copy), "A2 .B1");

    const QString nowhere = folder.filePath("no/such/folder/tree.txt");
    const QString createError = errorOf<EStreamError>([&] { tree.SaveToFile(nowhere); });
    EXPECT_TRUE(createError.startsWith("Cannot create file \"" + nowhere + "\". "))
        << createError.toStdString();
}

// Takes `room` bytes, then refuses every write.
class FullDevice : public QIODevice {
public:
    explicit FullDevice(qint64 room) : m_room(room) { open(QIODevice::WriteOnly); }
    QByteArray written;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        if (size > m_room)
            return -1;
        m_room -= size;
        written.append(data, size);
        return size;
    }

private:
    qint64 m_room;
};

TEST(CheckTreeTextForm, AFailedWriteReachesTheCallerAndKeepsTheLinesWritten)
{
    TXPCheckTreeView tree;
    build(tree, "A2 .B1 C3");
    FullDevice device(8);
    EXPECT_EQ(errorOf<EStreamError>([&] { tree.SaveToStream(device); }), "Stream write error");
    EXPECT_EQ(device.written, QByteArray("2A\r\n"));
}

class CheckTreeStrings : public ::testing::Test {
protected:
    TXPCheckTreeView tree;
    TCheckTreeStrings lines { tree.Items() };
};

TEST_F(CheckTreeStrings, AddPlacesEachLineByItsIndentation)
{
    EXPECT_EQ(lines.Add("\tA"), 0); // one level too deep on an empty tree is still top-level
    EXPECT_EQ(lines.Add("\tB"), 1);
    EXPECT_EQ(lines.Add("\t\tC"), 2);
    EXPECT_EQ(lines.Add("  D"), 3);
    EXPECT_EQ(lines.Add(" E"), 4);
    EXPECT_EQ(lines.Add("F"), 5);
    EXPECT_EQ(describe(tree), "A- .B- ..C- ..D- .E- F-");
    EXPECT_EQ(lines.Get(2), "\t\tC");
    EXPECT_EQ(lines.GetCount(), 6);
}

TEST_F(CheckTreeStrings, AddRefusesLinesTwoLevelsDeeperAndSkipsCtrlZ)
{
    EXPECT_EQ(errorOf<ETreeViewError>([&] { lines.Add("\t\tA"); }), "Invalid item level assignment");
    EXPECT_EQ(lines.GetCount(), 0);

    lines.Add("A");
    lines.Add("\tB");
    EXPECT_EQ(lines.Add(QString(QChar(0x1A))), 2);
    EXPECT_EQ(lines.GetCount(), 2);
    EXPECT_THROW(lines.Add("\t\t\tC"), ETreeViewError);
    EXPECT_EQ(lines.Add(QString(QChar(0x1A)) + "x"), 2);
    EXPECT_EQ(describe(tree), "A- .B- \x1Ax-");

    // With an object, the skipped line has no node to carry it.
    TTreeViewData data;
    EXPECT_EQ(
        errorOf<ETreeViewError>([&] { lines.AddObject(QString(QChar(0x1A)), &data); }), "Invalid index");
    EXPECT_EQ(lines.AddObject("\tC", &data), 3);
    EXPECT_EQ(describe(tree), "A- .B- \x1Ax- .C-");
    EXPECT_EQ(lines.GetObject(3), &data);
}

TEST_F(CheckTreeStrings, ListOperationsWorkOnTheNodes)
{
    build(tree, "A1 .B2 ..C1 D3");
    TTreeViewData data;
    lines.PutObject(1, &data);
    EXPECT_EQ(lines.GetObject(1), &data);
    EXPECT_EQ(tree.Items().node(1)->treeData(), &data);

    lines.Insert(1, "\tX");
    EXPECT_EQ(describe(tree), "A1 .\tX- .B2 ..C1 D3");
    lines.Delete(2);
    EXPECT_EQ(describe(tree), "A1 .\tX- D3");

    for (const auto &operation :
        std::vector<std::function<void()>> { [&] { lines.Get(3); }, [&] { lines.Insert(3, "Y"); },
            [&] { lines.Delete(-1); }, [&] { lines.GetObject(3); }, [&] { lines.PutObject(3, nullptr); } })
        EXPECT_EQ(errorOf<ETreeViewError>(operation), "Invalid index");

    lines.SetText("1A\n\t2B\n");
    EXPECT_EQ(describe(tree), "1A- .2B-");
    lines.Clear();
    EXPECT_EQ(lines.GetCount(), 0);
}

} // namespace
