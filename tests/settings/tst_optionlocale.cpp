// Station options: the station key (hive chosen by "cnxregmode") and the Windows user's key.

#include "core/Application.h"
#include "core/CGRegistry.h"
#include "core/Messages.h"
#include "platform/Plateforme.h"
#include "settings/COptionEx.h"
#include "support/DoublesPlateforme.h"
#include "support/ServiceMessagesScripte.h"
#include "support/StationTemporaire.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// Machine key under which the "cnxregmode" value is read to choose the hive for the station key;
// tests write it only in the Local hive.
const QString kCleApplication = QStringLiteral("Software\\Corvenna\\Taravel");
// Station key, a subkey of the machine key; depending on "cnxregmode" it is looked up in the Local
// or the Utilisateur hive, never both.
const QString kCleStation = QStringLiteral("Software\\Corvenna\\Taravel\\OptionLocale");
// Per-user key, always in the Utilisateur hive in these tests, holding the wait time, the
// extension lists and the last connection.
const QString kCleUtilisateur = QStringLiteral("Software\\Corvenna\\Salvío\\OptionLocale");
// Exact message of the exception a raw read throws when the station subkey is missing; also
// embedded, in parentheses, in the error text reported on loading.
const QString kSousCleAbsente =
    QStringLiteral("Impossible d'ouvrir la sous clé OptionLocale de la table de registre");

// The same object under the name of the administration program.
class TLocaleOptionTavAdmin : public TCLocaleOption {
protected:
    // Only the program name differs; sousCleAbsente shows that with this name the reported load
    // error lacks the hint line about initialising the word processor.
    QString nomProgramme() const override { return QStringLiteral("TavAdmin.exe"); }
};
} // namespace

// Each test runs against fresh in-memory platform doubles and a scripted message service, so
// registry contents and recorded errors never carry over between rows.
class TestOptionLocale : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test function and every data row.
    void init();
    void cleanup();

    void ruche_data();
    void ruche();
    void drapeaux_data();
    void drapeaux();
    void sousCleAbsente_data();
    void sousCleAbsente();
    void traitementDeTexte_data();
    void traitementDeTexte();
    void imprimantePdf();
    void tpsAttenteGed_data();
    void tpsAttenteGed();
    void extensionsGed_data();
    void extensionsGed();
    void autoGedPath();
    void autoGedPathEchec_data();
    void autoGedPathEchec();
    void derniereConnexion_data();
    void derniereConnexion();
    void dossierTemporaire();
    void dossierTemporaireAbsent();
    void dossierTemporaireRefuse_data();
    void dossierTemporaireRefuse();
    void fichiersReg();

private:
    // Owns the in-memory registry, clock and shell doubles; fichiersReg resets it so that real
    // hive files are used instead.
    std::unique_ptr<TDoublesPlateforme> m_plateforme;
    // Records each error the code under test asks to show; tests count and compare its entries.
    std::unique_ptr<TServiceMessagesScripte> m_messages;
    // Shorthand for the in-memory registry; only valid while m_plateforme is set, so fichiersReg
    // must not call it after its reset.
    TRegistreMemoire& registre() { return m_plateforme->registre; }
};

// Creates new doubles and empties the command line, so verbose flags set by autoGedPathEchec
// cannot change the next test.
void TestOptionLocale::init() {
    m_plateforme = std::make_unique<TDoublesPlateforme>();
    m_messages = std::make_unique<TServiceMessagesScripte>();
    LigneCommande::definir({});
}

// Releases both doubles and empties the command line again, leaving the same state init starts
// from.
void TestOptionLocale::cleanup() {
    m_messages.reset();
    m_plateforme.reset();
    LigneCommande::definir({});
}

// "cnxregmode" in the machine key decides where the station key lives.
void TestOptionLocale::ruche_data() {
    // Absent or 0 gives mode 1 (Local hive); any non-zero value, 1 or -1, gives mode 0
    // (Utilisateur hive).
    QTest::addColumn<QVariant>("cnxregmode");
    QTest::addColumn<int>("ruche");
    QTest::newRow("absent") << QVariant() << 1;
    QTest::newRow("0") << QVariant(0) << 1;
    QTest::newRow("1") << QVariant(1) << 0;
    QTest::newRow("-1") << QVariant(-1) << 0;
}

