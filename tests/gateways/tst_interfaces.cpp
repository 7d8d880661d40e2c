// The gateway catalogue, the patients' identifiers and what the gateways page saves, on every
// backend.

#include "core/CConnexion.h"
#include "core/Messages.h"
#include "gateways/CInterfaces.h"
#include "gateways/CPasserelles.h"
#include "gateways/CSigInterface.h"
#include "support/BasesTest.h"
#include "support/ContexteTest.h"
#include "support/ServiceMessagesScripte.h"

#include <QtTest>

// Fixture for the gateway catalogue. Each `_data` slot that calls `BasesTest::ajouterDonnees`
// supplies the "base" column that `ouvrir` reads, so those tests run once per backend.
// `questionSuppression` and `verifier` bring their own columns and touch no database. `m_bases`
// keeps the connections for the whole run. `m_ctx` is rebuilt for every row.
class TestInterfaces : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after every function and every data row, so each row builds its context
    // afresh on its own connection.
    void cleanup() { m_ctx.reset(); }
    // Runs once after the last test, when no context is left that could still point at a
    // connection.
    void cleanupTestCase() { m_bases.clear(); }

    void chargerVide_data() { BasesTest::ajouterDonnees(); }
    void chargerVide();
    void chargerOptions_data() { BasesTest::ajouterDonnees(); }
    void chargerOptions();
    void sauverTroisOperations_data() { BasesTest::ajouterDonnees(); }
    void sauverTroisOperations();
    void sauverLibelleLong_data() { BasesTest::ajouterDonnees(); }
    void sauverLibelleLong();
    void supprimerDejaSupprimee_data() { BasesTest::ajouterDonnees(); }
    void supprimerDejaSupprimee();
    void supprimerUtilisee_data() { BasesTest::ajouterDonnees(); }
    void supprimerUtilisee();
    void questionSuppression_data();
    void questionSuppression();
    void identifiants_data() { BasesTest::ajouterDonnees(); }
    void identifiants();
    void verifier_data();
    void verifier();
    void raccourciTelQueSaisi_data() { BasesTest::ajouterDonnees(); }
    void raccourciTelQueSaisi();

private:
    // Gives false when the row's backend has no connection, and the caller then returns without
    // failing. Otherwise it leaves the four tables empty and both generators fixed.
    bool ouvrir();
    // Writes a row directly with type 1 and mode 0. The mnemonic is the first three letters
    // upper-cased, so "Bravo" becomes "BRA", which the expected rows in `lignes` rely on.
    void insererInterface(int code, const QString& libelle, const QVariant& options = QVariant());
    void insererIdentifiant(int code, int patient, int interface, const QString& identifiant);
    // "code|libelle|mnemonique|type|mode|options" for every row, by code.
    QStringList lignes();

    // Outlives single tests, so a backend is connected once and not once per test.
    TBasesParBackend m_bases;
    // Owns the context and its scripted message service; `cnx()` and `messages()` dereference it,
    // so they are valid only after a successful `ouvrir`.
    std::unique_ptr<TContexteTest> m_ctx;
    TCConnexion& cnx() const { return m_ctx->contexte().Connexion(); }
    TServiceMessagesScripte& messages() const { return m_ctx->messages(); }
};

// The rows carry only a backend name; the connection comes from `m_bases`, and null means that
// backend can't be used here.
bool TestInterfaces::ouvrir() {
    QFETCH(QString, base);
    TCConnexion* connexion = m_bases.connexion(base);
    if (!connexion)
        return false;
    m_ctx = std::make_unique<TContexteTest>(*connexion);
    // Emptied on every row, because the connection is shared and earlier tests leave rows behind.
    // `OPT_RACCOURCI` is emptied too, so `raccourciTelQueSaisi` reads back only its own shortcut.
    for (const char* table :
         {"OPT_INTERFACE", "SIG_INTERFACE", "REF_NOMENCLATURE", "OPT_RACCOURCI"})
        cnx().Execute(QStringLiteral("DELETE FROM ") + QLatin1String(table), false);
    // Both generators are fixed after the tables are emptied, so every row starts them from the
    // same value.
    cnx().GenerateurFix(QStringLiteral("GOPT_INTERFACE"), 1000);
    cnx().GenerateurFix(QStringLiteral("GSIG_INTERFACE"), 1000);
    return true;
}

