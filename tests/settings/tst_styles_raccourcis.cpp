// Window placements, character styles and shortcuts, on every backend.

#include "core/CConnexion.h"
#include "core/Messages.h"
#include "settings/CRaccourcis.h"
#include "settings/CStyle.h"
#include "support/BasesTest.h"
#include "support/ContexteTest.h"
#include "support/DoublesPlateforme.h"
#include "support/ServiceMessagesScripte.h"

#include <QtTest>

#include <map>

namespace {
// One row of OPT_RACCOURCI as stored.
struct TRaccourci {
    // Field order matches the brace lists of the shortcut tests, which fill the struct by
    // position: key, label, mnemonic, path, params, ordre, the wait flag, the three activation
    // flags, the three filter texts, the reduce flag and the image index.
    int code = 0;
    QString libelle, mnemonique, chemin, params;
    int ordre = 0, wait = 0, login = 0, liste = 0, dossier = 0;
    QString groups, users, computername;
    int reduce = 0, image = 0;
};

// Gives a null QVariant that still carries the int type, so a bound parameter writes SQL NULL into
// an integer column; the insert helpers use it for every value a row leaves out.
QVariant entierNul() {
    return QVariant(QMetaType::fromType<int>());
}
} // namespace

class TestStylesRaccourcis : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void cleanupTestCase();

    void positions_data();
    void positions();
    void positionErreur();

    void styles_data() { BasesTest::ajouterDonnees(); }
    void styles();

    void raccourcisFiltre_data();
    void raccourcisFiltre();
    void raccourcisSauver_data() { BasesTest::ajouterDonnees(); }
    void raccourcisSauver();
    void raccourcisSeulsModifies_data() { BasesTest::ajouterDonnees(); }
    void raccourcisSeulsModifies();
    void raccourcisToutOuRien_data() { BasesTest::ajouterDonnees(); }
    void raccourcisToutOuRien();
    void raccourcisTableAbsente_data() { BasesTest::ajouterDonnees(); }
    void raccourcisTableAbsente();
    void raccourcisErreurChargement();

private:
    // The backend's database of this run (made once), emptied, as the program's connection.
    bool ouvrir();
    void perdreLaBase();
    void insererPosition(int code, int medecin, const QString& station, const QString& nom,
                         const QVariantList& valeurs);
    void insererRaccourci(const TRaccourci& r);
    QList<TRaccourci> raccourcis();
    QStringList libelles(const TCRaccourcis& liste);

    TBasesParBackend m_bases;
    std::unique_ptr<TDoublesPlateforme> m_plateforme;
    TContexte& ctx() const { return m_ctx->contexte(); }
    TCConnexion& cnx() const { return ctx().Connexion(); }
    TServiceMessagesScripte& messages() const { return m_ctx->messages(); }
    std::unique_ptr<TContexteTest> m_ctx;
};

// Runs before every test function and data row, so each starts on a 1024x768 screen and a new
// TCPositionFenetre reads its station as "1024x768" unless the test sets another size.
void TestStylesRaccourcis::init() {
    TCPositionFenetre::DefinirTailleEcran(1024, 768);
}

// The context goes before the platform doubles, the reverse of the order perdreLaBase builds them
// in, and both are null again when the next row starts.
void TestStylesRaccourcis::cleanup() {
    m_ctx.reset();
    m_plateforme.reset();
}

// The per-backend databases are cleared only once every test has run, because ouvrir reuses one
// database per backend across all rows.
void TestStylesRaccourcis::cleanupTestCase() {
    m_bases.clear();
}

// Fetches the row's base column, so only tests whose data has that column may call it; false means
// the backend has no database here, and each caller then returns at once, ending the row without
// any check.
bool TestStylesRaccourcis::ouvrir() {
    QFETCH(QString, base);
    TCConnexion* connexion = m_bases.connexion(base);
    if (!connexion)
        return false;
    m_ctx = std::make_unique<TContexteTest>(*connexion);
    // Empties the three settings tables so rows left by an earlier row or test function cannot
    // change what this one loads.
    for (const char* table : {"OPT_PARAM_ECRAN", "OPT_STYLE", "OPT_RACCOURCI"})
        cnx().Execute(QStringLiteral("DELETE FROM ") + QLatin1String(table), false);
    // The fixtures write their own keys: the generator starts above them (Firebird).
    cnx().GenerateurFix(QStringLiteral("GOPT_RACCOURCI"), 10000);
    return true;
}

