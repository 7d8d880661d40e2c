// Towns: search with its patterns and row limit, creation, update of changed rows only and
// deletion, on every backend.

#include "core/CConnexion.h"
#include "core/Messages.h"
#include "references/CVille.h"
#include "support/BasesTest.h"
#include "support/ContexteTest.h"
#include "support/ServiceMessagesScripte.h"

#include <QtTest>

namespace {
// Inserts one town with an explicit code_ville, so each test knows the keys it later sees in
// lignes and in the search results; values are bound as named parameters rather than spliced into
// the SQL text.
void inserer(TCConnexion& cnx, int code, const QString& cp, const QString& ville) {
    cnx.Execute(
        QStringLiteral("INSERT INTO REF_VILLE (code_ville, code_postal, ville) VALUES "
                       "(:c, :p, :v)"),
        false,
        {{QStringLiteral("c"), code}, {QStringLiteral("p"), cp}, {QStringLiteral("v"), ville}});
}

// The rows of REF_VILLE, "code|postcode|town", in key order.
QStringList lignes(TCConnexion& cnx) {
    QStringList r;
    std::unique_ptr<TCRecordSet> rs;
    // When the query cannot be opened the list stays empty, so a comparison against it fails
    // instead of reading a null record set.
    if (cnx.OpenRecordSet(QStringLiteral("SELECT code_ville, code_postal, ville FROM REF_VILLE "
                                         "ORDER BY code_ville"),
                          rs))
        for (; !rs->Eof(); rs->Next())
            r.append(QString::number(rs->AsInteger(QStringLiteral("code_ville"))) +
                     QLatin1Char('|') + rs->AsString(QStringLiteral("code_postal")) +
                     QLatin1Char('|') + rs->AsString(QStringLiteral("ville")));
    return r;
}

// Gives "postcode town" in the collection's own order, so tests check both the match and its
// ordering; the expected lists follow town-name order, e.g. "ST JEAN" before "ST-JEAN D'ANGELY"
// before "STAJEAN".
QStringList trouvees(const TCVilles& villes) {
    QStringList r;
    for (int i = 0; i < villes.Count(); ++i)
        r.append(villes.Item(i)->code_postal + QLatin1Char(' ') + villes.Item(i)->ville);
    return r;
}

// Ten rows: three spellings of ST JEAN for blank/hyphen matching, "A%B", "A_B" and "AXB" to tell a
// literal wildcard from a real one, an apostrophe, and a postcode with a leading zero.
void peupler(TCConnexion& cnx) {
    inserer(cnx, 1, QStringLiteral("75001"), QStringLiteral("PARIS"));
    inserer(cnx, 2, QStringLiteral("75012"), QStringLiteral("PARIS 12"));
    inserer(cnx, 3, QStringLiteral("17510"), QStringLiteral("ST-JEAN D'ANGELY"));
    inserer(cnx, 4, QStringLiteral("31650"), QStringLiteral("ST JEAN"));
    inserer(cnx, 5, QStringLiteral("38440"), QStringLiteral("STAJEAN"));
    inserer(cnx, 6, QStringLiteral("99100"), QStringLiteral("A%B"));
    inserer(cnx, 7, QStringLiteral("99200"), QStringLiteral("A_B"));
    inserer(cnx, 8, QStringLiteral("99300"), QStringLiteral("AXB"));
    inserer(cnx, 9, QStringLiteral("94240"), QStringLiteral("L'HAY-LES-ROSES"));
    inserer(cnx, 10, QStringLiteral("07500"), QStringLiteral("GUILHERAND"));
}
} // namespace

// chercher builds its own rows for each available base, while limite, creer, valider and supprimer
// get theirs from BasesTest::ajouterDonnees; motifs has no data function and touches no database.
class TestVilles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void chercher_data();
    void chercher();
    void limite_data() { BasesTest::ajouterDonnees(); }
    void limite();
    void creer_data() { BasesTest::ajouterDonnees(); }
    void creer();
    void valider_data() { BasesTest::ajouterDonnees(); }
    void valider();
    void supprimer_data() { BasesTest::ajouterDonnees(); }
    void supprimer();
    void motifs();
};

