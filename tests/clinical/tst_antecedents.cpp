// History items, classes and assignments; the merge of two items across the patients' records.

#include "clinical/CAntecedent.h"
#include "core/Application.h"
#include "core/CConnexion.h"
#include "core/Erreur.h"
#include "core/Messages.h"
#include "settings/COption.h"
#include "support/BasesTest.h"
#include "support/ContexteTest.h"
#include "support/DoublesPlateforme.h"
#include "support/ServiceMessagesScripte.h"
#include "users/CMedecin.h"

#include <QtTest>

#include <map>

namespace {
// A QVariant built from a meta type is valid but null, so the bound parameter is a NULL that still
// carries a string type, unlike the invalid QVariant() that callers pass to mean "no value".
QVariant texteNul() {
    return QVariant(QMetaType::fromType<QString>());
}
// The same typed NULL for the integer keys of the group and the doctor.
QVariant entierNul() {
    return QVariant(QMetaType::fromType<int>());
}
} // namespace

// Each test fills the tables itself through the helpers below once ouvrir() has emptied them. The
// data-driven tests run once per backend row, and a test ends with no check at all when ouvrir()
// finds no connection for its backend.
class TestAntecedents : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test function, so every test starts with the library's end display
    // duration at zero.
    void init();
    void cleanup();
    void cleanupTestCase();

    // The rows come from BasesTest and supply the "base" column that ouvrir() fetches; the other
    // one-line _data slots below work the same way.
    void bibliotheque_data() { BasesTest::ajouterDonnees(); }
    void bibliotheque();
    void verifierEtSupprimer_data() { BasesTest::ajouterDonnees(); }
    void verifierEtSupprimer();

    // Builds its own rows because each case also needs a group, a doctor, the fallback flag and
    // the expected labels.
    void classesCharger_data();
    void classesCharger();
    void assigner_data() { BasesTest::ajouterDonnees(); }
    void assigner();
    void classesSauver_data() { BasesTest::ajouterDonnees(); }
    void classesSauver();
    void affectations_data() { BasesTest::ajouterDonnees(); }
    void affectations();
    void copie_data() { BasesTest::ajouterDonnees(); }
    void copie();
    void supprimerClasse_data() { BasesTest::ajouterDonnees(); }
    void supprimerClasse();

    void fusion_data() { BasesTest::ajouterDonnees(); }
    void fusion();
    void fusionDoubles_data() { BasesTest::ajouterDonnees(); }
    void fusionDoubles();
    void fusionToutOuRien_data() { BasesTest::ajouterDonnees(); }
    void fusionToutOuRien();
    // Builds one row for each backend and each merge step at which the run is marked as ending.
    void fusionArret_data();
    void fusionArret();

    void optionsUtilisateur_data() { BasesTest::ajouterDonnees(); }
    void optionsUtilisateur();
    // Has no data slot: it uses a context without a database, so it runs once and not once per
    // backend.
    void erreursChargement();

private:
    // Fetches the current row's backend, builds a context on its connection and empties the
    // tables. It returns false when the backend is absent, and callers then return without
    // failing.
    bool ouvrir();
    // Gives a connection that has no database behind it, for the branches where loading or saving
    // fails.
    TCConnexion& perdreLaBase();
    // Every fixture row and every change made behind the code's back goes through the test
    // context's connection, the same one the code under test uses.
    void executer(const QString& sql, const TParametres& p = {});
    // The fixture helpers write the keys they are given, so the expected rows can name them
    // directly.
    void antecedent(int code, const QString& libelle);
    void classe(int code, const QVariant& groupe, const QVariant& medecin, const QVariant& libelle);
    void affectation(int code, int antecedent, int classe);
    void patient(int code, int antecedent, int patient);
    void commentaire(int code, int antecedent, int patient);
    // The kept item k and the obsolete o: patient 100 has both, 101 only o; a comment on o each.
    void deuxAntecedentsAFusionner(int k, int o);
    // Rows of a table as "a,b,c" texts in key order.
    QStringList lignes(const QString& table, const QStringList& colonnes);
    // Lists the labels in list order, including the trailing "Divers" entry.
    QStringList libelles(const TCClassesAntecedent& classes);
    // Checks only the last error reported by the scripted message service.
    void verifierErreur(const QString& emplacement, const QString& debut);

    // Holds one connection per backend for the whole run; cleanupTestCase() releases them.
    TBasesParBackend m_bases;
    // Stays empty unless perdreLaBase() created it; cleanup() releases it after the context.
    std::unique_ptr<TDoublesPlateforme> m_plateforme;
    // Dereferences m_ctx without a check, so it can only be called after ouvrir() or after
    // erreursChargement() has built a context.
    TContexte& ctx() const { return m_ctx->contexte(); }
    TCConnexion& cnx() const { return ctx().Connexion(); }
    TServiceMessagesScripte& messages() const { return m_ctx->messages(); }
    // Replaced by each test and released in cleanup(). Its connection comes from m_bases, so the
    // database outlives it.
    std::unique_ptr<TContexteTest> m_ctx;
};

void TestAntecedents::init() {
    TCAntecedents::DureeAffichageFin = 0;
}

void TestAntecedents::cleanup() {
    // fusionArret() sets the stop mark from inside a merge. Clearing it here as well means a test
    // that ended early does not leave the next merge stopped.
    Application::reinitialiserArret();
    m_ctx.reset();
    m_plateforme.reset();
}

// Runs after the last test, once no context uses the shared connections any more.
void TestAntecedents::cleanupTestCase() {
    m_bases.clear();
}

bool TestAntecedents::ouvrir() {
    QFETCH(QString, base);
    TCConnexion* connexion = m_bases.connexion(base);
    // The backend is not available on this machine: the test passes without checking anything.
    if (!connexion)
        return false;
    // A new context on the shared connection for each test, so no state carries over from the
    // previous test apart from the rows.
    m_ctx = std::make_unique<TContexteTest>(*connexion);
    // Group 1 acts as the reference group. In classesCharger() a group with no classes of its own
    // falls back to group 1's classes, for example group 3 loads "Allergies" and "Cardiologie".
    ctx().GlobaleOption().GroupeDefaut = 1;
    // Rows from an earlier test, or from an earlier row on the same backend, would change the
    // expected row lists, so every table a test reads or writes is emptied first.
    for (const char* table :
         {"ANT_ANTECEDENT", "ANT_CLASSE", "ANT_TC_ANTECEDENT_CLASSE", "ANT_ANTECEDENT_PATIENT",
          "ANT_COMMENTAIRE_PATIENT", "OPT_PARAM_MEDECIN"})
        executer(QStringLiteral("DELETE FROM ") + QLatin1String(table));
    // The fixtures write their own keys: the generators start above them (Firebird).
    for (const char* generateur : {"GANT_ANTECEDENT", "GANT_CLASSE", "GANT_TC_ANTECEDENT_CLASSE"})
        cnx().GenerateurFix(QString::fromLatin1(generateur), 10000);
    // With the generators set at 10000, the keys handed out by the saves stay far from the fixture
    // keys, which go up to 1003 at most.
    return true;
}

