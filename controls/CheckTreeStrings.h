#pragma once

#include "controls/TreeNodes.h"

#include <QIODevice>
#include <QString>

// The lines of a check tree, one per node in display order; used by the tree's save and load.
// It owns nothing: it works on the tree's node list directly.
//
// The text form: one TAB per level, the state digit, the text, CR LF, in Windows-1251.
// A node whose state is not a single digit (-1 "no state yet") is written as 1, the empty
// box that the next paint would give it, so that the file always reads back.
class TCheckTreeStrings {
public:
    explicit TCheckTreeStrings(TTreeNodes &owner) : fOwner(owner) { }

    TTreeNodes &Owner() const { return fOwner; }

    // A TAB per level, then the node's text (no state).
    QString Get(int index) const;
    int GetCount() const { return fOwner.count(); }
    TTreeViewData *GetObject(int index) const;
    void PutObject(int index, TTreeViewData *object);
    void Clear() { fOwner.clear(); }
    // Removes the node with that absolute index, with its subtree.
    void Delete(int index);
    // A node with text S as it stands, placed before the node with that absolute index.
    void Insert(int index, const QString &S);
    // A node at the level S's indentation gives; returns its absolute index.
    int Add(const QString &S);
    int AddObject(const QString &S, TTreeViewData *object);
    // Clears the tree and adds one node per line through Add.
    void SetText(const QString &text);

    void BeginUpdate() { fOwner.beginUpdate(); }
    void EndUpdate() { fOwner.endUpdate(); }

    void SaveTreeToStream(QIODevice &stream);
    void LoadTreeFromStream(QIODevice &stream);

private:
    TTreeNodes &fOwner;
};

// Skips the leading TABs and spaces of line, each one level; returns where the rest begins.
qsizetype GetBufStart(const QString &line, int &level);
