#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QTextStream;
class TCConnexion;

// The practice's settings file from the command line:
//   tavadmin --exporter-parametres FICHIER [--avec-utilisateurs]
//   tavadmin --comparer-parametres FICHIER
//   tavadmin --importer-parametres FICHIER [--apercu] [--supprimer-absents]

struct TDemandeParametres {
    enum class Action { Aucune, Exporter, Comparer, Importer };
    Action action = Action::Aucune;
    QString fichier;
    bool avecUtilisateurs = false;
    bool apercu = false;
    bool supprimerAbsents = false;
    QString erreur; // the command line is wrong: why
};

// Reads the switches (they are taken off the list).
TDemandeParametres ExtraireDemandeParametres(QStringList& arguments);
bool DemandeParametres(int argc, char** argv);

// The action on an open connection; its lines go to sortie. Exit code: 0 done (compare: no
// difference), 1 compare: differences, 2 nothing done (its French reason on erreurs).
int ExecuterParametresSur(TCConnexion& connexion, const TDemandeParametres& demande,
                          QTextStream& sortie, QTextStream& erreurs);

// The whole run on the station's connection, after the supervisor's password (from
// TAVADMIN_MOT_DE_PASSE_SUPERVISEUR, else asked through lireMotDePasse).
int ExecuterParametres(const TDemandeParametres& demande, QTextStream& sortie, QTextStream& erreurs,
                       const std::function<std::optional<QString>()>& lireMotDePasse);