// Leaves the test without a database; the tests that call it expect each load to fail and report
// exactly one error through messages().
void TestStylesRaccourcis::perdreLaBase() {
    m_plateforme = std::make_unique<TDoublesPlateforme>();
    // Message services are installed and restored in order: the old context goes first.
    m_ctx.reset();
    m_ctx = std::make_unique<TContexteTest>();
}

// Binds up to five integers from valeurs as left, top, width, height and state; each missing
// position is bound as NULL, so the empty list of the "vide" placement stores five NULL columns.
void TestStylesRaccourcis::insererPosition(int code, int medecin, const QString& station,
                                           const QString& nom, const QVariantList& valeurs) {
    cnx().Execute(QStringLiteral("INSERT INTO OPT_PARAM_ECRAN (code_param_ecran, "
                                 "code_medecin, station, nom_fenetre, gauche, haut, largeur, "
                                 "hauteur, etat) VALUES (:c, :m, :s, :n, :g, :h, :l, :ht, "
                                 ":e)"),
                  false,
                  {{QStringLiteral("c"), code},
                   {QStringLiteral("m"), medecin},
                   {QStringLiteral("s"), station},
                   {QStringLiteral("n"), nom},
                   {QStringLiteral("g"), valeurs.value(0, entierNul())},
                   {QStringLiteral("h"), valeurs.value(1, entierNul())},
                   {QStringLiteral("l"), valeurs.value(2, entierNul())},
                   {QStringLiteral("ht"), valeurs.value(3, entierNul())},
                   {QStringLiteral("e"), valeurs.value(4, entierNul())}});
}

// --- Window placements -------------------------------------------------------------------

void TestStylesRaccourcis::positions_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<int>("largeurEcran");
    QTest::addColumn<int>("medecin");
    QTest::addColumn<QString>("nom");
    QTest::addColumn<int>("code");
    QTest::addColumn<QList<int>>("valeurs"); // gauche, haut, largeur, hauteur, etat
    QTest::addColumn<bool>("trouve");
    // One set of rows per available backend, each named "<backend>/<case>" so a failure shows
    // which database it came from.
    for (const QString& b : BasesTest::disponibles()) {
        auto ligne = [&b](const char* cas) -> QTestData& {
            return QTest::newRow(qPrintable(b + "/" + cas));
        };
        // User 3 owns placement 11 for "fiche" at 1024x768, so it is found with its own key and
        // values.
        ligne("la sienne") << b << 1024 << 3 << "fiche" << 11 << QList<int>{10, 20, 300, 400, 2}
                           << true;
        // User 5 has no "fiche" placement at 1024x768 (its key 10 is stored under "1024x7680"), so
        // the values of placement 11 are used while code_param_ecran stays 0 and code_medecin
        // stays 5; placement 14 of user 4, at the same size, is not the one taken.
        ligne("celle d'un autre") << b << 1024 << 5 << "fiche" << 0
                                  << QList<int>{10, 20, 300, 400, 2} << true;
        // Nothing is stored for 800x600, so Charger fails and every field keeps its default, etat
        // staying -1.
        ligne("autre taille d'écran")
            << b << 800 << 3 << "fiche" << 0 << QList<int>{0, 0, 0, 0, -1} << false;
        // With the screen at 1280x1024 the station matches user 5's placement 12.
        ligne("la sienne sur l'autre taille")
            << b << 1280 << 5 << "fiche" << 12 << QList<int>{1, 2, 3, 4, 0} << true;
        // Placement 13 has all five columns NULL: it is found, the positions read 0 and etat stays
        // -1.
        ligne("valeurs NULL") << b << 1024 << 4 << "vide" << 13 << QList<int>{0, 0, 0, 0, -1}
                              << true;
        // No placement has that window name, so nothing is found even though this user has
        // placements at this size.
        ligne("nom d'un autre") << b << 1024 << 3 << "l'autre" << 0 << QList<int>{0, 0, 0, 0, -1}
                                << false;
    }
}