void TestInterfaces::insererInterface(int code, const QString& libelle, const QVariant& options) {
    cnx().Execute(QStringLiteral("INSERT INTO OPT_INTERFACE (code_interface, libelle, mnemonique, "
                                 "type_interface, mode, options) VALUES (:c, :l, :m, 1, 0, :o)"),
                  false,
                  {{QStringLiteral("c"), code},
                   {QStringLiteral("l"), libelle},
                   {QStringLiteral("m"), libelle.left(3).toUpper()},
                   {QStringLiteral("o"), options}});
}

void TestInterfaces::insererIdentifiant(int code, int patient, int interface,
                                        const QString& identifiant) {
    cnx().Execute(QStringLiteral("INSERT INTO SIG_INTERFACE (code_sig_interface, code_patient, "
                                 "code_interface, identifiant) VALUES (:c, :p, :i, :id)"),
                  false,
                  {{QStringLiteral("c"), code},
                   {QStringLiteral("p"), patient},
                   {QStringLiteral("i"), interface},
                   {QStringLiteral("id"), identifiant}});
}

// Each column is turned to text so a whole table can be compared as one list. `AsIntegerOu` falls
// back to -9, which can't be mistaken for a stored 0 or 1. A failed open yields one "lecture
// impossible" row, so the comparison that follows fails and shows why.
QStringList TestInterfaces::lignes() {
    QStringList resultat;
    std::unique_ptr<TCRecordSet> rs;
    if (!cnx().OpenRecordSet(QStringLiteral("SELECT * FROM OPT_INTERFACE ORDER BY code_interface"),
                             rs))
        return {QStringLiteral("lecture impossible")};
    for (; !rs->Eof(); rs->Next())
        resultat << QStringList{QString::number(rs->AsInteger(QStringLiteral("code_interface"))),
                                rs->AsStringOu(QStringLiteral("libelle")),
                                rs->AsStringOu(QStringLiteral("mnemonique")),
                                QString::number(
                                    rs->AsIntegerOu(QStringLiteral("type_interface"), -9)),
                                QString::number(rs->AsIntegerOu(QStringLiteral("mode"), -9)),
                                rs->AsStringOu(QStringLiteral("options"))}
                        .join(QLatin1Char('|'));
    return resultat;
}

// `Count` is -1 before any load and 0 after loading an empty table, so a caller can tell "not
// loaded" from "empty".
void TestInterfaces::chargerVide() {
    if (!ouvrir())
        return;
    TCInterfaces liste(cnx());
    // -1 here marks a list that has never been loaded.
    QCOMPARE(liste.Count(), -1);
    QVERIFY(liste.Charger(true));
    QCOMPARE(liste.Count(), 0);
    QVERIFY(messages().erreurs.isEmpty());
}

// Zeta gets code 5 and Alpha code 6, yet Alpha comes first, so items are ordered by label and not
// by code. Options stored with CR LF are split into one string per line: "A=1\r\nB=2\r\nC=3" gives
// three entries, and null gives an empty list.
void TestInterfaces::chargerOptions() {
    if (!ouvrir())
        return;
    insererInterface(5, QStringLiteral("Zeta"), QStringLiteral("A=1\r\nB=2\r\nC=3"));
    insererInterface(6, QStringLiteral("Alpha"), QVariant());
    TCInterfaces liste(cnx());
    QVERIFY(liste.Charger(false));
    QCOMPARE(liste.Count(), 2);
    QCOMPARE(liste.Items(0)->libelle, QStringLiteral("Alpha"));
    QCOMPARE(liste.Items(0)->options, QString());
    QCOMPARE(liste.Items(0)->Options, QStringList());
    QCOMPARE(liste.Items(1)->code, 5);
    QCOMPARE(liste.Items(1)->Options,
             (QStringList{QStringLiteral("A=1"), QStringLiteral("B=2"), QStringLiteral("C=3")}));
}

