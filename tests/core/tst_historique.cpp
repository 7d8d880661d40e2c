// The history's own table on every backend: created when absent, a change written in the unit
// that makes it (and gone with it when the unit rolls back), secrets never stored.

#include "core/Historique.h"
#include "support/BasesTest.h"

#include <QtTest>

namespace {

// The column order matches the name list in lignes, and ordering by code_historique returns the
// rows in the order they were written.
const QString kRequete = QStringLiteral(
    "SELECT code_medecin, utilisateur, poste, ecran, operation, nom_table, cle, libelle, valeurs "
    "FROM TAV_HISTORIQUE ORDER BY code_historique");

// Builds one string per row from the nine columns, each trimmed and joined by '|', so a whole row
// compares as a single string.
QStringList lignes(TCConnexion& cnx) {
    QStringList r;
    std::unique_ptr<TCRecordSet> rs;
    // No row: false.
    if (!cnx.OpenRecordSet(kRequete, rs))
        return r;
    for (; !rs->Eof(); rs->Next()) {
        QStringList l;
        for (const char* c : {"code_medecin", "utilisateur", "poste", "ecran", "operation",
                              "nom_table", "cle", "libelle", "valeurs"})
            l << rs->AsStringOu(QLatin1String(c)).trimmed();
        r << l.join(QLatin1Char('|'));
    }
    return r;
}

// A modification with three values: an integer change, a column flagged secret whose values must
// never be stored, and a value whose before state is NULL.
TChangementHistorique changement() {
    TChangementHistorique c;
    c.operation = OperationHistorique::Modification;
    c.table = QStringLiteral("glb_medecin");
    c.cle = QStringLiteral("12");
    c.libelle = QStringLiteral("MARTIN Zoé");
    c.valeurs = {
        {QStringLiteral("code_groupe"), 2, 3},
        {QStringLiteral("mot_passe_medecin"), QStringLiteral("a"), QStringLiteral("b"), true},
        {QStringLiteral("adresse"), QVariant(), QStringLiteral("1 rue de l'Église")}};
    return c;
}

// The stored text expected for changement(): numbers are kept as text ("2", "3"), a NULL before
// value is JSON null, and the secret entry keeps only its column and "secret":true. As written,
// the keys in each object are in alphabetical order.
const QString kValeurs =
    QStringLiteral("[{\"apres\":\"3\",\"avant\":\"2\",\"colonne\":\"code_groupe\"},"
                   "{\"colonne\":\"mot_passe_medecin\",\"secret\":true},"
                   "{\"apres\":\"1 rue de l'Église\",\"avant\":null,\"colonne\":\"adresse\"}]");

// Every row, NULL told apart from an empty text.
QStringList lignesBrutes(TCConnexion& cnx) {
    // QSqlQuery is used directly, so a NULL shows as <NULL> rather than as empty text. A failed
    // query returns its error text as the only row, so the comparison that follows prints it.
    QStringList r;
    QSqlQuery q(cnx.base());
    if (!q.exec(QStringLiteral("SELECT code_medecin, utilisateur, poste, ecran, operation, "
                               "nom_table, cle, libelle, valeurs FROM TAV_HISTORIQUE ORDER BY "
                               "code_historique")))
        return {q.lastError().text()};
    while (q.next()) {
        QStringList l;
        // 9 is the number of columns in the SELECT above.
        for (int i = 0; i < 9; ++i)
            l << (q.value(i).isNull() ? QStringLiteral("<NULL>") : q.value(i).toString());
        r << l.join(QLatin1Char('|'));
    }
    return r;
}

// Changes of every shape a batch meets: texts of all lengths (cut to their columns, or too long
// for a statement parameter), accents and characters outside the BMP, an empty name, no key,
// every operation, enough of them for several statements.
QList<TChangementHistorique> changementsVaries() {
    QList<TChangementHistorique> l;
    const OperationHistorique operations[] = {
        OperationHistorique::Ajout, OperationHistorique::Modification,
        OperationHistorique::Suppression, OperationHistorique::Resume};
    // 300 changes, cycling through the four operations by i % 4, so the batch needs several
    // statements.
    for (int i = 0; i < 300; ++i) {
        TChangementHistorique c;
        c.operation = operations[i % 4];
        // When i % 50 == 7 (i = 7, 57, …), the table name is 70 characters long, so it must be cut
        // to fit its column.
        c.table = i % 50 == 7 ? QString(70, QLatin1Char('T')) : QStringLiteral("ref_ville");
        // When i % 11 == 3 (i = 3, 14, …), the change has no key.
        c.cle = i % 11 == 3 ? QString() : QString::number(i * 37);
        // i = 5 gets an empty label, since 5 % 13 == 5. i = 2 gets 300 'é' characters, since 2 %
        // 17 == 2 while 2 % 13 is not 5.
        c.libelle = i % 13 == 5   ? QString()
                    : i % 17 == 2 ? QString(300, QChar(0xe9))
                                  : QStringLiteral("SAINT-MARTIN %1 « l'Église » 😀").arg(i);
        QString texte = QStringLiteral("ligne %1\r\n\"x\"").arg(i);
        // i = 4 gets 9000 'a' characters. i = 6 is not caught by the first test (6 % 29 is 6, not
        // 4), but 6 % 31 == 6, so it gets 2006 euro signs.
        if (i % 29 == 4)
            texte = QString(9000, QLatin1Char('a'));
        else if (i % 31 == 6)
            texte = QString(2000 + i, QChar(0x20ac));
        c.valeurs = {{QStringLiteral("ville"), QVariant(), texte},
                     {QStringLiteral("mot_de_passe"), QVariant(), QStringLiteral("s"), true}};
        l << c;
    }
    return l;
}

} // namespace