// Placements are per user and screen size; another user's placement serves when the user has
// none for that size.
void TestStylesRaccourcis::positions() {
    QFETCH(int, largeurEcran);
    QFETCH(int, medecin);
    QFETCH(QString, nom);
    QFETCH(int, code);
    QFETCH(QList<int>, valeurs);
    QFETCH(bool, trouve);
    if (!ouvrir())
        return;
    // A station that only begins with "1024x768" does not count as that screen size, which the
    // "celle d'un autre" row checks.
    insererPosition(10, 5, QStringLiteral("1024x7680"), QStringLiteral("fiche"), {7, 7, 7, 7, 7});
    insererPosition(11, 3, QStringLiteral("1024x768"), QStringLiteral("fiche"),
                    {10, 20, 300, 400, 2});
    insererPosition(12, 5, QStringLiteral("1280x1024"), QStringLiteral("fiche"), {1, 2, 3, 4, 0});
    insererPosition(13, 4, QStringLiteral("1024x768"), QStringLiteral("vide"), {});
    insererPosition(14, 4, QStringLiteral("1024x768"), QStringLiteral("fiche"),
                    {50, 50, 50, 50, 1});
    // Maps each width used in the data to its height; every width in the rows is a key, so the
    // lookups never add a zero entry.
    const QMap<int, int> hauteurs{{800, 600}, {1024, 768}, {1280, 1024}};
    TCPositionFenetre::DefinirTailleEcran(largeurEcran, hauteurs[largeurEcran]);

    TCPositionFenetre p;
    // The station text comes from the screen size set just above, for example "1280x1024" for a
    // width of 1280, before anything is loaded.
    QCOMPARE(p.station,
             QString::number(largeurEcran) + "x" + QString::number(hauteurs[largeurEcran]));
    QCOMPARE(p.etat, -1);
    // The window name and user asked for stay in the object whether or not a placement is found.
    QCOMPARE(p.Charger(cnx(), nom, medecin, true), trouve);
    QCOMPARE(p.nom_fenetre, nom);
    QCOMPARE(p.code_medecin, medecin);
    QCOMPARE(p.code_param_ecran, code);
    QCOMPARE((QList<int>{p.gauche, p.haut, p.largeur, p.hauteur, p.etat}), valeurs);
    QVERIFY(messages().erreurs.isEmpty());
    // Loading must leave no transaction open on the shared connection.
    QVERIFY(!cnx().DansTransaction());
}

void TestStylesRaccourcis::positionErreur() {
    perdreLaBase();
    TCPositionFenetre p;
    // With no database Charger returns false and reports one error whose text holds its location
    // in angle brackets, then CR LF and "Erreur : ".
    QVERIFY(!p.Charger(cnx(), QStringLiteral("fiche"), 3, true));
    QCOMPARE(messages().erreurs.size(), 1);
    QCOMPARE(messages().erreurs[0].emplacement, QStringLiteral("TCPositionFenetre.Charger"));
    QVERIFY2(messages().erreurs[0].texte.contains(
                 QStringLiteral("<TCPositionFenetre.Charger>\r\nErreur : ")),
             qPrintable(messages().erreurs[0].texte));
}

// --- Styles --------------------------------------------------------------------------------

