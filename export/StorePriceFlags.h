#pragma once

#include "export/PriceFlags.h"
#include "store/MarkStore.h"

namespace exporting {

// The in-circulation flag written through the store on the screen's open connection, each
// group of writes in one transaction. A run's groups are many and small: the log is copied
// into the file once, when the flags go.
class StorePriceFlags final : public PriceFlags {
public:
    explicit StorePriceFlags(const store::LocalConnection &connection) : m_store(connection)
    {
        m_store.holdForGroupRun(true);
    }
    ~StorePriceFlags() override { m_store.holdForGroupRun(false); }
    StorePriceFlags(const StorePriceFlags &) = delete;
    StorePriceFlags &operator=(const StorePriceFlags &) = delete;

    bool beginGroup() override { return m_store.beginGroup(); }
    bool setInCirculation(const QString &id) override { return m_store.setIntroduced(id); }
    qsizetype setAllInCirculation(const QStringList &ids) override { return m_store.setIntroduced(ids); }
    bool commitGroup() override { return m_store.commitGroup(); }
    void rollbackGroup() override { m_store.rollbackGroup(); }

private:
    store::MarkStore m_store;
};

} // namespace exporting
