// Consultation steps: the option "EtapesConsultation", the steps' window placements, the save.

#include "core/CConnexion.h"
#include "core/Messages.h"
#include "settings/CEtape.h"
#include "support/BasesTest.h"
#include "support/ContexteTest.h"
#include "support/DoublesPlateforme.h"
#include "support/ServiceMessagesScripte.h"

#include <QtTest>

#include <map>

// The steps to run once per backend reuse the connections of m_bases for the whole run; m_ctx is
// rebuilt for each test and m_plateforme is set only by erreurChargement.
class TestEtapes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test function.
    void init();
    void cleanup();
    // Drops the backend connections only after every test has run.
    void cleanupTestCase();

    void charger_data();
    void charger();
    void libelles_data();
    void libelles();
    void positions_data() { BasesTest::ajouterDonnees(); }
    void positions();
    void sauver_data() { BasesTest::ajouterDonnees(); }
    void sauver();
    void sauverAnnule_data() { BasesTest::ajouterDonnees(); }
    void sauverAnnule();
    void erreurChargement();

private:
    bool ouvrir();
    void insererOption(int code, int medecin, const QVariant& chaine);
    // (code_param_medecin, valeur_num, valeur_chaine) of the user's "EtapesConsultation" rows.
    QList<QVariantList> lignes(int medecin);
    QList<int> types(TCEtapes& etapes);

    // Connections by backend name, found by ouvrir through the fetched "base" column.
    TBasesParBackend m_bases;
    std::unique_ptr<TDoublesPlateforme> m_plateforme;
    // Dereferences m_ctx, so it is only usable after ouvrir succeeds or after erreurChargement
    // builds a context.
    TContexte& ctx() const { return m_ctx->contexte(); }
    TCConnexion& cnx() const { return ctx().Connexion(); }
    TServiceMessagesScripte& messages() const { return m_ctx->messages(); }
    std::unique_ptr<TContexteTest> m_ctx;
};

// The placements tests expect the rows of station "1280x1024" to be chosen and those of "1024x768"
// ignored, so this screen size must be set before each test.
void TestEtapes::init() {
    TCPositionFenetre::DefinirTailleEcran(1280, 1024);
}

// Releases the context before the platform doubles, the reverse of the order in which
// erreurChargement creates them.
void TestEtapes::cleanup() {
    m_ctx.reset();
    m_plateforme.reset();
}

void TestEtapes::cleanupTestCase() {
    m_bases.clear();
}

// Returns false when the fetched backend has no connection, and the caller then returns at once.
// Both option tables are emptied so each test starts without stored steps or placements.
bool TestEtapes::ouvrir() {
    QFETCH(QString, base);
    TCConnexion* connexion = m_bases.connexion(base);
    if (!connexion)
        return false;
    m_ctx = std::make_unique<TContexteTest>(*connexion);
    cnx().Execute(QStringLiteral("DELETE FROM OPT_PARAM_MEDECIN"), false);
    cnx().Execute(QStringLiteral("DELETE FROM OPT_PARAM_ECRAN"), false);
    return true;
}

void TestEtapes::insererOption(int code, int medecin, const QVariant& chaine) {
    // Stores the mnemonic that TCEtapes reads, with the given string, which may be a null value,
    // for that user.
    InsererOptionTest(cnx(), code, medecin, QStringLiteral("EtapesConsultation"), 0, chaine);
}

QList<QVariantList> TestEtapes::lignes(int medecin) {
    QList<QVariantList> resultat;
    std::unique_ptr<TCRecordSet> rs;
    // An unopened query gives an empty list, which the callers' size checks then reject.
    if (!cnx().OpenRecordSet(QStringLiteral("SELECT * FROM OPT_PARAM_MEDECIN WHERE "
                                            "code_medecin = :m AND mnemonique = "
                                            "'EtapesConsultation'"),
                             rs, 0, {{QStringLiteral("m"), medecin}}))
        return resultat;
    for (; !rs->Eof(); rs->Next())
        resultat.append({rs->AsInteger(QStringLiteral("code_param_medecin")),
                         rs->AsInteger(QStringLiteral("valeur_num")),
                         rs->AsString(QStringLiteral("valeur_chaine"))});
    return resultat;
}

