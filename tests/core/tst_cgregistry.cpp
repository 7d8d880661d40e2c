/*
 * Checks TCGRegistry, a store that reads and writes named values under the application key in two
 * hives, on top of an in-memory registry double and, in the last case, on real hive files. A store
 * is built with a mode and two names, and Ouvrir opens the application key in hive 0 (User) and
 * hive 1 (Local). OuvrirSection then replaces a hive's open key by a subkey, Reinitialiser goes
 * back to the application key, and Fermer forgets both. Reads and writes act on whatever key is
 * open in the hive they name. CodeErreur keeps the last failure as -1 for User and -2 for Local.
 * Each case gets a fresh registry double and scripted message service from init, so keys, scripted
 * failures and write counters never carry over.
 */
#include "core/CGRegistry.h"
#include "platform/Plateforme.h"
#include "support/DoublesPlateforme.h"
#include "support/ServiceMessagesScripte.h"
#include "support/StationTemporaire.h"

#include <QtTest>

namespace {
// Path of the application key in both hives; the tests expect the two names given to the
// TCGRegistry constructor to resolve to it, as cleOuverte returns it after Ouvrir.
const QString kApp = QStringLiteral("Software\\Corvenna\\Taravel");

// Full path of a section below the application key, e.g. "Cnx" gives kApp followed by "\Cnx".
QString cleSection(const QString& nom) {
    return kApp + QLatin1Char('\\') + nom;
}

// The message the registry layer gives for an operation, to check that the store passes it on.
template <class F> QString messagePlateforme(F operation) {
    // Only EPlateforme is caught, so any other exception still ends the test; when nothing is
    // thrown the result is an empty string, which callers check against.
    try {
        operation();
    } catch (const EPlateforme& e) {
        return e.message();
    }
    return QString();
}
} // namespace

// Each private slot is one QtTest case; QtTest calls init before and cleanup after every one of
// them.
class TestCGRegistry : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The store under test sees the keys created through registre(), so the double that matters is
    // the one that lives in m_doubles for the current case.
    void init() {
        m_doubles = std::make_unique<TDoublesPlateforme>();
        m_messages = std::make_unique<TServiceMessagesScripte>();
    }
    // Released in the reverse order of creation.
    void cleanup() {
        m_messages.reset();
        m_doubles.reset();
    }

    void ouvrirSignaleLaRucheSansCle_data();
    void ouvrirSignaleLaRucheSansCle();
    void ouvrirEnEcritureCreeLaCle();
    void valeurAbsenteDonneLeDefaut_data();
    void valeurAbsenteDonneLeDefaut();
    void sectionAbsenteEnLecture_data();
    void sectionAbsenteEnLecture();
    void sectionAbsenteCreeeEnEcriture();
    void sectionRemplaceLaCleOuverte();
    void echecDuRegistreALOuvertureDeSection();
    void reinitialiserRevientALaCleApplication();
    void reinitialiserSansCleApplication();
    void lectureDeMauvaisType_data();
    void lectureDeMauvaisType();
    void ecritureEtRelecture();
    void echecDEcriture();
    void rucheInconnueNeFaitRien();
    void fermerOublieLesCles();
    void rucheFichierDeBoutEnBout();

private:
    // Only usable between init and cleanup, and not after a case has reset m_doubles itself.
    TRegistreMemoire& registre() { return m_doubles->registre; }
    std::unique_ptr<TDoublesPlateforme> m_doubles;
    std::unique_ptr<TServiceMessagesScripte> m_messages;
};

// Columns say whether the application key exists in each hive, and give the expected result of
// Ouvrir and the expected CodeErreur: 0 when both exist, -1 when User lacks it, -2 when Local
// lacks it.
void TestCGRegistry::ouvrirSignaleLaRucheSansCle_data() {
    QTest::addColumn<bool>("cleUser");
    QTest::addColumn<bool>("cleLocal");
    QTest::addColumn<bool>("resultat");
    QTest::addColumn<int>("code");
    QTest::newRow("deux ruches") << true << true << true << 0;
    QTest::newRow("sans User") << false << true << false << -1;
    QTest::newRow("sans Local") << true << false << false << -2;
    // The last failing hive is kept.
    QTest::newRow("aucune") << false << false << false << -2;
}