// The doubles are created before the connection is taken. The returned connection belongs to
// m_ctx, so it must not outlive the context.
TCConnexion& TestAntecedents::perdreLaBase() {
    m_plateforme = std::make_unique<TDoublesPlateforme>();
    return m_ctx->connexionSansBase();
}

void TestAntecedents::executer(const QString& sql, const TParametres& p) {
    cnx().Execute(sql, false, p);
}

void TestAntecedents::antecedent(int code, const QString& libelle) {
    executer(QStringLiteral("INSERT INTO ANT_ANTECEDENT (code_antecedent, libelle) VALUES (:c, "
                            ":l)"),
             {{QStringLiteral("c"), code}, {QStringLiteral("l"), libelle}});
}

// An invalid QVariant stands for "no value"; it is replaced by a typed NULL of the column's kind.
void TestAntecedents::classe(int code, const QVariant& groupe, const QVariant& medecin,
                             const QVariant& libelle) {
    // Passing QVariant() for the group and a doctor key stores a user's class, and passing
    // QVariant() for the label stores a class with no name.
    executer(QStringLiteral("INSERT INTO ANT_CLASSE (code_classe, code_groupe, code_medecin, "
                            "libelle) VALUES (:c, :g, :m, :l)"),
             {{QStringLiteral("c"), code},
              {QStringLiteral("g"), groupe.isValid() ? groupe : entierNul()},
              {QStringLiteral("m"), medecin.isValid() ? medecin : entierNul()},
              {QStringLiteral("l"), libelle.isValid() ? libelle : texteNul()}});
}

void TestAntecedents::affectation(int code, int ant, int cl) {
    executer(QStringLiteral("INSERT INTO ANT_TC_ANTECEDENT_CLASSE (code_tc, code_antecedent, "
                            "code_classe) VALUES (:c, :a, :k)"),
             {{QStringLiteral("c"), code}, {QStringLiteral("a"), ant}, {QStringLiteral("k"), cl}});
}

void TestAntecedents::patient(int code, int ant, int pat) {
    executer(QStringLiteral("INSERT INTO ANT_ANTECEDENT_PATIENT (code_antecedent_patient, "
                            "code_antecedent, code_patient) VALUES (:c, :a, :p)"),
             {{QStringLiteral("c"), code}, {QStringLiteral("a"), ant}, {QStringLiteral("p"), pat}});
}

void TestAntecedents::commentaire(int code, int ant, int pat) {
    executer(QStringLiteral("INSERT INTO ANT_COMMENTAIRE_PATIENT (code_commentaire_patient, "
                            "code_antecedent, code_patient) VALUES (:c, :a, :p)"),
             {{QStringLiteral("c"), code}, {QStringLiteral("a"), ant}, {QStringLiteral("p"), pat}});
}

