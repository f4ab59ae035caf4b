#include "common/Error.h"
#include "controls/XPCheckTreeView.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

// The check tree's text form, as a file saved by hand or cut off may hold it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    TXPCheckTreeView tree;
    try {
        tree.LoadFromStream(in);
    } catch (const common::Error &) {
        return 0;
    }
    QByteArray saved;
    QBuffer out(&saved);
    out.open(QIODevice::WriteOnly);
    tree.SaveToStream(out);
    return 0;
}
