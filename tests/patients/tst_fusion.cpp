// The merge of two patient records, the patient search, a patient's consultations, the journal
// row, and the batch merge of the command line.

#include "clinical/CConsultation.h"
#include "core/Application.h"
#include "core/CConnexion.h"
#include "core/Erreur.h"
#include "core/Historique.h"
#include "patients/CFusion.h"
#include "patients/CJournal.h"
#include "patients/CPatient.h"
#include "patients/FusionLot.h"
#include "setup/Patients.h"
#include "support/BasesTest.h"
#include "support/ContexteTest.h"
#include "support/ServiceMessagesScripte.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {
// Qt Test cases that run each database case once per backend row, with ouvrir giving a fresh
// context and emptying the merged tables, the work journal and the gateway table before remplir
// seeds three patients. Merge cases call TCFusion::Fusionner or Apercu and compare instantane
// snapshots taken before and after, so a refused, stopped or failed merge must leave every merged
// row as it was. The stop mark of Application and the lock delay of TCConnexion are process-wide,
// so cleanup and a scope guard reset them after each case. The batch cases drive LirePairesFusion,
// ExtraireDemandeFusion, FusionnerPaires and ExecuterFusionLot through in-memory text streams and
// compare their French report lines word for word.
const int S = 100; // source
const int D = 200; // destination
const int Autre = 300;
} // namespace

// Each private slot is a QtTest case, and the slot with the _data suffix fills its table;
// BasesTest::ajouterDonnees supplies the base column that ouvrir reads with QFETCH, while the
// other _data slots add that column themselves next to their own columns.
class TestFusion : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once after the last case, so every backend connection kept in m_bases is released only
    // at the end of the run.
    void cleanupTestCase() { m_bases.clear(); }
    // QtTest calls this after every case, even one that failed part way. Dropping the context lets
    // the next ouvrir build a new one, and clearing the stop mark keeps a case that failed before
    // its own reinitialiserArret from stopping every later merge.
    void cleanup() {
        m_ctx.reset();
        Application::reinitialiserArret();
    }

    void fusion_data() { BasesTest::ajouterDonnees(); }
    void fusion();
    void antecedentsSansSource_data() { BasesTest::ajouterDonnees(); }
    void antecedentsSansSource();
    void apercu_data() { BasesTest::ajouterDonnees(); }
    void apercu();
    void echecTardif_data();
    void echecTardif();
    void historique_data() { BasesTest::ajouterDonnees(); }
    void historique();
    void historiqueArret_data() { BasesTest::ajouterDonnees(); }
    void historiqueArret();
    void arret_data();
    void arret();
    void refus_data();
    void refus();
    void dossierEnCoursDeModification_data() { BasesTest::ajouterDonnees(); }
    void dossierEnCoursDeModification();
    void tableManquante_data() { BasesTest::ajouterDonnees(); }
    void tableManquante();

    void recherche_data() { BasesTest::ajouterDonnees(); }
    void recherche();
    void rechercheHorsColonne_data();
    void rechercheHorsColonne();
    void consultations_data() { BasesTest::ajouterDonnees(); }
    void consultations();
    void journal_data() { BasesTest::ajouterDonnees(); }
    void journal();

    void lireListe_data();
    void lireListe();
    void ligneCommande_data();
    void ligneCommande();
    void lot_data() { BasesTest::ajouterDonnees(); }
    void lot();
    void chaine_data();
    void chaine();
    void listeRefusee_data();
    void listeRefusee();

private:
    // Returns false when the backend of the current row is not available; callers then return at
    // once, so such a row runs no checks.
    bool ouvrir();
    void executer(const QString& sql);
    void remplir();
    // Every row of the merged tables and GLB_PATIENT, as "TABLE:key|code_patient|...".
    QStringList instantane();
    // Each row comes back as one string with its columns joined by '|', which is how the
    // expectations such as "11|1|200" are written.
    QStringList lignes(const QString& sql) { return LignesRequete(cnx(), sql); }
    int compte(const QString& table, int patient);
    // The step and details of the merge's failure (empty when it succeeds).
    std::pair<QString, QString> echec(int source, int destination);
    // The history kept, emptied, with the author of the merge page.
    void historiqueVide();
    // Ordered by code_historique, so the comparison follows the order the rows were written in
    // rather than whatever order the backend returns them in.
    QStringList historiqueLignes() {
        return LignesRequete(cnx(),
                             QStringLiteral("SELECT code_medecin, utilisateur, poste, ecran, "
                                            "operation, nom_table, cle, libelle FROM "
                                            "TAV_HISTORIQUE ORDER BY code_historique"),
                             QString(), true);
    }

    // Dereferences m_ctx, so it is only valid after ouvrir or tableManquante has built the context
    // and before cleanup resets it.
    TCConnexion& cnx() const { return m_ctx->contexte().Connexion(); }
    // Holds the open connection of each backend for the whole run; ouvrir borrows from it by the
    // row's base name.
    TBasesParBackend m_bases;
    // Rebuilt per case on the borrowed connection; it also collects the user messages that several
    // cases expect to be empty.
    std::unique_ptr<TContexteTest> m_ctx;
};

// Rows left by an earlier case would change every count and snapshot, so the merged tables are
// emptied together with WRK_JOURNAL and OPT_INTERFACE, which remplir fills separately.
bool TestFusion::ouvrir() {
    QFETCH(QString, base);
    TCConnexion* connexion = m_bases.connexion(base);
    if (!connexion)
        return false;
    m_ctx = std::make_unique<TContexteTest>(*connexion);
    QStringList tables = TablesFusion();
    tables << QStringLiteral("WRK_JOURNAL") << QStringLiteral("OPT_INTERFACE");
    for (const QString& t : tables)
        executer(QStringLiteral("DELETE FROM ") + t);
    // The value 10000 for the GSIG_INTERFACE generator lies well above the codes 1 to 4 that
    // remplir writes into SIG_INTERFACE by hand.
    cnx().GenerateurFix(QStringLiteral("GSIG_INTERFACE"), 10000);
    return true;
}

// QFAIL returns only from executer, so the calling case goes on after a failed statement, but it
// is already marked failed with the statement and the database message.
void TestFusion::executer(const QString& sql) {
    try {
        cnx().Execute(sql, false);
    } catch (const EErreur& e) {
        QFAIL(qPrintable(sql + QStringLiteral(" : ") + e.message()));
    }
}

// Returns an empty pair when the merge succeeds. Only EErreurFusion is caught; any other exception
// leaves this helper and reaches QtTest.
std::pair<QString, QString> TestFusion::echec(int source, int destination) {
    try {
        TCFusion(cnx()).Fusionner(source, destination);
    } catch (const EErreurFusion& e) {
        return {e.etape(), e.message()};
    }
    return {};
}

// If the query gives no row, value(0) is an empty string and toInt yields 0.
int TestFusion::compte(const QString& table, int patient) {
    return lignes(QStringLiteral("SELECT COUNT(*) FROM ") + table +
                  QStringLiteral(" WHERE code_patient = ") + QString::number(patient))
        .value(0)
        .toInt();
}

