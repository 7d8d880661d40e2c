#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QTextStream;
class TCConnexion;
class TCMedecins;

// The batch merge of the command line: "--fusionner SOURCE CIBLE", "--fusionner-liste FICHIER"
// (one "source;cible" pair a line), "--apercu" to print what each merge would do.

struct TPaireFusion {
    int ligne = 0; // line of the file (0 for the command line)
    int source = 0;
    int cible = 0;
};

struct TDemandeFusionLot {
    bool demandee = false; // one of the two switches is on the command line
    bool apercu = false;
    QString fichier; // "--fusionner-liste"
    QList<TPaireFusion> paires;
    QString erreur; // the command line is wrong: why
};

// Reads the batch-merge switches (they are taken off the list).
TDemandeFusionLot ExtraireDemandeFusion(QStringList& arguments);
bool DemandeFusionLot(int argc, char** argv);

// The pairs of a list: blank lines are skipped, a pair already listed is skipped with a note;
// a line that is not two whole numbers separated by ";" is an error. False when there is one
// (every error is in erreurs, the run must not start).
bool LirePairesFusion(const QString& texte, QList<TPaireFusion>& paires, QStringList& notes,
                      QStringList& erreurs);

// Merges (or previews) each pair in its own unit of work; a pair that fails is reported with its
// step and the run goes on. Returns the number of pairs that failed.
int FusionnerPaires(TCConnexion& connexion, const QList<TPaireFusion>& paires, bool apercu,
                    QTextStream& sortie);

// The whole batch run on the station's connection: the supervisor password (from the
// environment variable TAVADMIN_MOT_DE_PASSE_SUPERVISEUR, else asked through lireMotDePasse),
// then the pairs. Exit code: 0 when every pair merged, 1 when one failed, 2 when nothing ran.
int ExecuterFusionLot(const TDemandeFusionLot& demande, QTextStream& sortie, QTextStream& erreurs,
                      const std::function<std::optional<QString>()>& lireMotDePasse);

// Reads a password on the terminal without echoing it; nothing without a terminal.
std::optional<QString> LireMotDePasseTerminal(const QString& invite);