void TestStylesRaccourcis::styles() {
    if (!ouvrir())
        return;
    const QString sql = QStringLiteral(
        "INSERT INTO OPT_STYLE (code_style, code_medecin, libelle, font_name, gras, italique, "
        "souligne, barre, couleur, fond, surligne) VALUES (:c, :m, :l, :f, :g, :i, :s, :b, :co, "
        ":fo, :su)");
    // Binds the seven integer columns by name as bold, italic, underline, strike-through, colour,
    // background and highlight; values missing from v become NULL, so an empty list leaves all
    // seven NULL.
    auto inserer = [this, &sql](int code, int medecin, const QVariant& libelle,
                                const QVariant& police, const QVariantList& v) {
        TParametres p = {{QStringLiteral("c"), code},
                         {QStringLiteral("m"), medecin},
                         {QStringLiteral("l"), libelle},
                         {QStringLiteral("f"), police}};
        const char* noms[] = {"g", "i", "s", "b", "co", "fo", "su"};
        for (int i = 0; i < 7; ++i)
            p.append({QString::fromLatin1(noms[i]), v.value(i, entierNul())});
        cnx().Execute(sql, false, p);
    };
    inserer(1, 7, QStringLiteral("Titre d'été"), QStringLiteral("Times New Roman"),
            {-1, 0, -1, 0, 255, 16777215, 65535});
    // Style 2 has a NULL label, a NULL font and NULL for every integer.
    inserer(2, 7, QVariant(QMetaType::fromType<QString>()),
            QVariant(QMetaType::fromType<QString>()), {});
    // Style 3 belongs to user 8 and only shows up in the unfiltered load.
    inserer(3, 8, QStringLiteral("Alerte"), QStringLiteral("Arial"), {0, -1, 0, -1, 1, 2, 3});

    TCStylesUtilisateur styles(cnx());
    // With true only user 7's styles load, styles 1 and 2; with false, below, all three load.
    QVERIFY(styles.Charger(7, true));
    QCOMPARE(styles.Count(), 2);
    // NULL label sorts first and reads "sans nom"; NULL integers read 0.
    TCStyle* s = styles.Item(0);
    QCOMPARE(s->code_style, 2);
    QCOMPARE(s->libelle, QStringLiteral("sans nom"));
    QCOMPARE(s->font_name, QString());
    QCOMPARE(
        (QList<int>{s->gras, s->italique, s->souligne, s->barre, s->couleur, s->fond, s->surligne}),
        (QList<int>{0, 0, 0, 0, 0, 0, 0}));
    QVERIFY(!s->Nouveau);
    s = styles.Item(1);
    QCOMPARE(s->libelle, QStringLiteral("Titre d'été"));
    QCOMPARE(s->font_name, QStringLiteral("Times New Roman"));
    QCOMPARE(s->code_medecin, 7);
    QCOMPARE(
        (QList<int>{s->gras, s->italique, s->souligne, s->barre, s->couleur, s->fond, s->surligne}),
        (QList<int>{-1, 0, -1, 0, 255, 16777215, 65535}));

    TCStylesUtilisateur tous(cnx());
    // The three styles come in label order, so "Alerte" sits between the NULL label and "Titre
    // d'été".
    QVERIFY(tous.Charger(0, false));
    QCOMPARE(tous.Count(), 3);
    QCOMPARE(tous.Item(1)->libelle, QStringLiteral("Alerte"));

    TCStylesUtilisateur aucun(cnx());
    // A user with no style is not an error: Charger succeeds with an empty list.
    QVERIFY(aucun.Charger(9, true));
    QCOMPARE(aucun.Count(), 0);

    // A default-constructed style is marked new and carries defaults rather than anything read
    // from the table.
    const TCStyle nouveau;
    QCOMPARE(nouveau.libelle, QStringLiteral("Nouveau style"));
    QCOMPARE(nouveau.font_name, QStringLiteral("Arial"));
    QVERIFY(nouveau.Nouveau);
    QCOMPARE(nouveau.gras + nouveau.couleur + nouveau.fond + nouveau.surligne, 0);
    QVERIFY(messages().erreurs.isEmpty());

    // After losing the database the same load fails with one error located at
    // TCStylesUtilisateur.Charger.
    perdreLaBase();
    TCStylesUtilisateur perdus(cnx());
    QVERIFY(!perdus.Charger(9, true));
    QCOMPARE(messages().erreurs.size(), 1);
    QCOMPARE(messages().erreurs[0].emplacement, QStringLiteral("TCStylesUtilisateur.Charger"));
    QVERIFY(messages().erreurs[0].texte.contains(
        QStringLiteral("Erreur pendant le chargement des styles de caractères définis par "
                       "l'utilisateur.\r\nDétails : ")));
}

// --- Shortcuts -----------------------------------------------------------------------------

