// The history of the writes made by statements of their own (not through a table record): each
// deleted row with its key, its label and its stored values; the bulk operations (the journal's
// clearing, the merge of two history items, the repair of the generators) as one summary; and
// nothing of it when the unit rolls back.

#include "clinical/CAntecedent.h"
#include "core/Erreur.h"
#include "core/HistoriqueSql.h"
#include "letters/CCourrier.h"
#include "patients/CMaintenance.h"
#include "patients/CParListe.h"
#include "references/CVille.h"
#include "settings/CCodeJournal.h"
#include "settings/CPreferences.h"
#include "support/BasesTest.h"
#include "support/ContexteTest.h"
#include "users/CSession.h"

#include <QtTest>

#include <functional>

namespace {

// Password stored in the gateway row; sites() checks that no history value contains it, so the
// secret column must be written masked.
const QString kSecret = QStringLiteral("MotSecret!");

// One site: the rows it starts from, what it does, the table whose history is checked, and the
// history rows expected there.
struct TCas {
    // Row name in the data table, placed after the backend name.
    const char* nom;
    // Run in order by sites() before the action; their success is not checked, so a failed setup
    // shows up only as a history mismatch.
    QStringList lignes;
    // Must return true, and sites() also requires that no unit is still open after it.
    std::function<bool(TCConnexion&)> action;
    // Only history rows whose nom_table equals this are compared, so rows the action notes for
    // other tables are not checked here.
    QString table;
    // Compared as a whole list in code_historique order, so an extra or missing row fails. A bulk
    // operation gives one "R" row whose values are counts: clearing journal type 3 gives
    // WRK_JOURNAL=2>0, since two rows of that type existed and none remain.
    QStringList attendu;
    // When set, sites_data() adds the row only for backends whose name starts with "firebird"; the
    // generator case needs SET GENERATOR and RDB$GENERATORS.
    bool firebirdSeulement = false;
};

// Shared by both merge cases, which merge item 2 into item 1, as the key "2 → 1" in their expected
// rows shows. DureeAffichageFin is a static member, so zeroing it lasts for later rows too.
// Fusionner reports nothing here, so the helper always returns true and only the history shows the
// result. With one patient holding item 1 twice, the second case expects
// ANT_ANTECEDENT_PATIENT=3>2, against 2>1 in the first.
bool fusionnerAntecedents(TCConnexion& c) {
    TCAntecedents::DureeAffichageFin = 0;
    TCAntecedents(c).Fusionner(1, 2);
    return true;
}

// A null prints as ∅, so no value is told apart from an empty string; each deleted row's after
// values appear this way in the expected rows.
QString valeurTexte(const QVariant& v) {
    return v.isNull() ? QStringLiteral("∅") : v.toString();
}

// "operation|table|key|label|column=before>after;...", a secret column as "column=secret".
QStringList historique(TCConnexion& cnx, const QString& table) {
    QStringList r;
    std::unique_ptr<TCRecordSet> rs;
    if (!cnx.OpenRecordSet(QStringLiteral("SELECT operation, nom_table, cle, libelle, valeurs, "
                                          "code_medecin, utilisateur, ecran FROM TAV_HISTORIQUE "
                                          "WHERE nom_table = :t ORDER BY code_historique"),
                           rs, 0, {{QStringLiteral("t"), table}}))
        return r;
    // Each stored value is decoded with ValeursDepuisTexte; a secret one prints only the word
    // "secret", so its before and after never reach the result.
    for (; !rs->Eof(); rs->Next()) {
        QStringList valeurs;
        for (const TValeurHistorique& v :
             THistorique::ValeursDepuisTexte(rs->AsStringOu(QStringLiteral("valeurs"))))
            valeurs << v.colonne + QLatin1Char('=') +
                           (v.secret
                                ? QStringLiteral("secret")
                                : valeurTexte(v.avant) + QLatin1Char('>') + valeurTexte(v.apres));
        QStringList l;
        // Trimmed, so trailing spaces returned by a backend play no part in the comparison.
        for (const char* c : {"operation", "nom_table", "cle", "libelle"})
            l << rs->AsStringOu(QLatin1String(c)).trimmed();
        // The message case, for example, gives
        // "S|WRK_MESSAGE|1|1|code_message=1>∅;code_destinataire=5>∅;persistance=-1>∅;status=1>∅".
        r << l.join(QLatin1Char('|')) + QLatin1Char('|') + valeurs.join(QLatin1Char(';'));
    }
    return r;
}

// Counts history rows of every table; uniteAnnulee() uses it to see the rollback take the row
// away.
int lignesHistorique(TCConnexion& cnx) {
    return cnx.lookupInt(QStringLiteral("COUNT(*)"), QStringLiteral("TAV_HISTORIQUE"),
                         QStringLiteral("1 = 1"));
}

// A function-local static is built once, so sites_data() and sites() index the same vector and a
// row's index stays valid between them.
const std::vector<TCas>& cas() {
    static const std::vector<TCas> liste = {
        {"ville",
         {QStringLiteral("INSERT INTO REF_VILLE VALUES (7, '75001', 'Paris')"),
          QStringLiteral("INSERT INTO REF_VILLE VALUES (8, '69001', 'Lyon')")},
         [](TCConnexion& c) {
             // Only city 7 is deleted. City 8 stays and has no history row, which shows that only
             // deleted rows are noted.
             return TCVilleItem(c, 7, QStringLiteral("75001"), QStringLiteral("Paris"))
                 .Supprimer(true);
         },
         QStringLiteral("REF_VILLE"),
         {QStringLiteral("S|REF_VILLE|7|75001 Paris|code_ville=7>∅;code_postal=75001>∅;"
                         "ville=Paris>∅")}},
        {"colonnes d'une liste de patients",
         {QStringLiteral("INSERT INTO PAR_LISTE_PATIENT (code_liste_patient, libelle) VALUES (3, "
                         "'Accueil')"),
          QStringLiteral("INSERT INTO PAR_LISTE_COLONNE VALUES (31, 3, 'nom', 'Nom', 1, 1)"),
          QStringLiteral("INSERT INTO PAR_LISTE_COLONNE VALUES (32, 3, 'prenom', 'Prénom', 2, 0)"),
          QStringLiteral("INSERT INTO PAR_LISTE_COLONNE VALUES (41, 4, 'ville', 'Ville', 1, 0)")},
         [](TCConnexion& c) {
             // List 3 has columns 31 and 32. Column 41 belongs to list 4 and must not be noted;
             // the label of each history row is the column's libelle.
             TCParListe liste(c);
             liste.code = 3;
             return liste.Supprimmer(true);
         },
         QStringLiteral("PAR_LISTE_COLONNE"),
         {QStringLiteral("S|PAR_LISTE_COLONNE|31|Nom|code_colonne=31>∅;code_liste_patient=3>∅;"
                         "champ=nom>∅;libelle=Nom>∅;ordre=1>∅;trier=1>∅"),
          QStringLiteral("S|PAR_LISTE_COLONNE|32|Prénom|code_colonne=32>∅;code_liste_patient=3>∅;"
                         "champ=prenom>∅;libelle=Prénom>∅;ordre=2>∅;trier=0>∅")}},
        {"messages de la session",
         {QStringLiteral("INSERT INTO WRK_MESSAGE VALUES (1, 5, -1, 1)"),
          QStringLiteral("INSERT INTO WRK_MESSAGE VALUES (2, 5, 0, 1)"),
          QStringLiteral("INSERT INTO WRK_MESSAGE VALUES (3, 6, -1, 1)")},
         [](TCConnexion& c) { return TCMessagerie(c, 5, QString()).SupprimerUnlogged(); },
         QStringLiteral("WRK_MESSAGE"),
         {QStringLiteral("S|WRK_MESSAGE|1|1|code_message=1>∅;code_destinataire=5>∅;"
                         "persistance=-1>∅;status=1>∅")}},
        {"modèle de courrier",
         {QStringLiteral("INSERT INTO COU_MODELE_COURRIER (code_modele_courrier, nom_fichier, "
                         "libelle, code_medecin, type_modele) VALUES (8, 'confrere.rtf', "
                         "'Lettre au confrère', 2, 1)")},
         [](TCConnexion& c) {
             // The template is deleted by its code alone, yet the expected row lists every column,
             // with the ones the insert left empty as ∅>∅. The whole row is therefore read before
             // it is deleted.
             TCModeleCourrier m(c);
             m.code = 8;
             return TCModelesCourriers(c).SupprimerLigne(m);
         },
         QStringLiteral("COU_MODELE_COURRIER"),
         {QStringLiteral("S|COU_MODELE_COURRIER|8|Lettre au confrère|code_modele_courrier=8>∅;"
                         "nom_fichier=confrere.rtf>∅;libelle=Lettre au confrère>∅;"
                         "code_medecin=2>∅;code_groupe=∅>∅;sauvegarder=∅>∅;"
                         "etape_correspondant=∅>∅;nb_exemplaire=∅>∅;id_imprimante=∅>∅;"
                         "type_modele=1>∅;date_usage=∅>∅")}},
        {"classes d'un antécédent",
         {QStringLiteral("INSERT INTO ANT_ANTECEDENT VALUES (10, 'Asthme')"),
          QStringLiteral("INSERT INTO ANT_TC_ANTECEDENT_CLASSE VALUES (1, 10, 20)"),
          QStringLiteral("INSERT INTO ANT_TC_ANTECEDENT_CLASSE VALUES (2, 11, 20)")},
         [](TCConnexion& c) {
             // Only class link 1 of item 10 is expected here. Link 2 points to item 11 and stays.
             // The label "10 20" joins the item and class codes.
             return TCAntecedent(c, 10, QStringLiteral("Asthme")).Supprimer(true);
         },
         QStringLiteral("ANT_TC_ANTECEDENT_CLASSE"),
         {QStringLiteral("S|ANT_TC_ANTECEDENT_CLASSE|1|10 20|code_tc=1>∅;code_antecedent=10>∅;"
                         "code_classe=20>∅")}},
        {"préférence du questionnaire",
         {QStringLiteral("INSERT INTO OPT_PARAM_MEDECIN (code_param_medecin, mnemonique, "
                         "code_medecin, valeur_num) VALUES (4, 'INC_QCM_INDEX', 0, 12)"),
          QStringLiteral("INSERT INTO OPT_PARAM_MEDECIN (code_param_medecin, mnemonique, "
                         "code_medecin, valeur_num) VALUES (5, 'AUTRE', 0, 1)")},
         [](TCConnexion& c) {
             // The call returns nothing, so the lambda returns true. Parameter 4 must be noted and
             // parameter 5 kept.
             TCPreferencesGenerales::SupprimerIncidenceQcm(c);
             return true;
         },
         QStringLiteral("OPT_PARAM_MEDECIN"),
         {QStringLiteral("S|OPT_PARAM_MEDECIN|4|INC_QCM_INDEX 0|code_param_medecin=4>∅;"
                         "mnemonique=INC_QCM_INDEX>∅;code_medecin=0>∅;valeur_num=12>∅;"
                         "valeur_chaine=∅>∅")}},
        {"nettoyage du journal",
         {QStringLiteral("INSERT INTO WRK_JOURNAL (code_journal, type_element) VALUES (1, 3)"),
          QStringLiteral("INSERT INTO WRK_JOURNAL (code_journal, type_element) VALUES (2, 3)"),
          QStringLiteral("INSERT INTO WRK_JOURNAL (code_journal, type_element) VALUES (3, 4)")},
         [](TCConnexion& c) { return CodeJournal::Nettoyer(c, 3); },
         QStringLiteral("WRK_JOURNAL"),
         {QStringLiteral("R|WRK_JOURNAL|3|Nettoyage du journal, type 3|WRK_JOURNAL=2>0")}},
        {"identifiant de passerelle d'un utilisateur",
         {QStringLiteral("INSERT INTO SIG_MEDECIN VALUES (9, 2, 1, 'DR-X', '") + kSecret +
          QStringLiteral("')")},
         [](TCConnexion& c) {
             // The expected key 9 and label "DR-X" come from the key column and the label column
             // given here. mot_de_passe is not named in this descriptor, yet it is expected as
             // "secret". The returned count is ignored.
             SupprimerAvecHistorique(c, {QStringLiteral("SIG_MEDECIN"),
                                         {QStringLiteral("code_sig_medecin")},
                                         {QStringLiteral("identifiant")},
                                         QStringLiteral("code_sig_medecin = :c"),
                                         {{QStringLiteral(":c"), 9}}});
             return true;
         },
         QStringLiteral("SIG_MEDECIN"),
         {QStringLiteral("S|SIG_MEDECIN|9|DR-X|code_sig_medecin=9>∅;code_medecin=2>∅;"
                         "code_interface=1>∅;identifiant=DR-X>∅;mot_de_passe=secret")}},
        {"fusion de deux antécédents",
         {QStringLiteral("INSERT INTO ANT_ANTECEDENT VALUES (1, 'Asthme')"),
          QStringLiteral("INSERT INTO ANT_ANTECEDENT VALUES (2, 'Asthme ancien')"),
          QStringLiteral("INSERT INTO ANT_ANTECEDENT_PATIENT (code_antecedent_patient, "
                         "code_antecedent, code_patient) VALUES (11, 2, 100)"),
          QStringLiteral("INSERT INTO ANT_ANTECEDENT_PATIENT (code_antecedent_patient, "
                         "code_antecedent, code_patient) VALUES (12, 2, 200)"),
          QStringLiteral("INSERT INTO ANT_ANTECEDENT_PATIENT (code_antecedent_patient, "
                         "code_antecedent, code_patient) VALUES (13, 1, 200)"),
          QStringLiteral("INSERT INTO ANT_COMMENTAIRE_PATIENT (code_commentaire_patient, "
                         "code_antecedent, code_patient) VALUES (21, 2, 200)")},
         fusionnerAntecedents,
         QStringLiteral("ANT_ANTECEDENT"),
         {QStringLiteral("R|ANT_ANTECEDENT|2 → 1|Asthme ancien → Asthme|"
                         "ANT_COMMENTAIRE_PATIENT=1>1;ANT_ANTECEDENT_PATIENT=2>1")}},
        {"fusion de deux antécédents choisis plusieurs fois pour un patient",
         {QStringLiteral("INSERT INTO ANT_ANTECEDENT VALUES (1, 'Asthme')"),
          QStringLiteral("INSERT INTO ANT_ANTECEDENT VALUES (2, 'Asthme ancien')"),
          QStringLiteral("INSERT INTO ANT_ANTECEDENT_PATIENT (code_antecedent_patient, "
                         "code_antecedent, code_patient) VALUES (11, 1, 100)"),
          QStringLiteral("INSERT INTO ANT_ANTECEDENT_PATIENT (code_antecedent_patient, "
                         "code_antecedent, code_patient) VALUES (12, 1, 100)"),
          QStringLiteral("INSERT INTO ANT_ANTECEDENT_PATIENT (code_antecedent_patient, "
                         "code_antecedent, code_patient) VALUES (13, 2, 100)"),
          QStringLiteral("INSERT INTO ANT_ANTECEDENT_PATIENT (code_antecedent_patient, "
                         "code_antecedent, code_patient) VALUES (14, 2, 200)"),
          QStringLiteral("INSERT INTO ANT_ANTECEDENT_PATIENT (code_antecedent_patient, "
                         "code_antecedent, code_patient) VALUES (15, 2, 200)"),
          QStringLiteral("INSERT INTO ANT_COMMENTAIRE_PATIENT (code_commentaire_patient, "
                         "code_antecedent, code_patient) VALUES (21, 2, 100)"),
          QStringLiteral("INSERT INTO ANT_COMMENTAIRE_PATIENT (code_commentaire_patient, "
                         "code_antecedent, code_patient) VALUES (22, 2, 200)")},
         fusionnerAntecedents,
         QStringLiteral("ANT_ANTECEDENT"),
         {QStringLiteral("R|ANT_ANTECEDENT|2 → 1|Asthme ancien → Asthme|"
                         "ANT_COMMENTAIRE_PATIENT=2>2;ANT_ANTECEDENT_PATIENT=3>2")}},
        {"correction des générateurs",
         {QStringLiteral("INSERT INTO REF_VILLE VALUES (5, '75001', 'Paris')"),
          QStringLiteral("SET GENERATOR GREF_VILLE TO 2"),
          QStringLiteral("SET GENERATOR GREF_TYPE_TELEPHONE TO 0")},
         [](TCConnexion& c) {
             // The REF_VILLE generator is at 2 while the highest code is 5, giving GREF_VILLE=2>5
             // with an empty key. The other generator, set to 0, must not appear in the summary.
             return Maintenance::CorrigerGenerateurs(
                 c, nullptr, {QStringLiteral("REF_VILLE"), QStringLiteral("REF_TYPE_TELEPHONE")});
         },
         QStringLiteral("RDB$GENERATORS"),
         {QStringLiteral("R|RDB$GENERATORS||Correction des générateurs|GREF_VILLE=2>5")},
         true},
    };
    return liste;
}

} // namespace