// Reads every column but keeps only the ones asked for, joined by commas, so a comparison shows
// only what the test cares about.
QStringList TestAntecedents::lignes(const QString& table, const QStringList& colonnes) {
    QStringList resultat;
    std::unique_ptr<TCRecordSet> rs;
    // "ORDER BY 1" sorts on the first column, the table's key, so row order does not depend on the
    // backend. If the query cannot be opened the list is empty, and the comparison that follows
    // fails.
    if (!cnx().OpenRecordSet(
            QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY 1"), rs))
        return resultat;
    for (; !rs->Eof(); rs->Next()) {
        QStringList valeurs;
        for (const QString& c : colonnes)
            valeurs.append(rs->IsNull(c) ? QStringLiteral("NULL") : rs->AsString(c));
        resultat.append(valeurs.join(QLatin1Char(',')));
    }
    return resultat;
}

QStringList TestAntecedents::libelles(const TCClassesAntecedent& classes) {
    QStringList l;
    for (int i = 0; i < classes.Count(); ++i)
        l.append(classes.Item(i)->libelle);
    return l;
}

void TestAntecedents::verifierErreur(const QString& emplacement, const QString& debut) {
    // This check must come first because last() on an empty list is undefined.
    QVERIFY2(!messages().erreurs.isEmpty(), "message d'erreur attendu");
    const DemandeErreur& e = messages().erreurs.last();
    QCOMPARE(e.emplacement, emplacement);
    // The text holds the location in angle brackets, a CR LF, then the message. For example
    // "<TCAntecedents.Charger>\r\nErreur au chargement de la librairie des antécédents.\r\nerr : "
    // must appear in it.
    QVERIFY2(e.texte.contains(QLatin1Char('<') + emplacement + QStringLiteral(">\r\n") + debut),
             qPrintable(e.texte));
}

// --- The library ----------------------------------------------------------------------------

void TestAntecedents::bibliotheque() {
    // Data-driven: this and every other test that calls ouvrir() returns early on a missing
    // backend.
    if (!ouvrir())
        return;
    antecedent(1, QStringLiteral("Diabète de type 2"));
    antecedent(2, QStringLiteral("Asthme"));
    antecedent(3, QStringLiteral("Hypertension"));
    TCAntecedents lib(cnx());
    QVERIFY(lib.Charger());
    QCOMPARE(lib.Count(), 3);
    // The list is sorted on the label and not on the key: "Asthme", key 2, comes first.
    QCOMPARE(lib.Item(0)->libelle, QStringLiteral("Asthme"));
    QCOMPARE(lib.ParCode(1)->libelle, QStringLiteral("Diabète de type 2"));
    // An unknown key gives a null pointer, not an exception.
    QVERIFY(!lib.ParCode(9));

    // Only the new and the relabelled items are written: the row changed meanwhile stays.
    executer(QStringLiteral("UPDATE ANT_ANTECEDENT SET libelle = 'HTA' WHERE code_antecedent = 3"));
    // The label is changed in memory only; the flag on the next line marks the item for writing.
    lib.ParCode(1)->libelle = QStringLiteral("Diabète de l'adulte");
    lib.ParCode(1)->modifie = true;
    // A key of 0 marks a new item, which the save inserts and gives a key from the generator.
    TCAntecedent* nouveau = lib.Ajouter(
        std::make_unique<TCAntecedent>(cnx(), 0, QStringLiteral("Allergie « pénicilline »")));
    QVERIFY(lib.Sauver(true));
    // The save has stored the key it gave into the item.
    QVERIFY(nouveau->code > 3 || nouveau->code > 0);
    const QStringList colonnes{QStringLiteral("code_antecedent"), QStringLiteral("libelle")};
    // Key 3 still reads "HTA", the value from the direct UPDATE above: the unchanged item was not
    // written back with "Hypertension", the label it was loaded with.
    QCOMPARE(lignes(QStringLiteral("ANT_ANTECEDENT"), colonnes),
             (QStringList{"1,Diabète de l'adulte", "2,Asthme", "3,HTA",
                          QString::number(nouveau->code) + ",Allergie « pénicilline »"}));

    // A unit that rolls back: the new item is new again, and is written by the next save.
    TCAntecedent* autre =
        lib.Ajouter(std::make_unique<TCAntecedent>(cnx(), 0, QStringLiteral("Goutte")));
    // The false passed to Sauver() below is used while the test holds this unit open.
    const int ticket = cnx().StartTransaction(QStringLiteral("test"));
    QVERIFY(lib.Sauver(false));
    QVERIFY(autre->code > 0);
    // After the rollback the item's key is back to 0, so the library treats it as new again and
    // nothing points to a row that no longer exists.
    cnx().Rollback(ticket);
    QCOMPARE(autre->code, 0);
    QCOMPARE(lignes(QStringLiteral("ANT_ANTECEDENT"), colonnes).size(), 4);
    // The default argument is used: the item is inserted in a unit of its own and the table has
    // five rows.
    QVERIFY(lib.Sauver());
    QCOMPARE(lignes(QStringLiteral("ANT_ANTECEDENT"), colonnes).size(), 5);
    // Taking the item out of the list leaves four, the count before "Goutte" was added.
    QVERIFY(lib.Retirer(autre));
    QCOMPARE(lib.Count(), 4);
    QVERIFY(messages().erreurs.isEmpty());
}

void TestAntecedents::verifierEtSupprimer() {
    if (!ouvrir())
        return;
    antecedent(1, QStringLiteral("Asthme"));
    antecedent(2, QStringLiteral("Goutte"));
    classe(10, 1, QVariant(), QStringLiteral("Pneumo"));
    affectation(100, 1, 10);
    affectation(101, 2, 10);
    patient(1000, 1, 50);
    patient(1001, 1, 51);
    patient(1002, 1, 52);
    TCAntecedent asthme(cnx(), 1, QStringLiteral("Asthme"));
    // The item is used by three patient rows (1000 to 1002), and the result is that count.
    QCOMPARE(asthme.VerifierSupprimable(true), 3);
    TCAntecedent goutte(cnx(), 2, QStringLiteral("Goutte"));
    // No patient uses "Goutte", so the result is 0 and deleting it is allowed.
    QCOMPARE(goutte.VerifierSupprimable(false), 0);
    // An item that was never saved has no rows to count and gives 0.
    QCOMPARE(TCAntecedent(cnx(), 0).VerifierSupprimable(true), 0);

    // Deletes the item and its class assignment 101; assignment 100 belongs to the other item and
    // stays.
    QVERIFY(goutte.Supprimer(true));
    QCOMPARE(lignes(QStringLiteral("ANT_ANTECEDENT"), {QStringLiteral("code_antecedent")}),
             QStringList{"1"});
    QCOMPARE(lignes(QStringLiteral("ANT_TC_ANTECEDENT_CLASSE"), {QStringLiteral("code_tc")}),
             QStringList{"100"});

    // No row to delete: the assignment rows deleted first come back.
    executer(QStringLiteral("DELETE FROM ANT_ANTECEDENT WHERE code_antecedent = 1"));
    // The item's row is gone, so the last phase fails. The assignment rows deleted in the same
    // unit come back with the rollback, as the check below shows.
    QVERIFY(!asthme.Supprimer(true));
    verifierErreur(QStringLiteral("TCAntecedent.Supprimer"),
                   QStringLiteral("Erreur lors de la suppression de l'antécédnet (phase: "
                                  "suppression de l'antécédent).\r\nDétails : "));
    QCOMPARE(lignes(QStringLiteral("ANT_TC_ANTECEDENT_CLASSE"), {QStringLiteral("code_tc")}),
             QStringList{"100"});
    // A failed delete must not leave its unit open on the shared connection.
    QVERIFY(!cnx().DansTransaction());

    // Without a database the check reports an error and returns 99 rather than a count.
    TCAntecedent perdu(perdreLaBase(), 1, QStringLiteral("Asthme"));
    QCOMPARE(perdu.VerifierSupprimable(true), 99);
    verifierErreur(QStringLiteral("TCAntecedent.VerifierSupprimable"),
                   QStringLiteral("Erreur lors de la vérification de l'antécédent.\r\nDétails : "));
}

// --- Classes --------------------------------------------------------------------------------

void TestAntecedents::classesCharger_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<int>("groupe");
    QTest::addColumn<int>("medecin");
    QTest::addColumn<bool>("sansRepli");
    QTest::addColumn<QStringList>("attendus");
    QTest::addColumn<int>("groupeEffectif");
    for (const QString& b : BasesTest::disponibles()) {
        // Row names are "backend/case", so a failure shows both.
        auto ligne = [&b](const char* cas) -> QTestData& {
            return QTest::newRow(qPrintable(b + "/" + cas));
        };
        // Group 2 holds class 3 and class 5, which has no label. The unnamed class shows as "*sans
        // nom*" and, being sorted on its label, comes before "Neurologie". "Divers" comes last.
        ligne("groupe avec classes")
            << b << 2 << -1 << false << QStringList{"*sans nom*", "Neurologie", "Divers"} << 2;
        // Group 3 has no class, so the reference group's classes are loaded and the effective
        // group becomes 1.
        ligne("repli sur le groupe de référence")
            << b << 3 << -1 << false << QStringList{"Allergies", "Cardiologie", "Divers"} << 1;
        // With the fallback turned off, only "Divers" is left and the group stays 3.
        ligne("sans repli") << b << 3 << -1 << true << QStringList{"Divers"} << 3;
        // Doctor 7's own class 4, which has no group, is merged into the sorted list of the
        // fallback group.
        ligne("repli et classes de l'utilisateur")
            << b << 3 << 7 << false << QStringList{"Allergies", "Cardiologie", "Perso", "Divers"}
            << 1;
        ligne("groupe et classes de l'utilisateur")
            << b << 2 << 7 << false << QStringList{"*sans nom*", "Neurologie", "Perso", "Divers"}
            << 2;
    }
}

// Classes 1 and 2 belong to group 1, classes 3 and 5 to group 2, and class 4 to doctor 7 with no
// group.
void TestAntecedents::classesCharger() {
    QFETCH(int, groupe);
    QFETCH(int, medecin);
    QFETCH(bool, sansRepli);
    QFETCH(QStringList, attendus);
    QFETCH(int, groupeEffectif);
    if (!ouvrir())
        return;
    classe(1, 1, QVariant(), QStringLiteral("Cardiologie"));
    classe(2, 1, QVariant(), QStringLiteral("Allergies"));
    classe(3, 2, QVariant(), QStringLiteral("Neurologie"));
    classe(4, QVariant(), 7, QStringLiteral("Perso"));
    classe(5, 2, QVariant(), QVariant());
    TCClassesAntecedent classes(cnx(), 1);
    QVERIFY(classes.Charger(groupe, medecin, sansRepli));
    QCOMPARE(libelles(classes), attendus);
    // After loading, the group the classes really came from replaces the requested one.
    QCOMPARE(classes.code_groupe, groupeEffectif);
    // The doctor is kept as passed, -1 included.
    QCOMPARE(classes.code_medecin, medecin);
    // "Divers" has key -1 and is always last, which is also why libelles() ends with it.
    QCOMPARE(classes.Item(classes.Count() - 1)->code, -1);
    // "Divers" is never stored, so the stored count is one less than the labels: three labels give
    // 2.
    QCOMPARE(classes.NombreClassesStockees(), attendus.size() - 1);
    QVERIFY(messages().erreurs.isEmpty());
}

// Each item takes the first class of the list it is assigned to; the others go to "Divers".
void TestAntecedents::assigner() {
    // Items 1 to 4: item 1 has two rows in group 2, item 2 has a row in a class of group 5, item 3
    // has one row and item 4 has none.
    if (!ouvrir())
        return;
    for (int i = 1; i <= 4; ++i)
        antecedent(i, QStringLiteral("A%1").arg(i));
    classe(10, 2, QVariant(), QStringLiteral("Cardiologie"));
    classe(11, 2, QVariant(), QStringLiteral("Pneumologie"));
    classe(20, 5, QVariant(), QStringLiteral("Autre groupe"));
    affectation(101, 1, 11);
    affectation(100, 1, 10); // the lowest key wins
    affectation(102, 2, 20); // a class of another group
    affectation(103, 3, 10);
    TCAntecedents lib(cnx());
    QVERIFY(lib.Charger());
    TCClassesAntecedent classes(cnx(), 1);
    // Loads group 2 with no fallback, so class 20 of group 5 is not in the list.
    QVERIFY(classes.Charger(2, -1, true));
    // A leftover assignment key on an item with no row; the assignment below must clear it.
    lib.ParCode(4)->code_tc = 55;
    QVERIFY(classes.AssignerClasse(lib, true));
    QCOMPARE(lib.ParCode(1)->classe, 10);
    QCOMPARE(lib.ParCode(1)->code_tc, 100);
    // Item 2's only row points to class 20, which is not in the list, so the item falls into
    // "Divers" (-1) with no assignment key.
    QCOMPARE(lib.ParCode(2)->classe, -1);
    QCOMPARE(lib.ParCode(2)->code_tc, 0);
    QCOMPARE(lib.ParCode(3)->classe, 10);
    QCOMPARE(lib.ParCode(3)->code_tc, 103);
    // The stale key 55 is reset to 0, since no row assigns item 4.
    QCOMPARE(lib.ParCode(4)->classe, -1);
    QCOMPARE(lib.ParCode(4)->code_tc, 0);
    QVERIFY(messages().erreurs.isEmpty());
}

void TestAntecedents::classesSauver() {
    if (!ouvrir())
        return;
    classe(10, 2, QVariant(), QStringLiteral("Cardiologie"));
    TCClassesAntecedent classes(cnx(), 1);
    QVERIFY(classes.Charger(2, -1, true));
    // The loaded class is relabelled in place; the save below writes the new label to row 10.
    classes.Item(0)->libelle = QStringLiteral("Cardiologie et vaisseaux");
    // A 60-character label; the stored row keeps its first 50 characters.
    const QString long60 = QString(60, QLatin1Char('x'));
    TCClasseAntecedent* nouvelle =
        classes.Ajouter(std::make_unique<TCClasseAntecedent>(0, QStringLiteral("Allergies")));
    TCClasseAntecedent* longue = classes.Ajouter(std::make_unique<TCClasseAntecedent>(0, long60));
    QCOMPARE(classes.Item(classes.Count() - 1)->code, -1); // "Divers" stays last
    QVERIFY(classes.Sauver(true));
    QVERIFY(nouvelle->code > 0 && longue->code > 0);
    const QStringList colonnes{QStringLiteral("code_classe"), QStringLiteral("code_groupe"),
                               QStringLiteral("code_medecin"), QStringLiteral("libelle")};
    // The new classes take group 2, the group set when loading, and a NULL doctor, because the
    // list was loaded with doctor -1.
    QCOMPARE(lignes(QStringLiteral("ANT_CLASSE"), colonnes),
             (QStringList{"10,2,NULL,Cardiologie et vaisseaux",
                          QString::number(nouvelle->code) + ",2,NULL,Allergies",
                          QString::number(longue->code) + ",2,NULL," + long60.left(50)}));

    // A user's class: the group is NULL when not positive.
    TCClassesAntecedent perso(cnx(), 1);
    // Doctor 7 with group 0: the row is stored with group NULL and doctor 7.
    perso.code_medecin = 7;
    perso.code_groupe = 0;
    perso.Ajouter(std::make_unique<TCClasseAntecedent>(0, QStringLiteral("Perso")));
    QVERIFY(perso.Sauver(true));
    QVERIFY(lignes(QStringLiteral("ANT_CLASSE"), colonnes)
                .contains(QString::number(perso.Item(0)->code) + ",NULL,7,Perso"));
    QVERIFY(messages().erreurs.isEmpty());
}

// Moving to "non classé" deletes the row, moving to another class updates it, a first class
// inserts one; an unchanged assignment is not written.
void TestAntecedents::affectations() {
    if (!ouvrir())
        return;
    for (int i = 1; i <= 4; ++i)
        antecedent(i, QStringLiteral("A%1").arg(i));
    classe(10, 2, QVariant(), QStringLiteral("Cardiologie"));
    classe(11, 2, QVariant(), QStringLiteral("Pneumologie"));
    affectation(100, 1, 10);
    affectation(101, 2, 10);
    affectation(102, 3, 10);
    TCAntecedents lib(cnx());
    QVERIFY(lib.Charger());
    TCClassesAntecedent classes(cnx(), 1);
    QVERIFY(classes.Charger(2, -1, true));
    // Fills in each item's class and assignment key from the rows 100 to 102.
    QVERIFY(classes.AssignerClasse(lib, true));
    // An item set to class 0 has its row deleted when assignments are saved.
    lib.ParCode(1)->classe = 0;  // taken out of its class
    lib.ParCode(2)->classe = 11; // moved
    lib.ParCode(4)->classe = 11; // first class
    // Row 102 is changed behind the code's back. Item 3 did not change, so its row is not
    // rewritten and still reads "102,33,10" after the save.
    executer(QStringLiteral("UPDATE ANT_TC_ANTECEDENT_CLASSE SET code_antecedent = 33 WHERE "
                            "code_tc = 102"));
    // Deletes row 100, updates row 101 to class 11, and inserts a new row for item 4 with a
    // generated key.
    QVERIFY(classes.SauverAffectation(lib, true));
    const QStringList colonnes{QStringLiteral("code_tc"), QStringLiteral("code_antecedent"),
                               QStringLiteral("code_classe")};
    QCOMPARE(
        lignes(QStringLiteral("ANT_TC_ANTECEDENT_CLASSE"), colonnes),
        (QStringList{"101,2,11", "102,33,10", QString::number(lib.ParCode(4)->code_tc) + ",4,11"}));
    // After its row is deleted the item no longer keeps a key.
    QCOMPARE(lib.ParCode(1)->code_tc, 0);
    // A move updates the existing row and keeps its key 101.
    QCOMPARE(lib.ParCode(2)->code_tc, 101);

    // Inside a unit that rolls back: the rows and the keys are as before.
    lib.ParCode(2)->classe = -1;
    // Item 2 moves to "Divers" (-1), which deletes its row, and item 1 goes back to class 10,
    // which inserts a row.
    lib.ParCode(1)->classe = 10;
    const int ticket = cnx().StartTransaction(QStringLiteral("test"));
    // False is passed because the unit opened just above is still running.
    QVERIFY(classes.SauverAffectation(lib, false));
    // Inside the unit the deleted row's key is already cleared in memory.
    QCOMPARE(lib.ParCode(2)->code_tc, 0);
    cnx().Rollback(ticket);
    // The rollback restores the keys in memory: item 2 has 101 again and item 1 still has none,
    // since its insert was undone.
    QCOMPARE(lib.ParCode(2)->code_tc, 101);
    QCOMPARE(lib.ParCode(1)->code_tc, 0);
    // Only three rows remain, the same as before the unit.
    QCOMPARE(lignes(QStringLiteral("ANT_TC_ANTECEDENT_CLASSE"), colonnes).size(), 3);
    // The same changes saved for real: row 101 is deleted and item 1 gets a new row.
    QVERIFY(classes.SauverAffectation(lib, true));
    QCOMPARE(lignes(QStringLiteral("ANT_TC_ANTECEDENT_CLASSE"), colonnes),
             (QStringList{"102,33,10", QString::number(lib.ParCode(4)->code_tc) + ",4,11",
                          QString::number(lib.ParCode(1)->code_tc) + ",1,10"}));
    QVERIFY(messages().erreurs.isEmpty());
}

// The reference group's classes are stored again for a group that has none, with new
// assignment rows for the same items.
void TestAntecedents::copie() {
    if (!ouvrir())
        return;
    for (int i = 1; i <= 3; ++i)
        antecedent(i, QStringLiteral("A%1").arg(i));
    classe(10, 1, QVariant(), QStringLiteral("Cardiologie"));
    classe(11, 1, QVariant(), QStringLiteral("Pneumologie"));
    affectation(100, 1, 10);
    affectation(101, 2, 11);
    TCAntecedents lib(cnx());
    QVERIFY(lib.Charger());
    TCClassesAntecedent classes(cnx(), 1);
    // Group 3 has no classes of its own.
    QVERIFY(classes.Charger(3, -1, true));
    QCOMPARE(classes.NombreClassesStockees(), 0);
    // With the fallback the reference group's classes are loaded, and the effective group becomes
    // 1.
    QVERIFY(classes.Charger(3, -1, false));
    QCOMPARE(classes.code_groupe, 1);
    QVERIFY(classes.AssignerClasse(lib, true));
    // Sets each stored class's key to 0 so the save inserts it for group 3, keeps the old key in
    // code_origine, and leaves "Divers" at -1.
    classes.PreparerCopie(3);
    QCOMPARE(classes.Item(0)->code, 0);
    QCOMPARE(classes.Item(0)->code_origine, 10);
    QCOMPARE(classes.Item(2)->code, -1);
    // Inserts the two copied classes under group 3.
    QVERIFY(classes.Sauver(true));
    // After this step the items point to the new keys. The old rows "1,10" and "2,11" are still
    // there below, so the assignments are written as new rows and not as updates of the reference
    // group's rows.
    classes.ReporterCopie(lib);
    QVERIFY(classes.SauverAffectation(lib, true));

    const int cardio = classes.Item(0)->code;
    const int pneumo = classes.Item(1)->code;
    // The new keys come from the generator, which starts at 10000.
    QVERIFY(cardio > 11 && pneumo > 11);
    QCOMPARE(lignes(QStringLiteral("ANT_CLASSE"),
                    {QStringLiteral("code_classe"), QStringLiteral("code_groupe"),
                     QStringLiteral("code_medecin"), QStringLiteral("libelle")}),
             (QStringList{"10,1,NULL,Cardiologie", "11,1,NULL,Pneumologie",
                          QString::number(cardio) + ",3,NULL,Cardiologie",
                          QString::number(pneumo) + ",3,NULL,Pneumologie"}));
    const QStringList colonnes{QStringLiteral("code_antecedent"), QStringLiteral("code_classe")};
    QCOMPARE(lignes(QStringLiteral("ANT_TC_ANTECEDENT_CLASSE"), colonnes),
             (QStringList{"1,10", "2,11", "1," + QString::number(cardio),
                          "2," + QString::number(pneumo)}));

    // Reloaded without the fallback, group 3 now has classes of its own.
    TCClassesAntecedent relues(cnx(), 1);
    QVERIFY(relues.Charger(3, -1, true));
    QCOMPARE(libelles(relues), (QStringList{"Cardiologie", "Pneumologie", "Divers"}));
    QVERIFY(messages().erreurs.isEmpty());
}

void TestAntecedents::supprimerClasse() {
    if (!ouvrir())
        return;
    antecedent(1, QStringLiteral("A1"));
    classe(10, 2, QVariant(), QStringLiteral("Cardiologie"));
    classe(11, 2, QVariant(), QStringLiteral("Pneumologie"));
    affectation(100, 1, 10);
    affectation(101, 1, 11);
    TCClassesAntecedent classes(cnx(), 1);
    QVERIFY(classes.Charger(2, -1, true));
    // Fails without any query.
    QVERIFY(!classes.SupprimerClasse(classes.ParCode(-1), true)); // "Divers" is never stored

    // Inside a unit that rolls back the class comes back to its place.
    const int ticket = cnx().StartTransaction(QStringLiteral("test"));
    // False is passed because the unit is held open by the test.
    QVERIFY(classes.SupprimerClasse(classes.ParCode(10), false));
    // The class leaves the list at once, before the unit is committed.
    QCOMPARE(libelles(classes), (QStringList{"Pneumologie", "Divers"}));
    cnx().Rollback(ticket);
    // The rollback puts the class back in its old place, before "Pneumologie".
    QCOMPARE(libelles(classes), (QStringList{"Cardiologie", "Pneumologie", "Divers"}));

    // Deletes row 10 and its assignment 100; assignment 101 to class 11 stays.
    QVERIFY(classes.SupprimerClasse(classes.ParCode(10), true));
    QCOMPARE(libelles(classes), (QStringList{"Pneumologie", "Divers"}));
    QCOMPARE(lignes(QStringLiteral("ANT_CLASSE"), {QStringLiteral("code_classe")}),
             QStringList{"11"});
    QCOMPARE(lignes(QStringLiteral("ANT_TC_ANTECEDENT_CLASSE"), {QStringLiteral("code_tc")}),
             QStringList{"101"});

    // The row is already gone: nothing changes, the class stays listed.
    executer(QStringLiteral("DELETE FROM ANT_CLASSE"));
    // Row 11 is already gone, so the class delete fails. The assignment rows deleted in the same
    // unit come back, and the class stays in the list.
    QVERIFY(!classes.SupprimerClasse(classes.ParCode(11), true));
    verifierErreur(QStringLiteral("TCClassesAntecedent.SupprimerClasse"),
                   QStringLiteral("Erreur lors de suppression de la classe (Phase : suppression "
                                  "de la classe).\r\nDétails : "));
    QCOMPARE(lignes(QStringLiteral("ANT_TC_ANTECEDENT_CLASSE"), {QStringLiteral("code_tc")}),
             QStringList{"101"});
    QCOMPARE(libelles(classes), (QStringList{"Pneumologie", "Divers"}));
}

// --- Merge ----------------------------------------------------------------------------------

void TestAntecedents::deuxAntecedentsAFusionner(int k, int o) {
    // The two labels differ only in case.
    antecedent(k, QStringLiteral("Asthme"));
    antecedent(o, QStringLiteral("asthme"));
    patient(1, k, 100);
    patient(2, o, 100);
    patient(3, o, 101);
    commentaire(1, o, 100);
    commentaire(2, o, 101);
}

void TestAntecedents::fusion() {
    if (!ouvrir())
        return;
    // Item 70 is used by patients but has no row in ANT_ANTECEDENT.
    const int k = 50, o = 60;
    antecedent(k, QStringLiteral("Asthme"));
    antecedent(o, QStringLiteral("asthme"));
    patient(1, k, 100); // both
    patient(2, o, 100);
    patient(3, o, 101);  // only the obsolete one
    patient(4, k, 102);  // only the kept one
    patient(5, 70, 100); // another item
    patient(6, o, 103);  // twice the obsolete one and once the kept one
    patient(7, o, 103);
    patient(8, k, 103);
    commentaire(1, o, 100);
    commentaire(2, k, 100);
    commentaire(3, o, 101);
    commentaire(4, 70, 100);
    QStringList progression;
    TCAntecedents lib(cnx());
    // The callback receives the text of each step as the step starts.
    lib.Fusionner(k, o, [&progression](const QString& t) { progression.append(t); });
    // The four steps come in this order: the doubles are sought first, then the comments and then
    // the items are moved, and the last text marks the end.
    QCOMPARE(progression, (QStringList{"Recherche des doubles sélections ....",
                                       "réaffectation commentaires l'antécédent obsolète ",
                                       "réaffectation de l'antécédent obsolète ", "Terminé "}));
    const QStringList colonnes{QStringLiteral("code_antecedent"), QStringLiteral("code_patient")};
    // Rows 2, 6 and 7 are deleted because their patients (100 and 103) already have the kept item.
    // Row 3 is moved to 50, and rows 4, 5 and 8 are not touched.
    QCOMPARE(lignes(QStringLiteral("ANT_ANTECEDENT_PATIENT"),
                    {QStringLiteral("code_antecedent_patient"), QStringLiteral("code_antecedent"),
                     QStringLiteral("code_patient")}),
             (QStringList{"1,50,100", "3,50,101", "4,50,102", "5,70,100", "8,50,103"}));
    // Every comment on the obsolete item moves to the kept one, even where the patient already has
    // a comment on it, so patient 100 has two.
    QCOMPARE(lignes(QStringLiteral("ANT_COMMENTAIRE_PATIENT"), colonnes),
             (QStringList{"50,100", "50,100", "50,101", "70,100"}));
    // The merge closes its own unit whether it succeeds or fails.
    QVERIFY(!cnx().DansTransaction());

    // An item cannot be merged into itself.
    try {
        // Merging an item into itself throws EErreur before changing anything.
        lib.Fusionner(k, k);
        QFAIL("erreur attendue");
    } catch (const EErreur& e) {
        QCOMPARE(e.message(), QStringLiteral("Exception losr de la fusion - étape : initalisation"
                                             "\r\nIl faut deux antécédents enregistrés et "
                                             "différents."));
    }
    // The earlier result, five rows, is unchanged.
    QCOMPARE(lignes(QStringLiteral("ANT_ANTECEDENT_PATIENT"), colonnes).size(), 5);

    // An item another station deleted meanwhile: nothing is moved to or from it.
    patient(9, 70, 104);
    const QStringList avant = lignes(QStringLiteral("ANT_ANTECEDENT_PATIENT"), colonnes);
    // Tried in both directions: item 70 as the kept one and as the obsolete one.
    for (const auto& [garde, retire] : {std::pair{k, 70}, std::pair{70, k}}) {
        try {
            lib.Fusionner(garde, retire);
            QFAIL("erreur attendue");
        } catch (const EErreur& e) {
            QCOMPARE(e.message(),
                     QStringLiteral("Exception losr de la fusion - étape : initalisation\r\nUn "
                                    "des deux antécédents n'existe plus : il a été supprimé "
                                    "depuis un autre poste. Rien n'a été modifié."));
        }
        // Every row is as it was before the failed merge.
        QCOMPARE(lignes(QStringLiteral("ANT_ANTECEDENT_PATIENT"), colonnes), avant);
        QVERIFY(!cnx().DansTransaction());
    }
}

// Patients who have an item more than once: the kept item twice beside the obsolete one, the
// obsolete one twice with a comment on each item, with and without the kept one. Each patient
// keeps his kept entries, loses the obsolete ones when he has a kept one, and every comment
// follows.
void TestAntecedents::fusionDoubles() {
    if (!ouvrir())
        return;
    const int k = 50, o = 60;
    antecedent(k, QStringLiteral("Asthme"));
    antecedent(o, QStringLiteral("asthme"));
    patient(1, k, 100); // the kept item twice, the obsolete one once
    patient(2, k, 100);
    patient(3, o, 100);
    patient(4, o, 101); // the obsolete item twice, commented, without the kept one
    patient(5, o, 101);
    patient(6, o, 102); // the obsolete item twice, commented, beside the kept one twice
    patient(7, k, 102);
    patient(8, o, 102);
    patient(9, k, 102);
    patient(10, 70, 101); // another item
    commentaire(1, o, 101);
    commentaire(2, o, 101);
    commentaire(3, k, 102);
    commentaire(4, o, 102);
    commentaire(5, o, 103); // a comment whose patient has no entry
    // A temporary library; only the rows are checked afterwards.
    TCAntecedents(cnx()).Fusionner(k, o);
    // Patient 100 keeps both kept entries and loses row 3. Patient 101 has no kept entry, so both
    // obsolete rows 4 and 5 move to 50 and are not merged into one. Patient 102 keeps rows 7 and 9
    // and loses rows 6 and 8.
    QCOMPARE(lignes(QStringLiteral("ANT_ANTECEDENT_PATIENT"),
                    {QStringLiteral("code_antecedent_patient"), QStringLiteral("code_antecedent"),
                     QStringLiteral("code_patient")}),
             (QStringList{"1,50,100", "2,50,100", "4,50,101", "5,50,101", "7,50,102", "9,50,102",
                          "10,70,101"}));
    // Every comment moves to 50, including comment 5, whose patient has no entry for either item.
    QCOMPARE(lignes(QStringLiteral("ANT_COMMENTAIRE_PATIENT"),
                    {QStringLiteral("code_commentaire_patient"), QStringLiteral("code_antecedent"),
                     QStringLiteral("code_patient")}),
             (QStringList{"1,50,101", "2,50,101", "3,50,102", "4,50,102", "5,50,103"}));
    QVERIFY(!cnx().DansTransaction());
}

// A merge that fails at its last step leaves every row as it was.
void TestAntecedents::fusionToutOuRien() {
    if (!ouvrir())
        return;
    const int k = 50, o = 60;
    deuxAntecedentsAFusionner(k, o);
    // Moving the item of the patient 101 to the kept item is refused by the database.
    executer(QStringLiteral("ALTER TABLE ANT_ANTECEDENT_PATIENT ADD CONSTRAINT CK_TEST_FUSION "
                            "CHECK (code_antecedent <> 50 OR code_patient <> 101)"));
    // The snapshots are taken after the constraint is added, so they are the rows the failed merge
    // must leave unchanged.
    const QStringList colonnes{QStringLiteral("code_antecedent"), QStringLiteral("code_patient")};
    const QStringList avantPatients = lignes(QStringLiteral("ANT_ANTECEDENT_PATIENT"), colonnes);
    const QStringList avantCommentaires =
        lignes(QStringLiteral("ANT_COMMENTAIRE_PATIENT"), colonnes);
    TCAntecedents lib(cnx());
    QString message;
    try {
        // Moving patient 101's row to item 50 breaks the constraint, so the merge throws EErreur.
        lib.Fusionner(k, o);
    } catch (const EErreur& e) {
        message = e.message();
    }
    // The constraint is dropped before any check, because a failing QVERIFY returns from the
    // function and would leave it in place for the following tests.
    executer(QStringLiteral("ALTER TABLE ANT_ANTECEDENT_PATIENT DROP CONSTRAINT CK_TEST_FUSION"));
    // The message names the step that failed, "reaffection atcd".
    QVERIFY2(message.startsWith(
                 QStringLiteral("Exception losr de la fusion - étape : reaffection atcd\r\n")),
             qPrintable(message));
    QCOMPARE(lignes(QStringLiteral("ANT_ANTECEDENT_PATIENT"), colonnes), avantPatients);
    // The comments step runs before the failing step, yet the comments are as before: both steps
    // were undone together.
    QCOMPARE(lignes(QStringLiteral("ANT_COMMENTAIRE_PATIENT"), colonnes), avantCommentaires);
    QVERIFY(!cnx().DansTransaction());
}

// The run ends (a signal's handler marks it) while the merge runs: it stops before its next
// statement and every row is as it was.
void TestAntecedents::fusionArret_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("progression"); // the text shown when the mark comes
    QTest::addColumn<QString>("phase");
    // Each pair maps the progress text after which the stop mark is set to the step name the error
    // message then gives.
    const QList<std::pair<QString, QString>> cas = {
        {QStringLiteral("Recherche des doubles sélections ...."),
         QStringLiteral("double-sélection-b1")},
        {QStringLiteral("réaffectation commentaires l'antécédent obsolète "),
         QStringLiteral("reaffection commentaires")},
        {QStringLiteral("réaffectation de l'antécédent obsolète "),
         QStringLiteral("reaffection atcd")}};
    for (const QString& b : BasesTest::disponibles())
        for (const auto& [texte, phase] : cas)
            QTest::newRow(qPrintable(b + QLatin1Char('/') + phase)) << b << texte << phase;
}