void TestStylesRaccourcis::insererRaccourci(const TRaccourci& r) {
    // Used only for NomSql: the groups column's name comes from the table class instead of being
    // written literally like the other columns.
    TCTOpt_Raccourci t(cnx());
    cnx().Execute(
        QStringLiteral("INSERT INTO OPT_RACCOURCI (code_raccourci, libelle, mnemonique, chemin, "
                       "params, ordre, waitEndProcess, actifLogin, actifListe, actifDossier, ") +
            t.NomSql(QStringLiteral("groups")) +
            QStringLiteral(", users, computername, reduceApp, ImageIndex) VALUES (:c, :l, :m, "
                           ":ch, :p, :o, :w, :al, :ali, :ad, :g, :u, :cn, :r, :i)"),
        false,
        {{QStringLiteral("c"), r.code},
         {QStringLiteral("l"), r.libelle},
         {QStringLiteral("m"), r.mnemonique},
         {QStringLiteral("ch"), r.chemin},
         {QStringLiteral("p"), r.params},
         {QStringLiteral("o"), r.ordre},
         {QStringLiteral("w"), r.wait},
         {QStringLiteral("al"), r.login},
         {QStringLiteral("ali"), r.liste},
         {QStringLiteral("ad"), r.dossier},
         {QStringLiteral("g"), r.groups},
         {QStringLiteral("u"), r.users},
         {QStringLiteral("cn"), r.computername},
         {QStringLiteral("r"), r.reduce},
         {QStringLiteral("i"), r.image}});
}

// Reads the table back in key order so tests can compare rows by position; if the query cannot be
// opened it returns an empty list.
QList<TRaccourci> TestStylesRaccourcis::raccourcis() {
    QList<TRaccourci> resultat;
    std::unique_ptr<TCRecordSet> rs;
    if (!cnx().OpenRecordSet(QStringLiteral("SELECT * FROM OPT_RACCOURCI ORDER BY code_raccourci"),
                             rs))
        return resultat;
    for (; !rs->Eof(); rs->Next()) {
        TRaccourci r;
        r.code = rs->AsInteger(QStringLiteral("code_raccourci"));
        r.libelle = rs->AsString(QStringLiteral("libelle"));
        r.mnemonique = rs->AsString(QStringLiteral("mnemonique"));
        r.chemin = rs->AsString(QStringLiteral("chemin"));
        r.params = rs->AsString(QStringLiteral("params"));
        r.ordre = rs->AsInteger(QStringLiteral("ordre"));
        r.wait = rs->AsInteger(QStringLiteral("waitEndProcess"));
        r.login = rs->AsInteger(QStringLiteral("actifLogin"));
        r.liste = rs->AsInteger(QStringLiteral("actifListe"));
        r.dossier = rs->AsInteger(QStringLiteral("actifDossier"));
        r.groups = rs->AsString(QStringLiteral("groups"));
        r.users = rs->AsString(QStringLiteral("users"));
        r.computername = rs->AsString(QStringLiteral("computername"));
        r.reduce = rs->AsInteger(QStringLiteral("reduceApp"));
        r.image = rs->AsInteger(QStringLiteral("ImageIndex"));
        resultat.append(r);
    }
    return resultat;
}

// Labels in the list's own order, so comparing with an expected list checks both which shortcuts
// are kept and their order.
QStringList TestStylesRaccourcis::libelles(const TCRaccourcis& liste) {
    QStringList l;
    for (int i = 0; i < liste.Count(); ++i)
        l.append(liste.Item(i)->libelle);
    return l;
}

void TestStylesRaccourcis::raccourcisFiltre_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<int>("groupe");
    QTest::addColumn<int>("medecin");
    QTest::addColumn<QStringList>("attendus");
    for (const QString& b : BasesTest::disponibles()) {
        auto ligne = [&b](const char* cas) -> QTestData& {
            return QTest::newRow(qPrintable(b + "/" + cas));
        };
        // Zero group and zero user mean no filter: every shortcut except Z, ordered by ordre, with
        // B and C (both ordre 1) before A (ordre 2).
        ligne("tout") << b << 0 << 0 << QStringList{"B", "C", "A", "D", "E"};
        // Group and user must both match: B and A pass, C is for user 13 only, D for group 14
        // only, and E's ",44," and ",112," do not match 4 and 12 because the commas bound each
        // number.
        ligne("groupe 4, utilisateur 12") << b << 4 << 12 << QStringList{"B", "A"};
        ligne("groupe 4, utilisateur 13") << b << 4 << 13 << QStringList{"B", "C", "A"};
        // Group 14 with user 12 matches both of D's lists, and A matches everything.
        ligne("groupe 14, utilisateur 12") << b << 14 << 12 << QStringList{"A", "D"};
        // With group 0 the groups text is not checked, so B passes while C (user 13) and E (user
        // 112) do not.
        ligne("utilisateur 12 seul") << b << 0 << 12 << QStringList{"B", "A", "D"};
        // With user 0 the users text is not checked: C comes back, while D is for group 14 only.
        ligne("groupe 2 seul") << b << 2 << 0 << QStringList{"B", "C", "A"};
    }
}