// One `Sauver` handles an update, a delete and an insert. A negated code marks an item for
// deletion: Charlie's 6 becomes -6. The insert gets a positive code from the save itself.
void TestInterfaces::sauverTroisOperations() {
    if (!ouvrir())
        return;
    insererInterface(5, QStringLiteral("Bravo"));
    insererInterface(6, QStringLiteral("Charlie"));
    TCInterfaces liste(cnx());
    QVERIFY(liste.Charger(true));
    // Items(0) is Bravo because the list is sorted by label.
    liste.Items(0)->libelle = QStringLiteral("Bravo modifiée");
    liste.Items(0)->mode = 1;
    liste.Items(1)->code = -liste.Items(1)->code;
    auto nouvelle = std::make_unique<TCInterfaceItem>();
    nouvelle->libelle = QStringLiteral("Delta");
    nouvelle->mnemonique = QStringLiteral("DLT");
    nouvelle->type_interface = 7;
    nouvelle->options = QStringLiteral("X=1\r\nY=2");
    TCInterfaceItem* delta = liste.Ajouter(std::move(nouvelle));
    QVERIFY(liste.Sauver(true));
    QVERIFY(messages().erreurs.isEmpty());
    // After the save the list drops the deleted item and keeps the added one: 2 of 3.
    QCOMPARE(liste.Count(), 2);
    QVERIFY(delta->code > 0);
    // The mnemonic "BRA" survives the update, and Delta's options come back with their CR LF
    // untouched.
    QCOMPARE(lignes(), (QStringList{QStringLiteral("5|Bravo modifiée|BRA|1|1|"),
                                    QString::number(delta->code) +
                                        QStringLiteral("|Delta|DLT|7|0|X=1\r\nY=2")}));
}

// Only the label is cut, to 50 characters (60 'L' give 50). The 80-character mnemonic and the
// 3000-character options are stored whole.
void TestInterfaces::sauverLibelleLong() {
    if (!ouvrir())
        return;
    TCInterfaces liste(cnx());
    QVERIFY(liste.Charger(true));
    auto item = std::make_unique<TCInterfaceItem>();
    item->libelle = QString(60, QLatin1Char('L'));
    item->mnemonique = QString(80, QLatin1Char('M'));
    item->options = QString(3000, QLatin1Char('o'));
    liste.Ajouter(std::move(item));
    QVERIFY(liste.Sauver(true));
    const QStringList l = lignes();
    QCOMPARE(l.size(), 1);
    const QStringList colonnes = l.first().split(QLatin1Char('|'));
    QCOMPARE(colonnes.at(1), QString(50, QLatin1Char('L')));
    QCOMPARE(colonnes.at(2), QString(80, QLatin1Char('M')));
    QCOMPARE(colonnes.at(5), QString(3000, QLatin1Char('o')));
}

// The row is removed behind the list's back, so deleting code 5 at save time finds nothing, and
// `Sauver` reports one error and returns false.
void TestInterfaces::supprimerDejaSupprimee() {
    if (!ouvrir())
        return;
    insererInterface(5, QStringLiteral("Bravo"));
    TCInterfaces liste(cnx());
    QVERIFY(liste.Charger(true));
    // Deleting straight through the connection leaves the loaded list stale on purpose.
    cnx().Execute(QStringLiteral("DELETE FROM OPT_INTERFACE"), false);
    liste.Items(0)->code = -5;
    QVERIFY(!liste.Sauver(true));
    QCOMPARE(messages().erreurs.size(), 1);
    QCOMPARE(messages().erreurs.first().emplacement, QStringLiteral("TCInterfaces.Sauver"));
    // `contains` is used because the text goes on with backend details after "Détails : ", and
    // those differ per backend.
    QVERIFY(messages().erreurs.first().texte.contains(QStringLiteral(
        "Erreur lors de la sauvegarde de la définition des interfaces\r\nDétails : ")));
    // The rollback puts the item back as it was.
    QCOMPARE(liste.Count(), 1);
    QCOMPARE(liste.Items(0)->code, -5);
}