// Source and destination with rows in every table; the history items A (1) and B (2) for the
// source, B for the destination; identifiers on gateways 1 and 2 for the source, 2 for the
// destination. A third patient's rows must not move.
void TestFusion::remplir() {
    // Each patient is named NOM plus its code, so patient 100 is "NOM100 Prénom", which the
    // history summary in historique expects.
    for (int p : {S, D, Autre})
        executer(QStringLiteral("INSERT INTO GLB_PATIENT (code_patient, nom, prenom) VALUES (%1, "
                                "'NOM%1', 'Prénom')")
                     .arg(p));
    // One counter feeds every key, so no two inserted rows share a code. Each simple table gets
    // four rows: two for the source, one for the destination, one for the third patient; in the
    // first table they take keys 1 and 2 (source), 3 (destination) and 4 (third).
    int cle = 1;
    for (const auto& [table, colonne] : TGenerateurPatients::TablesSimples())
        for (int p : {S, S, D, Autre})
            executer(QStringLiteral("INSERT INTO %1 (%2, code_patient) VALUES (%3, %4)")
                         .arg(table, colonne)
                         .arg(cle++)
                         .arg(p));
    // The consultations carry on from the same counter, one per patient, so the source has a
    // single consultation to move.
    for (int p : {S, D, Autre})
        executer(QStringLiteral("INSERT INTO CON_CONSULTATION (code_consultation, code_patient) "
                                "VALUES (%1, %2)")
                     .arg(cle++)
                     .arg(p));
    // Item 1 exists only on the source, item 2 on both source and destination, which is what makes
    // the merge move one row and drop the other.
    const auto ant = [this](int code, int antecedent, int patient) {
        InsererAntecedentPatient(cnx(), code, antecedent, patient);
    };
    ant(11, 1, S);
    ant(12, 2, S);
    ant(21, 2, D);
    ant(31, 1, Autre);
    // The gateway rows must exist before SIG_INTERFACE rows refer to codes 1 and 2.
    executer(
        QStringLiteral("INSERT INTO OPT_INTERFACE (code_interface, libelle) VALUES (1, 'Labo')"));
    executer(
        QStringLiteral("INSERT INTO OPT_INTERFACE (code_interface, libelle) VALUES (2, 'Radio')"));
    // The identifier is put between quotes in the SQL text as it stands; the four values used here
    // hold no quote.
    const auto ident = [this](int code, int patient, int passerelle, const char* identifiant) {
        executer(QStringLiteral("INSERT INTO SIG_INTERFACE (code_sig_interface, code_patient, "
                                "code_interface, identifiant) VALUES (%1, %2, %3, '%4')")
                     .arg(code)
                     .arg(patient)
                     .arg(passerelle)
                     .arg(QLatin1String(identifiant)));
    };
    // The source has an identifier on both gateways, the destination only on gateway 2, so the
    // merge has one identifier to carry over and one that clashes with the destination's own.
    ident(1, S, 1, "S-LABO");
    ident(2, S, 2, "S-RADIO");
    ident(3, D, 2, "D-RADIO");
    ident(4, Autre, 1, "A-LABO");
}

// Each row is prefixed with its table name and the rows are read in primary-key order, so two
// snapshots compare equal whatever physical order the backend returns.
QStringList TestFusion::instantane() {
    QStringList tout;
    QStringList tables = TablesFusion();
    for (const QString& t : tables) {
        QString cle;
        // GetPrimaryKey fills cle through its second argument; the name is then used as the ORDER
        // BY column.
        cnx().GetPrimaryKey(t, cle);
        for (const QString& l :
             lignes(QStringLiteral("SELECT * FROM ") + t + QStringLiteral(" ORDER BY ") + cle))
            tout << t + QLatin1Char(':') + l;
    }
    return tout;
}

// The callback gets each step name as the merge reaches it, so etapes records the steps in the
// order they ran.
void TestFusion::fusion() {
    if (!ouvrir())
        return;
    remplir();
    QStringList etapes;
    TCFusion f(cnx());
    try {
        f.Fusionner(S, D, [&](const QString& e) { etapes << e; });
    } catch (const EErreurFusion& e) {
        QFAIL(qPrintable(e.etape() + QStringLiteral(" : ") + e.message()));
    }
    // The merge must run 26 steps, starting with the consultations, with the history items fifth
    // and the DMP step twenty-third, and ending with the removal of the source record.
    QCOMPARE(etapes.size(), 26);
    QCOMPARE(etapes.first(), QStringLiteral("CONSULTATIONS"));
    QCOMPARE(etapes.at(4), QStringLiteral("Antécédents"));
    QCOMPARE(etapes.at(22), QStringLiteral("DMP"));
    QCOMPARE(etapes.last(), QStringLiteral("Suppression dossier source"));
    // A successful merge must also leave no transaction open on the shared connection.
    QVERIFY(!cnx().DansTransaction());
    // Nothing refers to the source any more.
    for (const QString& t : TablesFusion())
        QVERIFY2(compte(t, S) == 0, qPrintable(t));
    // Moved: the destination has its own row and the source's two; dropped: access rights and
    // open-form states of the source.
    for (const auto& [table, colonne] : TGenerateurPatients::TablesSimples()) {
        // Source rows of these two tables are deleted, so the destination keeps only its own row;
        // every other simple table ends with 1 + 2 = 3 rows on the destination.
        const bool supprime =
            table == QLatin1String("ACL_DOSSIER") || table == QLatin1String("FTI_STATUT_DOSSIER");
        QVERIFY2(compte(table, D) == (supprime ? 1 : 3), qPrintable(table));
        QVERIFY2(compte(table, Autre) == 1, qPrintable(table));
    }
    // The destination's own consultation plus the one moved from the source gives 2.
    QCOMPARE(compte(QStringLiteral("CON_CONSULTATION"), D), 2);
    // History: the source's A moved, its B gone; the comments of both B rows are the
    // destination's.
    QCOMPARE(lignes(QStringLiteral("SELECT code_antecedent_patient, code_antecedent, code_patient "
                                   "FROM ANT_ANTECEDENT_PATIENT ORDER BY 1")),
             QStringList({QStringLiteral("11|1|200"), QStringLiteral("21|2|200"),
                          QStringLiteral("31|1|300")}));
    // Comment row 12 stays and now points at 200 even though history item 12 was removed, because
    // the destination already had item 2.
    QCOMPARE(lignes(QStringLiteral("SELECT code_commentaire_patient, code_antecedent, "
                                   "code_patient FROM ANT_COMMENTAIRE_PATIENT ORDER BY 1")),
             QStringList({QStringLiteral("11|1|200"), QStringLiteral("12|2|200"),
                          QStringLiteral("21|2|200"), QStringLiteral("31|1|300")}));
    // Identifiers: a copy of the gateway-1 one, the destination's own gateway-2 one kept.
    QCOMPARE(lignes(QStringLiteral("SELECT code_patient, code_interface, identifiant FROM "
                                   "SIG_INTERFACE ORDER BY code_patient, code_interface")),
             QStringList({QStringLiteral("200|1|S-LABO"), QStringLiteral("200|2|D-RADIO"),
                          QStringLiteral("300|1|A-LABO")}));
    // Only the destination and the third patient are left; the source record itself is gone.
    QCOMPARE(lignes(QStringLiteral("SELECT code_patient FROM GLB_PATIENT ORDER BY 1")),
             QStringList({QStringLiteral("200"), QStringLiteral("300")}));
    // The merge writes nothing to the work journal.
    QCOMPARE(lignes(QStringLiteral("SELECT COUNT(*) FROM WRK_JOURNAL")), QStringList{"0"});
    // No user message may be raised by a successful merge.
    QVERIFY(m_ctx->messages().textes().isEmpty());
}