// The database filter and the in-memory filter of the test panel give the same shortcuts.
void TestStylesRaccourcis::raccourcisFiltre() {
    QFETCH(int, groupe);
    QFETCH(int, medecin);
    QFETCH(QStringList, attendus);
    if (!ouvrir())
        return;
    insererRaccourci({1, "A", "a", "", "", 2, 0, 0, 0, 0, "*", "*", "*", 0, 0});
    insererRaccourci({2, "B", "b", "", "", 1, 0, 0, 0, 0, ",2,4,", "*", "*", 0, 0});
    insererRaccourci({3, "C", "c", "", "", 1, 0, 0, 0, 0, ",2,4,", ",13,", "*", 0, 0});
    insererRaccourci({4, "D", "d", "", "", 3, 0, 0, 0, 0, ",14,", ",12,", "*", 0, 0});
    insererRaccourci({5, "E", "e", "", "", 5, 0, 0, 0, 0, ",44,", ",112,", "*", 0, 0});
    // Z has a negative key and "*" everywhere, yet appears in no expected list: rows with a
    // negative key are not loaded.
    insererRaccourci({-6, "Z", "z", "", "", 0, 0, 0, 0, 0, "*", "*", "*", 0, 0});

    TCRaccourcis liste(cnx());
    // A list never loaded counts -1, not 0, keeping "not loaded" apart from "loaded and empty".
    QCOMPARE(liste.Count(), -1);
    QVERIFY(liste.Charger(true, groupe, medecin));
    QCOMPARE(libelles(liste), attendus);
    QCOMPARE(liste.Count(), attendus.size());

    TCRaccourcis tout(cnx());
    QVERIFY(tout.Charger(false, 0, 0));
    // Filtrer builds a separate list from the loaded one and must keep the same shortcuts, in the
    // same order, as the filtered query.
    std::unique_ptr<TCRaccourcis> filtre = tout.Filtrer(groupe, medecin);
    QCOMPARE(libelles(*filtre), attendus);
    QVERIFY(messages().erreurs.isEmpty());
}

// A new shortcut is inserted with every column, a modified one updated, a deleted one removed
// from the table and from the list.
void TestStylesRaccourcis::raccourcisSauver() {
    if (!ouvrir())
        return;
    TCRaccourcis liste(cnx());
    QVERIFY(liste.Charger(false, 0, 0));
    QCOMPARE(liste.Count(), 0);
    auto nouveau = std::make_unique<TCRaccourciItem>();
    nouveau->libelle = QStringLiteral("Dossier d'imagerie « écho »");
    nouveau->mnemonique = QStringLiteral("Écho");
    nouveau->chemin = QStringLiteral("C:\\Program Files\\Écho\\echo.exe");
    // The semicolon, SQL words and CR LF in this text must come back unchanged from the table,
    // which the comparison below checks.
    nouveau->params = QStringLiteral("-p %patient% ; DROP TABLE OPT_RACCOURCI\r\n-q");
    nouveau->ordre = 100;
    nouveau->waitEndProcess = 1;
    nouveau->actifListe = 1;
    nouveau->groups = QStringLiteral(",3,7,");
    nouveau->users = QStringLiteral("*");
    nouveau->computername = QStringLiteral(",CAB*,PC?,");
    nouveau->reduceApp = 1;
    nouveau->ImageIndex = 2;
    // Marked modified, since a save writes only modified items (see raccourcisSeulsModifies).
    nouveau->Modifie = true;
    // Ajouter takes ownership and returns the stored item, which stays valid for the rest of the
    // test and receives its key at the save.
    TCRaccourciItem* item = liste.Ajouter(std::move(nouveau));
    QCOMPARE(liste.Count(), 1);
    QVERIFY(liste.Sauver(true));
    // The save gives the item a positive key and stores it in the item, so the row read next has
    // the same key.
    QVERIFY(item->code_raccourci > 0);

    QList<TRaccourci> lignes = raccourcis();
    QCOMPARE(lignes.size(), 1);
    const TRaccourci& r = lignes[0];
    QCOMPARE(r.code, item->code_raccourci);
    QCOMPARE(r.libelle, item->libelle);
    QCOMPARE(r.mnemonique, item->mnemonique);
    QCOMPARE(r.chemin, item->chemin);
    QCOMPARE(r.params, item->params);
    QCOMPARE((QList<int>{r.ordre, r.wait, r.login, r.liste, r.dossier, r.reduce, r.image}),
             (QList<int>{100, 1, 0, 1, 0, 1, 2}));
    QCOMPARE(r.groups, QStringLiteral(",3,7,"));
    QCOMPARE(r.users, QStringLiteral("*"));
    QCOMPARE(r.computername, QStringLiteral(",CAB*,PC?,"));

    // Loaded again: the same values, not modified.
    TCRaccourcis relue(cnx());
    QVERIFY(relue.Charger(false, 7, 0));
    QCOMPARE(relue.Count(), 1);
    // A freshly loaded item is not marked modified.
    QVERIFY(!relue.Item(0)->Modifie);
    QCOMPARE(relue.Item(0)->params, item->params);
    QCOMPARE(relue.Item(0)->ImageIndex, 2);

    item->libelle = QStringLiteral("Écho (nouveau)");
    item->actifLogin = 1;
    item->groups = QStringLiteral("*");
    // The edits go through with false as well, here with no transaction of the caller's open.
    QVERIFY(liste.Sauver(false));
    lignes = raccourcis();
    QCOMPARE(lignes.size(), 1);
    QCOMPARE(lignes[0].code, item->code_raccourci);
    QCOMPARE(lignes[0].libelle, QStringLiteral("Écho (nouveau)"));
    QCOMPARE(lignes[0].login, 1);
    QCOMPARE(lignes[0].groups, QStringLiteral("*"));

    // A negative key marks the item for deletion: the save removes its row and the item itself,
    // leaving the list empty.
    item->code_raccourci = -item->code_raccourci;
    QVERIFY(liste.Sauver(true));
    QCOMPARE(liste.Count(), 0);
    QVERIFY(raccourcis().isEmpty());
    QVERIFY(messages().erreurs.isEmpty());
    // Neither form of the save leaves a transaction open.
    QVERIFY(!cnx().DansTransaction());
}