// Writes go to the hive the mode selects and reads ignore the other hive.
void TestOptionLocale::ruche() {
    QFETCH(QVariant, cnxregmode);
    QFETCH(int, ruche);
    // The "absent" row writes nothing, so the default mode is what gets tested.
    if (cnxregmode.isValid())
        registre().definirEntier(Ruche::Local, kCleApplication, QStringLiteral("cnxregmode"),
                                 cnxregmode.toInt());
    // The cast relies on Ruche's numeric values matching ModeRegistre: mode 0 must mean the
    // Utilisateur hive, as fichiersReg confirms on real files.
    const Ruche ecrite = static_cast<Ruche>(ruche);
    // The hive that must stay untouched: for mode 0 it is Local, for mode 1 it is Utilisateur.
    const Ruche autre = ruche == 0 ? Ruche::Local : Ruche::Utilisateur;

    TCLocaleOption options;
    QCOMPARE(options.ModeRegistre, ruche);
    options.SetAutoLogOff(true);
    options.SetPdfProducer(3);
    // A true flag is stored as the integer -1, not 1.
    QCOMPARE(registre().valeur(ecrite, kCleStation, QStringLiteral("AutoLogOff")), QVariant(-1));
    QCOMPARE(registre().valeur(ecrite, kCleStation, QStringLiteral("PdfProducer")), QVariant(3));
    QVERIFY(!registre().valeur(autre, kCleStation, QStringLiteral("AutoLogOff")).isValid());

    // A value left in the other hive is not seen.
    registre().definirChaine(autre, kCleStation, QStringLiteral("PdfPrinter"),
                             QStringLiteral("Ailleurs"));
    // A second object loads from scratch, so its values come from the chosen hive only; PdfPrinter
    // exists only in the other hive and reads as empty.
    TCLocaleOption relue;
    QVERIFY(relue.AutoLogOff());
    QCOMPARE(relue.PdfProducer(), 3);
    QCOMPARE(relue.PdfPrinter(), QString());
    // The first write created the station subkey, so no load error is reported on any row.
    QVERIFY(m_messages->erreurs.isEmpty());
}

// Flags are -1 for true; any other stored number is false; absent gives the default.
void TestOptionLocale::drapeaux_data() {
    // Each flag is tried absent and stored as -1, 0 and 1.
    QTest::addColumn<QString>("nom");
    QTest::addColumn<QVariant>("stocke");
    QTest::addColumn<bool>("attendu");
    for (const QString& nom : {QStringLiteral("AutoLogOff"), QStringLiteral("MRURegistreActif"),
                               QStringLiteral("INTERF_REFERENCE")}) {
        // Of the three flags, only MRURegistreActif defaults to true when the value is absent.
        const bool defaut = nom == QLatin1String("MRURegistreActif");
        QTest::addRow("%s absent", qPrintable(nom)) << nom << QVariant() << defaut;
        QTest::addRow("%s -1", qPrintable(nom)) << nom << QVariant(-1) << true;
        QTest::addRow("%s 0", qPrintable(nom)) << nom << QVariant(0) << false;
        // Stored 1 reads as false: only -1 counts as true.
        QTest::addRow("%s 1", qPrintable(nom)) << nom << QVariant(1) << false;
    }
}

// The same stored value is read through the flag's own getter and through LireBooleen, and both
// must agree with the rule.
void TestOptionLocale::drapeaux() {
    QFETCH(QString, nom);
    QFETCH(QVariant, stocke);
    QFETCH(bool, attendu);
    // Writing any value creates the station subkey, so loading succeeds even on the "absent" rows;
    // without it the load would fail and report an error, as sousCleAbsente shows.
    registre().definirChaine(Ruche::Local, kCleStation, QStringLiteral("WPNom"), QString());
    if (stocke.isValid())
        registre().definirEntier(Ruche::Local, kCleStation, nom, stocke.toInt());
    TCLocaleOption options;
    bool lu = false;
    if (nom == QLatin1String("AutoLogOff"))
        lu = options.AutoLogOff();
    else if (nom == QLatin1String("MRURegistreActif"))
        lu = options.MRURegistreActif();
    else
        lu = options.InterfaceReference();
    QCOMPARE(lu, attendu);
    // With default true, an absent value returns that default (true) even for flags whose getter
    // defaults to false; a stored value follows the -1 rule.
    QCOMPARE(options.LireBooleen(nom, true), stocke.isValid() ? attendu : true);
    QVERIFY(m_messages->erreurs.isEmpty());
}

