#pragma once

#include "exportscreen/GroupTreeBuilder.h"
#include "microinvest/ConnectionTarget.h"

#include <QString>

class QObject;
class TFrame11;
namespace store {
class LocalConnection;
}

namespace exportscreen {

// What the export screen takes from config.ini when it opens.
struct ExportSettings {
    bool microinvestOn = false; // LableFromat2
    microinvest::ConnectionFields fields; // LableFromat4 to 7, the password from the credential store
    GroupTreeChoice groupTree; // LableFromat13, LableFromat12

    // Everything empty and the switch off when the folder holds no config.ini. The password
    // is asked for only when the exchange is switched on.
    static ExportSettings read(const QString &folder);
};

// The MicroinvestConnectionString in the four pieces the screen keeps in hidden labels.
// It holds the password: never show or log it.
struct MicroinvestConnectionText {
    QString passwordPart;
    QString userPart;
    QString databasePart;
    QString serverPart;

    static MicroinvestConnectionText of(const microinvest::ConnectionFields &fields);
    QString whole() const;
};

// Fills a freshly placed export screen: the settings, the lists, the grid from Marking.mdb,
// the Microinvest part when switched on, and the counters. A failed step shows its message
// and ends the filling; what was filled before stays and the counters keep their start texts.
class ExportOpener {
public:
    // The tree's data objects go to `dataOwner` (the main window), so they outlive the screen.
    ExportOpener(TFrame11 &screen, store::LocalConnection &connection, QObject &dataOwner);

    void run();

private:
    void fillLists(bool microinvestOn);
    void resetGrid();
    // False after "Ошибка запроса!".
    bool readLocalDatabase();
    // False after the failure's message.
    bool readMicroinvest(const ExportSettings &settings);
    void showCounters();

    TFrame11 &m_screen;
    store::LocalConnection &m_connection;
    QObject &m_dataOwner;
};

} // namespace exportscreen
