/*
 * Reads and writes a check tree as indented lines through its node list. The indentation gives
 * each line's level. Add and the loader find the parent by climbing from the last node placed, so
 * lines must come in display order and may go at most one level deeper than the line before. Save
 * writes each node in display order as tabs, a state digit and the text.
 */
#include "controls/CheckTreeStrings.h"

#include "common/TextCodec.h"
#include "controls/TreeViewErrors.h"

#include <QScopeGuard>

namespace {

QChar stateDigit(int stateIndex)
{
    // Any state outside 0 to 9, such as -1, is written as 1.
    return stateIndex >= 0 && stateIndex <= 9 ? QChar(u'0' + stateIndex) : QChar(u'1');
}

bool startsWithByteOrderMark(const QByteArray &bytes)
{
    return bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
}

QString decodeTextForm(const QByteArray &bytes)
{
    // Without a mark the bytes are read as Windows-1251 even when they would be valid UTF-8, the
    // same form SaveTreeToStream writes.
    return startsWithByteOrderMark(bytes) ? common::decodeTextFile(bytes) : common::decodeAnsi(bytes);
}

// The parent of a node at level `level` read right after `previous` (null for top-level).
TTreeNode *parentForLevel(TTreeNode *previous, int level, const QString &text)
{
    if (!previous)
        return nullptr;
    const int previousLevel = previous->level();
    if (level == previousLevel)
        return previous->parentNode();
    if (level == previousLevel + 1)
        return previous;
    if (level < previousLevel) {
        // Example: previous at level 3 and the new node at 1. ancestor starts at level 2, the loop
        // climbs once to level 1, and its parent, at level 0, is returned.
        TTreeNode *ancestor = previous->parentNode();
        for (int ancestorLevel = previousLevel - 1; ancestorLevel > level; --ancestorLevel)
            ancestor = ancestor->parentNode();
        return ancestor->parentNode();
    }
    // Reached only when the level goes more than one deeper than the previous line.
    throw ETreeViewError(QStringLiteral("Invalid level (%1) for item \"%2\"").arg(level).arg(text));
}

} // namespace

qsizetype GetBufStart(const QString &line, int &level)
{
    qsizetype at = 0;
    // Tabs and spaces each count one level, in any mix.
    while (at < line.size() && (line.at(at) == u'\t' || line.at(at) == u' ')) {
        ++at;
        ++level;
    }
    return at;
}

QString TCheckTreeStrings::Get(int index) const
{
    const TTreeNode *node = fOwner.node(index);
    return QString(node->level(), u'\t') + node->text(0);
}

TTreeViewData *TCheckTreeStrings::GetObject(int index) const
{
    return fOwner.node(index)->treeData();
}

void TCheckTreeStrings::PutObject(int index, TTreeViewData *object)
{
    fOwner.node(index)->setTreeData(object);
}

void TCheckTreeStrings::Delete(int index)
{
    fOwner.remove(fOwner.node(index));
}

void TCheckTreeStrings::Insert(int index, const QString &S)
{
    fOwner.insertBefore(fOwner.node(index), S);
}

int TCheckTreeStrings::Add(const QString &S)
{
    const int countBefore = fOwner.count();
    // A line holding only the Ctrl-Z character (0x1A) adds no node. The count is returned as if it
    // were an index.
    if (S.size() == 1 && S.at(0) == QChar(0x1A))
        return countBefore;
    int level = 0;
    const QString text = S.mid(GetBufStart(S, level));
    TTreeNode *last = fOwner.lastNode();
    // With no last node, lastLevel is 0, so level 1 passes the check and the node becomes a root,
    // while level 2 or more throws.
    const int lastLevel = last ? last->level() : 0;
    TTreeNode *parent = last;
    if (!last || level > lastLevel) {
        if (level - lastLevel > 1)
            throw ETreeViewError(QStringLiteral("Invalid item level assignment"));
    } else {
        // Climbs lastLevel - level + 1 parents. Example: last at 2 and new at 2 gives one climb,
        // to last's parent; new at 0 gives three, reaching null, so the node becomes a root.
        for (int climb = lastLevel - level + 1; climb > 0 && parent; --climb)
            parent = parent->parentNode();
    }
    fOwner.addChild(parent, text);
    // The new node is the last child of last or of one of its ancestors, so it ends the display
    // order and its index is the count before.
    return countBefore;
}

// A skipped Ctrl-Z line has no node, so its object fails with "Invalid index".
int TCheckTreeStrings::AddObject(const QString &S, TTreeViewData *object)
{
    const int index = Add(S);
    PutObject(index, object);
    return index;
}

void TCheckTreeStrings::SetText(const QString &text)
{
    BeginUpdate();
    // The guard ends the update even when Add throws on a bad level.
    auto done = qScopeGuard([this] { EndUpdate(); });
    Clear();
    for (const QString &line : common::splitLines(text))
        Add(line);
}

void TCheckTreeStrings::SaveTreeToStream(QIODevice &stream)
{
    const int count = fOwner.count();
    for (int index = 0; index < count; ++index) {
        const TTreeNode *node = fOwner.node(index);
        const QString line = QString(node->level(), u'\t') + stateDigit(node->stateIndex()) + node->text(0)
            + QStringLiteral("\r\n");
        const QByteArray bytes = common::encodeAnsi(line);
        // A short write counts as a failure.
        if (stream.write(bytes) != bytes.size())
            throw EStreamError(QStringLiteral("Stream write error"));
    }
}

void TCheckTreeStrings::LoadTreeFromStream(QIODevice &stream)
{
    BeginUpdate();
    auto done = qScopeGuard([this] { EndUpdate(); });
    Clear();
    TTreeNode *previous = nullptr;
    for (const QString &line : common::splitLines(decodeTextForm(stream.readAll()))) {
        int level = 0;
        const qsizetype stateAt = GetBufStart(line, level);
        // An empty or all-indent line gives a null QChar, which fails the digit test below.
        const QChar state = stateAt < line.size() ? line.at(stateAt) : QChar();
        if (state < u'0' || state > u'9')
            throw EConvertError(
                QStringLiteral("'%1' is not a valid integer value").arg(line.mid(stateAt, 1)));
        const QString text = line.mid(stateAt + 1);
        // previous is the node just loaded, so each line's parent is found from the one before it.
        previous = fOwner.addChild(parentForLevel(previous, level, text), text);
        previous->setStateIndex(state.unicode() - u'0');
    }
}
