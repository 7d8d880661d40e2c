#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QIODevice;
class QTextStream;
class TCConnexion;

// "tavadmin --historique [--depuis AAAA-MM-JJ] [--jusqu-au AAAA-MM-JJ] [--csv]": the history of
// the changes without a window, newest first, as text lines or as the page's CSV export.

struct TDemandeHistorique {
    bool demandee = false; // "--historique" is on the command line
    QDate depuis;
    QDate jusqua;
    bool csv = false;
    QString erreur; // the command line is wrong: why
};

// Reads the switches (they are taken off the list). "--depuis", "--jusqu-au" and "--csv" go
// with "--historique" only.
TDemandeHistorique ExtraireDemandeHistorique(QStringList& arguments);
bool DemandeHistorique(int argc, char** argv);

// Writes the history the request keeps on sortie (UTF-8): the text lines of each change, or the
// CSV with its byte-order mark. 0, or 1 when the history's table is not in the database.
int AfficherHistorique(TCConnexion& connexion, const TDemandeHistorique& demande, QIODevice& sortie,
                       QTextStream& erreurs);

// The whole run on the station's connection: the supervisor password (from the environment
// variable TAVADMIN_MOT_DE_PASSE_SUPERVISEUR, else asked through lireMotDePasse), then the
// history. Exit code: 0, 1 without the history's table, 2 when nothing could be shown (bad
// command line, no connection, password refused).
int ExecuterHistorique(const TDemandeHistorique& demande, QIODevice& sortie, QTextStream& erreurs,
                       const std::function<std::optional<QString>()>& lireMotDePasse);