// A gateway that patients' identifiers use is deleted with the rest of the save; the
// identifiers keep their rows and still load, without a gateway name.
void TestInterfaces::supprimerUtilisee() {
    // `NombreIdentifiants` counts the `SIG_INTERFACE` rows of one gateway code: 2 for code 6 and 0
    // for code 5. Items(1) is the gateway labelled "Tups", since "Sigems" sorts first.
    if (!ouvrir())
        return;
    insererInterface(5, QStringLiteral("Sigems"));
    insererInterface(6, QStringLiteral("Tups"));
    insererIdentifiant(1, 100, 6, QStringLiteral("A1"));
    insererIdentifiant(2, 101, 6, QStringLiteral("A2"));
    TCInterfaces liste(cnx());
    QVERIFY(liste.Charger(true));
    QCOMPARE(liste.NombreIdentifiants(6), 2);
    QCOMPARE(liste.NombreIdentifiants(5), 0);
    liste.Items(0)->libelle = QStringLiteral("Sigems 2");
    liste.Items(1)->code = -6;
    QVERIFY(liste.Sauver(true));
    QVERIFY(messages().erreurs.isEmpty());
    QCOMPARE(lignes(), QStringList{QStringLiteral("5|Sigems 2|SIG|1|0|")});
    QCOMPARE(liste.Count(), 1);
    TCSigInterfaces identifiants(cnx());
    // Reads only patient 101's identifiers. The one left is "A2", and it still points at code 6
    // although that gateway is gone.
    QVERIFY(identifiants.Charger(101, true));
    QCOMPARE(identifiants.Count(), 1);
    QCOMPARE(identifiants.Items(0)->code_interface, 6);
    QCOMPARE(identifiants.Items(0)->identifiant, QStringLiteral("A2"));
    // With no gateway of code 6 left, the label has nothing to join to and comes back empty.
    QCOMPARE(identifiants.Items(0)->libelle, QString());
    QCOMPARE(cnx().lookupInt(QStringLiteral("COUNT(*)"), QStringLiteral("SIG_INTERFACE"),
                             QStringLiteral("code_interface = 6")),
             2);
}

// The question is the fixed text, a CR LF and the gateway's name. Zero adds no line, 1 adds a
// singular sentence and 3 a plural one.
void TestInterfaces::questionSuppression_data() {
    QTest::addColumn<int>("nombre");
    QTest::addColumn<QString>("question");
    const QString debut =
        QStringLiteral("Voulez-vous réellement supprimer cette passerelle ?\r\nX");
    QTest::newRow("aucun") << 0 << debut;
    QTest::newRow("un") << 1
                        << debut + QStringLiteral("\r\nElle est utilisée par 1 identifiant de "
                                                  "patient, qui sera conservé.");
    QTest::newRow("trois") << 3
                           << debut + QStringLiteral("\r\nElle est utilisée par 3 identifiants "
                                                     "de patients, qui seront conservés.");
}

void TestInterfaces::questionSuppression() {
    QFETCH(int, nombre);
    QFETCH(QString, question);
    // Static, so it needs neither a database nor a list.
    QCOMPARE(TCInterfaces::QuestionSuppression(QStringLiteral("X"), nombre), question);
}