// Every slot runs once per backend row; each row opens a fresh base through ouvrir().
class TestHistoriqueEcritures : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sites_data();
    void sites();
    // Supplies the base column that uniteAnnulee() fetches; historiqueImpossible_data() does the
    // same for its test.
    void uniteAnnulee_data() { BasesTest::ajouterDonnees(); }
    void uniteAnnulee();
    void historiqueImpossible_data() { BasesTest::ajouterDonnees(); }
    void historiqueImpossible();

private:
    static std::unique_ptr<TContexteTest> ouvrir(const QString& base);
};

// On a fresh base, fails the test with the history's own reason unless it is active, and returns
// null so the caller stops. A null context from surNouvelleBase is passed on in the same way.
std::unique_ptr<TContexteTest> TestHistoriqueEcritures::ouvrir(const QString& base) {
    auto ctx = TContexteTest::surNouvelleBase(base);
    if (!ctx)
        return ctx;
    THistorique& h = ctx->contexte().Connexion().Historique();
    if (h.Verifier() != THistorique::Etat::Actif) {
        QTest::qFail(qPrintable(h.RaisonAbsence()), __FILE__, __LINE__);
        return nullptr;
    }
    // Fields in the order of the DISTINCT query in sites(): doctor code, user, station, screen.
    h.Auteur() = {2, QStringLiteral("MARTIN Zoé"), QStringLiteral("ACCUEIL-1"),
                  QStringLiteral("Test")};
    return ctx;
}