// Without the "OptionLocale" subkey reads fail (reported once); the first write creates it.
void TestOptionLocale::sousCleAbsente_data() {
    // The text column is the full message expected for each program name.
    QTest::addColumn<bool>("sousTavAdmin");
    QTest::addColumn<QString>("texte");
    // Any program other than the administration one gets an extra line asking whether the word
    // processor was initialised there.
    QTest::newRow("autre programme")
        << false
        << (QStringLiteral("Impossible de charger les options locales.\r\n"
                           "Avez-vous initialisé le traitement de texte dans TavAdmin ?\r\n"
                           "(erreur : ") +
            kSousCleAbsente + QStringLiteral(")"));
    QTest::newRow("tavadmin") << true
                              << (QStringLiteral("Impossible de charger les options locales.\r\n"
                                                 "(erreur : ") +
                                  kSousCleAbsente + QStringLiteral(")"));
}

void TestOptionLocale::sousCleAbsente() {
    QFETCH(bool, sousTavAdmin);
    QFETCH(QString, texte);
    // Mode 1 puts the station key in the Local hive, where no subkey exists yet.
    registre().definirEntier(Ruche::Local, kCleApplication, QStringLiteral("cnxregmode"), 0);
    std::unique_ptr<TCLocaleOption> options = sousTavAdmin
                                                  ? std::make_unique<TLocaleOptionTavAdmin>()
                                                  : std::make_unique<TCLocaleOption>();
    // A raw read propagates the registry exception instead of reporting it.
    try {
        options->LireChaine(QStringLiteral("WPNom"), QString());
        QFAIL("La lecture sans sous-clé aurait dû échouer.");
    } catch (const EGRegException& e) {
        QCOMPARE(e.message(), kSousCleAbsente);
    }
    // A failed read must not create the subkey as a side effect.
    QVERIFY(!registre().cleExiste(Ruche::Local, kCleStation));

    // Getters swallow the failure and fall back to each value's default.
    QCOMPARE(options->AutoLogOff(), false);
    QCOMPARE(options->MRURegistreActif(), true); // not loaded: the default of an absent value
    // Two getter calls, yet one report: the load failure is reported only once per object, under
    // the location "TCLocaleOption.Charger".
    QCOMPARE(m_messages->erreurs.size(), 1);
    QCOMPARE(m_messages->erreurs[0].emplacement, QStringLiteral("TCLocaleOption.Charger"));
    QCOMPARE(m_messages->erreurs[0].texte,
             TexteErreurApp(nullptr, texte, QStringLiteral("TCLocaleOption.Charger")));

    // The write creates the missing subkey.
    options->SetPdfProducer(2);
    QVERIFY(registre().cleExiste(Ruche::Local, kCleStation));
    // The next read reloads successfully, and no new error is recorded.
    QCOMPARE(options->MRURegistreActif(), true); // retried, now readable
    QCOMPARE(options->PdfProducer(), 2);
    QCOMPARE(m_messages->erreurs.size(), 1);
}

// The word-processor group: a value is read only when the one before it allows it.
void TestOptionLocale::traitementDeTexte_data() {
    // The expected column lists WPPath, WPOrdoNom and WPOrdoPath in that order.
    QTest::addColumn<QString>("nom");
    QTest::addColumn<int>("autreOrdo");
    QTest::addColumn<QString>("ordoNom");
    QTest::addColumn<QStringList>("attendu"); // WPPath, WPOrdoNom, WPOrdoPath
    QTest::newRow("tout") << "Word" << -1 << "Writer"
                          << QStringList{"/opt/word", "Writer", "/opt/writer"};
    // An empty WPNom blanks WPPath but does not stop the prescription values, which depend on
    // WPAutreOrdo.
    QTest::newRow("sans nom") << "" << -1 << "Writer" << QStringList{"", "Writer", "/opt/writer"};
    // WPAutreOrdo other than -1, whether 0 or 1, means false, so the prescription name and path
    // read empty although stored.
    QTest::newRow("ordonnance non") << "Word" << 0 << "Writer" << QStringList{"/opt/word", "", ""};
    QTest::newRow("ordonnance 1") << "Word" << 1 << "Writer" << QStringList{"/opt/word", "", ""};
    // An empty prescription name blanks its path even when WPAutreOrdo is -1.
    QTest::newRow("ordonnance sans nom") << "Word" << -1 << "" << QStringList{"/opt/word", "", ""};
}