void TestCGRegistry::ouvrirSignaleLaRucheSansCle() {
    QFETCH(bool, cleUser);
    QFETCH(bool, cleLocal);
    QFETCH(bool, resultat);
    QFETCH(int, code);
    if (cleUser)
        registre().creerCle(Ruche::Utilisateur, kApp);
    if (cleLocal)
        registre().creerCle(Ruche::Local, kApp);
    // Read-only mode, so Ouvrir must report missing keys instead of creating them.
    TCGRegistry r(QStringLiteral("Corvenna"), TCGRegistry::ModeLecture, QStringLiteral("Taravel"));
    QCOMPARE(r.Ouvrir(), resultat);
    QCOMPARE(r.CodeErreur, code);
    // cleOuverte(n) gives the key currently open in hive n, empty when that hive has none.
    QCOMPARE(r.cleOuverte(0), cleUser ? kApp : QString());
    QCOMPARE(r.cleOuverte(1), cleLocal ? kApp : QString());
    // Nothing is reported by the store itself; a read-only store creates nothing.
    QVERIFY(m_messages->messages.isEmpty());
    // The User key exists afterwards only if the test created it: a read-only Ouvrir creates
    // nothing.
    QCOMPARE(registre().cleExiste(Ruche::Utilisateur, kApp), cleUser);
}

// On an empty registry a read-write Ouvrir creates the application key in both hives and succeeds
// with CodeErreur 0.
void TestCGRegistry::ouvrirEnEcritureCreeLaCle() {
    TCGRegistry r(QStringLiteral("Corvenna"), TCGRegistry::ModeLectureEcriture,
                  QStringLiteral("Taravel"));
    QVERIFY(r.Ouvrir());
    QCOMPARE(r.CodeErreur, 0);
    QVERIFY(registre().cleExiste(Ruche::Utilisateur, kApp));
    QVERIFY(registre().cleExiste(Ruche::Local, kApp));
}

// Rows cover the raw mode values 2 and 3 in both hives, four rows in all, named like "mode 2 ruche
// 0".
void TestCGRegistry::valeurAbsenteDonneLeDefaut_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("ruche");
    for (int mode : {2, 3})
        for (int ruche : {0, 1})
            QTest::addRow("mode %d ruche %d", mode, ruche) << mode << ruche;
}

void TestCGRegistry::valeurAbsenteDonneLeDefaut() {
    QFETCH(int, mode);
    QFETCH(int, ruche);
    // The section exists with another value in it, so the default must come from the absent value
    // and not from an absent section.
    registre().definirChaine(static_cast<Ruche>(ruche), cleSection(QStringLiteral("Cnx")),
                             QStringLiteral("Autre"), QStringLiteral("x"));
    TCGRegistry r(QStringLiteral("Corvenna"), mode, QStringLiteral("Taravel"));
    r.Ouvrir();
    r.OuvrirSection(QStringLiteral("Cnx"), ruche);
    // Prefilled so the test shows LireChaine overwrites the output with the default rather than
    // leaving it unchanged.
    QString valeur = QStringLiteral("ancienne");
    r.LireChaine(QStringLiteral("Host"), QStringLiteral("defaut"), valeur, ruche);
    QCOMPARE(valeur, QStringLiteral("defaut"));
    QCOMPARE(r.LireEntier(QStringLiteral("Port"), 3050, ruche), 3050);
}

// Hive to open the absent section in, with the CodeErreur expected for it: User gives -1, Local
// gives -2.
void TestCGRegistry::sectionAbsenteEnLecture_data() {
    QTest::addColumn<int>("ruche");
    QTest::addColumn<int>("code");
    QTest::newRow("User") << 0 << -1;
    QTest::newRow("Local") << 1 << -2;
}

