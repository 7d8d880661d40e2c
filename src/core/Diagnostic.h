#pragma once

#include <QStringList>

class TCCnxParam;

// The station check: what the station's configuration gives, one "Nom : valeur" line each,
// ending with whether the parameters let the program start. complet is set to that answer.
QStringList RapportStation(TCCnxParam& p, bool& complet);

class TCConnexion;

// The database part of the station check: connects without asking anything, then reports the
// server family, the server's version, the client library and the tables of the program's
// schema that the database lacks. connecte is set when the connection opened.
QStringList RapportBase(TCConnexion& connexion, bool& connecte);

// The indexes the program relies on (every code_patient, the codes the pages filter on) that the
// connected database lacks: a count, then one line each.
QStringList RapportIndex(TCConnexion& connexion);

// Whether the database keeps the history of changes: "Historique des modifications : tenu", or
// "non tenu" with what is missing.
QString LigneHistorique(TCConnexion& connexion);