void TestAntecedents::fusionArret() {
    QFETCH(QString, progression);
    QFETCH(QString, phase);
    if (!ouvrir())
        return;
    const int k = 50, o = 60;
    deuxAntecedentsAFusionner(k, o);
    // Takes every column of the three tables, key-ordered, so any change the merge made would show
    // up.
    const auto instantane = [this] {
        QStringList tout;
        for (const char* t :
             {"ANT_ANTECEDENT", "ANT_ANTECEDENT_PATIENT", "ANT_COMMENTAIRE_PATIENT"})
            tout << LignesRequete(cnx(), QStringLiteral("SELECT * FROM ") + QLatin1String(t) +
                                             QStringLiteral(" ORDER BY 1"));
        return tout;
    };
    const QStringList avant = instantane();
    TCAntecedents lib(cnx());
    QStringList vus;
    QString message;
    try {
        // Sets the stop mark as soon as the chosen step is announced; the merge must then stop
        // before its next statement.
        lib.Fusionner(k, o, [&](const QString& texte) {
            vus << texte;
            if (texte == progression)
                Application::signalerArret();
        });
    } catch (const EErreur& e) {
        message = e.message();
    }
    // Cleared at once so the snapshot queries below run without the mark; cleanup() clears it
    // again.
    Application::reinitialiserArret();
    // The message names the step that was stopped, followed by "Opération annulée".
    QCOMPARE(message, QStringLiteral("Exception losr de la fusion - étape : ") + phase +
                          QStringLiteral("\r\nOpération annulée"));
    // No further step was announced after the one that set the mark.
    QCOMPARE(vus.last(), progression);
    // Everything that ran before the stop was undone.
    QCOMPARE(instantane(), avant);
    QVERIFY(!cnx().DansTransaction());
}