// In read-only mode an absent section throws EGRegException with a fixed message naming the
// section, sets CodeErreur for that hive, creates nothing and leaves that hive without an open
// key.
void TestCGRegistry::sectionAbsenteEnLecture() {
    QFETCH(int, ruche);
    QFETCH(int, code);
    registre().creerCle(Ruche::Utilisateur, kApp);
    registre().creerCle(Ruche::Local, kApp);
    TCGRegistry r(QStringLiteral("Corvenna"), TCGRegistry::ModeLecture, QStringLiteral("Taravel"));
    QVERIFY(r.Ouvrir());
    try {
        r.OuvrirSection(QStringLiteral("Chemins"), ruche);
        QFAIL("OuvrirSection aurait dû échouer");
    } catch (const EGRegException& e) {
        QCOMPARE(e.message(),
                 QStringLiteral("Impossible d'ouvrir la sous clé Chemins de la table de registre"));
    }
    QCOMPARE(r.CodeErreur, code);
    QVERIFY(
        !registre().cleExiste(static_cast<Ruche>(ruche), cleSection(QStringLiteral("Chemins"))));
    // The key that was open in that hive is closed.
    QCOMPARE(r.cleOuverte(ruche), QString());
    // 1 - ruche picks the other hive (0 gives 1, 1 gives 0), whose application key stays open.
    QCOMPARE(r.cleOuverte(1 - ruche), kApp);
}

// In read-write mode an absent section is created only in the hive named, becomes that hive's open
// key, and CodeErreur stays 0.
void TestCGRegistry::sectionAbsenteCreeeEnEcriture() {
    TCGRegistry r(QStringLiteral("Corvenna"), TCGRegistry::ModeLectureEcriture,
                  QStringLiteral("Taravel"));
    r.Ouvrir();
    r.OuvrirSection(QStringLiteral("OptionLocale"), 1);
    QVERIFY(registre().cleExiste(Ruche::Local, cleSection(QStringLiteral("OptionLocale"))));
    QVERIFY(!registre().cleExiste(Ruche::Utilisateur, cleSection(QStringLiteral("OptionLocale"))));
    QCOMPARE(r.cleOuverte(1), cleSection(QStringLiteral("OptionLocale")));
    QCOMPARE(r.CodeErreur, 0);
}

// Both sections hold a Host value, so the value read shows which key is open: the second
// OuvrirSection replaces the first rather than opening below it.
void TestCGRegistry::sectionRemplaceLaCleOuverte() {
    registre().definirChaine(Ruche::Local, cleSection(QStringLiteral("Cnx")),
                             QStringLiteral("Host"), QStringLiteral("serveur"));
    registre().definirChaine(Ruche::Local, cleSection(QStringLiteral("Chemins")),
                             QStringLiteral("Host"), QStringLiteral("autre"));
    TCGRegistry r(QStringLiteral("Corvenna"), TCGRegistry::ModeLecture, QStringLiteral("Taravel"));
    r.Ouvrir();
    r.OuvrirSection(QStringLiteral("Cnx"), 1);
    r.OuvrirSection(QStringLiteral("Chemins"), 1);
    QString valeur;
    r.LireChaine(QStringLiteral("Host"), QString(), valeur, 1);
    QCOMPARE(valeur, QStringLiteral("autre"));
}

// The double is told to fail only after Ouvrir succeeded, so even a read-write store throws from
// OuvrirSection and records -1 for the User hive.
void TestCGRegistry::echecDuRegistreALOuvertureDeSection() {
    TCGRegistry r(QStringLiteral("Corvenna"), TCGRegistry::ModeLectureEcriture,
                  QStringLiteral("Taravel"));
    r.Ouvrir();
    registre().echouer();
    QVERIFY_THROWS_EXCEPTION(EGRegException, r.OuvrirSection(QStringLiteral("Cnx"), 0));
    QCOMPARE(r.CodeErreur, -1);
}