// One row per backend and case, named "backend/case"; firebird-only cases are skipped on other
// backends.
void TestHistoriqueEcritures::sites_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<int>("indice");
    for (const QString& b : BasesTest::disponibles())
        for (size_t i = 0; i < cas().size(); ++i)
            if (!cas()[i].firebirdSeulement || b.startsWith(QLatin1String("firebird")))
                QTest::newRow(qPrintable(b + QLatin1Char('/') + QString::fromUtf8(cas()[i].nom)))
                    << b << static_cast<int>(i);
}

// Each site: exactly its rows, with the author of the connection, and no secret value.
void TestHistoriqueEcritures::sites() {
    QFETCH(QString, base);
    QFETCH(int, indice);
    const TCas& c = cas()[static_cast<size_t>(indice)];
    auto ctx = ouvrir(base);
    if (!ctx)
        return;
    TCConnexion& cnx = ctx->contexte().Connexion();
    for (const QString& sql : c.lignes)
        cnx.Execute(sql, false);
    QVERIFY(c.action(cnx));
    // The action must close any unit it opened itself.
    QVERIFY(!cnx.DansTransaction());
    QCOMPARE(historique(cnx, c.table), c.attendu);
    // DISTINCT over the history of all tables: one row means every history row carries the author
    // set in ouvrir().
    QCOMPARE(LignesRequete(cnx, QStringLiteral("SELECT DISTINCT code_medecin, utilisateur, poste, "
                                               "ecran FROM TAV_HISTORIQUE")),
             QStringList{QStringLiteral("2|MARTIN Zoé|ACCUEIL-1|Test")});
    // Joins every stored value and searches for the raw password, whatever table the row belongs
    // to.
    QVERIFY(!LignesRequete(cnx, QStringLiteral("SELECT valeurs FROM TAV_HISTORIQUE"))
                 .join(QLatin1Char('\n'))
                 .contains(kSecret));
    // Neither a message nor an error may be reported during the action.
    QVERIFY(ctx->messages().textes().isEmpty());
    QVERIFY(ctx->messages().erreurs.isEmpty());
}