class TestHistorique : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void texteValeurs_data();
    void texteValeurs();
    void uniteValidee_data() { BasesTest::ajouterDonnees(); }
    void uniteValidee();
    void uniteAnnulee_data() { BasesTest::ajouterDonnees(); }
    void uniteAnnulee();
    void noterTous_data() { BasesTest::ajouterDonnees(); }
    void noterTous();
    void noterTousAnnule_data() { BasesTest::ajouterDonnees(); }
    void noterTousAnnule();
};

void TestHistorique::texteValeurs_data() {
    QTest::addColumn<QVariant>("valeur");
    QTest::addColumn<QVariant>("relue");
    QTest::newRow("NULL") << QVariant() << QVariant();
    QTest::newRow("entier") << QVariant(-1) << QVariant(QStringLiteral("-1"));
    QTest::newRow("réel") << QVariant(12.5) << QVariant(QStringLiteral("12.5"));
    // A date with a time is read back as ISO text with a space between the date and the time, and
    // the seconds kept.
    QTest::newRow("date et heure") << QVariant(QDateTime(QDate(2024, 3, 15), QTime(9, 5, 7)))
                                   << QVariant(QStringLiteral("2024-03-15 09:05:07"));
    QTest::newRow("date") << QVariant(QDate(2024, 3, 15)) << QVariant(QStringLiteral("2024-03-15"));
    QTest::newRow("texte sur deux lignes") << QVariant(QStringLiteral("« Dr » \"X\"\r\nligne 2"))
                                           << QVariant(QStringLiteral("« Dr » \"X\"\r\nligne 2"));
    QTest::newRow("texte vide") << QVariant(QStringLiteral("")) << QVariant(QStringLiteral(""));
}

// What a value becomes in the stored text, and back.
void TestHistorique::texteValeurs() {
    QFETCH(QVariant, valeur);
    QFETCH(QVariant, relue);
    // The same value is used as both the before and after value, so both directions of the
    // conversion are checked together.
    const QList<TValeurHistorique> valeurs{{QStringLiteral("c"), valeur, valeur}};
    const QList<TValeurHistorique> lues =
        THistorique::ValeursDepuisTexte(THistorique::ValeursVersTexte(valeurs));
    QCOMPARE(lues.size(), 1);
    QCOMPARE(lues[0].avant, relue);
    QCOMPARE(lues[0].apres, relue);
    QVERIFY(!lues[0].secret);
}

// Verifier creates the missing table and reports Actif. The expected row shows the stored table
// name in upper case and the Modification operation stored as "M".
void TestHistorique::uniteValidee() {
    TAVADMIN_BASE_TEST(base);
    TCConnexion& cnx = base->connexion();
    THistorique& h = cnx.Historique();
    QVERIFY(!cnx.TableExist(QStringLiteral("TAV_HISTORIQUE")));
    QCOMPARE(h.Verifier(), THistorique::Etat::Actif);
    QVERIFY(cnx.TableExist(QStringLiteral("TAV_HISTORIQUE")));
    // The expected row shows these four fields stored in code_medecin, utilisateur, poste and
    // ecran.
    h.Auteur() = {12, QStringLiteral("MARTIN Zoé"), QStringLiteral("ACCUEIL-1"),
                  QStringLiteral("Gestion des utilisateurs")};
    const int ticket = cnx.StartTransaction();
    h.Noter(changement());
    cnx.Commit(ticket);
    QCOMPARE(lignes(cnx), QStringList{QStringLiteral("12|MARTIN Zoé|ACCUEIL-1|Gestion des "
                                                     "utilisateurs|M|GLB_MEDECIN|12|MARTIN Zoé|") +
                                      kValeurs});
    // Entry 1 is the secret column: it reads back with no before value.
    QCOMPARE(THistorique::ValeursDepuisTexte(kValeurs).value(1).avant, QVariant());
    // A suspension writes nothing; a second check finds the table.
    {
        // While s is alive, Noter writes nothing; this is confirmed when the count of rows below
        // is still 1.
        THistorique::Suspension s(h);
        h.Noter(changement());
    }
    // After this, Verifier runs again on the existing table, and the one row survives it.
    h.Oublier();
    QCOMPARE(h.Verifier(), THistorique::Etat::Actif);
    QCOMPARE(lignes(cnx).size(), 1);
}