// The step types in slot order, up to Count.
QList<int> TestEtapes::types(TCEtapes& etapes) {
    QList<int> t;
    const int n = etapes.Count();
    for (int i = 0; i < n; ++i)
        t.append(etapes.Etape(i)->type);
    return t;
}

// Each row: whether user 5 has a stored row, the stored string, the step types expected after
// loading, and the form FormeStockee gives back.
void TestEtapes::charger_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<bool>("avecLigne");
    QTest::addColumn<QVariant>("stocke");
    QTest::addColumn<QList<int>>("attendus");
    QTest::addColumn<QString>("forme");
    // A null QString-typed value, so the row exists with a NULL string, unlike "sans ligne" where
    // no row is inserted at all.
    const QVariant nulle(QMetaType::fromType<QString>());
    for (const QString& b : BasesTest::disponibles()) {
        auto ligne = [&b](const char* cas) -> QTestData& {
            return QTest::newRow(qPrintable(b + "/" + cas));
        };
        // With nothing usable the sequence falls back to one consultation step, type 2, stored as
        // "2".
        ligne("sans ligne") << b << false << QVariant() << QList<int>{2} << "2";
        ligne("valeur NULL") << b << true << nulle << QList<int>{2} << "2";
        ligne("blancs seuls") << b << true << QVariant(" ; ") << QList<int>{2} << "2";
        // A blank and ";" both separate parts: "1 3;5" gives 1, 3, 5 and is stored as "1;3;5".
        ligne("blanc puis point-virgule")
            << b << true << QVariant("1 3;5") << QList<int>{1, 3, 5} << "1;3;5";
        // Empty parts between repeated separators are skipped.
        ligne("séparateurs répétés")
            << b << true << QVariant(";;2 ;  4;") << QList<int>{2, 4} << "2;4";
        // A tab is no separator: "1\t3" is one part, not a number.
        ligne("tabulation") << b << true << QVariant("1\t3;5") << QList<int>{2} << "2;5";
        // Reading stops at the first non-numeric part after a valid one, so the 3 after "x" is
        // lost.
        ligne("second non numérique") << b << true << QVariant("1;x;3") << QList<int>{1} << "1";
        // Count puts a consultation step in the empty first slot and answers 1; the step of the
        // second part then follows it.
        ligne("premier non numérique") << b << true << QVariant("x;3") << QList<int>{2} << "2;3";
        // At most five steps are kept; the sixth part is dropped.
        ligne("plus de cinq") << b << true << QVariant("1;2;3;4;5;1") << QList<int>{1, 2, 3, 4, 5}
                              << "1;2;3;4;5";
        // An unknown type is kept as it is, not replaced.
        ligne("type inconnu") << b << true << QVariant("9") << QList<int>{9} << "9";
    }
}

void TestEtapes::charger() {
    QFETCH(bool, avecLigne);
    QFETCH(QVariant, stocke);
    QFETCH(QList<int>, attendus);
    QFETCH(QString, forme);
    if (!ouvrir())
        return;
    if (avecLigne)
        insererOption(501, 5, stocke);
    // Another user's row that Charger must not pick up for user 5.
    insererOption(502, 6, QStringLiteral("4;4;4"));

    TCEtapes etapes(cnx());
    QVERIFY(etapes.Charger(5));
    QCOMPARE(etapes.code_medecin, 5);
    // The key of the loaded row, or 0 when the user has none.
    QCOMPARE(etapes.code_param_medecin, avecLigne ? 501 : 0);
    QCOMPARE(types(etapes), attendus);
    QCOMPARE(etapes.FormeStockee(), forme);
    QVERIFY(messages().erreurs.isEmpty());
    // Loading leaves no transaction open on the connection.
    QVERIFY(!cnx().DansTransaction());
}

// The list label and the add label differ for type 5 ("Synthese" vs "Synthèse"); types outside 1
// to 5 give "inconnue" and an empty add label.
void TestEtapes::libelles_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("liste");
    QTest::addColumn<QString>("ajout");
    QTest::newRow("1") << 1 << "Signalétique"
                       << "Signalétique";
    QTest::newRow("2") << 2 << "Consultation"
                       << "Consultation";
    QTest::newRow("3") << 3 << "Ordonnance"
                       << "Ordonnance";
    QTest::newRow("4") << 4 << "Antécédent"
                       << "Antécédent";
    QTest::newRow("5") << 5 << "Synthese"
                       << "Synthèse";
    QTest::newRow("0") << 0 << "inconnue"
                       << "";
    QTest::newRow("6") << 6 << "inconnue"
                       << "";
}