// A unit that rolls back takes the deleted rows and their history with it.
void TestHistoriqueEcritures::uniteAnnulee() {
    QFETCH(QString, base);
    auto ctx = ouvrir(base);
    if (!ctx)
        return;
    TCConnexion& cnx = ctx->contexte().Connexion();
    cnx.Execute(QStringLiteral("INSERT INTO REF_VILLE VALUES (7, '75001', 'Paris')"), false);
    // The ticket returned here is the one Rollback takes.
    const int ticket = cnx.StartTransaction();
    // One row deleted, and its history row is already written inside the unit.
    QCOMPARE(SupprimerAvecHistorique(cnx, {QStringLiteral("REF_VILLE"),
                                           {QStringLiteral("code_ville")},
                                           {QStringLiteral("ville")},
                                           QStringLiteral("code_ville = :c"),
                                           {{QStringLiteral("c"), 7}}}),
             1);
    QCOMPARE(lignesHistorique(cnx), 1);
    cnx.Rollback(ticket);
    // Rollback removes the history row together with the deletion, and the city row comes back.
    QCOMPARE(lignesHistorique(cnx), 0);
    QCOMPARE(LignesRequete(cnx, QStringLiteral("SELECT code_ville, ville FROM REF_VILLE")),
             QStringList{QStringLiteral("7|Paris")});
}