void TestHistorique::uniteAnnulee() {
    TAVADMIN_BASE_TEST(base);
    TCConnexion& cnx = base->connexion();
    QCOMPARE(cnx.Historique().Verifier(), THistorique::Etat::Actif);
    const int ticket = cnx.StartTransaction();
    cnx.Historique().Noter(changement());
    // The row was written inside the unit, so rolling the unit back removes it as well.
    cnx.Rollback(ticket);
    QCOMPARE(lignes(cnx), QStringList());
}

// Written together, the rows are those written one by one, in the same order.
void TestHistorique::noterTous() {
    TAVADMIN_BASE_TEST(base);
    TCConnexion& cnx = base->connexion();
    THistorique& h = cnx.Historique();
    QCOMPARE(h.Verifier(), THistorique::Etat::Actif);
    h.Auteur() = {12, QStringLiteral("MARTIN Zoé"), QStringLiteral("ACCUEIL-1"),
                  QStringLiteral("Gestion des utilisateurs")};
    // The same 300 changes are written twice, once one by one and once as a batch, and the raw
    // rows of each pass are compared.
    const QList<TChangementHistorique> changements = changementsVaries();
    int ticket = cnx.StartTransaction();
    for (const TChangementHistorique& c : changements)
        h.Noter(c);
    cnx.Commit(ticket);
    const QStringList unParUn = lignesBrutes(cnx);
    QCOMPARE(unParUn.size(), changements.size());
    // At least one value inside a row must be NULL, so the comparison with the batch also covers
    // NULL handling.
    QVERIFY(unParUn.filter(QStringLiteral("|<NULL>|")).size() > 0);
    cnx.Execute(QStringLiteral("DELETE FROM TAV_HISTORIQUE"), true);
    ticket = cnx.StartTransaction();
    h.NoterTous(changements);
    cnx.Commit(ticket);
    QCOMPARE(lignesBrutes(cnx), unParUn);
    // Their keys follow those written before, without a gap.
    QCOMPARE(cnx.lookupInt(QStringLiteral("MIN(code_historique)"), QStringLiteral("TAV_HISTORIQUE"),
                           QStringLiteral("1 = 1")),
             int(changements.size()) + 1);
    QCOMPARE(cnx.lookupInt(QStringLiteral("MAX(code_historique)"), QStringLiteral("TAV_HISTORIQUE"),
                           QStringLiteral("1 = 1")),
             2 * int(changements.size()));
    // Outside a unit, in one of its own.
    cnx.Execute(QStringLiteral("DELETE FROM TAV_HISTORIQUE"), true);
    // Outside a unit, NoterTous commits its own unit, so the rows can be read with no Commit;
    // their keys continue from 601.
    h.NoterTous(changements.mid(0, 70));
    QCOMPARE(lignesBrutes(cnx), unParUn.mid(0, 70));
    QCOMPARE(cnx.lookupInt(QStringLiteral("MIN(code_historique)"), QStringLiteral("TAV_HISTORIQUE"),
                           QStringLiteral("1 = 1")),
             2 * int(changements.size()) + 1);
}

// A batch written inside a unit disappears on rollback. Under a Suspension, NoterTous writes
// nothing, even outside a unit.
void TestHistorique::noterTousAnnule() {
    TAVADMIN_BASE_TEST(base);
    TCConnexion& cnx = base->connexion();
    QCOMPARE(cnx.Historique().Verifier(), THistorique::Etat::Actif);
    const int ticket = cnx.StartTransaction();
    cnx.Historique().NoterTous(changementsVaries());
    cnx.Rollback(ticket);
    QCOMPARE(lignes(cnx), QStringList());
    THistorique::Suspension s(cnx.Historique());
    cnx.Historique().NoterTous(changementsVaries());
    QCOMPARE(lignes(cnx), QStringList());
}

QTEST_GUILESS_MAIN(TestHistorique)
#include "tst_historique.moc"
