#pragma once

#include <QString>

#include <optional>

// The SQL Server password lives in the operating system's credential store, one entry per
// installation (executable folder); config.ini never holds it in the clear.
namespace common {

// The stored password, or nothing when the store holds none or cannot be reached. A
// password kept for this run (see storePassword) comes first.
std::optional<QString> readStoredPassword();

// Puts the password into the credential store. False when no store is available: the
// password is then kept in this process only, and readStoredPassword returns it until the
// program ends.
bool storePassword(const QString &password);

// Forgets the password: the one kept for this run, and the store's entry when this run has
// seen the store hold one (read or stored). The store is not asked otherwise.
void removeStoredPassword();

} // namespace common