// cnxregmode is stored both in the application key (1) and in Cnx (5), so the read gives 5 while
// Cnx is open and 1 after Reinitialiser reopens the application key of the Local hive.
void TestCGRegistry::reinitialiserRevientALaCleApplication() {
    registre().definirEntier(Ruche::Local, kApp, QStringLiteral("cnxregmode"), 1);
    registre().definirEntier(Ruche::Local, cleSection(QStringLiteral("Cnx")),
                             QStringLiteral("cnxregmode"), 5);
    TCGRegistry r(QStringLiteral("Corvenna"), TCGRegistry::ModeLecture, QStringLiteral("Taravel"));
    r.Ouvrir();
    r.OuvrirSection(QStringLiteral("Cnx"), 1);
    QCOMPARE(r.LireEntier(QStringLiteral("cnxregmode"), 0, 1), 5);
    r.Reinitialiser(1);
    QCOMPARE(r.cleOuverte(1), kApp);
    QCOMPARE(r.LireEntier(QStringLiteral("cnxregmode"), 0, 1), 1);
}

void TestCGRegistry::reinitialiserSansCleApplication() {
    // Even a read-write store does not create the application key again here.
    TCGRegistry r(QStringLiteral("Corvenna"), TCGRegistry::ModeLectureEcriture,
                  QStringLiteral("Taravel"));
    registre().creerCle(Ruche::Local, kApp);
    r.Ouvrir();
    // The registry is emptied after Ouvrir, so the application key Reinitialiser wants to reopen
    // no longer exists.
    registre().vider();
    try {
        r.Reinitialiser(0);
        QFAIL("Reinitialiser aurait dû échouer");
    } catch (const EGRegException& e) {
        QCOMPARE(e.message(),
                 QStringLiteral("Impossible de réinitiliser l'accès à la base de registre"));
    }
    // The failure is recorded as -1 and the User key is still absent afterwards.
    QCOMPARE(r.CodeErreur, -1);
    QVERIFY(!registre().cleExiste(Ruche::Utilisateur, kApp));
}

// Each row stores the value with one type and reads it with the other: a string read as an
// integer, then an integer read as a string.
void TestCGRegistry::lectureDeMauvaisType_data() {
    QTest::addColumn<bool>("stockeEntier");
    QTest::newRow("entier lu sur une chaîne") << false;
    QTest::newRow("chaîne lue sur un entier") << true;
}

void TestCGRegistry::lectureDeMauvaisType() {
    QFETCH(bool, stockeEntier);
    const QString cle = cleSection(QStringLiteral("Cnx"));
    if (stockeEntier)
        registre().definirEntier(Ruche::Utilisateur, cle, QStringLiteral("Port"), 3050);
    else
        registre().definirChaine(Ruche::Utilisateur, cle, QStringLiteral("Port"),
                                 QStringLiteral("3050"));
    // The double's own message for the same wrong-type read, taken straight from the registry
    // layer, so the expected store message does not depend on the double's wording.
    const QString detail = messagePlateforme([&] {
        if (stockeEntier)
            registre().lireChaine(Ruche::Utilisateur, cle, QStringLiteral("Port"));
        else
            registre().lireEntier(Ruche::Utilisateur, cle, QStringLiteral("Port"));
    });
    // Makes sure the double really fails, so the comparison below is not made against an empty
    // suffix.
    QVERIFY(!detail.isEmpty());
    TCGRegistry r(QStringLiteral("Corvenna"), TCGRegistry::ModeLecture, QStringLiteral("Taravel"));
    r.Ouvrir();
    r.OuvrirSection(QStringLiteral("Cnx"), 0);
    try {
        if (stockeEntier) {
            QString v;
            r.LireChaine(QStringLiteral("Port"), QString(), v, 0);
        } else {
            r.LireEntier(QStringLiteral("Port"), 0, 0);
        }
        QFAIL("la lecture aurait dû échouer");
    } catch (const EGRegException& e) {
        // The store's message is "Impossible de lire la valeur <name>", CR LF, then the registry
        // layer's message.
        QCOMPARE(e.message(), QStringLiteral("Impossible de lire la valeur <Port>\r\n") + detail);
    }
}

