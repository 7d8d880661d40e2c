// Which shortcuts each screen offers on a workstation: the names and masks of the workstations,
// the three screens and the face of the menu.

#include "gateways/CRaccourcisHelper.h"
#include "settings/CRaccourcis.h"
#include "support/ContexteTest.h"

#include <QtTest>

// Checks workstation masks, the menu built for each screen, the reset of an empty menu, and the
// validation of workstation names.
class TestRaccourcisHelper : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void poste_data();
    void poste();
    void ecrans_data();
    void ecrans();
    void menuVide();
    void nomOrdinateur_data();
    void nomOrdinateur();

private:
    // Builds one shortcut with its per-screen flags. Its label is "Libellé " plus the mnemonic so
    // that hints can be predicted, its order equals its code, and its workstation value defaults
    // to "*".
    static TCRaccourciItem* ajouter(TCRaccourcis& liste, int code, const QString& mnemonique,
                                    int login, int listeP, int dossier, int image,
                                    const QString& postes = QStringLiteral("*"));
};

TCRaccourciItem* TestRaccourcisHelper::ajouter(TCRaccourcis& liste, int code,
                                               const QString& mnemonique, int login, int listeP,
                                               int dossier, int image, const QString& postes) {
    auto item = std::make_unique<TCRaccourciItem>();
    item->code_raccourci = code;
    item->mnemonique = mnemonique;
    item->libelle = QStringLiteral("Libellé ") + mnemonique;
    item->actifLogin = login;
    item->actifListe = listeP;
    item->actifDossier = dossier;
    item->ImageIndex = image;
    item->computername = postes;
    item->ordre = code;
    // The list takes ownership of the item; the returned pointer belongs to the list.
    return liste.Ajouter(std::move(item));
}

// The value is "*" or a comma-separated list of masks, and a name must match a whole mask.
// Matching ignores case, accented letters included, but É never matches E. '*' stands for any run
// of characters and '?' for exactly one. '.', brackets, backslash and '+' are literal. A value
// without commas is a single mask, and ",," allows no workstation.
void TestRaccourcisHelper::poste_data() {
    QTest::addColumn<QString>("valeur");
    QTest::addColumn<QString>("nom");
    QTest::addColumn<bool>("autorise");
    QTest::newRow("etoile") << "*"
                            << "ACCUEIL" << true;
    QTest::newRow("masque minuscules") << ",CAB*,"
                                       << "cab-02" << true;
    QTest::newRow("masque autre poste") << ",CAB*,"
                                        << "ACCUEIL" << false;
    QTest::newRow("nom exact") << ",POSTE1,POSTE2,"
                               << "poste2" << true;
    QTest::newRow("debut de nom seulement") << ",POSTE1,"
                                            << "POSTE" << false;
    QTest::newRow("valeur sans virgules") << "POSTE1"
                                          << "poste1" << true;
    QTest::newRow("point d'interrogation") << ",SECRETARIAT*,CAB?,"
                                           << "cab7" << true;
    QTest::newRow("point d'interrogation un seul") << ",CAB?,"
                                                   << "CAB12" << false;
    QTest::newRow("accents") << ",SECRÉTARIAT-*,"
                             << "secrétariat-2" << true;
    QTest::newRow("accents masque ?") << ",?TÉ,"
                                      << "été" << true;
    QTest::newRow("accent absent") << ",SECRÉTARIAT-*,"
                                   << "SECRETARIAT-2" << false;
    QTest::newRow("point litteral") << ",POSTE.1,"
                                    << "POSTEX1" << false;
    QTest::newRow("crochets litteraux") << ",POSTE[1],"
                                        << "poste[1]" << true;
    QTest::newRow("crochets pas une classe") << ",POSTE[12],"
                                             << "POSTE1" << false;
    QTest::newRow("antislash et plus") << ",A\\+B*,"
                                       << "A\\+B-9" << true;
    QTest::newRow("liste vide") << ",,"
                                << "POSTE1" << false;
}

void TestRaccourcisHelper::poste() {
    QFETCH(QString, valeur);
    QFETCH(QString, nom);
    QFETCH(bool, autorise);
    // The workstation name is passed first and the stored value second.
    QCOMPARE(TCRaccourcisHelper::PosteAutorise(nom, valeur), autorise);
}