// A source without history items: no history statement but the comments' move.
void TestFusion::antecedentsSansSource() {
    if (!ouvrir())
        return;
    // Both patients exist without names, and the only history data of the source is the comment
    // row 5 on item 1, with no matching item row.
    executer(QStringLiteral("INSERT INTO GLB_PATIENT (code_patient) VALUES (100)"));
    executer(QStringLiteral("INSERT INTO GLB_PATIENT (code_patient) VALUES (200)"));
    executer(QStringLiteral("INSERT INTO ANT_COMMENTAIRE_PATIENT (code_commentaire_patient, "
                            "code_antecedent, code_patient) VALUES (5, 1, 100)"));
    TCFusion f(cnx());
    // With tracer set, Trace lists the statements the merge ran; the filter keeps those naming
    // ANT_ANTECEDENT_PATIENT, and the only one allowed is the read of the source's items.
    f.tracer = true;
    f.Fusionner(S, D);
    const QStringList antecedents = f.Trace().filter(QStringLiteral("ANT_ANTECEDENT_PATIENT"));
    QCOMPARE(antecedents,
             QStringList{QStringLiteral("SELECT code_antecedent_patient, code_antecedent FROM "
                                        "ANT_ANTECEDENT_PATIENT WHERE code_patient = 100")});
    // The comment still moves to the destination even though no item row did.
    QCOMPARE(lignes(QStringLiteral("SELECT code_patient FROM ANT_COMMENTAIRE_PATIENT")),
             QStringList{QStringLiteral("200")});
}

// Each count is written as step/table/moved/deleted, which lets one string compare all four fields
// at once.
void TestFusion::apercu() {
    if (!ouvrir())
        return;
    remplir();
    const QStringList avant = instantane();
    TCFusion f(cnx());
    QStringList resume;
    for (const TCompteFusion& c : f.Apercu(S, D))
        resume << QStringLiteral("%1/%2/%3/%4")
                      .arg(c.etape, c.table)
                      .arg(c.deplacees)
                      .arg(c.supprimees);
    // The preview has 28 entries against 26 merge steps because a step can touch several tables:
    // the history step gives two entries, and SIG_INTERFACE appears under two steps.
    QCOMPARE(resume.size(), 28);
    QCOMPARE(resume.at(0), QStringLiteral("CONSULTATIONS/CON_CONSULTATION/1/0"));
    QCOMPARE(resume.at(1), QStringLiteral("SYNTHESES/SYN_SYNTHESE/2/0"));
    // Worked case: the source's item 1 moves and its item 2 is deleted because the destination
    // already has item 2, giving 1/1; its two comment rows both move, giving 2/0.
    QCOMPARE(resume.at(4), QStringLiteral("Antécédents/ANT_ANTECEDENT_PATIENT/1/1"));
    QCOMPARE(resume.at(5), QStringLiteral("Antécédents/ANT_COMMENTAIRE_PATIENT/2/0"));
    QVERIFY(resume.contains(QStringLiteral("Droits d'accès du dossier/ACL_DOSSIER/0/2")));
    QVERIFY(resume.contains(QStringLiteral("Références externes/SIG_INTERFACE/1/0")));
    QVERIFY(resume.contains(QStringLiteral("Suppression ref externes sources/SIG_INTERFACE/0/2")));
    QCOMPARE(resume.last(), QStringLiteral("Suppression dossier source/GLB_PATIENT/0/1"));
    // The preview must write nothing: the snapshot after equals the one before.
    QCOMPARE(instantane(), avant);
}

// A step late in the merge is refused by the database: everything goes back.
void TestFusion::echecTardif_data() {
    // Two rows per backend: a check on DMP_INSC that refuses code 200, so the DMP step fails, or a
    // new table whose row refers to patient 100 through a foreign key, so removing the source
    // record fails.
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("contrainte");
    QTest::addColumn<QString>("etape");
    for (const QString& b : BasesTest::disponibles()) {
        QTest::newRow(qPrintable(b + QStringLiteral("-dmp")))
            << b
            << QStringLiteral("ALTER TABLE DMP_INSC ADD CONSTRAINT CK_TST_FUSION CHECK "
                              "(code_patient <> 200)")
            << QStringLiteral("DMP");
        QTest::newRow(qPrintable(b + QStringLiteral("-dossier")))
            << b
            << QStringLiteral("CREATE TABLE TST_FUSION_REF (code INTEGER NOT NULL PRIMARY KEY, "
                              "code_patient INTEGER, FOREIGN KEY (code_patient) REFERENCES "
                              "GLB_PATIENT (code_patient))")
            << QStringLiteral("Suppression dossier source");
    }
}

void TestFusion::echecTardif() {
    QFETCH(QString, contrainte);
    QFETCH(QString, etape);
    if (!ouvrir())
        return;
    remplir();
    // The destination's own row would break the check: the source's rows are refused on their move.
    executer(QStringLiteral("DELETE FROM DMP_INSC WHERE code_patient = 200"));
    executer(contrainte);
    // Only the second kind of row starts with CREATE, so this flag chooses both the extra insert
    // and the cleanup statement.
    const bool table = contrainte.startsWith(QLatin1String("CREATE"));
    if (table)
        executer(QStringLiteral("INSERT INTO TST_FUSION_REF (code, code_patient) VALUES (1, 100)"));
    const QStringList avant = instantane();
    const auto [etapeEchec, details] = echec(S, D);
    const QStringList apres = instantane();
    // The schema change is undone before any comparison, since a failing QCOMPARE returns at once
    // and would leave the check or the table in place for the following cases.
    executer(table ? QStringLiteral("DROP TABLE TST_FUSION_REF")
                   : QStringLiteral("ALTER TABLE DMP_INSC DROP CONSTRAINT CK_TST_FUSION"));
    QCOMPARE(etapeEchec, etape);
    QVERIFY(!details.isEmpty());
    QCOMPARE(apres, avant);
    QVERIFY(!cnx().DansTransaction());
    // The text shown to the user must start with the fixed header, the failing step and the
    // statement that neither record changed, separated by \r\n, with the database details after
    // it.
    QVERIFY(TexteErreurFusion(etapeEchec, details)
                .startsWith(QStringLiteral("Erreur lors de la fusion des 2 dossiers.\r\nEtape : ") +
                            etape +
                            QStringLiteral("\r\nAucun des deux dossiers n'a été modifié.\r\n"
                                           "Détails : ")));
}

void TestFusion::historiqueVide() {
    THistorique& h = cnx().Historique();
    // A failing QCOMPARE here returns only from this helper, so the calling case still goes on
    // after it.
    QCOMPARE(h.Verifier(), THistorique::Etat::Actif);
    executer(QStringLiteral("DELETE FROM TAV_HISTORIQUE"));
    // Auteur returns a reference, so this assignment sets the author that the next history rows
    // are written with.
    h.Auteur() = {2, QStringLiteral("MARTIN Zoé"), QStringLiteral("ACCUEIL-1"),
                  QStringLiteral("Fusion de Dossiers")};
}