// Writes a string with a non-ASCII character and a negative integer to the User hive, closes, and
// reads both back through a second, read-only store.
void TestCGRegistry::ecritureEtRelecture() {
    TCGRegistry r(QStringLiteral("Corvenna"), TCGRegistry::ModeLectureEcriture,
                  QStringLiteral("Taravel"));
    r.Ouvrir();
    r.OuvrirSection(QStringLiteral("OptionLocale"), 0);
    r.EcrireChaine(QStringLiteral("Imprimante"), QStringLiteral("Bureau é"), 0);
    r.EcrireEntier(QStringLiteral("Zoom"), -1, 0);
    r.Fermer();
    // The integer is stored as a signed 32-bit value, so -1 is kept as -1 in the hive.
    QCOMPARE(registre().valeur(Ruche::Utilisateur, cleSection(QStringLiteral("OptionLocale")),
                               QStringLiteral("Zoom")),
             QVariant(qint32(-1)));

    TCGRegistry relu(QStringLiteral("Corvenna"), TCGRegistry::ModeLecture,
                     QStringLiteral("Taravel"));
    relu.Ouvrir();
    relu.OuvrirSection(QStringLiteral("OptionLocale"), 0);
    QString v;
    // The name is read in lower case and still finds "Imprimante", so value names match without
    // regard to case.
    relu.LireChaine(QStringLiteral("imprimante"), QString(), v, 0);
    QCOMPARE(v, QStringLiteral("Bureau é"));
    QCOMPARE(relu.LireEntier(QStringLiteral("Zoom"), 0, 0), -1);
}

void TestCGRegistry::echecDEcriture() {
    TCGRegistry r(QStringLiteral("Corvenna"), TCGRegistry::ModeLectureEcriture,
                  QStringLiteral("Taravel"));
    r.Ouvrir();
    r.OuvrirSection(QStringLiteral("OptionLocale"), 1);
    // Both writes below must fail with the given text appended to the store's own message.
    registre().echouer(QStringLiteral("Disque plein."), 2);
    try {
        r.EcrireChaine(QStringLiteral("Imprimante"), QStringLiteral("x"), 1);
        QFAIL("l'écriture aurait dû échouer");
    } catch (const EGRegException& e) {
        // Format: "Impossible de mettre à jour la valeur <name>", CR LF, then the registry layer's
        // message; the same holds for integer writes.
        QCOMPARE(
            e.message(),
            QStringLiteral("Impossible de mettre à jour la valeur <Imprimante>\r\nDisque plein."));
    }
    try {
        r.EcrireEntier(QStringLiteral("Zoom"), 2, 1);
        QFAIL("l'écriture aurait dû échouer");
    } catch (const EGRegException& e) {
        QCOMPARE(e.message(),
                 QStringLiteral("Impossible de mettre à jour la valeur <Zoom>\r\nDisque plein."));
    }
}

// Hive indexes other than 0 and 1 (here 2, -1 and 5) make OuvrirSection, Reinitialiser, reads and
// writes do nothing: no key is created, no write counted, CodeErreur stays 0.
void TestCGRegistry::rucheInconnueNeFaitRien() {
    registre().definirEntier(Ruche::Local, kApp, QStringLiteral("cnxregmode"), 7);
    TCGRegistry r(QStringLiteral("Corvenna"), TCGRegistry::ModeLectureEcriture,
                  QStringLiteral("Taravel"));
    r.Ouvrir();
    r.OuvrirSection(QStringLiteral("Inconnue"), 2);
    r.Reinitialiser(-1);
    // The result is 0, neither the given default 9 nor the stored 7, because no key is open for
    // hive 2.
    QCOMPARE(r.LireEntier(QStringLiteral("cnxregmode"), 9, 2), 0);
    r.EcrireChaine(QStringLiteral("x"), QStringLiteral("y"), 2);
    r.EcrireEntier(QStringLiteral("x"), 1, 5);
    QCOMPARE(registre().nombreEcritures, 0);
    QVERIFY(!registre().cleExiste(Ruche::Utilisateur, cleSection(QStringLiteral("Inconnue"))));
    QVERIFY(!registre().cleExiste(Ruche::Local, cleSection(QStringLiteral("Inconnue"))));
    QCOMPARE(r.CodeErreur, 0);
}

