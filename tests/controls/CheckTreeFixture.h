#pragma once

#include "controls/XPCheckTreeView.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <ostream>

// Readable QStrings in failure messages.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

// Trees written compactly: "R3 .A2 ..C1" is a top-level R in state 3 with a child A in state 2
// and a grandchild C in state 1. One dot per level; the last character is the state digit,
// or "-" for a node without a state yet.
namespace checktree {

inline void build(TCustomCheckTreeView &tree, const QString &description)
{
    QList<TTreeNode *> lastAtLevel;
    for (const QString &token : description.split(u' ', Qt::SkipEmptyParts)) {
        int level = 0;
        while (token.at(level) == u'.')
            ++level;
        const QString name = token.mid(level, token.size() - level - 1);
        const QChar state = token.back();
        TTreeNode *parent = level > 0 ? lastAtLevel.at(level - 1) : nullptr;
        TTreeNode *node = tree.Items().addChild(parent, name);
        node->setStateIndex(state == u'-' ? -1 : state.digitValue());
        lastAtLevel.resize(level);
        lastAtLevel.append(node);
    }
}

inline QString describe(const TCustomCheckTreeView &tree)
{
    QStringList tokens;
    for (int index = 0; index < tree.Items().count(); ++index) {
        const TTreeNode *node = tree.Items().node(index);
        const int state = node->stateIndex();
        tokens << QString(node->level(), u'.') + node->text(0)
                + (state == -1 ? QStringLiteral("-") : QString::number(state));
    }
    return tokens.join(u' ');
}

inline TTreeNode *find(const TCustomCheckTreeView &tree, const QString &text)
{
    for (int index = 0; index < tree.Items().count(); ++index)
        if (tree.Items().node(index)->text(0) == text)
            return tree.Items().node(index);
    return nullptr;
}

// Records the tree's events: "?A2" asked, "!A2" told, "U" after a cascade to the children.
// Nodes named in `vetoes` refuse every change.
struct EventLog {
    QStringList events;
    QSet<QString> vetoes;

    void attach(TCustomCheckTreeView &tree)
    {
        tree.OnStateChanging
            = [this](TCustomCheckTreeView *, TTreeNode *node, TCheckState state, bool &allow) {
                  events << QStringLiteral("?%1%2").arg(node->text(0)).arg(int(state));
                  if (vetoes.contains(node->text(0)))
                      allow = false;
              };
        tree.OnStateChange = [this](TCustomCheckTreeView *, TTreeNode *node, TCheckState state) {
            events << QStringLiteral("!%1%2").arg(node->text(0)).arg(int(state));
        };
        tree.OnUpdateChildren = [this](TCustomCheckTreeView *) { events << QStringLiteral("U"); };
    }
    QString text() const { return events.join(u' '); }
};

// The message of the Error that action raises; "no error" when it raises none.
template <typename Error> QString errorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const Error &error) {
        return error.message();
    }
    return QStringLiteral("no error");
}

} // namespace checktree