void TestEtapes::libelles() {
    QFETCH(int, type);
    QFETCH(QString, liste);
    QFETCH(QString, ajout);
    QCOMPARE(TCEtape(type).Libelle(), liste);
    QCOMPARE(TCEtape::LibelleAjout(type), ajout);
}

// Each step loads the placements of its seven windows, named after the step type.
void TestEtapes::positions() {
    if (!ouvrir())
        return;
    // User 5 has two steps, types 2 and 4.
    insererOption(501, 5, QStringLiteral("2;4"));
    // Every placement row has left 1, top 2 and state 0; only the width and height differ between
    // rows.
    const QString sql = QStringLiteral(
        "INSERT INTO OPT_PARAM_ECRAN (code_param_ecran, code_medecin, station, nom_fenetre, "
        "gauche, haut, largeur, hauteur, etat) VALUES (:c, :m, :s, :n, 1, 2, :l, :h, 0)");
    auto inserer = [this, &sql](int code, int medecin, const char* station, const char* nom, int l,
                                int h) {
        cnx().Execute(sql, false,
                      {{QStringLiteral("c"), code},
                       {QStringLiteral("m"), medecin},
                       {QStringLiteral("s"), QString::fromLatin1(station)},
                       {QStringLiteral("n"), QString::fromLatin1(nom)},
                       {QStringLiteral("l"), l},
                       {QStringLiteral("h"), h}});
    };
    // Window names are the window kind followed by the step type, e.g. "signaletique2" for type 2;
    // user 3's "historique4" must lose to user 5's own row (key 24, width 700).
    inserer(21, 5, "1280x1024", "signaletique2", 640, 480);
    inserer(22, 3, "1280x1024", "sa2", 500, 250);
    inserer(23, 5, "1024x768", "consultation2", 9, 9);
    inserer(24, 5, "1280x1024", "historique4", 700, 600);
    inserer(25, 3, "1280x1024", "historique4", 1, 1);

    TCEtapes etapes(cnx());
    QVERIFY(etapes.Charger(5));
    QCOMPARE(etapes.Count(), 2);
    TCEtape* e = etapes.Etape(0);
    QCOMPARE(e->signaletique.nom_fenetre, QStringLiteral("signaletique2"));
    QCOMPARE(e->signaletique.code_param_ecran, 21);
    QCOMPARE(e->signaletique.largeur, 640);
    // The size is copied from user 3's row, but the key stays 0, so the placement is not bound to
    // that row.
    QCOMPARE(e->sa.code_param_ecran, 0); // another user's placement
    QCOMPARE(e->sa.largeur, 500);
    QCOMPARE(e->sa.hauteur, 250);
    // A state of -1 means no row applied for this user and screen size.
    QCOMPARE(e->consultation.etat, -1); // only for another screen size
    QCOMPARE(e->ordonnance.etat, -1);
    TCEtape* h = etapes.Etape(1);
    QCOMPARE(h->historique.code_param_ecran, 24);
    QCOMPARE(h->historique.largeur, 700);
    // Without a row the "sa" window keeps its starting size.
    QCOMPARE(h->sa.etat, -1);
    QCOMPARE(h->sa.largeur, 350);
    QCOMPARE(h->sa.hauteur, 175);
    // Every placement carries the loaded user's code, including the one whose size came from user
    // 3.
    for (TCPositionFenetre* p : h->Positions())
        QCOMPARE(p->code_medecin, 5);
    QVERIFY(messages().erreurs.isEmpty());
}