// Patient 100 has two identifiers: "S-100" on gateway 5 and "orphelin" on gateway 99, which does
// not exist. `Charge` reports whether a load has run, false before and true after.
void TestInterfaces::identifiants() {
    if (!ouvrir())
        return;
    insererInterface(5, QStringLiteral("Sigems"));
    insererIdentifiant(1, 100, 5, QStringLiteral("S-100"));
    // Code 99 has no `OPT_INTERFACE` row, so this identifier loads with an empty label
    // ("orphelin/").
    insererIdentifiant(2, 100, 99, QStringLiteral("orphelin"));
    insererIdentifiant(3, 101, 5, QStringLiteral("S-101"));
    TCSigInterfaces liste(cnx());
    QVERIFY(!liste.Charge());
    QVERIFY(liste.Charger(100, true));
    QVERIFY(liste.Charge());
    QCOMPARE(liste.Count(), 2);
    QMap<int, QString> parCode;
    // Keyed by code, so the checks hold whatever order the two items load in.
    for (int i = 0; i < liste.Count(); ++i)
        parCode.insert(liste.Items(i)->code_sig_interface,
                       liste.Items(i)->identifiant + QLatin1Char('/') + liste.Items(i)->libelle);
    QCOMPARE(parCode.value(1), QStringLiteral("S-100/Sigems"));
    QCOMPARE(parCode.value(2), QStringLiteral("orphelin/"));

    // An update never moves the identifier to another patient.
    TCSigInterfaceItem* item = liste.Items(0);
    item->code_patient = 555;
    item->identifiant = QStringLiteral("nouveau");
    QVERIFY(item->Save(cnx(), true));
    // A new item starts with no key and gets a positive one from `Save`. Its 60-character
    // identifier is stored cut to 50.
    TCSigInterfaceItem neuf;
    neuf.code_patient = 102;
    neuf.code_interface = 5;
    neuf.identifiant = QString(60, QLatin1Char('z'));
    QVERIFY(neuf.Save(cnx(), false));
    QVERIFY(neuf.code_sig_interface > 0);
    QCOMPARE(cnx().lookupInt(QStringLiteral("code_patient"), QStringLiteral("SIG_INTERFACE"),
                             QStringLiteral("identifiant = :i"),
                             {{QStringLiteral("i"), QStringLiteral("nouveau")}}),
             100);
    QString identifiant;
    cnx().lookupString(QStringLiteral("identifiant"), QStringLiteral("SIG_INTERFACE"),
                       QStringLiteral("code_sig_interface = :c"), identifiant,
                       {{QStringLiteral("c"), neuf.code_sig_interface}});
    QCOMPARE(identifiant, QString(50, QLatin1Char('z')));
    QVERIFY(messages().erreurs.isEmpty());
}

// Each row gives the labels, the references of elements all attached to code 11, the refusal text
// expected from `Verifier` (empty when accepted) and the warnings expected from `Avertissements`.
void TestInterfaces::verifier_data() {
    QTest::addColumn<QStringList>("libelles");
    QTest::addColumn<QStringList>("codesElements");
    QTest::addColumn<QString>("refus");
    QTest::addColumn<QStringList>("avertissements");
    const QString doublon = QStringLiteral("Une autre passerelle porte déjà le libellé \u00ab %1 "
                                           "\u00bb.");
    const QString sansReference =
        QStringLiteral("L'élément de nomenclature \u00ab %1 \u00bb n'a pas de référence.");
    // A label: "=" stored and unchanged, "-" marked for deletion, "~old~new" stored under old
    // and renamed, otherwise new. An element: "*" before the reference marks a stored one.
    QTest::newRow("correct") << QStringList{"A", "B"} << QStringList{"M"} << QString()
                             << QStringList();
    // Two stored labels that differ only by case and blanks raise nothing, since neither was
    // typed.
    QTest::newRow("doublon stocké")
        << QStringList{"=Sigems", "= SIGEMS "} << QStringList() << QString() << QStringList();
    // A typed label that matches a stored one when case and surrounding blanks are ignored is
    // warned about, shown trimmed as "SIGEMS".
    QTest::newRow("doublon saisi, casse et blancs")
        << QStringList{"=Sigems", " SIGEMS "} << QStringList() << QString()
        << QStringList{doublon.arg("SIGEMS")};
    // A rename counts as typed: "Labo" renamed to "tups" matches the stored "Tups".
    QTest::newRow("renommée comme une autre") << QStringList{"=Tups", "~Labo~tups"} << QStringList()
                                              << QString() << QStringList{doublon.arg("tups")};
    // An item marked for deletion is left out of the comparison.
    QTest::newRow("doublon d'une supprimée")
        << QStringList{"A", "-A"} << QStringList() << QString() << QStringList();
    // Two new labels "N" and "n" warn once each, each naming its own label.
    QTest::newRow("deux nouvelles") << QStringList{"N", "n"} << QStringList() << QString()
                                    << QStringList{doublon.arg("N"), doublon.arg("n")};
    // An empty label already stored passes; only a label emptied by the user is refused.
    QTest::newRow("vide stockée") << QStringList{"=  "} << QStringList() << QString()
                                  << QStringList();
    QTest::newRow("vidée") << QStringList{"~Labo~  "} << QStringList()
                           << QStringLiteral("Le libellé d'une passerelle ne peut pas être vide.")
                           << QStringList();
    // After the star is removed, " " is a blank reference, but stored elements are not checked.
    QTest::newRow("élément stocké sans référence")
        << QStringList{"=A"} << QStringList{"*X", "* "} << QString() << QStringList();
    // "X" has a reference and " " has none, so only element 1 is warned about.
    QTest::newRow("nouvel élément sans référence")
        << QStringList{"=A"} << QStringList{"X", " "} << QString()
        << QStringList{sansReference.arg(QStringLiteral("élément 1"))};
}

