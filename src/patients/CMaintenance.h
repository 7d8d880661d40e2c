#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QObject;
class TCConnexion;
class TCLocaleOption;

// The support service's maintenance: unlocking the page, and the repair of the Firebird
// generators that give new rows their keys, after rows were loaded without drawing them.
namespace Maintenance {
// True when the text typed is exactly the unlock code of the station's setting (compared in
// constant time; an empty setting unlocks nothing).
bool CodeDeblocageValide(TCLocaleOption& options, const QString& saisi);

// Each table's generator "G" + table set to the table's highest key, for the tables of the
// database given in order. Names holding "$" (the server's own) and tables without a generator
// are passed over; a table without primary key is reported and passed over; other errors ask
// whether to go on. Every name is checked against the database's metadata before it is used.
// progression(done, total) after each table. Returns false on a database that is not Firebird,
// after saying so and changing nothing. A run that is ending (Application::arretDemande) stops
// it before its next generator is set, with EOperationAnnulee; the generators already set stay
// (each is set for itself, outside any unit of work, and only ever to a key already used).
bool CorrigerGenerateurs(TCConnexion& connexion, const QObject* proprietaire,
                         const QStringList& tables,
                         const std::function<void(int, int)>& progression = {});
// The same over every table of the database (GetTableNames), then "Traitement terminé".
bool CorrigerGenerateurs(TCConnexion& connexion, const QObject* proprietaire,
                         const std::function<void(int, int)>& progression = {});
} // namespace Maintenance