void TestVilles::chercher_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("cp");
    QTest::addColumn<QString>("ville");
    QTest::addColumn<QStringList>("attendu");
    // 120 single quotes plus 135 double quotes make 255 characters, used as both postcode and
    // town.
    const QString longue = QString(120, QLatin1Char('\'')) + QString(135, QLatin1Char('"'));
    for (const QString& b : BasesTest::disponibles()) {
        // Names the row "base/case" and streams the base as the first column; each call site then
        // appends cp, ville and the expected list.
        const auto ligne = [&b](const char* nom) -> QTestData& {
            return QTest::newRow(qPrintable(b + QLatin1Char('/') + QLatin1String(nom))) << b;
        };
        ligne("debut de code postal")
            << QStringLiteral("75") << QString()
            << QStringList{QStringLiteral("75001 PARIS"), QStringLiteral("75012 PARIS 12")};
        // MotifVille turns the blank into "_" ("ST_JEAN%"), and "_" matches one character, so a
        // blank, a hyphen and even the "A" of STAJEAN all match.
        ligne("blanc pour tiret") << QString() << QStringLiteral("ST JEAN")
                                  << QStringList{QStringLiteral("31650 ST JEAN"),
                                                 QStringLiteral("17510 ST-JEAN D'ANGELY"),
                                                 QStringLiteral("38440 STAJEAN")};
        // Lowercase input still finds the uppercase row, so the search does not depend on case.
        ligne("sans egard a la casse") << QString() << QStringLiteral("st-jean d'a")
                                       << QStringList{QStringLiteral("17510 ST-JEAN D'ANGELY")};
        // The hyphen also becomes "_", so "ST-JEAN D" finds the row stored with a hyphen.
        ligne("tiret pour blanc") << QString() << QStringLiteral("ST-JEAN D")
                                  << QStringList{QStringLiteral("17510 ST-JEAN D'ANGELY")};
        // "A%" becomes "A!%%", so only a town that really starts with "A%" matches; "A_B" and
        // "AXB" do not.
        ligne("pourcent litteral")
            << QString() << QStringLiteral("A%") << QStringList{QStringLiteral("99100 A%B")};
        // "A_B" becomes "A!_B%"; "AXB" would match an unescaped "_" but is not expected.
        ligne("souligne litteral")
            << QString() << QStringLiteral("A_B") << QStringList{QStringLiteral("99200 A_B")};
        // "!" is itself escaped to "!!", so it is a plain character here and no town starts with
        // "A!".
        ligne("echappement litteral") << QString() << QStringLiteral("A!") << QStringList();
        // The quote inside "L'HAY" is matched as an ordinary character, together with the "94%"
        // postcode criterion.
        ligne("apostrophe") << QStringLiteral("94") << QStringLiteral("L'HAY")
                            << QStringList{QStringLiteral("94240 L'HAY-LES-ROSES")};
        // Both criteria apply at once: "0%" keeps only the postcode 07500, and "G" keeps its town.
        ligne("les deux") << QStringLiteral("0") << QStringLiteral("G")
                          << QStringList{QStringLiteral("07500 GUILHERAND")};
        // An oversized value on both criteria must still succeed with no rows and no error
        // message, as chercher checks both.
        ligne("255 guillemets") << longue << longue << QStringList();
        ligne("injection") << QStringLiteral("' OR '1'='1") << QString() << QStringList();
        // Characters the columns cannot hold (outside Windows-1252) match no town.
        ligne("ville en grec") << QString() << QStringLiteral("ΠΑΡΙΣ") << QStringList();
        ligne("ville et emoji") << QString() << QStringLiteral("PARIS 😀") << QStringList();
        ligne("code postal ideogramme")
            << QStringLiteral("75王") << QStringLiteral("PARIS") << QStringList();
        // Unlike the rows above, "€" lies inside Windows-1252; the list is empty because no stored
        // town begins with "A€".
        ligne("euro dans la page de code") << QString() << QStringLiteral("A€") << QStringList();
        // 51 characters is one more than creer shows a town can hold (50), so nothing matches, and
        // no error is reported.
        ligne("51 caracteres") << QString() << QString(51, QLatin1Char('P')) << QStringList();
    }
}