void TestOptionLocale::traitementDeTexte() {
    QFETCH(QString, nom);
    QFETCH(int, autreOrdo);
    QFETCH(QString, ordoNom);
    QFETCH(QStringList, attendu);
    // Writes a string into the station key in the Local hive, the default when "cnxregmode" is
    // absent.
    auto poser = [this](const char* n, const QString& v) {
        registre().definirChaine(Ruche::Local, kCleStation, QString::fromLatin1(n), v);
    };
    poser("WPNom", nom);
    poser("WPPath", QStringLiteral("/opt/word"));
    registre().definirEntier(Ruche::Local, kCleStation, QStringLiteral("WPAutreOrdo"), autreOrdo);
    poser("WPOrdoNom", ordoNom);
    poser("WPOrdoPath", QStringLiteral("/opt/writer"));
    // WPAutreModele 0 means the model name and path read empty although a name is stored.
    registre().definirEntier(Ruche::Local, kCleStation, QStringLiteral("WPAutreModele"), 0);
    poser("WPModeleNom", QStringLiteral("Modèle"));

    TCLocaleOption options;
    QCOMPARE(options.WPNom(), nom);
    QCOMPARE(options.WPPath(), attendu[0]);
    // True only for the row that stores -1.
    QCOMPARE(options.WPAutreOrdo(), autreOrdo == -1);
    QCOMPARE(options.WPOrdoNom(), attendu[1]);
    QCOMPARE(options.WPOrdoPath(), attendu[2]);
    QCOMPARE(options.WPAutreModele(), false);
    QCOMPARE(options.WPModeleNom(), QString());
    QCOMPARE(options.WPModelePath(), QString());

    // Setters keep the cache and the registry in step.
    options.SetWPAutreModele(true);
    options.SetWPModeleNom(QStringLiteral("Lettres"));
    QCOMPARE(options.WPModeleNom(), QStringLiteral("Lettres"));
    // The setter stores true as -1, like every flag.
    QCOMPARE(registre().valeur(Ruche::Local, kCleStation, QStringLiteral("WPAutreModele")),
             QVariant(-1));
    QCOMPARE(registre().valeur(Ruche::Local, kCleStation, QStringLiteral("WPModeleNom")),
             QVariant(QStringLiteral("Lettres")));
}

// The getter returns the stored string and the setter updates both the cached value and the
// registry.
void TestOptionLocale::imprimantePdf() {
    registre().definirChaine(Ruche::Local, kCleStation, QStringLiteral("PdfPrinter"),
                             QStringLiteral("PDF Créateur"));
    TCLocaleOption options;
    QCOMPARE(options.PdfPrinter(), QStringLiteral("PDF Créateur"));
    options.SetPdfPrinter(QStringLiteral("Autre"));
    QCOMPARE(options.PdfPrinter(), QStringLiteral("Autre"));
    QCOMPARE(registre().valeur(Ruche::Local, kCleStation, QStringLiteral("PdfPrinter")),
             QVariant(QStringLiteral("Autre")));

    // A new object, set before anything was read, loads first and then writes.
    TCLocaleOption autre;
    autre.SetPdfPrinter(QStringLiteral("Troisième"));
    QCOMPARE(autre.PdfPrinter(), QStringLiteral("Troisième"));
    // Setting before any read still loaded the other values; PdfProducer is absent and reads as 0.
    QCOMPARE(autre.PdfProducer(), 0);
}