// One summary: the two records, and for each table the source's rows and the rows that went to
// the destination (none for the rows deleted, one copied identifier of the two).
void TestFusion::historique() {
    // A successful merge must leave exactly one history row, of operation R on GLB_PATIENT, keyed
    // "100 → 200" and labelled with both names.
    if (!ouvrir())
        return;
    historiqueVide();
    remplir();
    TCFusion(cnx()).Fusionner(S, D);
    QCOMPARE(historiqueLignes(),
             QStringList{QStringLiteral("2|MARTIN Zoé|ACCUEIL-1|Fusion de Dossiers|R|GLB_PATIENT|"
                                        "100 → 200|NOM100 Prénom → NOM200 Prénom")});
    // Any table not listed expects "2>2": the source had two rows and both reached the
    // destination. For example SIG_INTERFACE is 2>1, since one of the two identifiers was copied,
    // and GLB_PATIENT 1>0, since the source record is removed.
    const QHash<QString, QString> particulieres = {
        {QStringLiteral("CON_CONSULTATION"), QStringLiteral("1>1")},
        {QStringLiteral("ANT_ANTECEDENT_PATIENT"), QStringLiteral("2>1")},
        {QStringLiteral("ACL_DOSSIER"), QStringLiteral("2>0")},
        {QStringLiteral("FTI_STATUT_DOSSIER"), QStringLiteral("2>0")},
        {QStringLiteral("SIG_INTERFACE"), QStringLiteral("2>1")},
        {QStringLiteral("GLB_PATIENT"), QStringLiteral("1>0")}};
    QStringList attendu;
    // The expected list follows the order of TablesFusion, so the summary must list its values in
    // that same order.
    for (const QString& t : TablesFusion())
        attendu << t + QLatin1Char('=') + particulieres.value(t, QStringLiteral("2>2"));
    QStringList valeurs;
    // The summary lives in the valeurs column of the single history row; value(0) gives an empty
    // text if there is no row.
    for (const TValeurHistorique& v : THistorique::ValeursDepuisTexte(
             lignes(QStringLiteral("SELECT valeurs FROM TAV_HISTORIQUE")).value(0)))
        valeurs << v.colonne + QLatin1Char('=') + v.avant.toString() + QLatin1Char('>') +
                       v.apres.toString();
    QCOMPARE(valeurs, attendu);
}

// A merge stopped at its second step leaves no history; the same merge then leaves one row.
void TestFusion::historiqueArret() {
    if (!ouvrir())
        return;
    historiqueVide();
    remplir();
    QString etapeEchec;
    try {
        // The stop is marked while the SYNTHESES step is reported, so the merge must give up at
        // that step.
        TCFusion(cnx()).Fusionner(S, D, [](const QString& e) {
            if (e == QLatin1String("SYNTHESES"))
                Application::signalerArret();
        });
    } catch (const EErreurFusion& e) {
        etapeEchec = e.etape();
    }
    // Cleared before the second merge, which would otherwise stop at its first check.
    Application::reinitialiserArret();
    QCOMPARE(etapeEchec, QStringLiteral("SYNTHESES"));
    QCOMPARE(historiqueLignes(), QStringList());
    // After the stopped merge left no history, the same merge run again writes its single summary
    // row.
    TCFusion(cnx()).Fusionner(S, D);
    QCOMPARE(historiqueLignes().size(), 1);
}

// The run ends (a signal's handler marks it) while the merge runs: the merge stops before its
// next step and everything goes back. An empty step: the mark was there before the merge began.
void TestFusion::arret_data() {
    // An empty step means the stop is marked before the merge starts; the row is then named
    // "avant".
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("etape");
    for (const QString& b : BasesTest::disponibles())
        for (const QString& e :
             {QString(), QStringLiteral("CONSULTATIONS"), QStringLiteral("Antécédents"),
              QStringLiteral("Archives"), QStringLiteral("Références externes"),
              QStringLiteral("Suppression dossier source")})
            QTest::newRow(
                qPrintable(b + QLatin1Char('/') + (e.isEmpty() ? QStringLiteral("avant") : e)))
                << b << e;
}

void TestFusion::arret() {
    QFETCH(QString, etape);
    if (!ouvrir())
        return;
    remplir();
    const QStringList avant = instantane();
    // Marked before the merge, the stop must refuse it at the verification step with no step
    // reported to the callback.
    if (etape.isEmpty())
        Application::signalerArret();
    QStringList etapes;
    QString etapeEchec, details;
    try {
        // Marking the stop while a step is reported makes the merge stop before the next one, so
        // both the failing step and the last reported step equal the one in the row.
        TCFusion(cnx()).Fusionner(S, D, [&](const QString& e) {
            etapes << e;
            if (e == etape)
                Application::signalerArret();
        });
        // Reached only when the merge returned without throwing.
        QFAIL("la fusion aurait dû s'arrêter");
    } catch (const EErreurFusion& e) {
        etapeEchec = e.etape();
        details = e.message();
    }
    // Cleared before the comparisons, since a failing QCOMPARE would return and leave the mark for
    // the rest of this case.
    Application::reinitialiserArret();
    QCOMPARE(etapeEchec, etape.isEmpty() ? EtapeVerification : etape);
    QCOMPARE(details, QStringLiteral("Opération annulée"));
    QCOMPARE(etapes.isEmpty() ? QString() : etapes.last(), etape);
    QCOMPARE(instantane(), avant);
    QVERIFY(!cnx().DansTransaction());
    QCOMPARE(lignes(QStringLiteral("SELECT COUNT(*) FROM WRK_JOURNAL")), QStringList{"0"});
    QCOMPARE(TexteErreurFusion(etapeEchec, details),
             QStringLiteral("Erreur lors de la fusion des 2 dossiers.\r\nEtape : ") + etapeEchec +
                 QStringLiteral("\r\nAucun des deux dossiers n'a été modifié.\r\nDétails : "
                                "Opération annulée"));
    // The unit left nothing behind: once the run goes on, the same merge completes.
    TCFusion(cnx()).Fusionner(S, D);
    QCOMPARE(lignes(QStringLiteral("SELECT code_patient FROM GLB_PATIENT ORDER BY 1")),
             QStringList({QStringLiteral("200"), QStringLiteral("300")}));
}

// Four refusals per backend: a record into itself, a missing source, a missing destination and a
// zero code; the messages are compared exactly as the merge writes them.
void TestFusion::refus_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("destination");
    QTest::addColumn<QString>("message");
    for (const QString& b : BasesTest::disponibles()) {
        QTest::newRow(qPrintable(b + QStringLiteral("-lui-meme")))
            << b << S << S
            << QStringLiteral(
                   "La source est la destination sont identique.\r\nFusion impossible !");
        QTest::newRow(qPrintable(b + QStringLiteral("-source-absente")))
            << b << 999 << D
            << QStringLiteral("Le dossier source (code 999) n'existe pas : il a peut-être été "
                              "supprimé depuis un autre poste.");
        QTest::newRow(qPrintable(b + QStringLiteral("-destination-absente")))
            << b << S << 999
            << QStringLiteral("Le dossier destination (code 999) n'existe pas : il a peut-être "
                              "été supprimé depuis un autre poste.");
        QTest::newRow(qPrintable(b + QStringLiteral("-code-nul")))
            << b << 0 << D
            << QStringLiteral("Les codes des dossiers doivent être des nombres entiers positifs.");
    }
}