// What is typed is matched as it is: quotes, "%" and "_" find only themselves; a blank or a
// hyphen stands for either.
void TestVilles::chercher() {
    TAVADMIN_CONTEXTE_TEST(ctx);
    QFETCH(QString, cp);
    QFETCH(QString, ville);
    QFETCH(QStringList, attendu);
    TCConnexion& cnx = ctx->contexte().Connexion();
    peupler(cnx);
    TCVilles villes(cnx);
    // The postcode is kept exactly as typed in CodePostal (checked below), even for the quote and
    // oversized rows.
    QVERIFY(villes.ChercherComme(cp, ville, true));
    // value(0) gives an empty message when there is no error, so the failure text is only
    // meaningful when the check fails.
    QVERIFY2(ctx->messages().erreurs.isEmpty(), qPrintable(ctx->messages().erreurs.value(0).texte));
    QCOMPARE(trouvees(villes), attendu);
    QCOMPARE(villes.CodePostal, cp);
    QVERIFY(!villes.Tronquee());
}

void TestVilles::limite() {
    TAVADMIN_CONTEXTE_TEST(ctx);
    TCConnexion& cnx = ctx->contexte().Connexion();
    // Seven towns, postcodes 69001 to 69007 and names "LYON 1" to "LYON 7".
    for (int i = 1; i <= 7; ++i)
        inserer(cnx, i, QStringLiteral("6900%1").arg(i), QStringLiteral("LYON %1").arg(i));
    TCVilles villes(cnx);
    // Seven matches with a limit of 5: five items are kept, the fifth being "LYON 5", and the
    // collection reports itself as truncated.
    QVERIFY(villes.ChercherComme(QStringLiteral("69"), QString(), true, 5));
    QCOMPARE(villes.Count(), 5);
    QVERIFY(villes.Tronquee());
    QCOMPARE(villes.Item(4)->ville, QStringLiteral("LYON 5"));
    // A limit equal to the number of matches (7) is not reported as truncated, so truncation means
    // more rows existed than were returned.
    QVERIFY(villes.ChercherComme(QStringLiteral("69"), QString(), true, 7));
    QCOMPARE(villes.Count(), 7);
    QVERIFY(!villes.Tronquee());
    // No criterion and no limit: every town.
    QVERIFY(villes.ChercherComme(QString(), QString(), true, 0));
    QCOMPARE(villes.Count(), 7);
}

void TestVilles::creer() {
    TAVADMIN_CONTEXTE_TEST(ctx);
    TCConnexion& cnx = ctx->contexte().Connexion();
    TCVilles villes(cnx);
    // 7 characters ("L'ÎLE " and a double quote) plus 60 X make 67, more than a town can hold.
    const QString longue = QStringLiteral("L'ÎLE \"") + QString(60, QLatin1Char('X'));
    TCVilleItem* a = villes.Creer(QStringLiteral("97400"), QStringLiteral("ST-DENIS"), true);
    QVERIFY(a);
    // Creer gives the new item a positive key.
    QVERIFY(a->code > 0);
    TCVilleItem* b = villes.Creer(QStringLiteral("13001"), longue, true);
    QVERIFY(b);
    // The item holds the town cut to its first 50 characters, the same value that was stored in
    // the row.
    QCOMPARE(b->ville, longue.left(50));
    QCOMPARE(villes.Count(), 2);
    // lignes is ordered by code_ville, so this also requires the second town's key to be greater
    // than the first's.
    QCOMPARE(lignes(cnx),
             (QStringList{QString::number(a->code) + QStringLiteral("|97400|ST-DENIS"),
                          QString::number(b->code) + QStringLiteral("|13001|") + longue.left(50)}));
    QVERIFY(ctx->messages().erreurs.isEmpty());
}