// Absent, zero or negative values fall back to 30; any positive value, even 1, is kept.
void TestOptionLocale::tpsAttenteGed_data() {
    QTest::addColumn<QVariant>("stocke");
    QTest::addColumn<int>("attendu");
    QTest::newRow("absent") << QVariant() << 30;
    QTest::newRow("0") << QVariant(0) << 30;
    QTest::newRow("-5") << QVariant(-5) << 30;
    QTest::newRow("1") << QVariant(1) << 1;
    QTest::newRow("45") << QVariant(45) << 45;
}

// This value lives in the per-user key, not in the station key.
void TestOptionLocale::tpsAttenteGed() {
    QFETCH(QVariant, stocke);
    QFETCH(int, attendu);
    if (stocke.isValid())
        registre().definirEntier(Ruche::Utilisateur, kCleUtilisateur,
                                 QStringLiteral("TpsAttenteGED"), stocke.toInt());
    TCLocaleOption options;
    QCOMPARE(options.TpsAttenteGED(), attendu);
    // Read at every call.
    options.SetTpsAttenteGED(12);
    // The setter's value is seen at once through the getter.
    QCOMPARE(options.TpsAttenteGED(), 12);
    QCOMPARE(
        registre().valeur(Ruche::Utilisateur, kCleUtilisateur, QStringLiteral("TpsAttenteGED")),
        QVariant(12));
}

// Each of the three lists has its own default when the stored value is absent or blank.
void TestOptionLocale::extensionsGed_data() {
    QTest::addColumn<QVariant>("stocke");
    QTest::addColumn<QStringList>("attendu");
    const QStringList defauts{"tif|tiff|jpg|jpeg|bmp", "doc|pdf", "avi|mpeg|mpg"};
    QTest::newRow("absentes") << QVariant() << defauts;
    // An empty string or one of spaces only counts as absent.
    QTest::newRow("vides") << QVariant(QString()) << defauts;
    QTest::newRow("blancs") << QVariant(QStringLiteral("   ")) << defauts;
    QTest::newRow("valeur") << QVariant(QStringLiteral("odt|rtf"))
                            << QStringList{"odt|rtf", "odt|rtf", "odt|rtf"};
    // A value with real content is returned untrimmed, surrounding spaces included.
    QTest::newRow("valeur entourée de blancs")
        << QVariant(QStringLiteral(" odt|rtf "))
        << QStringList{" odt|rtf ", " odt|rtf ", " odt|rtf "};
}

void TestOptionLocale::extensionsGed() {
    QFETCH(QVariant, stocke);
    QFETCH(QStringList, attendu);
    if (stocke.isValid()) {
        // The same value goes into all three names, so one row tests every list.
        for (const char* nom : {"GedSalvioDrawExt", "GedWindowsExt", "GedIgnoreExt"})
            registre().definirChaine(Ruche::Utilisateur, kCleUtilisateur, QString::fromLatin1(nom),
                                     stocke.toString());
    }
    TCLocaleOption options;
    QString salvioDraw, windows, ignorees;
    options.LireExtensionsGed(salvioDraw, windows, ignorees);
    QCOMPARE((QStringList{salvioDraw, windows, ignorees}), attendu);

    // Writes all three lists at once; reading them back returns them unchanged.
    options.EcrireExtensionsGed(QStringLiteral("png"), QStringLiteral("xls"),
                                QStringLiteral("mp4"));
    options.LireExtensionsGed(salvioDraw, windows, ignorees);
    QCOMPARE((QStringList{salvioDraw, windows, ignorees}), (QStringList{"png", "xls", "mp4"}));
}

void TestOptionLocale::autoGedPath() {
    // Leading and trailing spaces, tabs and line breaks are trimmed from the path.
    registre().definirChaine(Ruche::Local, kCleStation, QStringLiteral("AutoGedPath"),
                             QStringLiteral(" \t/srv/ged/entrée\r\n "));
    TCLocaleOption options;
    QCOMPARE(options.GetAutoGedPath(), QStringLiteral("/srv/ged/entrée"));
    // Read once, then remembered.
    registre().definirChaine(Ruche::Local, kCleStation, QStringLiteral("AutoGedPath"),
                             QStringLiteral("/autre"));
    // The first read is cached: a later registry change is not seen by this object.
    QCOMPARE(options.GetAutoGedPath(), QStringLiteral("/srv/ged/entrée"));
    // The setter replaces the cached path and writes the registry.
    options.SetAutoGedPath(QStringLiteral("/srv/scan"));
    QCOMPARE(options.GetAutoGedPath(), QStringLiteral("/srv/scan"));
    QCOMPARE(registre().valeur(Ruche::Local, kCleStation, QStringLiteral("AutoGedPath")),
             QVariant(QStringLiteral("/srv/scan")));
}