// The first save inserts the row and keeps its key; later saves update the same row.
void TestEtapes::sauver() {
    if (!ouvrir())
        return;
    TCEtapes etapes(cnx());
    QVERIFY(etapes.Charger(5));
    // With no stored row, the first save inserts the default "2" with valeur_num 0 and keeps the
    // new key in code_param_medecin.
    QVERIFY(etapes.Sauver());
    QList<QVariantList> l = lignes(5);
    QCOMPARE(l.size(), 1);
    QCOMPARE(etapes.code_param_medecin, l[0][0].toInt());
    QCOMPARE(l[0][1].toInt(), 0);
    QCOMPARE(l[0][2].toString(), QStringLiteral("2"));

    // Slots 0, 1 and 2 are filled and slot 3 is left empty, so the step put in slot 4 is not
    // saved: the stored form is "1;3;5".
    etapes.Vider();
    etapes.DefinirEtape(0, std::make_unique<TCEtape>(1));
    etapes.DefinirEtape(1, std::make_unique<TCEtape>(3));
    etapes.DefinirEtape(2, std::make_unique<TCEtape>(5));
    etapes.DefinirEtape(4, std::make_unique<TCEtape>(4)); // after a hole: not part of the sequence
    QVERIFY(etapes.Sauver());
    // The second save updates the row it inserted, so there is still one row.
    QVERIFY(etapes.Sauver());
    l = lignes(5);
    QCOMPARE(l.size(), 1);
    QCOMPARE(l[0][2].toString(), QStringLiteral("1;3;5"));

    // A stored row found by Charger is updated as well.
    insererOption(900, 6, QStringLiteral("3"));
    TCEtapes autre(cnx());
    QVERIFY(autre.Charger(6));
    // Prendre takes step 0 out of the sequence and hands over ownership; it is put back in slot 1
    // behind a new type 4, giving "4;3" stored in the existing row 900.
    std::unique_ptr<TCEtape> prise = autre.Prendre(0);
    QCOMPARE(prise->type, 3);
    autre.DefinirEtape(0, std::make_unique<TCEtape>(4));
    autre.DefinirEtape(1, std::move(prise));
    QVERIFY(autre.Sauver());
    l = lignes(6);
    QCOMPARE(l.size(), 1);
    QCOMPARE(l[0][0].toInt(), 900);
    QCOMPARE(l[0][2].toString(), QStringLiteral("4;3"));
    QVERIFY(messages().erreurs.isEmpty());
}

// Inside a caller's unit that rolls back, the row goes and the next save inserts it again.
void TestEtapes::sauverAnnule() {
    if (!ouvrir())
        return;
    TCEtapes etapes(cnx());
    // Set directly, without Charger, so the first save inserts.
    etapes.code_medecin = 5;
    // The ticket returned here is what Rollback takes back.
    const int ticket = cnx().StartTransaction(QStringLiteral("test"));
    QVERIFY(etapes.Sauver());
    QVERIFY(etapes.code_param_medecin > 0);
    // The rollback resets code_param_medecin to 0, so the next Sauver inserts instead of updating
    // a row that is gone.
    cnx().Rollback(ticket);
    QCOMPARE(etapes.code_param_medecin, 0);
    QVERIFY(lignes(5).isEmpty());
    QVERIFY(etapes.Sauver());
    QCOMPARE(lignes(5).size(), 1);
    QCOMPARE(lignes(5)[0][0].toInt(), etapes.code_param_medecin);
}

void TestEtapes::erreurChargement() {
    // The context is built without a connection from m_bases, so Charger fails. It must return
    // false and report one error at "TCEtapes.Charger" whose text starts with the fixed message
    // followed by "Err : ".
    m_plateforme = std::make_unique<TDoublesPlateforme>();
    m_ctx = std::make_unique<TContexteTest>();
    TCEtapes etapes(cnx());
    QVERIFY(!etapes.Charger(5));
    QCOMPARE(messages().erreurs.size(), 1);
    QCOMPARE(messages().erreurs[0].emplacement, QStringLiteral("TCEtapes.Charger"));
    QVERIFY2(messages().erreurs[0].texte.contains(
                 QStringLiteral("Une erreur est survenue au chargements de la configuration du "
                                "déroulement de la consultation.\r\nErr : ")),
             qPrintable(messages().erreurs[0].texte));
    // The sequence still has its consultation step.
    QCOMPARE(etapes.Count(), 1);
    QCOMPARE(etapes.Etape(0)->type, 2);
}

QTEST_GUILESS_MAIN(TestEtapes)
#include "tst_etapes.moc"