// Screens 1, 2 and 3 keep the items flagged for login, list and folder, 0 keeps every item, and 4
// gives an empty menu. Entries are shown indented by two spaces, and Cabinet appears only on CAB*
// workstations. The face takes its caption and its code as tag from the first entry. Its image is
// -1 when that entry's `ImageIndex` is 0, as the Login rows show.
void TestRaccourcisHelper::ecrans_data() {
    QTest::addColumn<QString>("poste");
    QTest::addColumn<int>("ecran");
    QTest::addColumn<QStringList>("entrees");
    QTest::addColumn<QString>("face");
    QTest::addColumn<int>("image");
    QTest::addColumn<int>("tag");
    QTest::newRow("connexion") << "CAB-02" << 1 << QStringList{"  Login", "  Tous"} << "Login" << -1
                               << 11;
    QTest::newRow("liste") << "CAB-02" << 2 << QStringList{"  Liste", "  Tous"} << "Liste" << 4
                           << 12;
    QTest::newRow("dossier") << "CAB-02" << 3 << QStringList{"  Tous", "  Cabinet"} << "Tous" << 6
                             << 14;
    QTest::newRow("dossier accueil")
        << "ACCUEIL" << 3 << QStringList{"  Tous"} << "Tous" << 6 << 14;
    QTest::newRow("sans filtre") << "CAB-02" << 0
                                 << QStringList{"  Login", "  Liste", "  Tous", "  Cabinet"}
                                 << "Login" << -1 << 11;
    QTest::newRow("ecran inconnu") << "CAB-02" << 4 << QStringList() << "" << -1 << 0;
}

// Each screen's menu, as the test panel shows the three of them.
void TestRaccourcisHelper::ecrans() {
    QFETCH(QString, poste);
    QFETCH(int, ecran);
    QFETCH(QStringList, entrees);
    QFETCH(QString, face);
    QFETCH(int, image);
    QFETCH(int, tag);
    TContexteTest ctx;
    TCRaccourcis liste(ctx->Connexion());
    ajouter(liste, 11, QStringLiteral("Login"), 1, 0, 0, 0);
    ajouter(liste, 12, QStringLiteral("Liste"), 0, 1, 0, 4);
    ajouter(liste, 14, QStringLiteral("Tous"), 1, 1, 1, 6);
    ajouter(liste, 15, QStringLiteral("Cabinet"), 0, 0, 1, 8, QStringLiteral(",CAB*,"));
    QList<int> clics;
    TMenuRaccourci menu;
    menu.caption = QStringLiteral("raccourci");
    menu.enfants.push_back(TMenuRaccourci());
    // The list as loaded (the count of a list never loaded stays -1).
    const std::unique_ptr<TCRaccourcis> chargee = liste.Filtrer(0, 0);
    TCRaccourcisHelper::RemplirMenu(
        poste, *chargee, ecran, [&clics](int t) { clics << t; }, menu);
    QStringList captions;
    for (const TMenuRaccourci& e : menu.enfants)
        captions << e.caption;
    QCOMPARE(captions, entrees);
    QCOMPARE(menu.caption, face);
    QCOMPARE(menu.image, image);
    QCOMPARE(menu.tag, tag);
    QCOMPARE(bool(menu.onClick), !entrees.isEmpty());
    if (entrees.isEmpty())
        return;
    QCOMPARE(menu.hint, QStringLiteral("Libellé ") + face);
    QCOMPARE(menu.enfants.front().hint, QStringLiteral("  Libellé ") + face);
    menu.enfants.back().onClick(menu.enfants.back().tag);
    QCOMPARE(clics.size(), 1);
}

// A list that was never loaded gives an empty menu. Caption and hint are cleared, image becomes
// -1, tag 0 and the click handler empty, and the stale child is removed. A null callback is
// accepted here.
void TestRaccourcisHelper::menuVide() {
    TContexteTest ctx;
    TCRaccourcis liste(ctx->Connexion());
    TMenuRaccourci menu;
    menu.caption = QStringLiteral("raccourci");
    menu.hint = QStringLiteral("ancien");
    menu.image = 3;
    menu.tag = 9;
    menu.onClick = [](int) {};
    menu.enfants.push_back(TMenuRaccourci());
    TCRaccourcisHelper::RemplirMenu(QStringLiteral("POSTE1"), liste, 0, nullptr, menu);
    QVERIFY(menu.enfants.empty());
    QCOMPARE(menu.caption, QString());
    QCOMPARE(menu.hint, QString());
    QCOMPARE(menu.image, -1);
    QCOMPARE(menu.tag, 0);
    QVERIFY(!menu.onClick);
}

// An empty message means the name is valid, so accented names with wildcards are allowed. A name
// of blanks is reported as empty. A comma is refused because commas separate names in stored
// values.
void TestRaccourcisHelper::nomOrdinateur_data() {
    QTest::addColumn<QString>("nom");
    QTest::addColumn<QString>("message");
    QTest::newRow("masque accentue") << "SÉCRÉ*-?"
                                     << "";
    QTest::newRow("vide") << "  "
                          << "Le nom de l'ordinateur ne peut pas être vide.";
    QTest::newRow("virgule") << "CAB,1"
                             << "Le nom de l'ordinateur ne peut pas contenir de virgule : "
                                "\u00ab CAB,1 \u00bb.";
}

void TestRaccourcisHelper::nomOrdinateur() {
    QFETCH(QString, nom);
    QFETCH(QString, message);
    QCOMPARE(TCRaccourcisHelper::VerifierNomOrdinateur(nom), message);
}

// No widgets are built, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestRaccourcisHelper)
#include "tst_raccourcishelper.moc"