// A failing read gives an empty path; the message only in verbose mode.
void TestOptionLocale::autoGedPathEchec_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("message");
    // Only a command line holding -v or -vv, at any position, makes the failure visible.
    QTest::newRow("silencieux") << QStringList{} << false;
    QTest::newRow("-v") << QStringList{"-v"} << true;
    QTest::newRow("-vv") << QStringList{"-ini=/x/taravel.ini", "-vv"} << true;
}

void TestOptionLocale::autoGedPathEchec() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, message);
    LigneCommande::definir(arguments);
    // An integer where a string is expected makes the read fail.
    registre().definirEntier(Ruche::Local, kCleStation, QStringLiteral("AutoGedPath"), 5);
    TCLocaleOption options;
    // The failure gives an empty path, never an exception.
    QCOMPARE(options.GetAutoGedPath(), QString());
    QCOMPARE(m_messages->erreurs.size(), message ? 1 : 0);
    if (message) {
        const DemandeErreur& e = m_messages->erreurs[0];
        QCOMPARE(e.emplacement, QStringLiteral("TCLocaleOption.GetAutoGedPath"));
        // The text starts with the location in angle brackets, then the parameter and the read
        // error, separated by CR LF.
        QVERIFY2(e.texte.contains(QStringLiteral(
                     "<TCLocaleOption.GetAutoGedPath>\r\nErreur au chargement du paramètre "
                     "AutoGedPath.\r\nmessage : Impossible de lire la valeur <AutoGedPath>\r\n")),
                 qPrintable(e.texte));
    }
}

// Expected text is "Le", the day, the lowercase month name with accents, the year, "à" and the
// time; day, hour and minute are zero-padded to two digits.
void TestOptionLocale::derniereConnexion_data() {
    QTest::addColumn<QDateTime>("instant");
    QTest::addColumn<QString>("texte");
    QTest::newRow("mars") << QDateTime(QDate(2024, 3, 15), QTime(10, 30))
                          << "Le 15 mars 2024 à 10:30";
    QTest::newRow("janvier") << QDateTime(QDate(2025, 1, 2), QTime(9, 5))
                             << "Le 02 janvier 2025 à 09:05";
    QTest::newRow("février") << QDateTime(QDate(2024, 2, 29), QTime(23, 59))
                             << "Le 29 février 2024 à 23:59";
    QTest::newRow("août") << QDateTime(QDate(2023, 8, 1), QTime(0, 0)) << "Le 01 août 2023 à 00:00";
    QTest::newRow("décembre") << QDateTime(QDate(2026, 12, 31), QTime(18, 7))
                              << "Le 31 décembre 2026 à 18:07";
}

void TestOptionLocale::derniereConnexion() {
    QFETCH(QDateTime, instant);
    QFETCH(QString, texte);
    // The clock double fixes the instant that EcrireDerniereConnexion records.
    m_plateforme->horloge.definir(instant);
    QVERIFY(!registre().cleExiste(Ruche::Utilisateur, kCleUtilisateur));
    TCLocaleOption options;
    QString code, nom, date;
    // With the per-user key absent, reading gives three empty strings and creates the key as a
    // side effect.
    options.LireDerniereConnexion(code, nom, date);
    QCOMPARE((QStringList{code, nom, date}), (QStringList{"", "", ""}));
    QVERIFY(registre().cleExiste(Ruche::Utilisateur, kCleUtilisateur));

    // Arguments are the code, then the last name, then the first name; the name reads back as
    // first name, space, last name, and the code as its decimal text.
    options.EcrireDerniereConnexion(12, QStringLiteral("Dupont"), QStringLiteral("Hélène"));
    options.LireDerniereConnexion(code, nom, date);
    QCOMPARE(code, QStringLiteral("12"));
    QCOMPARE(nom, QStringLiteral("Hélène Dupont"));
    QCOMPARE(date, texte);
    // The stored value is the already-formatted text, not a timestamp.
    QCOMPARE(
        registre().valeur(Ruche::Utilisateur, kCleUtilisateur, QStringLiteral("DerniereConnexion")),
        QVariant(texte));
}

