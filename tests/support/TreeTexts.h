#pragma once

#include "controls/TreeNodes.h"

#include <QStringList>

// The texts of a check tree's nodes in display order.
inline QStringList nodeTextsOf(const TTreeNodes &nodes)
{
    QStringList texts;
    for (int i = 0; i < nodes.count(); ++i)
        texts << nodes.node(i)->text(0);
    return texts;
}