void TestFusion::refus() {
    QFETCH(int, source);
    QFETCH(int, destination);
    QFETCH(QString, message);
    if (!ouvrir())
        return;
    remplir();
    const QStringList avant = instantane();
    // The merge, then the preview, which makes the same checks and refuses at the same step.
    for (bool apercu : {false, true}) {
        QString etape, details;
        try {
            if (apercu)
                TCFusion(cnx()).Apercu(source, destination);
            else
                TCFusion(cnx()).Fusionner(source, destination);
        } catch (const EErreurFusion& e) {
            etape = e.etape();
            details = e.message();
        }
        // All four refusals happen at the verification step, before any row is read or written.
        QCOMPARE(etape, EtapeVerification);
        QCOMPARE(details, message);
        QCOMPARE(instantane(), avant);
    }
    QVERIFY(!cnx().DansTransaction());
}

// A database without one of the merged tables: refused before anything is written.
// Another station holds a change of the destination record: the merge waits no longer than
// the lock time-out, stops with the French message, and leaves both records as they were.
void TestFusion::dossierEnCoursDeModification() {
    // The lock delay is process-wide, so the guard restores the default and reconnects even when a
    // check returns early, giving later cases a session with the usual delay.
    QFETCH(QString, base);
    if (!ouvrir())
        return;
    remplir();
    TCConnexion::DefinirDelaiVerrou(2);
    auto remettre = qScopeGuard([this] {
        TCConnexion::DefinirDelaiVerrou(TCConnexion::DelaiVerrouDefaut);
        cnx().Deconnecter();
        cnx().Connecter(false);
    });
    // A MySQL session takes the time-out when it opens.
    cnx().Deconnecter();
    QVERIFY(cnx().Connecter(false));
    // A second connection to the same base stands for the other station.
    std::unique_ptr<TCConnexion> autre = m_bases.base(base)->autreConnexion();
    QVERIFY(autre);
    const QStringList avant = instantane();
    const QString patients = QStringLiteral("SELECT * FROM GLB_PATIENT WHERE code_patient IN "
                                            "(100, 200) ORDER BY code_patient");
    const QStringList patientsAvant = lignes(patients);
    QCOMPARE(patientsAvant.size(), 2);

    // The other connection updates the destination record inside an open transaction and keeps its
    // lock until the Rollback below. Both connections run on this thread, so the merge must give
    // up on its own within the 2-second delay for the test to go on at all.
    const int ticket = autre->StartTransaction(QStringLiteral("autre poste"));
    autre->Execute(QStringLiteral("UPDATE GLB_PATIENT SET nom = 'AILLEURS' WHERE code_patient = "
                                  "200"),
                   false);
    const auto [etape, details] = echec(S, D);
    autre->Rollback(ticket);
    QCOMPARE(etape, EtapeVerification);
    QCOMPARE(details,
             QStringLiteral("Un enregistrement est en cours de modification sur un autre poste : "
                            "l'opération n'a pas pu être faite. Réessayez dans quelques "
                            "instants."));
    QVERIFY(!cnx().DansTransaction());
    // Neither record may change: the patients are compared with their full rows as well as through
    // the snapshot.
    QCOMPARE(lignes(patients), patientsAvant);
    QCOMPARE(instantane(), avant);
}

// Builds its own base through BasesTest::creer instead of ouvrir, because it drops a table and the
// shared base must keep it.
void TestFusion::tableManquante() {
    QFETCH(QString, base);
    std::unique_ptr<TBaseTest> b = BasesTest::creer(base);
    if (!b)
        return;
    m_ctx = std::make_unique<TContexteTest>(b->connexion());
    executer(QStringLiteral("INSERT INTO GLB_PATIENT (code_patient) VALUES (100)"));
    executer(QStringLiteral("INSERT INTO GLB_PATIENT (code_patient) VALUES (200)"));
    executer(QStringLiteral("INSERT INTO CON_CONSULTATION (code_consultation, code_patient) "
                            "VALUES (1, 100)"));
    // The consultation of patient 100 must stay in place, showing that the check of the tables
    // runs before anything is written.
    executer(QStringLiteral("DROP TABLE PMSI_PATIENT"));
    QCOMPARE(TCFusion(cnx()).TablesManquantes(), QStringList{QStringLiteral("PMSI_PATIENT")});
    QString details;
    try {
        TCFusion(cnx()).Fusionner(S, D);
    } catch (const EErreurFusion& e) {
        details = e.message();
    }
    QCOMPARE(details, QStringLiteral("La base de données ne contient pas la table PMSI_PATIENT "
                                     "(avec sa colonne code_patient) : la fusion est impossible."));
    QCOMPARE(lignes(QStringLiteral("SELECT code_patient FROM CON_CONSULTATION")),
             QStringList{QStringLiteral("100")});
    QCOMPARE(lignes(QStringLiteral("SELECT code_patient FROM GLB_PATIENT ORDER BY 1")),
             QStringList({QStringLiteral("100"), QStringLiteral("200")}));
    // The context refers to b's connection, and b is destroyed when this function returns, so the
    // context is dropped first.
    m_ctx.reset();
}

// 300 MARTIN rows get first names P999 down to P700: row i gets P(1000 - i), so code 1 is P999 and
// code 300 is P700.
void TestFusion::recherche() {
    if (!ouvrir())
        return;
    for (int i = 1; i <= 300; ++i)
        executer(QStringLiteral("INSERT INTO GLB_PATIENT (code_patient, nom, prenom, "
                                "date_naissance) VALUES (%1, 'MARTIN', 'P%2', '1980-01-02')")
                     .arg(i)
                     .arg(1000 - i));
    executer(QStringLiteral("INSERT INTO GLB_PATIENT (code_patient, nom, prenom) VALUES (400, "
                            "'O''BRIEN', 'Sean')"));
    TCPatientListe liste(cnx());
    QVERIFY(liste.Charger(QStringLiteral("MART"), true));
    // 300 rows match "MART" but only 250 come back.
    QCOMPARE(liste.Count(), 250);
    // Name and first-name order: the highest codes come first.
    QCOMPARE(liste.Items(0).code_patient, 300);
    QCOMPARE(liste.Items(0).prenom, QStringLiteral("P700"));
    QCOMPARE(liste.Items(0).date_naissance, QDate(1980, 1, 2));
    liste.Vider();
    // A digit string finds exactly one of the 300 MARTIN rows.
    QVERIFY(liste.Charger(QStringLiteral("42"), true));
    QCOMPARE(liste.Count(), 1);
    QCOMPARE(liste.Items(0).nom, QStringLiteral("MARTIN"));
    liste.Vider();
    // The apostrophe in the search text must reach the query without breaking it and find only
    // record 400.
    QVERIFY(liste.Charger(QStringLiteral("O'B"), true));
    QCOMPARE(liste.Count(), 1);
    QCOMPARE(liste.Items(0).code_patient, 400);
    QVERIFY(m_ctx->messages().textes().isEmpty());
}

