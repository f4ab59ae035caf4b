#pragma once

#include "export/PriceFlags.h"
#include "store/MarkStore.h"

namespace exporting {

// The in-circulation flag written through the store on the screen's open connection, each
// group of writes in one transaction.
class StorePriceFlags final : public PriceFlags {
public:
    explicit StorePriceFlags(const store::LocalConnection &connection) : m_store(connection) { }

    bool beginGroup() override { return m_store.beginGroup(); }
    bool setInCirculation(const QString &id) override { return m_store.setIntroduced(id); }
    qsizetype setAllInCirculation(const QStringList &ids) override { return m_store.setIntroduced(ids); }
    bool commitGroup() override { return m_store.commitGroup(); }
    void rollbackGroup() override { m_store.rollbackGroup(); }

private:
    store::MarkStore m_store;
};

} // namespace exporting