// Outside a unit, a history row that cannot be written undoes the deletion: a change never
// stays without its history.
void TestHistoriqueEcritures::historiqueImpossible() {
    QFETCH(QString, base);
    auto ctx = ouvrir(base);
    if (!ctx)
        return;
    TCConnexion& cnx = ctx->contexte().Connexion();
    cnx.Execute(QStringLiteral("INSERT INTO WRK_MESSAGE VALUES (1, 5, -1, 1)"), false);
    // Without the history table, writing the history row fails.
    cnx.Execute(QStringLiteral("DROP TABLE TAV_HISTORIQUE"), false);
    // Message 1 for recipient 5 matches the sessions case, but here the call must report failure.
    QVERIFY(!TCMessagerie(cnx, 5, QString()).SupprimerUnlogged());
    // The failure must not leave a unit open.
    QVERIFY(!cnx.DansTransaction());
    // The message row is still there, so the deletion was undone.
    QCOMPARE(LignesRequete(cnx, QStringLiteral("SELECT code_message FROM WRK_MESSAGE")),
             QStringList{QStringLiteral("1")});
    QCOMPARE(ctx->messages().erreurs.size(), 1);
    // Only the start of the text is compared; whatever follows "message : " is not checked.
    QVERIFY(ctx->messages().erreurs.first().texte.startsWith(
        QStringLiteral("Une erreur est survenue dans à l'emplacement "
                       "<TCMessagerie.SupprimerUnlogged>\r\nErreur lors du nettoyage de la "
                       "messagerie.\r\nmessage : ")));
    QCOMPARE(ctx->messages().erreurs.first().emplacement,
             QStringLiteral("TCMessagerie.SupprimerUnlogged"));
}

QTEST_MAIN(TestHistoriqueEcritures)
#include "tst_historiqueecritures.moc"