// Record 2 is named ŒDIPE and record 3 holds 255 L's. The Greek, emoji and ideogram rows expect
// nothing, "ŒD" finds record 2, 255 and 254 L's find record 3, and 256 L's find nothing.
void TestFusion::rechercheHorsColonne_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("texte");
    QTest::addColumn<QList<int>>("codes");
    const QString plein(255, QLatin1Char('L'));
    for (const QString& b : BasesTest::disponibles()) {
        // Returns the new row with its base already filled, so each call chains the text and the
        // expected codes.
        const auto ligne = [&b](const char* nom) -> QTestData& {
            return QTest::newRow(qPrintable(b + QLatin1Char('/') + QLatin1String(nom))) << b;
        };
        ligne("grec") << QStringLiteral("ΩMEGA") << QList<int>();
        ligne("emoji") << QStringLiteral("MARTIN😀") << QList<int>();
        ligne("idéogramme") << QStringLiteral("王") << QList<int>();
        ligne("dans la page de code") << QStringLiteral("ŒD") << QList<int>{2};
        ligne("longueur de la colonne") << plein << QList<int>{3};
        ligne("un de moins") << plein.left(254) << QList<int>{3};
        ligne("un de plus") << plein + QLatin1Char('L') << QList<int>();
    }
}

// A name the column cannot hold finds nothing, without an error.
void TestFusion::rechercheHorsColonne() {
    QFETCH(QString, texte);
    QFETCH(QList<int>, codes);
    if (!ouvrir())
        return;
    const QString plein(255, QLatin1Char('L'));
    executer(QStringLiteral("INSERT INTO GLB_PATIENT (code_patient, nom, prenom) VALUES (1, "
                            "'MARTIN', 'Paul')"));
    // Records 2 and 3 are written through the bound parameter :n, so the non-ASCII and the
    // 255-character names go in without quoting.
    cnx().Execute(QStringLiteral("INSERT INTO GLB_PATIENT (code_patient, nom, prenom) VALUES (2, "
                                 ":n, 'Anne')"),
                  false, {{QStringLiteral("n"), QStringLiteral("ŒDIPE")}});
    cnx().Execute(QStringLiteral("INSERT INTO GLB_PATIENT (code_patient, nom, prenom) VALUES (3, "
                                 ":n, 'Long')"),
                  false, {{QStringLiteral("n"), plein}});
    TCPatientListe liste(cnx());
    QVERIFY(liste.Charger(texte, true));
    QList<int> lus;
    for (int i = 0; i < liste.Count(); ++i)
        lus << liste.Items(i).code_patient;
    QCOMPARE(lus, codes);
    // No user message may be raised, so a text outside the column gives an empty result rather
    // than an error.
    QCOMPARE(m_ctx->messages().textes(), QStringList());
}

void TestFusion::consultations() {
    if (!ouvrir())
        return;
    // Patient 5 gets two consultations, a 2024 one with data and locked -1, and a 2023 one with
    // NULL data and locked 0; patient 6 gets one.
    executer(QStringLiteral("INSERT INTO CON_CONSULTATION (code_consultation, code_patient, "
                            "date_creation, donnees, locked) VALUES (1, 5, '2024-03-01 10:00:00', "
                            "'second', -1)"));
    executer(QStringLiteral("INSERT INTO CON_CONSULTATION (code_consultation, code_patient, "
                            "date_creation, donnees, locked) VALUES (2, 5, '2023-01-01 09:00:00', "
                            "NULL, 0)"));
    executer(QStringLiteral("INSERT INTO CON_CONSULTATION (code_consultation, code_patient) "
                            "VALUES (3, 6)"));
    TCConsultations c(cnx());
    QVERIFY(c.Charger(5, true));
    QCOMPARE(c.Count(), 2);
    // The earlier 2023 row comes first, so the list is in creation date order, not in code or
    // insert order.
    QCOMPARE(c.Items(0).code_consultation, 2);
    // NULL data reads back as an empty string, and locked -1 reads as true, 0 as false.
    QCOMPARE(c.Items(0).donnees, QString());
    QVERIFY(!c.Items(0).locked);
    QCOMPARE(c.Items(1).date_creation, QDateTime(QDate(2024, 3, 1), QTime(10, 0)));
    QCOMPARE(c.Items(1).donnees, QStringLiteral("second"));
    QVERIFY(c.Items(1).locked);
    // Loading patient 6 replaces the earlier items: the count is 1, not 3.
    QVERIFY(c.Charger(6, true));
    QCOMPARE(c.Count(), 1);
}

// Saved twice: inserted, then updated.
void TestFusion::journal() {
    if (!ouvrir())
        return;
    TCJournalItem j(cnx());
    j.type = 3;
    j.date = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5));
    // 60 characters are given; the row read back holds 50 of them.
    j.signature = QString(60, QLatin1Char('x'));
    j.description = QStringLiteral("Première");
    j.journal = QStringLiteral("détails");
    QVERIFY(j.Sauver(true));
    // The first save inserts the row and sets code to a positive value.
    QVERIFY(j.code > 0);
    const int code = j.code;
    j.description = QStringLiteral("Seconde");
    // A null date is saved as an empty field, which is the empty column in the expected row.
    j.date = QDateTime();
    QVERIFY(j.Sauver(true));
    // The second save keeps the same code, so it updated the existing row instead of adding one.
    QCOMPARE(j.code, code);
    QCOMPARE(lignes(QStringLiteral("SELECT code_journal, type_element, date_action, signature, "
                                   "descriptif, journal FROM WRK_JOURNAL")),
             QStringList{QString::number(code) + QStringLiteral("|3||") +
                         QString(50, QLatin1Char('x')) + QStringLiteral("|Seconde|détails")});
}

void TestFusion::lireListe_data() {
    QTest::addColumn<QString>("texte");
    QTest::addColumn<QString>("paires");
    QTest::addColumn<QStringList>("notes");
    QTest::addColumn<QStringList>("erreurs");
    // Blank and whitespace-only lines are skipped, \r\n endings are accepted and spaces around ';'
    // are ignored, giving the pairs 1>2 and 3>4.
    QTest::newRow("vides") << QStringLiteral("\n1;2\r\n\n  \n3 ; 4\n") << QStringLiteral("1>2 3>4")
                           << QStringList() << QStringList();
    // A repeated pair is kept once and reported as a note naming both lines, not as an error.
    QTest::newRow("doublon") << QStringLiteral("1;2\n1;2\n") << QStringLiteral("1>2")
                             << QStringList{QStringLiteral(
                                    "Ligne 2 : la paire 1;2 figure déjà ligne 1 : ignorée.")}
                             << QStringList();
    // A non-number, three fields and a negative code are each errors on their own line, while the
    // good first line is still read.
    QTest::newRow("texte") << QStringLiteral("1;2\nabc;4\n5;6;7\n-1;3\n") << QStringLiteral("1>2")
                           << QStringList()
                           << QStringList{
                                  QStringLiteral("Ligne 2 : « abc;4 » n'est pas de la forme "
                                                 "source;cible (deux codes de dossier, nombres "
                                                 "entiers positifs)."),
                                  QStringLiteral("Ligne 3 : « 5;6;7 » n'est pas de la forme "
                                                 "source;cible (deux codes de dossier, nombres "
                                                 "entiers positifs)."),
                                  QStringLiteral("Ligne 4 : « -1;3 » n'est pas de la forme "
                                                 "source;cible (deux codes de dossier, nombres "
                                                 "entiers positifs).")};
    // A bad line of megabytes is quoted by its start only.
    QTest::newRow("ligne immense")
        << (QStringLiteral("1;2\n") + QString(5000000, QLatin1Char('7')) + QStringLiteral("é;8\n"))
        << QStringLiteral("1>2") << QStringList()
        << QStringList{QStringLiteral("Ligne 2 : « ") + QString(80, QLatin1Char('7')) +
                       QStringLiteral("… » n'est pas de la forme source;cible (deux codes de "
                                      "dossier, nombres entiers positifs).")};
    // A line of exactly 80 characters is quoted whole, with no ellipsis, which sets the bound of
    // the cut shown in the row above.
    QTest::newRow("80 caractères")
        << (QStringLiteral("x") + QString(79, QLatin1Char('9'))) << QString() << QStringList()
        << QStringList{QStringLiteral("Ligne 1 : « x") + QString(79, QLatin1Char('9')) +
                       QStringLiteral(" » n'est pas de la forme source;cible (deux codes de "
                                      "dossier, nombres entiers positifs).")};
}