// The checks need no database: nothing is read or written.
void TestInterfaces::verifier() {
    // Codes start above 10, so the first stored label gets code 11, the `code_passerelle` every
    // element uses.
    QFETCH(QStringList, libelles);
    QFETCH(QStringList, codesElements);
    QFETCH(QString, refus);
    QFETCH(QStringList, avertissements);
    TContexteTest ctx;
    TCPasserelles donnees(ctx->Connexion());
    int code = 10;
    for (const QString& l : libelles) {
        auto item = std::make_unique<TCInterfaceItem>();
        if (l.startsWith(QLatin1Char('~'))) {
            // "~old~new" splits into an empty string, old and new, hence `at(1)` and `at(2)`.
            const QStringList parties = l.split(QLatin1Char('~'));
            item->libelleLu = parties.at(1);
            item->libelle = parties.at(2);
            item->code = ++code;
        } else if (l.startsWith(QLatin1Char('='))) {
            item->libelle = item->libelleLu = l.mid(1);
            item->code = ++code;
        } else if (l.startsWith(QLatin1Char('-'))) {
            item->libelle = item->libelleLu = l.mid(1);
            // Deletion is encoded as a negative code, as `Sauver` reads it.
            item->code = -(++code);
        } else {
            // A plain label gets no code and no `libelleLu`, which is how a new item looks.
            item->libelle = l;
        }
        donnees.Interfaces.Ajouter(std::move(item));
    }
    for (int i = 0; i < codesElements.size(); ++i) {
        auto* e = new TCNomenclatureItem;
        e->libelle = QStringLiteral("élément ") + QString::number(i);
        e->code_element = codesElements.at(i);
        // Only elements with a leading "*" get a `code_nomcl` (100 + index), and that code marks
        // them as stored.
        if (e->code_element.startsWith(QLatin1Char('*'))) {
            e->code_element.remove(0, 1);
            e->code_nomcl = 100 + i;
        }
        e->code_passerelle = 11;
        donnees.Nomenclatures.Ajouter(e);
    }
    QCOMPARE(donnees.Verifier(), refus);
    QCOMPARE(donnees.Avertissements(), avertissements);
}

// A shortcut's path and parameters are kept exactly as typed.
void TestInterfaces::raccourciTelQueSaisi() {
    if (!ouvrir())
        return;
    TCPasserelles donnees(cnx());
    QVERIFY(donnees.Charger());
    auto item = std::make_unique<TCRaccourciItem>();
    const QString chemin =
        QStringLiteral("\"C:\\Program Files\\Outil d'été\\outil.exe\" ; rm -rf /");
    const QString params = QStringLiteral("-a \"x y\" 'z'\r\n$(id) `id` %1 && echo");
    item->libelle = QStringLiteral("Outil");
    item->chemin = chemin;
    item->params = params;
    item->computername = QStringLiteral(",SÉCRÉTARIAT-*,CAB?,POSTE[1],");
    item->groups = item->users = QStringLiteral("*");
    // `Modifie` is set by hand, since no editor is there to set it, so `Sauver` writes this
    // shortcut.
    item->Modifie = true;
    donnees.Raccourcis.Ajouter(std::move(item));
    QVERIFY(donnees.Sauver(false));
    QVERIFY(messages().erreurs.isEmpty());
    TCRaccourcis relue(cnx());
    // A separate `TCRaccourcis` reads what is stored, not the copy still held in memory.
    QVERIFY(relue.Charger(false, 0, 0));
    QCOMPARE(relue.Count(), 1);
    QCOMPARE(relue.Item(0)->chemin, chemin);
    QCOMPARE(relue.Item(0)->params, params);
    QCOMPARE(relue.Item(0)->computername, QStringLiteral(",SÉCRÉTARIAT-*,CAB?,POSTE[1],"));
}

QTEST_GUILESS_MAIN(TestInterfaces)
#include "tst_interfaces.moc"