void TestOptionLocale::dossierTemporaire() {
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    // The shell double reports this folder as the system's temporary folder.
    m_plateforme->shell.dossierTemporaireValeur = temp.path();
    TCLocaleOption options;
    // The private sub-folder "tavtmp" is appended, with a trailing slash.
    const QString attendu = temp.path() + QStringLiteral("/tavtmp/");
    QCOMPARE(options.GetTempPath(), attendu);
    QVERIFY(QFileInfo(temp.path() + QStringLiteral("/tavtmp")).isDir());
    // The mask keeps the user, group and other bits; only the user's read, write and execute bits
    // may remain, so group and others get no access.
    QCOMPARE(QFileInfo(temp.path() + QStringLiteral("/tavtmp")).permissions() & 0x0777,
             QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
    // Remembered: asked again after the system's folder changed, the same folder.
    m_plateforme->shell.dossierTemporaireValeur = QStringLiteral("/nulle/part");
    // The path is computed once per object and then cached.
    QCOMPARE(options.GetTempPath(), attendu);
    // An existing sub-folder is taken as it is.
    TCLocaleOption autre;
    // A system folder with a trailing slash gives the same path, and the sub-folder already made
    // by the first object is reused.
    m_plateforme->shell.dossierTemporaireValeur = temp.path() + QStringLiteral("/");
    QCOMPARE(autre.GetTempPath(), attendu);
    QVERIFY(m_messages->erreurs.isEmpty());
}

void TestOptionLocale::dossierTemporaireAbsent() {
    // A missing folder, the root and an empty path each give an empty result and one error.
    for (const QString& systeme :
         {QStringLiteral("/nulle/part/tmp"), QStringLiteral("/"), QString()}) {
        // Messages are cleared on each pass, since all three cases share one fixture.
        m_messages->vider();
        m_plateforme->shell.dossierTemporaireValeur = systeme;
        TCLocaleOption options;
        QCOMPARE(options.GetTempPath(), QString());
        QCOMPARE(m_messages->erreurs.size(), 1);
        QCOMPARE(m_messages->erreurs[0].emplacement, QStringLiteral("@GetTempPath"));
        QCOMPARE(m_messages->erreurs[0].texte,
                 TexteErreurApp(nullptr,
                                QStringLiteral("Impossible de déterminer le dossier à utiliser "
                                               "pour les fichier temporaires."),
                                QStringLiteral("@GetTempPath")));
    }
}

// The sub-folder in a folder other users share: one that another user made, or a link, is
// refused rather than written into.
void TestOptionLocale::dossierTemporaireRefuse_data() {
    // Each row builds a "tavtmp" that exists but must not be used.
    QTest::addColumn<bool>("lien");
    QTest::addColumn<QString>("raison");
    QTest::newRow("dossier d'un autre utilisateur")
        << false << "il appartient à un autre utilisateur";
    QTest::newRow("lien planté") << true << "c'est un lien symbolique";
}

void TestOptionLocale::dossierTemporaireRefuse() {
    QFETCH(bool, lien);
    QFETCH(QString, raison);
    QTemporaryDir temp;
    const QString tavtmp = temp.path() + QStringLiteral("/tavtmp");
    if (lien) {
        QVERIFY(QDir().mkdir(temp.path() + QStringLiteral("/ailleurs")));
        // The link points to a real folder, so only its being a link can cause the refusal.
        QVERIFY(QFile::link(temp.path() + QStringLiteral("/ailleurs"), tavtmp));
    } else {
        QVERIFY(QDir().mkdir(tavtmp));
        // Changes the folder's owner and group to other ids, so it no longer belongs to the user
        // running the test; the change needs enough privilege, or QVERIFY fails.
        QVERIFY(::chown(QFile::encodeName(tavtmp).constData(), 65534, 65534) == 0);
    }
    m_plateforme->shell.dossierTemporaireValeur = temp.path();
    TCLocaleOption options;
    // A refused folder gives an empty path rather than being written into.
    QCOMPARE(options.GetTempPath(), QString());
    QCOMPARE(m_messages->erreurs.size(), 1);
    // The message names the refused path and the reason from the row, ending with a period.
    QCOMPARE(m_messages->erreurs[0].texte,
             TexteErreurApp(nullptr,
                            QStringLiteral("Impossible de déterminer (créér ?) le dossier à "
                                           "utiliser pour les fichier temporaires.\r\nErr : "
                                           "Le dossier ") +
                                tavtmp + QStringLiteral(" ne peut pas servir de dossier privé : ") +
                                raison + QLatin1Char('.'),
                            QStringLiteral("@GetTempPath")));
}

// The same rules on real hive files.
void TestOptionLocale::fichiersReg() {
    // Dropping the doubles makes the options read and write the temporary station's hive files.
    m_plateforme.reset();
    TStationTemporaire station;
    THorlogeFixe horloge(QDateTime(QDate(2024, 5, 8), QTime(14, 3)));
    // A fixed clock makes the DerniereConnexion text predictable.
    Plateforme::definirHorloge(&horloge);
    // cnxregmode 1 selects mode 0, so the station key is looked up in the user hive file.
    station.ecrireReg(Ruche::Local,
                      QStringLiteral("[HKEY_LOCAL_MACHINE\\Software\\Corvenna\\Taravel]\n"
                                     "\"cnxregmode\"=dword:00000001\n"));
    // The user hive holds the application key but no station subkey yet.
    station.ecrireReg(Ruche::Utilisateur,
                      QStringLiteral("[HKEY_CURRENT_USER\\Software\\Corvenna\\Taravel]\n"));
    {
        // The block ends the object's life before the files are read back.
        TCLocaleOption options;
        QCOMPARE(options.ModeRegistre, 0);
        QCOMPARE(options.AutoLogOff(), false);
        // The first load fails once on the missing subkey; the writes that follow create it.
        QCOMPARE(m_messages->erreurs.size(), 1); // no "OptionLocale" subkey yet
        options.SetAutoLogOff(true);
        options.SetWPNom(QStringLiteral("Traitement « é »"));
        options.EcrireDerniereConnexion(7, QStringLiteral("Martin"), QStringLiteral("Zoé"));
    }
    // Clears the clock pointer before the local clock object goes out of scope.
    Plateforme::definirHorloge(nullptr);
    const QString utilisateur = TStationTemporaire::lireTexte(station.fichierUtilisateur());
    QVERIFY2(utilisateur.contains(
                 QStringLiteral("[HKEY_CURRENT_USER\\Software\\Corvenna\\Taravel\\OptionLocale]")),
             qPrintable(utilisateur));
    // A true flag appears in the file as dword ffffffff, which is -1.
    QVERIFY(utilisateur.contains(QStringLiteral("\"AutoLogOff\"=dword:ffffffff")));
    QVERIFY(utilisateur.contains(
        QStringLiteral("[HKEY_CURRENT_USER\\Software\\Corvenna\\Salvío\\OptionLocale]")));
    QVERIFY(
        utilisateur.contains(QStringLiteral("\"DerniereConnexion\"=\"Le 08 mai 2024 à 14:03\"")));
    // Nothing was written to the local hive file.
    QVERIFY(!TStationTemporaire::lireTexte(station.fichierLocal()).contains("OptionLocale"));

    // A flag stored as 1 in a hive file reads as false.
    station.ecrireReg(
        Ruche::Utilisateur,
        QStringLiteral("[HKEY_CURRENT_USER\\Software\\Corvenna\\Taravel\\OptionLocale]\n"
                       "\"AutoLogOff\"=dword:00000001\n"
                       "\"MRURegistreActif\"=dword:ffffffff\n"
                       "\"WPNom\"=\"Traitement « é »\"\n"));
    TCLocaleOption relue;
    // A dword of 1 in a file reads as false, as it does in the in-memory registry.
    QCOMPARE(relue.AutoLogOff(), false);
    QCOMPARE(relue.MRURegistreActif(), true);
    QCOMPARE(relue.WPNom(), QStringLiteral("Traitement « é »"));
}

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TestOptionLocale)
#include "tst_optionlocale.moc"
