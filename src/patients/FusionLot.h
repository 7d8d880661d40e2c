#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QTextStream;
class TCConnexion;
class TCMedecins;
class TContexte;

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

// The largest list file read, in bytes (see FusionLot.cpp).
extern const qint64 TailleMaxListeFusion;
// A bad line is quoted up to this many characters, then "…".
extern const int LongueurCitationLigne;

// The pairs of a list: blank lines are skipped, a pair already listed is skipped with a note;
// a line that is not two whole numbers separated by ";" is an error. False when there is one
// (every error is in erreurs, the run must not start).
bool LirePairesFusion(const QString& texte, QList<TPaireFusion>& paires, QStringList& notes,
                      QStringList& erreurs);

// True once the run has been asked to stop (SIGTERM, SIGINT, SIGHUP through the caller's guard,
// which reports to Application): pending events are delivered first. The batch asks before each
// pair and before each step of a merge; a merge asked to stop rolls its unit back.
bool ArretFusionDemande();

// Merges (or previews, with the same checks and the same refusals) each pair in its own unit of
// work; a pair that fails is reported with its step and the run goes on. A stop request ends
// the run: the pair in progress is rolled back and nothing more is tried. Returns the number of
// pairs that failed.
int FusionnerPaires(TCConnexion& connexion, const QList<TPaireFusion>& paires, bool apercu,
                    QTextStream& sortie);

// The whole batch run on the station's connection: the supervisor password (from the
// environment variable TAVADMIN_MOT_DE_PASSE_SUPERVISEUR, else asked through lireMotDePasse),
// then the pairs. Exit code: 0 when every pair merged, 1 when one failed, 2 when nothing ran,
// 128 + the signal's number when a signal stopped the run. apresConnexion runs once the database
// is open (the embedded Firebird engine has just put its own signal handlers in place).
int ExecuterFusionLot(const TDemandeFusionLot& demande, QTextStream& sortie, QTextStream& erreurs,
                      const std::function<std::optional<QString>()>& lireMotDePasse,
                      const std::function<void()>& apresConnexion = {});

// Reads a password on the terminal without echoing it; nothing without a terminal, at the end
// of the input, or when the run is asked to stop while it waits.
std::optional<QString> LireMotDePasseTerminal(const QString& invite);

// The command-line runs that need the supervisor (the merge, the history): connects to the
// station's base, then takes the supervisor's password from TAVADMIN_MOT_DE_PASSE_SUPERVISEUR or
// lireMotDePasse. False after a French message on erreurs, which ends with sansSuite (what was
// not done) when the password is missing or wrong.
bool ConnecterLigneCommande(TCConnexion& connexion, QTextStream& erreurs);
bool SuperviseurAutorise(TContexte& contexte, QTextStream& erreurs,
                         const std::function<std::optional<QString>()>& lireMotDePasse,
                         const QString& sansSuite);

// A whole command-line run that needs the supervisor: a context on the station's base, the
// password, then action. 2 when the run could not begin (its French reason on erreurs), or when
// action raised (the message shown); else what action returns.
int ExecuterCommeSuperviseur(QTextStream& erreurs,
                             const std::function<std::optional<QString>()>& lireMotDePasse,
                             const QString& sansSuite,
                             const std::function<int(TCConnexion& connexion)>& action);