// After Fermer both hives report no open key, nothing is shown, and a write throws instead of
// reaching the registry.
void TestCGRegistry::fermerOublieLesCles() {
    TCGRegistry r(QStringLiteral("Corvenna"), TCGRegistry::ModeLectureEcriture,
                  QStringLiteral("Taravel"));
    r.Ouvrir();
    r.Fermer();
    QCOMPARE(r.cleOuverte(0), QString());
    QCOMPARE(r.cleOuverte(1), QString());
    QVERIFY(m_messages->messages.isEmpty());
    // Once closed, nothing is written until a key is opened again.
    QVERIFY_THROWS_EXCEPTION(EGRegException, r.EcrireEntier(QStringLiteral("x"), 1, 0));
    QCOMPARE(registre().nombreEcritures, 0);
}

// The store on real hive files: a dword read as a string fails as on Windows.
void TestCGRegistry::rucheFichierDeBoutEnBout() {
    // Dropping the doubles lets the store run on the hive files that TStationTemporaire writes.
    m_doubles.reset();
    TStationTemporaire station;
    // Only the Local hive gets the application key, and its header spells SOFTWARE in capitals
    // while kApp does not; the lookups below still find it.
    station.ecrireReg(Ruche::Local,
                      QStringLiteral("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvenna\\Taravel]\n"
                                     "\"cnxregmode\"=dword:00000001\n\n"
                                     "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvenna\\Taravel\\Cnx]\n"
                                     "\"Host\"=\"serveur\"\n"));
    {
        TCGRegistry r(QStringLiteral("Corvenna"), TCGRegistry::ModeLecture,
                      QStringLiteral("Taravel"));
        // Ouvrir fails with -1 because the User hive has no application key, yet the Local key was
        // opened, as the read of cnxregmode (1) shows.
        QVERIFY(!r.Ouvrir());
        QCOMPARE(r.CodeErreur, -1);
        QCOMPARE(r.LireEntier(QStringLiteral("cnxregmode"), 0, 1), 1);
        // The User hive has no open key, so opening a section there throws while the same section
        // in Local opens.
        QVERIFY_THROWS_EXCEPTION(EGRegException, r.OuvrirSection(QStringLiteral("Cnx"), 0));
        r.OuvrirSection(QStringLiteral("Cnx"), 1);
        QString host;
        r.LireChaine(QStringLiteral("Host"), QString(), host, 1);
        QCOMPARE(host, QStringLiteral("serveur"));
        // The reading store closes before the writing store opens the same hive files.
        r.Fermer();
    }
    TCGRegistry w(QStringLiteral("Corvenna"), TCGRegistry::ModeLectureEcriture,
                  QStringLiteral("Taravel"));
    QVERIFY(w.Ouvrir());
    w.OuvrirSection(QStringLiteral("OptionLocale"), 0);
    w.EcrireEntier(QStringLiteral("Zoom"), 2, 0);
    w.Fermer();
    // The write reaches the User hive file as .reg text, an integer shown as a dword with eight
    // hex digits.
    QVERIFY(TStationTemporaire::lireTexte(station.fichierUtilisateur())
                .contains(QStringLiteral("\"Zoom\"=dword:00000002")));
}

QTEST_GUILESS_MAIN(TestCGRegistry)
#include "tst_cgregistry.moc"