// Only a town whose values changed is written: a row changed elsewhere keeps its values when
// an unchanged item is validated.
void TestVilles::valider() {
    TAVADMIN_CONTEXTE_TEST(ctx);
    TCConnexion& cnx = ctx->contexte().Connexion();
    peupler(cnx);
    TCVilles villes(cnx);
    // Finds 75001 PARIS (code 1) as item 0 and 75012 PARIS 12 (code 2) as item 1.
    QVERIFY(villes.ChercherComme(QStringLiteral("75"), QString(), true));
    QCOMPARE(villes.Count(), 2);
    // Changes row 2 behind the collection's back, while item 1 still holds "PARIS 12".
    cnx.Execute(QStringLiteral("UPDATE REF_VILLE SET ville = 'AILLEURS' WHERE code_ville = 2"),
                false);
    // Item 1 is unchanged, so Valider succeeds without writing and "AILLEURS" survives, as checked
    // at the end.
    QVERIFY(villes.Item(1)->Valider(true));
    TCVilleItem* paris = villes.Item(0);
    paris->ville = QStringLiteral("PARIS 1ER");
    // Assigning a field marks the item as changed; a successful Valider clears that mark.
    QVERIFY(paris->Modifie());
    QVERIFY(paris->Valider(true));
    QVERIFY(!paris->Modifie());
    const QStringList l = lignes(cnx);
    QCOMPARE(l.at(0), QStringLiteral("1|75001|PARIS 1ER"));
    QCOMPARE(l.at(1), QStringLiteral("2|75012|AILLEURS"));
}

void TestVilles::supprimer() {
    TAVADMIN_CONTEXTE_TEST(ctx);
    TCConnexion& cnx = ctx->contexte().Connexion();
    peupler(cnx);
    TCVilles villes(cnx);
    // "75001" becomes the pattern "75001%", which matches only PARIS.
    QVERIFY(villes.ChercherComme(QStringLiteral("75001"), QString(), true));
    QVERIFY(villes.Item(0)->Supprimer(true));
    // Ten towns were inserted, so nine remain.
    QCOMPARE(lignes(cnx).size(), 9);
    QVERIFY(!lignes(cnx).contains(QStringLiteral("1|75001|PARIS")));
    // An item with code 0 was never saved: Supprimer refuses it, returns false and reports exactly
    // one error whose location is "TCVilleItem.Supprimer".
    TCVilleItem jamais(cnx, 0, QStringLiteral("75001"), QStringLiteral("PARIS"));
    QVERIFY(!jamais.Supprimer(true));
    QCOMPARE(ctx->messages().erreurs.size(), 1);
    QCOMPARE(ctx->messages().erreurs.first().texte,
             TexteErreurApp(nullptr,
                            QStringLiteral("ERREUR INTERNE : appel à TCVilleItem.Supprimer sur un "
                                           "élément sans code (jamais sauvegardé)"),
                            QStringLiteral("TCVilleItem.Supprimer")));
    QCOMPARE(ctx->messages().erreurs.first().emplacement, QStringLiteral("TCVilleItem.Supprimer"));
}

void TestVilles::motifs() {
    // The postcode is trimmed, then "%" is appended for a prefix match.
    QCOMPARE(TCVilles::MotifCodePostal(QStringLiteral(" 75 ")), QStringLiteral("75%"));
    // Blanks and hyphens both become "_"; the case of the input is kept.
    QCOMPARE(TCVilles::MotifVille(QStringLiteral("st jean-d")), QStringLiteral("st_jean_d%"));
    // "!" is the escape character: each "%", "_" and "!" gets a "!" in front, then the trailing
    // "%" is added.
    QCOMPARE(TCVilles::MotifVille(QStringLiteral("100%_!")), QStringLiteral("100!%!_!!%"));
    // Input made only of blanks gives an empty pattern rather than "%".
    QCOMPARE(TCVilles::MotifVille(QStringLiteral("   ")), QString());
}

QTEST_GUILESS_MAIN(TestVilles)
#include "tst_villes.moc"