// Only modified shortcuts are written: a row changed meanwhile by another station stays as it is.
void TestStylesRaccourcis::raccourcisSeulsModifies() {
    if (!ouvrir())
        return;
    insererRaccourci({1, "A", "a", "", "", 1, 0, 0, 0, 0, "*", "*", "*", 0, 0});
    insererRaccourci({2, "B", "b", "", "", 2, 0, 0, 0, 0, "*", "*", "*", 0, 0});
    TCRaccourcis liste(cnx());
    QVERIFY(liste.Charger(false, 0, 0));
    // Another station renames A between the load and the save; only B is marked, so A's row keeps
    // that new label.
    cnx().Execute(QStringLiteral("UPDATE OPT_RACCOURCI SET libelle = 'A ailleurs' WHERE "
                                 "code_raccourci = 1"),
                  false);
    liste.Item(1)->mnemonique = QStringLiteral("b2");
    liste.Item(1)->Modifie = true;
    QVERIFY(liste.Sauver(true));
    const QList<TRaccourci> lignes = raccourcis();
    QCOMPARE(lignes[0].libelle, QStringLiteral("A ailleurs"));
    QCOMPARE(lignes[1].mnemonique, QStringLiteral("b2"));
}

// A save that fails part-way changes nothing: the rows stay, the new shortcut is new again and
// the deleted one is back in the list.
void TestStylesRaccourcis::raccourcisToutOuRien() {
    if (!ouvrir())
        return;
    insererRaccourci({1, "A", "a", "", "", 1, 0, 0, 0, 0, "*", "*", "*", 0, 0});
    insererRaccourci({2, "B", "b", "", "", 2, 0, 0, 0, 0, "*", "*", "*", 0, 0});
    TCRaccourcis liste(cnx());
    QVERIFY(liste.Charger(false, 0, 0));
    // A is marked for deletion by its negated key.
    liste.Item(0)->code_raccourci = -1;
    liste.Item(0)->Modifie = true;
    auto nouveau = std::make_unique<TCRaccourciItem>();
    nouveau->libelle = QStringLiteral("N");
    nouveau->Modifie = true;
    TCRaccourciItem* n = liste.Ajouter(std::move(nouveau));
    liste.Item(1)->code_raccourci = -99; // no such row: exactly one row must go
    liste.Item(1)->Modifie = true;

    // Deleting key 99 hits no row, so the whole save fails: the new item's key returns to 0, A is
    // still listed with its negated key, the table keeps both rows and one error names
    // TCRaccourcis.Sauver.
    QVERIFY(!liste.Sauver(true));
    QCOMPARE(n->code_raccourci, 0);
    QCOMPARE(liste.Count(), 3);
    QCOMPARE(liste.Item(0)->code_raccourci, -1);
    QCOMPARE(raccourcis().size(), 2);
    QCOMPARE(messages().erreurs.size(), 1);
    QCOMPARE(messages().erreurs[0].emplacement, QStringLiteral("TCRaccourcis.Sauver"));
    QVERIFY2(messages().erreurs[0].texte.contains(
                 QStringLiteral("Erreur lors de la sauvegarde des raccourcis.\r\nLe résultat de "
                                "l'effacement de l'enregistrement est différent de 1.")),
             qPrintable(messages().erreurs[0].texte));
    QVERIFY(!cnx().DansTransaction());

    // The same save inside a caller's unit that rolls back.
    liste.Item(1)->code_raccourci = 2;
    // StartTransaction returns the ticket Rollback needs; Sauver(false) then works inside this
    // unit without committing it.
    const int ticket = cnx().StartTransaction(QStringLiteral("test"));
    QVERIFY(liste.Sauver(false));
    QVERIFY(n->code_raccourci > 0);
    QCOMPARE(liste.Count(), 2);
    // Rolling back the caller's unit also undoes the in-memory changes of the save: the new key,
    // the removed item and the count return to their prior state.
    cnx().Rollback(ticket);
    QCOMPARE(n->code_raccourci, 0);
    QCOMPARE(liste.Count(), 3);
    QCOMPARE(liste.Item(0)->code_raccourci, -1);
    QCOMPARE(raccourcis().size(), 2);

    // Saved alone, the same list now succeeds: A goes, B is updated and N is inserted with a key
    // above B's, hence second in key order.
    QVERIFY(liste.Sauver(true));
    QCOMPARE(liste.Count(), 2);
    QList<TRaccourci> lignes = raccourcis();
    QCOMPARE(lignes.size(), 2);
    QCOMPARE(lignes[0].libelle, QStringLiteral("B"));
    QCOMPARE(lignes[1].libelle, QStringLiteral("N"));
}