// --- Login of a user: personal options, steps and classes ----------------------------------

void TestAntecedents::optionsUtilisateur() {
    if (!ouvrir())
        return;
    antecedent(1, QStringLiteral("Asthme"));
    antecedent(2, QStringLiteral("Goutte"));
    classe(10, 1, QVariant(), QStringLiteral("Pneumologie"));
    classe(11, QVariant(), 7, QStringLiteral("Perso"));
    affectation(100, 1, 10);
    affectation(101, 2, 11);
    executer(QStringLiteral("INSERT INTO OPT_PARAM_MEDECIN (code_param_medecin, mnemonique, "
                            "code_medecin, valeur_num, valeur_chaine) VALUES (1, "
                            "'EtapesConsultation', 7, 0, '1;2')"));
    // The context's library is the one the user's classes are applied to below.
    QVERIFY(ctx().Antecedents().Charger());
    TCMedecins medecins(cnx());
    TCMedecin medecin(cnx());
    medecin.code_medecin = 7;
    medecin.code_groupe = 3;
    // Doctor 7 belongs to group 3, which has no class, and the context's default group is 1.
    TCUtilisateur utilisateur(&medecin, medecins, ctx().GlobaleOption().GroupeDefaut,
                              &ctx().Antecedents());
    utilisateur.ChargerContexte();
    TCUserOption& options = utilisateur.Options();
    // The stored "1;2" gives two steps, and the steps keep the key of their option row.
    QCOMPARE(options.Etapes.Count(), 2);
    QCOMPARE(options.Etapes.code_param_medecin, 1);
    // Doctor 7's class plus group 1's classes, since group 3 has none, sorted with "Divers" last.
    QCOMPARE(libelles(utilisateur.ClassesAntecedent()),
             (QStringList{"Perso", "Pneumologie", "Divers"}));
    // Loading the user's context also assigned the context's library: item 1 to class 10 of group
    // 1 and item 2 to the user's class 11.
    QCOMPARE(ctx().Antecedents().ParCode(1)->classe, 10);
    QCOMPARE(ctx().Antecedents().ParCode(2)->classe, 11);
    QVERIFY(messages().erreurs.isEmpty());
}