// The result is true only when no error was found; notes such as a repeated pair do not make it
// false.
void TestFusion::lireListe() {
    QFETCH(QString, texte);
    QFETCH(QString, paires);
    QFETCH(QStringList, notes);
    QFETCH(QStringList, erreurs);
    QList<TPaireFusion> lues;
    QStringList n, e;
    QCOMPARE(LirePairesFusion(texte, lues, n, e), erreurs.isEmpty());
    QStringList p;
    for (const TPaireFusion& x : lues)
        p << QStringLiteral("%1>%2").arg(x.source).arg(x.cible);
    QCOMPARE(p.join(QLatin1Char(' ')), paires);
    QCOMPARE(n, notes);
    QCOMPARE(e, erreurs);
}

// Arguments not about merging, such as "-v", must stay behind for the rest of the program.
void TestFusion::ligneCommande_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("attendu");
    QTest::addColumn<QStringList>("restants");
    QTest::newRow("paire") << QStringList{"--fusionner", "12", "34", "-v"}
                           << QStringLiteral("paires=12>34 apercu=0 fichier= erreur=")
                           << QStringList{"-v"};
    QTest::newRow("liste") << QStringList{"--apercu", "--fusionner-liste", "/tmp/x.csv"}
                           << QStringLiteral("paires= apercu=1 fichier=/tmp/x.csv erreur=")
                           << QStringList();
    QTest::newRow("texte") << QStringList{"--fusionner", "12", "abc"}
                           << QStringLiteral("paires= apercu=0 fichier= erreur=--fusionner attend "
                                             "deux codes de dossier (nombres entiers positifs) : "
                                             "« 12 » et « abc ».")
                           << QStringList();
    QTest::newRow("incomplet") << QStringList{"--fusionner", "12"}
                               << QStringLiteral("paires= apercu=0 fichier= erreur=--fusionner "
                                                 "attend deux codes : SOURCE CIBLE.")
                               << QStringList();
    QTest::newRow("sans fichier") << QStringList{"--fusionner-liste"}
                                  << QStringLiteral("paires= apercu=0 fichier= erreur="
                                                    "--fusionner-liste attend le nom d'un "
                                                    "fichier.")
                                  << QStringList();
}

// ExtraireDemandeFusion takes the merge options out of arguments, which is why arguments is
// compared with the expected leftovers at the end.
void TestFusion::ligneCommande() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, attendu);
    QFETCH(QStringList, restants);
    const TDemandeFusionLot d = ExtraireDemandeFusion(arguments);
    QVERIFY(d.demandee);
    QStringList p;
    for (const TPaireFusion& x : d.paires)
        p << QStringLiteral("%1>%2").arg(x.source).arg(x.cible);
    // The two-string arg fills %3 with the file and %4 with the error in one call.
    QCOMPARE(QStringLiteral("paires=%1 apercu=%2 fichier=%3 erreur=%4")
                 .arg(p.join(QLatin1Char(' ')))
                 .arg(d.apercu ? 1 : 0)
                 .arg(d.fichier, d.erreur),
             attendu);
    QCOMPARE(arguments, restants);
}

// A chain (100 into 200, then 200 into 300) merges both; a pair whose target was merged away,
// or the same record merged twice, fails with its reason and the run goes on.
void TestFusion::lot() {
    // Records 400 and 500 are added to the three patients of remplir.
    if (!ouvrir())
        return;
    remplir();
    executer(QStringLiteral("INSERT INTO GLB_PATIENT (code_patient) VALUES (400)"));
    executer(QStringLiteral("INSERT INTO GLB_PATIENT (code_patient) VALUES (500)"));
    QString texte;
    QTextStream sortie(&texte);
    const QList<TPaireFusion> paires = {{1, 100, 200}, {2, 200, 300}, {3, 400, 200},
                                        {4, 100, 500}, {5, 400, 400}, {6, 400, 500}};
    QCOMPARE(FusionnerPaires(cnx(), paires, false, sortie), 3);
    // Only the result lines of each pair and the summary are kept; other lines of the report are
    // ignored.
    const QStringList bilan =
        texte.split(QLatin1Char('\n'))
            .filter(QRegularExpression(QStringLiteral("réussie|ÉCHEC|Résumé")));
    QCOMPARE(bilan,
             QStringList({QStringLiteral("Ligne 1 : 100 -> 200 : fusion réussie."),
                          QStringLiteral("Ligne 2 : 200 -> 300 : fusion réussie."),
                          QStringLiteral("Ligne 3 : 400 -> 200 : ÉCHEC : le dossier cible a déjà "
                                         "été fusionné dans le dossier 300 (ligne 2) ; indiquez ce "
                                         "dossier comme cible. Les deux dossiers sont intacts."),
                          QStringLiteral("Ligne 4 : 100 -> 500 : ÉCHEC : le dossier source a déjà "
                                         "été fusionné dans le dossier 200 (ligne 1). Les deux "
                                         "dossiers sont intacts."),
                          QStringLiteral("Ligne 5 : 400 -> 400 : ÉCHEC à l'étape « Vérification "
                                         "des dossiers » : La source est la destination sont "
                                         "identique. Fusion impossible ! Les deux dossiers sont "
                                         "intacts."),
                          QStringLiteral("Ligne 6 : 400 -> 500 : fusion réussie."),
                          QStringLiteral("Résumé : 6 paire(s), 3 fusionnée(s), 3 en échec.")}));
    // After the three merges only 300 and 500 remain.
    QCOMPARE(lignes(QStringLiteral("SELECT code_patient FROM GLB_PATIENT ORDER BY 1")),
             QStringList({QStringLiteral("300"), QStringLiteral("500")}));
    // Record 300 has its own consultation plus those of 200 and 100, which moved with 200: 3.
    QCOMPARE(compte(QStringLiteral("CON_CONSULTATION"), 300), 3);
}

