/*
 * Fills the history table with n generated change records. It checks that history is active,
 * suspends its recording, and takes the next free code after the table's maximum. It then writes
 * the rows in transactions of kLignesParUnite rows, each through a TInsertion that is flushed
 * before its commit. Author, workstation, screen, operation, key and values all derive from the
 * row index, so the same count gives the same content. On Firebird the table's generator is
 * finally moved to the last code written.
 */
#include "setup/HistoriqueVolume.h"

#include "core/CConnexion.h"
#include "core/Historique.h"
#include "platform/Exception.h"
#include "setup/Insertion.h"

#include <QDateTime>

namespace Demo {

namespace {

// Rows per transaction, and so the step at which avancement is called: n = 120,000 gives commits
// after 50,000, 100,000 and 120,000 rows.
constexpr int kLignesParUnite = 50000;

struct TAuteurGenere {
    int code;
    const char* nom;
};

// Authors are taken in turn by row index (i % 7), so code 0, the last entry, gets every seventh
// row.
const TAuteurGenere kAuteurs[] = {{1, "SUPERVISEUR"}, {2, "MARTIN Zoé"},   {3, "DURAND Léa"},
                                  {4, "LEROY Anne"},  {5, "BERNARD Hugo"}, {6, "PETIT Chloé"},
                                  {0, "système"}};
const char* const kPostes[] = {"ACCUEIL-1", "ACCUEIL-2", "CABINET-1", "CABINET-2", "SECRETARIAT"};
struct TEcranGenere {
    const char* ecran;
    const char* table;
    const char* colonne;
};
// Each entry covers three consecutive rows, so the list cycles every 21 rows.
const TEcranGenere kEcrans[] = {
    {"Gestion des utilisateurs", "GLB_MEDECIN", "code_groupe"},
    {"Gestion des Groupes d'Utilisateurs", "GLB_GROUPE", "lib_groupe"},
    {"Préférences Générales", "GLB_OPTION", "valeur"},
    {"Paramétrage des Types de Téléphones", "REF_TYPE_TELEPHONE", "libelle"},
    {"Modèles de Courriers", "COU_MODELE_COURRIER", "libelle"},
    {"Tables de Références", "REF_VILLE", "nom_ville"},
    {"Fusion de Dossiers", "GLB_PATIENT", "CON_CONSULTATION"},
};

} // namespace

void ChargerHistoriqueVolume(TCConnexion& connexion, int n,
                             const std::function<void(int)>& avancement) {
    if (n <= 0)
        return;
    THistorique& historique = connexion.Historique();
    // Refuses with the history's own reason before any transaction or row exists.
    if (historique.Verifier() != THistorique::Etat::Actif)
        throw EErreur(historique.RaisonAbsence());
    // The generated rows are history themselves: nothing else is recorded while they go in.
    THistorique::Suspension suspension(historique);
    // First code after the table's current maximum, 1 on an empty table: with a maximum of 120 the
    // rows get codes 121 to 120 + n.
    const int premier =
        connexion.lookupInt(QStringLiteral("COALESCE(MAX(code_historique), 0)"),
                            QStringLiteral("TAV_HISTORIQUE"), QStringLiteral("1 = 1")) +
        1;
    const QDateTime fin = QDateTime::currentDateTime();
    const qint64 etendue = 5LL * 365 * 24 * 3600;
    // Same order as the values passed to inserer below; changing one means changing the other.
    const QStringList colonnes = {QStringLiteral("code_historique"),
                                  QStringLiteral("date_modif"),
                                  QStringLiteral("code_medecin"),
                                  QStringLiteral("utilisateur"),
                                  QStringLiteral("poste"),
                                  QStringLiteral("ecran"),
                                  QStringLiteral("operation"),
                                  QStringLiteral("nom_table"),
                                  QStringLiteral("cle"),
                                  QStringLiteral("libelle"),
                                  QStringLiteral("valeurs")};
    const int nbAuteurs = int(std::size(kAuteurs));
    const int nbEcrans = int(std::size(kEcrans));
    const int nbPostes = int(std::size(kPostes));
    for (int debut = 0; debut < n; debut += kLignesParUnite) {
        // Declared before the TInsertion, so it is destroyed after it; an exception leaving the
        // batch rolls the batch back.
        TUniteTravail unite(connexion, QStringLiteral("Historique"));
        TInsertion insertion(connexion, QStringLiteral("TAV_HISTORIQUE"), colonnes);
        const int finLot = std::min(n, debut + kLignesParUnite);
        for (int i = debut; i < finLot; ++i) {
            const TAuteurGenere& a = kAuteurs[i % nbAuteurs];
            const int ecran = (i / 3) % nbEcrans;
            const TEcranGenere& e = kEcrans[ecran];
            // The last screen is the merge: a summary row.
            const bool fusion = ecran == nbEcrans - 1;
            // Rows 0 and 1 of every ten are additions and deletions, the rest modifications, but
            // the merge screen wins: row 20 falls on screen (20 / 3) % 7 = 6 and is a summary,
            // although 20 % 10 is 0.
            const OperationHistorique operation =
                fusion ? OperationHistorique::Resume
                       : (i % 10 == 0 ? OperationHistorique::Ajout
                                      : (i % 10 == 1 ? OperationHistorique::Suppression
                                                     : OperationHistorique::Modification));
            // Row 1 gives 7919 % 5000 + 1 = 2920.
            const int cle = 1 + (i * 7919) % 5000;
            // One changed column per row, with values from 0 to 16: an addition has no old value
            // and a deletion no new one. Row 1 is a deletion with key 2920, so its old value is
            // 13.
            const QList<TValeurHistorique> valeurs = {
                {QString::fromUtf8(e.colonne),
                 operation == OperationHistorique::Ajout ? QVariant()
                                                         : QVariant(QString::number(cle % 17)),
                 operation == OperationHistorique::Suppression
                     ? QVariant()
                     : QVariant(QString::number((cle + i) % 17))}};
            // Dates grow with i: row n - 1 lands exactly on fin, and row 0 lands etendue / n after
            // fin minus five years.
            insertion.inserer(QVariantList{
                premier + i, fin.addSecs(-etendue + etendue * qint64(i + 1) / n), a.code,
                QString::fromUtf8(a.nom), QString::fromLatin1(kPostes[i % nbPostes]),
                QString::fromUtf8(e.ecran), THistorique::CodeOperation(operation),
                QString::fromLatin1(e.table), QString::number(cle),
                QString(QString::fromUtf8(e.table) + QStringLiteral(" n° ") + QString::number(cle)),
                THistorique::ValeursVersTexte(valeurs)});
        }
        // Sends the rows still held back by batching, which the commit would otherwise miss.
        insertion.vider();
        unite.valider();
        if (avancement)
            avancement(finLot);
    }
    // Sets the generator to premier + n - 1 so the program's own later inserts follow on.
    if (connexion.famille() == TCConnexion::Famille::Firebird)
        connexion.GenerateurFix(QStringLiteral("GTAV_HISTORIQUE"), premier + n - 1);
}

} // namespace Demo