void TestAntecedents::erreursChargement() {
    // A context with no connection of its own; this test does not call ouvrir().
    m_ctx = std::make_unique<TContexteTest>();
    TCConnexion& sansBase = perdreLaBase();
    TCAntecedents lib(sansBase);
    QVERIFY(!lib.Charger());
    verifierErreur(
        QStringLiteral("TCAntecedents.Charger"),
        QStringLiteral("Erreur au chargement de la librairie des antécédents.\r\nerr : "));
    TCClassesAntecedent classes(sansBase, 1);
    QVERIFY(!classes.Charger(2, -1, false));
    verifierErreur(QStringLiteral("TCClassesAntecedent.Charger"),
                   QStringLiteral("Erreur au chargement ...\r\nerr : "));
    // After a failed load, the list still holds "Divers".
    QCOMPARE(libelles(classes), QStringList{"Divers"});
    lib.Ajouter(std::make_unique<TCAntecedent>(sansBase, 1, QStringLiteral("A")));
    // Assigning fails, and the item is left in "Divers" (-1).
    QVERIFY(!classes.AssignerClasse(lib, true));
    verifierErreur(QStringLiteral("TCClassesAntecedent.AssignerClasse"),
                   QStringLiteral("Erreur lors de l'association des antécédents aux classes.\r\n"
                                  "Détails : "));
    QCOMPARE(lib.Item(0)->classe, -1);
    // Without this flag the save would have nothing to write and could not reach the failing
    // query.
    lib.Item(0)->modifie = true;
    QVERIFY(!lib.Sauver(true));
    verifierErreur(QStringLiteral("TCAntecedents.Sauver"),
                   QStringLiteral("Erreur lors de sauvegarde des antécédents.\r\nDétails : "));
    // A new class (key 0) so the save has a row to insert.
    classes.Ajouter(std::make_unique<TCClasseAntecedent>(0, QStringLiteral("C")));
    QVERIFY(!classes.Sauver(true));
    verifierErreur(QStringLiteral("TCClassesAntecedent.Sauver"),
                   QStringLiteral("Erreur lors de la sauvegarde des classes.\r\nDétails : "));
    // A class different from the item's current -1, so saving assignments has a row to write.
    lib.Item(0)->classe = 5;
    QVERIFY(!classes.SauverAffectation(lib, true));
    verifierErreur(QStringLiteral("TCClassesAntecedent.SauverAffectation"),
                   QStringLiteral("Erreur lors de la sauvegarde des affectations.\r\nDétails : "));
}

// The tests use no widgets, so a core application is enough.
QTEST_GUILESS_MAIN(TestAntecedents)
#include "tst_antecedents.moc"