void TestFusion::chaine_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<bool>("apercu");
    for (const QString& b : BasesTest::disponibles()) {
        QTest::newRow(qPrintable(b + QStringLiteral("-fusion"))) << b << false;
        QTest::newRow(qPrintable(b + QStringLiteral("-apercu"))) << b << true;
    }
}

// A chain 100 into 200 into 300: a later pair whose target is 100 is told to name 300, the
// record that holds 100's data now. The preview refuses what the merge refuses, a record that
// does not exist as well, and says so in its count.
void TestFusion::chaine() {
    // The same pairs run both as a merge and as a preview, and the report must differ only in its
    // wording.
    QFETCH(bool, apercu);
    if (!ouvrir())
        return;
    remplir();
    executer(QStringLiteral("INSERT INTO GLB_PATIENT (code_patient) VALUES (400)"));
    const QStringList avant = instantane();
    QString texte;
    QTextStream sortie(&texte);
    const QList<TPaireFusion> paires = {{1, 100, 200}, {2, 200, 300}, {3, 400, 100},
                                        {4, 300, 100}, {5, 999, 300}, {6, 400, 300}};
    QCOMPARE(FusionnerPaires(cnx(), paires, apercu, sortie), 3);
    // The preview speaks of what will have been merged, while the real merge speaks of what was
    // merged.
    const QString fait =
        apercu ? QStringLiteral("aura déjà été fusionné") : QStringLiteral("a déjà été fusionné");
    const QString reussie = apercu ? QStringLiteral("aperçu") : QStringLiteral("fusion réussie.");
    const QStringList bilan =
        texte.split(QLatin1Char('\n'))
            .filter(QRegularExpression(QStringLiteral("réussie|aperçu|ÉCHEC|Résumé")));
    QCOMPARE(
        bilan,
        QStringList({QStringLiteral("Ligne 1 : 100 -> 200 : ") + reussie,
                     QStringLiteral("Ligne 2 : 200 -> 300 : ") + reussie,
                     QStringLiteral("Ligne 3 : 400 -> 100 : ÉCHEC : le dossier cible ") + fait +
                         QStringLiteral(" dans le dossier 200 (ligne 1), lui-même fusionné "
                                        "dans le dossier 300 (ligne 2) ; indiquez le dossier "
                                        "300 comme cible. Les deux dossiers sont intacts."),
                     QStringLiteral("Ligne 4 : 300 -> 100 : ÉCHEC : le dossier cible ") + fait +
                         QStringLiteral(" dans le dossier 200 (ligne 1), lui-même fusionné "
                                        "dans le dossier 300 (ligne 2) : les deux dossiers "
                                        "n'en font déjà plus qu'un. Les deux dossiers sont "
                                        "intacts."),
                     QStringLiteral("Ligne 5 : 999 -> 300 : ÉCHEC à l'étape « Vérification "
                                    "des dossiers » : Le dossier source (code 999) n'existe "
                                    "pas : il a peut-être été supprimé depuis un autre "
                                    "poste. Les deux dossiers sont intacts."),
                     QStringLiteral("Ligne 6 : 400 -> 300 : ") + reussie,
                     QStringLiteral("Résumé : 6 paire(s), 3 ") +
                         (apercu ? QStringLiteral("examinée(s)") : QStringLiteral("fusionnée(s)")) +
                         QStringLiteral(", 3 en échec.")}));
    // The preview must leave the tables untouched; the real merge must leave record 300 alone,
    // since 400 went into it too.
    if (apercu)
        QCOMPARE(instantane(), avant);
    else
        QCOMPARE(lignes(QStringLiteral("SELECT code_patient FROM GLB_PATIENT ORDER BY 1")),
                 QStringList{QStringLiteral("300")});
}

void TestFusion::listeRefusee_data() {
    QTest::addColumn<QString>("fichier");
    QTest::addColumn<QString>("erreurs");
    // The %1 is filled with the path later in listeRefusee for names in the temporary folder;
    // /dev/zero is filled here because absolute paths skip that step.
    const QString pasOrdinaire = QStringLiteral(
        "Le fichier « %1 » n'est pas un fichier ordinaire (périphérique, tube ou dossier) : "
        "aucune fusion n'a été faite.\n");
    QTest::newRow("/dev/zero") << QStringLiteral("/dev/zero")
                               << pasOrdinaire.arg(QStringLiteral("/dev/zero"));
    QTest::newRow("tube") << QStringLiteral("tube") << pasOrdinaire;
    QTest::newRow("dossier") << QStringLiteral("dossier") << pasOrdinaire;
    // This file is one byte longer than TailleMaxListeFusion.
    QTest::newRow("trop grand") << QStringLiteral("grand")
                                << QStringLiteral("Le fichier « %1 » dépasse 10 Mio, plus "
                                                  "qu'une liste de paires n'en demande : aucune "
                                                  "fusion n'a été faite.\n");
    // At the bound the file is read: blank lines only.
    QTest::newRow("à la limite") << QStringLiteral("limite")
                                 << QStringLiteral("Le fichier ne contient aucune paire à "
                                                   "fusionner.\n");
    QTest::newRow("absent") << QStringLiteral("absent")
                            << QStringLiteral("Impossible de lire le fichier « %1 » : fichier "
                                              "ou dossier introuvable\n");
}

// The list is refused before anything else (no connection): exit code 2.
void TestFusion::listeRefusee() {
    QFETCH(QString, fichier);
    QFETCH(QString, erreurs);
    QTemporaryDir dossier;
    QString chemin = fichier;
    // Relative names are created inside the temporary folder, which is removed with its contents
    // when dossier goes out of scope.
    if (!fichier.startsWith(QLatin1Char('/'))) {
        chemin = dossier.filePath(fichier);
        // mkfifo makes a named pipe, the kind of file the refusal calls a tube.
        if (fichier == QLatin1String("tube"))
            QCOMPARE(::mkfifo(QFile::encodeName(chemin).constData(), 0600), 0);
        else if (fichier == QLatin1String("dossier"))
            QVERIFY(QDir().mkpath(chemin));
        else if (fichier != QLatin1String("absent")) {
            QFile f(chemin);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The file holds only newlines, so at exactly TailleMaxListeFusion bytes it is read
            // and holds no pair.
            const qint64 taille =
                TailleMaxListeFusion + (fichier == QLatin1String("grand") ? 1 : 0);
            QVERIFY(f.write(QByteArray(taille, '\n')) == taille);
        }
        erreurs = erreurs.arg(chemin);
    }
    TDemandeFusionLot d;
    d.demandee = true;
    d.fichier = chemin;
    QString texteSortie, texteErreurs;
    QTextStream sortie(&texteSortie), err(&texteErreurs);
    // The last argument is a callable giving an empty std::optional<QString>. Exit code 2 and the
    // empty output show that the list is refused before any merge is tried.
    QCOMPARE(ExecuterFusionLot(d, sortie, err, [] { return std::optional<QString>(); }), 2);
    // The stream keeps its text in a buffer, so it is flushed before texteErreurs is read.
    err.flush();
    QCOMPARE(texteErreurs, erreurs);
    QCOMPARE(texteSortie, QString());
}

// Builds main with a QCoreApplication, which needs no display, and runs every case of TestFusion.
QTEST_GUILESS_MAIN(TestFusion)
#include "tst_fusion.moc"