void TestStylesRaccourcis::raccourcisTableAbsente() {
    QFETCH(QString, base);
    // A database made for this row only, not the shared one; a null result means the backend is
    // unavailable and the row ends without checks.
    m_ctx = TContexteTest::surNouvelleBase(base);
    if (!m_ctx)
        return;
    TCRaccourcis liste(cnx());
    // A new database has the table with no rows, so the load succeeds with 0 items.
    QVERIFY(liste.Charger(false, 0, 0));
    QCOMPARE(liste.Count(), 0);
    cnx().Execute(QStringLiteral("DROP TABLE OPT_RACCOURCI"), false);
    // With the table gone the load still returns true with no error or message, and the list falls
    // back to -1, not loaded.
    QVERIFY(liste.Charger(true, 4, 12));
    QCOMPARE(liste.Count(), -1);
    QVERIFY(messages().erreurs.isEmpty());
    QVERIFY(messages().messages.isEmpty());
}

void TestStylesRaccourcis::raccourcisErreurChargement() {
    perdreLaBase();
    TCRaccourcis liste(cnx());
    // With no database the load returns false and Count stays -1.
    QVERIFY(!liste.Charger(true, 0, 0));
    QCOMPARE(liste.Count(), -1);
    QCOMPARE(messages().erreurs.size(), 1);
    QCOMPARE(messages().erreurs[0].emplacement, QStringLiteral("TCRaccourcis.Charger"));
    QVERIFY2(messages().erreurs[0].texte.contains(
                 QStringLiteral("Erreur lors du chargement des raccourcis.\r\nDétails : ")),
             qPrintable(messages().erreurs[0].texte));
}

// Runs every test function without a GUI application object.
QTEST_GUILESS_MAIN(TestStylesRaccourcis)
#include "tst_styles_raccourcis.moc"
