// The station pages of the external modules and of the document associations, and the
// association dialog, driven as a user would. Their settings live in the station's registry and
// in its taravel.ini, not in the database.

#include "core/Application.h"
#include "gateways/AssociationGed.h"
#include "gateways/CAssociationGed.h"
#include "gateways/CModuleExt.h"
#include "gateways/ImprimantesQt.h"
#include "gateways/OptAssociationGed.h"
#include "gateways/OptModuleExt.h"
#include "platform/Imprimantes.h"
#include "platform/Plateforme.h"
#include "platform/ProfilPriveFichiers.h"
#include "support/BasesTest.h"
#include "support/ContexteTest.h"
#include "support/DoublesPlateforme.h"
#include "support/ListesTest.h"
#include "support/ServiceMessagesScripte.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

namespace {
// Registry key under the local hive that holds the station's options; `station()` reads its
// values, and `init()` creates it before each test.
const QString kStation = QStringLiteral("Software\\Corvenna\\Taravel\\OptionLocale");
// Registry key under the user hive that holds the per-user association lists and wait time;
// `utilisateur()` reads its values.
const QString kUtilisateur = QStringLiteral("Software\\Corvenna\\Salvío\\OptionLocale");
// The ini file and its section that hold the associations, one key per extension whose value is
// the program that opens it.
const QString kIni = QStringLiteral("taravel.ini");
const QString kSection = QStringLiteral("GEDASSO");

// The station's printers as a test sets them.
class TImprimantesDouble : public IImprimantes {
public:
    // Returned as is by `noms()`. `init()` fills it with three names, two of which differ only in
    // case, so a test can check that a stored printer is matched exactly.
    QStringList liste;
    QStringList noms() override { return liste; }
};

// Collects every item text in order, including an empty first entry, so a whole combo's content
// can be compared in one step.
QStringList entrees(const QComboBox* liste) {
    QStringList t;
    for (int i = 0; i < liste->count(); ++i)
        t << liste->itemText(i);
    return t;
}

// Makes the top-level row at `rang` current. The page buttons the tests click next act on the
// current row.
void choisir(QTreeWidget* liste, int rang) {
    liste->setCurrentItem(liste->topLevelItem(rang));
}
} // namespace

// Drives the module page, the association page and the association dialog through their widgets.
// One database serves the whole run, while the registry, profile doubles and context are rebuilt
// for each test.
class TestPagesModules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void imprimantesDuSysteme();
    void pdfProducer_data();
    void pdfProducer();
    void imprimanteExacte();
    void imprimanteDisparue();
    void modulesAppliquer();
    void modulesStationNeuve();

    void decouperExtensions_data();
    void decouperExtensions();
    void gedChargement();
    void gedListeVideeRevientAuDefaut();
    void gedAjoutExtension_data();
    void gedAjoutExtension();
    void gedModifierSupprimerExtension();
    void gedDecocherIntegration();
    void gedChoixDossier();
    void gedAssociations();
    void gedAssociationEnDouble();
    void gedSupprimerSeuleAssociation();
    void gedIniIllisible();
    void gedIniTexteIncorrect();
    void gedIniNonModifiable();

    void dialogueExtensionCinqCaracteres();
    void dialogueIncomplet_data();
    void dialogueIncomplet();
    void dialogueChoixProgramme();

private:
    // Builds the page on the test context with no parent. It is resized and shown so that
    // `isVisible()` checks and `grab()` captures reflect a laid-out window. Dropping the returned
    // pointer destroys the page, which is how tests reopen a page to see what it reloads.
    template <class P> std::unique_ptr<P> ouvrir() {
        auto page = std::make_unique<P>(m_ctx->contexte(), nullptr);
        page->resize(900, 720);
        page->show();
        return page;
    }
    // Scripted message service. It records errors, message boxes and input prompts, and its
    // `reponses` and `saisies` queues supply the answers the page gets back, one per prompt, in
    // order.
    TServiceMessagesScripte& messages() const { return m_ctx->messages(); }
    TRegistreMemoire& registre() const { return m_doubles->registre; }
    // Reads a value stored under the station key, so a test can check what a page's apply wrote.
    QVariant station(const QString& nom) const {
        return registre().valeur(Ruche::Local, kStation, nom);
    }
    QVariant utilisateur(const QString& nom) const {
        return registre().valeur(Ruche::Utilisateur, kUtilisateur, nom);
    }

    // Created once in `initTestCase()` and released last in `cleanupTestCase()`; every context is
    // built on its connection.
    std::unique_ptr<TBaseTest> m_base;
    // Recreated for each test so that registry and profile values set by one test never reach the
    // next.
    std::unique_ptr<TDoublesPlateforme> m_doubles;
    // Its address is installed as the platform's printer list, so it must live as long as the
    // fixture.
    TImprimantesDouble m_imprimantes;
    // Rebuilt in each `init()`; `cleanup()` resets it before the doubles it was created alongside.
    std::unique_ptr<TContexteTest> m_ctx;
};

// One embedded Firebird base serves all tests. The capture folder is created once because several
// tests save `grab()` images into it.
void TestPagesModules::initTestCase() {
    m_base = BasesTest::creer(QStringLiteral("firebird-embarque"));
    QVERIFY(m_base);
    QVERIFY(QDir().mkpath(QStringLiteral(TAVADMIN_CAPTURES)));
}

// A fresh registry gets the station key, so pages open on an existing key. `modulesStationNeuve`
// empties the registry to test the opposite case.
void TestPagesModules::init() {
    m_doubles = std::make_unique<TDoublesPlateforme>();
    registre().creerCle(Ruche::Local, kStation);
    // The combo shows these after an empty entry, so "hp laserjet" is index 2 and "PDF" is index
    // 3, the indices the module tests rely on.
    m_imprimantes.liste = QStringList{QStringLiteral("HP LaserJet"), QStringLiteral("hp laserjet"),
                                      QStringLiteral("PDF")};
    Plateforme::definirImprimantes(&m_imprimantes);
    m_ctx = std::make_unique<TContexteTest>(m_base->connexion());
}

// Objects a page scheduled with `deleteLater` are destroyed first, while the context and doubles
// still exist. Teardown then runs in the reverse order of `init()`: context, printer hook,
// doubles.
void TestPagesModules::cleanup() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_ctx.reset();
    Plateforme::definirImprimantes(nullptr);
    m_doubles.reset();
}

// The database goes last, after every per-test context built on its connection is gone.
void TestPagesModules::cleanupTestCase() {
    m_base.reset();
}

// --- External modules --------------------------------------------------------------------

void TestPagesModules::imprimantesDuSysteme() {
    // The real list, as Qt's print support gives it on this machine.
    TImprimantesQt systeme;
    // The Qt-backed list returns exactly what Qt's print support reports.
    QCOMPARE(systeme.noms(), QPrinterInfo::availablePrinterNames());
    // With no printer list installed, `Installer()` puts the system list in place.
    Plateforme::definirImprimantes(nullptr);
    TImprimantesQt::Installer();
    QCOMPARE(Plateforme::imprimantes().noms(), QPrinterInfo::availablePrinterNames());
    // The double is put back so that later steps and `cleanup()` see the test list again.
    Plateforme::definirImprimantes(&m_imprimantes);
    QCOMPARE(Plateforme::imprimantes().noms(), m_imprimantes.liste);
}

// Maps a stored `PdfProducer` value to the combo index expected on opening. No value gives 0.
// Values 2 and 3 map straight to indices. Both 7, past the four entries, and -1 give -1, meaning
// no selection.
void TestPagesModules::pdfProducer_data() {
    QTest::addColumn<QVariant>("stocke");
    QTest::addColumn<int>("index");
    QTest::newRow("absent") << QVariant() << 0;
    QTest::newRow("PDF Creator") << QVariant(2) << 2;
    QTest::newRow("Bullzip") << QVariant(3) << 3;
    QTest::newRow("7, hors de la liste") << QVariant(7) << -1;
    QTest::newRow("-1, aucun choix") << QVariant(-1) << -1;
}

// A row with an invalid variant writes nothing, so it tests a missing value. After `Valider()` the
// stored value equals the shown index, so an out-of-range 7 is written back as -1.
void TestPagesModules::pdfProducer() {
    QFETCH(QVariant, stocke);
    QFETCH(int, index);
    if (stocke.isValid())
        registre().definirEntier(Ruche::Local, kStation, QStringLiteral("PdfProducer"),
                                 stocke.toInt());
    auto page = ouvrir<TfOptModuleExt>();
    QCOMPARE(entrees(page->cbProductionPDF),
             (QStringList{
                 QStringLiteral("aucun système installé"), QStringLiteral("Acrobat Distiller (tm)"),
                 QStringLiteral("PDF Creator (tm)"), QStringLiteral("Bullzip / BioPDF (tm)")}));
    QCOMPARE(page->cbProductionPDF->currentIndex(), index);
    // Opening a page must not count as a change, so apply starts disabled.
    QVERIFY(!page->bExAppliquer->isEnabled());
    page->Valider();
    QVERIFY(messages().erreurs.isEmpty());
    QCOMPARE(station(QStringLiteral("PdfProducer")), QVariant(qint32(index)));
}

// The stored "hp laserjet" selects index 2 rather than the "HP LaserJet" at index 1, so the match
// is case-sensitive. An exact match keeps the missing-printer warning hidden.
void TestPagesModules::imprimanteExacte() {
    registre().definirChaine(Ruche::Local, kStation, QStringLiteral("PdfPrinter"),
                             QStringLiteral("hp laserjet"));
    auto page = ouvrir<TfOptModuleExt>();
    QCOMPARE(entrees(page->cbPdfPrinter),
             (QStringList{QString(), QStringLiteral("HP LaserJet"), QStringLiteral("hp laserjet"),
                          QStringLiteral("PDF")}));
    // The two printers differing only in case are told apart.
    QCOMPARE(page->cbPdfPrinter->currentIndex(), 2);
    QVERIFY(!page->lImprimanteDisparue->isVisible());
}

// A stored printer that is no longer installed leaves the empty entry selected. The page shows an
// inline warning naming the printer instead of a message box, and applying stores an empty name.
void TestPagesModules::imprimanteDisparue() {
    registre().definirChaine(Ruche::Local, kStation, QStringLiteral("PdfPrinter"),
                             QStringLiteral("Ancienne imprimante"));
    auto page = ouvrir<TfOptModuleExt>();
    QCOMPARE(page->cbPdfPrinter->currentIndex(), 0);
    QVERIFY(page->lImprimanteDisparue->isVisible());
    QCOMPARE(page->lImprimanteDisparue->text(),
             QStringLiteral("L'imprimante « Ancienne imprimante » choisie pour la production de "
                            "PDF n'est plus installée sur cette station. Choisissez une autre "
                            "imprimante : sinon, aucune imprimante ne sera enregistrée."));
    QVERIFY(messages().textes().isEmpty());
    QVERIFY(page->grab().save(QStringLiteral(TAVADMIN_CAPTURES "/TfOptModuleExt-disparue.png")));
    page->Valider();
    QCOMPARE(station(QStringLiteral("PdfPrinter")), QVariant(QString()));
}

// `setCurrentIndex` does not emit `activated` (Qt emits it only on user interaction), so the test
// emits it itself to count as a user choice, which enables apply. Index 3 of the printer combo is
// "PDF" because of the leading empty entry. A checked `chkReference` is stored as the 32-bit
// integer -1, and a successful apply disables the button again.
void TestPagesModules::modulesAppliquer() {
    auto page = ouvrir<TfOptModuleExt>();
    QVERIFY(!page->chkReference->isChecked());
    page->cbProductionPDF->setCurrentIndex(1);
    Q_EMIT page->cbProductionPDF->activated(1);
    QVERIFY(page->bExAppliquer->isEnabled());
    page->cbPdfPrinter->setCurrentIndex(3);
    Q_EMIT page->cbPdfPrinter->activated(3);
    page->chkReference->click();
    page->bExAppliquer->click();
    QVERIFY(messages().erreurs.isEmpty());
    QVERIFY(!page->bExAppliquer->isEnabled());
    QCOMPARE(station(QStringLiteral("PdfProducer")), QVariant(qint32(1)));
    QCOMPARE(station(QStringLiteral("PdfPrinter")), QVariant(QStringLiteral("PDF")));
    QCOMPARE(station(QStringLiteral("INTERF_REFERENCE")), QVariant(qint32(-1)));
}

// The loop accepts errors only from `TCLocaleOption.Charger`, and it also passes when there is
// none. Messages are cleared before applying so that only errors from the apply are checked. An
// untouched PDF combo is stored as 0.
void TestPagesModules::modulesStationNeuve() {
    // No options key yet on this station: the page opens on the defaults and its first apply
    // makes the key.
    registre().vider();
    auto page = ouvrir<TfOptModuleExt>();
    for (const DemandeErreur& e : std::as_const(messages().erreurs))
        QCOMPARE(e.emplacement, QStringLiteral("TCLocaleOption.Charger"));
    QCOMPARE(page->cbProductionPDF->currentIndex(), 0);
    QCOMPARE(page->cbPdfPrinter->currentIndex(), 0);
    QVERIFY(!page->chkReference->isChecked());
    messages().vider();
    page->chkReference->click();
    page->bExAppliquer->click();
    QVERIFY(messages().erreurs.isEmpty());
    QCOMPARE(station(QStringLiteral("INTERF_REFERENCE")), QVariant(qint32(-1)));
    QCOMPARE(station(QStringLiteral("PdfProducer")), QVariant(qint32(0)));
}

// --- Document associations ---------------------------------------------------------------

void TestPagesModules::decouperExtensions_data() {
    QTest::addColumn<QString>("valeur");
    QTest::addColumn<QStringList>("attendu");
    QTest::newRow("simple") << "doc|pdf" << QStringList{"doc", "pdf"};
    QTest::newRow("vide") << "" << QStringList{};
    QTest::newRow("blancs et vides") << " tif || |jpg | " << QStringList{"tif", "jpg"};
    QTest::newRow("doublons") << "tif|jpg|tif|TIF" << QStringList{"tif", "jpg", "TIF"};
    QTest::newRow("seulement des séparateurs") << "|||" << QStringList{};
}

// Joining the cleaned list with '|' must give back the stored form, so split and join round-trip.
// An empty list joins to an empty string.
void TestPagesModules::decouperExtensions() {
    QFETCH(QString, valeur);
    QFETCH(QStringList, attendu);
    QCOMPARE(TCAssociationsGed::DecouperExtensions(valeur), attendu);
    QCOMPARE(TCAssociationsGed::JoindreExtensions(attendu), attendu.join(QLatin1Char('|')));
}

// Loading is checked from several sources. The ini gives the associations in file order with their
// programs. A drawing list holding blanks and a duplicate is cleaned to tif and jpg. A missing
// Windows list and an all-blank ignore list both fall back to their defaults. A non-empty
// `AutoGedPath` checks `chkGedAuto` and enables the three controls that depend on it.
void TestPagesModules::gedChargement() {
    m_doubles->profils.definir(kIni, kSection, QStringLiteral("pdf"),
                               QStringLiteral("/usr/bin/evince"));
    m_doubles->profils.definir(kIni, kSection, QStringLiteral("tif"),
                               QStringLiteral("/opt/images/voir"));
    registre().definirChaine(Ruche::Utilisateur, kUtilisateur, QStringLiteral("GedSalvioDrawExt"),
                             QStringLiteral("tif| |jpg||tif"));
    registre().definirChaine(Ruche::Utilisateur, kUtilisateur, QStringLiteral("GedIgnoreExt"),
                             QStringLiteral("   "));
    registre().definirEntier(Ruche::Utilisateur, kUtilisateur, QStringLiteral("TpsAttenteGED"), 12);
    registre().definirChaine(Ruche::Local, kStation, QStringLiteral("AutoGedPath"),
                             QStringLiteral("/srv/echographie"));
    auto page = ouvrir<TfOptAssociationGed>();
    QVERIFY2(messages().erreurs.isEmpty(), qPrintable(messages().erreurs.value(0).texte));
    QCOMPARE(TextesColonne(page->lv), (QStringList{"pdf", "tif"}));
    QCOMPARE(TextesColonne(page->lv, 1), (QStringList{"/usr/bin/evince", "/opt/images/voir"}));
    QCOMPARE(TextesColonne(page->lvSalvioDraw), (QStringList{"tif", "jpg"}));
    QCOMPARE(TextesColonne(page->lvWindows), (QStringList{"doc", "pdf"}));
    QCOMPARE(TextesColonne(page->lvIgnore), (QStringList{"avi", "mpeg", "mpg"}));
    QCOMPARE(page->zTpsAttenteGED->value(), 12);
    QVERIFY(page->chkGedAuto->isChecked());
    QCOMPARE(page->zGedAutoPath->text(), QStringLiteral("/srv/echographie"));
    QVERIFY(page->zGedAutoPath->isEnabled());
    QVERIFY(page->bGedAutoSelect->isEnabled());
    QVERIFY(page->chkGedMultiSelect->isEnabled());
    QVERIFY(!page->bExAppliquer->isEnabled());
    QVERIFY(page->grab().save(QStringLiteral(TAVADMIN_CAPTURES "/TfOptAssociationGed-charge.png")));
    // Applied untouched: the cleaned list is what is stored; the file is not rewritten.
    const int ecritures = m_doubles->profils.nombreEcritures;
    page->Valider();
    QCOMPARE(m_doubles->profils.nombreEcritures, ecritures);
    QCOMPARE(utilisateur(QStringLiteral("GedSalvioDrawExt")), QVariant(QStringLiteral("tif|jpg")));
    QCOMPARE(utilisateur(QStringLiteral("GedWindowsExt")), QVariant(QStringLiteral("doc|pdf")));
    QCOMPARE(utilisateur(QStringLiteral("GedIgnoreExt")), QVariant(QStringLiteral("avi|mpeg|mpg")));
    QCOMPARE(utilisateur(QStringLiteral("TpsAttenteGED")), QVariant(qint32(12)));
    QCOMPARE(station(QStringLiteral("AutoGedPath")), QVariant(QStringLiteral("/srv/echographie")));
}

// The default drawing list has five entries. Each pass queues one "Oui" for the confirmation and
// reselects row 0, since deleting removes the current row. The first confirmation names "tif" and
// uses yes/no buttons with the second as default. An empty list is stored as an empty string, and
// reopening the page shows the five defaults again.
void TestPagesModules::gedListeVideeRevientAuDefaut() {
    auto page = ouvrir<TfOptAssociationGed>();
    QCOMPARE(TextesColonne(page->lvSalvioDraw), (QStringList{"tif", "tiff", "jpg", "jpeg", "bmp"}));
    for (int i = 0; i < 5; ++i) {
        messages().reponses.enqueue(MsgResultat::Oui);
        choisir(page->lvSalvioDraw, 0);
        page->BitBtn4->click();
    }
    QCOMPARE(page->lvSalvioDraw->topLevelItemCount(), 0);
    QCOMPARE(messages().messages.first().texte,
             QStringLiteral("Voulez-vous réellement supprimer l'extension \"tif\" ?"));
    QCOMPARE(messages().messages.first().drapeaux,
             MsgFlag::OuiNon | MsgFlag::Defaut2 | MsgFlag::Question);
    QVERIFY(page->bExAppliquer->isEnabled());
    page->bExAppliquer->click();
    QCOMPARE(utilisateur(QStringLiteral("GedSalvioDrawExt")), QVariant(QString()));
    page.reset();
    page = ouvrir<TfOptAssociationGed>();
    QCOMPARE(TextesColonne(page->lvSalvioDraw), (QStringList{"tif", "tiff", "jpg", "jpeg", "bmp"}));
}

// Each row gives the typed answer, the ignore list expected afterwards, the expected message and
// its title. "pdf" is refused because the Windows list holds it, and "avi" because the same list
// does. "PDF" is accepted, so the check across lists is case-sensitive. Surrounding blanks are
// trimmed, an all-blank answer is silently dropped, and '|' is refused because it separates stored
// extensions.
void TestPagesModules::gedAjoutExtension_data() {
    QTest::addColumn<QString>("reponse");
    QTest::addColumn<QStringList>("ignorees");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("titre");
    const QString defini = TfOptAssociationGed::TexteExtensionDefinie;
    const QString controle = TfOptAssociationGed::TitreControleExtensions;
    QTest::newRow("déjà dans la liste système")
        << "pdf" << QStringList{"avi", "mpeg", "mpg"} << defini << controle;
    QTest::newRow("déjà dans la même liste")
        << "avi" << QStringList{"avi", "mpeg", "mpg"} << defini << controle;
    QTest::newRow("majuscules acceptées")
        << "PDF" << QStringList{"avi", "mpeg", "mpg", "PDF"} << QString() << QString();
    QTest::newRow("blancs autour retirés")
        << "  wav " << QStringList{"avi", "mpeg", "mpg", "wav"} << QString() << QString();
    QTest::newRow("blanc ignoré") << "   " << QStringList{"avi", "mpeg", "mpg"} << QString()
                                  << QString();
    QTest::newRow("séparateur refusé")
        << "a|b" << QStringList{"avi", "mpeg", "mpg"}
        << "Insertion/Modification impossible : une extension ne peut pas contenir le caractère "
           "« | »."
        << controle;
}

// One queued input answers the single prompt that `BitBtn2` opens for the ignore list. Apply
// becomes enabled only when an extension was actually added, that is when the list grew to four.
void TestPagesModules::gedAjoutExtension() {
    QFETCH(QString, reponse);
    QFETCH(QStringList, ignorees);
    QFETCH(QString, message);
    QFETCH(QString, titre);
    auto page = ouvrir<TfOptAssociationGed>();
    messages().saisies.enqueue({1, reponse});
    page->BitBtn2->click();
    QCOMPARE(messages().invites.size(), 1);
    QCOMPARE(messages().invites.first().titre, QStringLiteral("Demande"));
    QCOMPARE(messages().invites.first().invite,
             QStringLiteral("Veuillez saisir l'extension à insérer (sans point) :"));
    QCOMPARE(TextesColonne(page->lvIgnore), ignorees);
    QCOMPARE(messages().textes().join(QLatin1Char('/')), message);
    if (!message.isEmpty())
        QCOMPARE(messages().messages.first().titre, titre);
    QCOMPARE(page->bExAppliquer->isEnabled(), ignorees.size() == 4);
}

// `BitBtn6` renames the current Windows row, and its prompt is prefilled with the current name.
// The second rename still acts on row 0, now "docx", and is refused because "tif" is in the
// default drawing list. `BitBtn7` asks before deleting, and the queued "Non" keeps the row.
void TestPagesModules::gedModifierSupprimerExtension() {
    auto page = ouvrir<TfOptAssociationGed>();
    choisir(page->lvWindows, 0);
    messages().saisies.enqueue({1, QStringLiteral("docx")});
    page->BitBtn6->click();
    QCOMPARE(messages().invites.first().invite,
             QStringLiteral("Veuillez saisir le nouveau nom de l'extension (sans point) :"));
    QCOMPARE(messages().invites.first().texteInitial, QStringLiteral("doc"));
    QCOMPARE(TextesColonne(page->lvWindows), (QStringList{"docx", "pdf"}));
    // Renamed to a type of another list: refused.
    messages().saisies.enqueue({1, QStringLiteral("tif")});
    page->BitBtn6->click();
    QCOMPARE(messages().textes(), QStringList{TfOptAssociationGed::TexteExtensionDefinie});
    QCOMPARE(TextesColonne(page->lvWindows), (QStringList{"docx", "pdf"}));
    // Deletion answered "Non" keeps the row.
    messages().vider();
    choisir(page->lvWindows, 1);
    messages().reponses.enqueue(MsgResultat::Non);
    page->BitBtn7->click();
    QCOMPARE(messages().textes(),
             QStringList{QStringLiteral("Voulez-vous réellement supprimer l'extension \"pdf\" ?")});
    QCOMPARE(TextesColonne(page->lvWindows), (QStringList{"docx", "pdf"}));
    page->bExAppliquer->click();
    QCOMPARE(utilisateur(QStringLiteral("GedWindowsExt")), QVariant(QStringLiteral("docx|pdf")));
}

// The stored path checks the box on opening, and the click unchecks it. Applying stores an empty
// `AutoGedPath` even though the field still shows the old path. Reopening with an empty path
// leaves the box unchecked and the field empty.
void TestPagesModules::gedDecocherIntegration() {
    registre().definirChaine(Ruche::Local, kStation, QStringLiteral("AutoGedPath"),
                             QStringLiteral("/srv/echographie"));
    auto page = ouvrir<TfOptAssociationGed>();
    page->chkGedAuto->click();
    QVERIFY(!page->zGedAutoPath->isEnabled());
    QVERIFY(!page->bGedAutoSelect->isEnabled());
    QVERIFY(!page->chkGedMultiSelect->isEnabled());
    page->bExAppliquer->click();
    QVERIFY(messages().erreurs.isEmpty());
    QCOMPARE(station(QStringLiteral("AutoGedPath")), QVariant(QString()));
    QCOMPARE(page->zGedAutoPath->text(), QStringLiteral("/srv/echographie"));
    page.reset();
    page = ouvrir<TfOptAssociationGed>();
    QVERIFY(!page->chkGedAuto->isChecked());
    QVERIFY(page->zGedAutoPath->text().isEmpty());
}

// With no stored path the box starts unchecked and the folder button disabled. The
// `choisirDossier` hook replaces the real folder dialog with a fixed answer, which is copied into
// the field and stored on apply.
void TestPagesModules::gedChoixDossier() {
    auto page = ouvrir<TfOptAssociationGed>();
    QVERIFY(!page->bGedAutoSelect->isEnabled());
    page->chkGedAuto->click();
    QVERIFY(page->bGedAutoSelect->isEnabled());
    page->choisirDossier = [](QWidget*, const QString&) { return QStringLiteral("/srv/ged/auto"); };
    page->bGedAutoSelect->click();
    QCOMPARE(page->zGedAutoPath->text(), QStringLiteral("/srv/ged/auto"));
    page->bExAppliquer->click();
    QCOMPARE(station(QStringLiteral("AutoGedPath")), QVariant(QStringLiteral("/srv/ged/auto")));
}

// A `CNX` key is set in the same ini to check that rewriting the associations leaves other
// sections intact. The `executerDialogue` hook fills the dialog instead of showing it. Adding
// opens it with an empty extension, while modifying keeps the extension and changes only the
// program. The blanks around " /usr/bin/lowriter " are trimmed, and the new row comes after the
// existing one.
void TestPagesModules::gedAssociations() {
    m_doubles->profils.definir(kIni, QStringLiteral("CNX"), QStringLiteral("Host"),
                               QStringLiteral("serveur"));
    m_doubles->profils.definir(kIni, kSection, QStringLiteral("pdf"),
                               QStringLiteral("/usr/bin/evince"));
    auto page = ouvrir<TfOptAssociationGed>();
    page->executerDialogue = [](TfAssociationGed& d) {
        if (d.zExtension->text().isEmpty()) {
            d.zExtension->setText(QStringLiteral("odt"));
            d.zApplication->setText(QStringLiteral("  /usr/bin/lowriter "));
        } else {
            d.zApplication->setText(QStringLiteral("/usr/bin/okular"));
        }
        d.bOk->click();
        return d.result();
    };
    page->bAjouter->click();
    choisir(page->lv, 0);
    page->bModifier->click();
    QCOMPARE(TextesColonne(page->lv), (QStringList{"pdf", "odt"}));
    QCOMPARE(TextesColonne(page->lv, 1), (QStringList{"/usr/bin/okular", "/usr/bin/lowriter"}));
    // A cancelled dialog changes nothing.
    page->executerDialogue = [](TfAssociationGed& d) {
        d.zExtension->setText(QStringLiteral("xxx"));
        d.bCancel->click();
        return d.result();
    };
    page->bAjouter->click();
    QCOMPARE(page->lv->topLevelItemCount(), 2);
    page->bExAppliquer->click();
    QVERIFY(messages().erreurs.isEmpty());
    QCOMPARE(m_doubles->profils.cles(kIni, kSection), (QStringList{"pdf", "odt"}));
    QCOMPARE(m_doubles->profils.lire(kIni, kSection, QStringLiteral("odt"), QString()),
             QStringLiteral("/usr/bin/lowriter"));
    QCOMPARE(
        m_doubles->profils.lire(kIni, QStringLiteral("CNX"), QStringLiteral("Host"), QString()),
        QStringLiteral("serveur"));
}

// "PDF" clashes with the stored "pdf", so associations are compared without regard to case, unlike
// the extension lists. The message repeats the type as typed, and the refused add leaves apply
// disabled.
void TestPagesModules::gedAssociationEnDouble() {
    m_doubles->profils.definir(kIni, kSection, QStringLiteral("pdf"),
                               QStringLiteral("/usr/bin/evince"));
    auto page = ouvrir<TfOptAssociationGed>();
    page->executerDialogue = [](TfAssociationGed& d) {
        d.zExtension->setText(QStringLiteral("PDF"));
        d.zApplication->setText(QStringLiteral("/usr/bin/okular"));
        d.bOk->click();
        return d.result();
    };
    page->bAjouter->click();
    QCOMPARE(messages().textes(),
             QStringList{QStringLiteral("Une association est déjà définie pour les fichiers de "
                                        "type PDF.")});
    QCOMPARE(TextesColonne(page->lv), QStringList{"pdf"});
    QVERIFY(!page->bExAppliquer->isEnabled());
}

// Deleting the only association and applying leaves the section with no keys.
void TestPagesModules::gedSupprimerSeuleAssociation() {
    m_doubles->profils.definir(kIni, kSection, QStringLiteral("pdf"),
                               QStringLiteral("/usr/bin/evince"));
    auto page = ouvrir<TfOptAssociationGed>();
    choisir(page->lv, 0);
    messages().reponses.enqueue(MsgResultat::Oui);
    page->BitBtn1->click();
    QCOMPARE(messages().textes(),
             QStringList{QStringLiteral("Voulez-vous réellement supprimer l'association des "
                                        "fichiers de type pdf ?")});
    QCOMPARE(messages().messages.first().drapeaux,
             MsgFlag::OuiNon | MsgFlag::Defaut2 | MsgFlag::Question);
    QCOMPARE(page->lv->topLevelItemCount(), 0);
    page->bExAppliquer->click();
    QVERIFY(messages().erreurs.isEmpty());
    QCOMPARE(m_doubles->profils.cles(kIni, kSection), QStringList());
}

// A real file-backed profile rooted in a temporary folder replaces the double for this test.
// Making a folder with the ini's name makes reading fail. The one load error ends with the path
// and the reason, and the add button and list are disabled so the associations cannot be edited.
void TestPagesModules::gedIniIllisible() {
    QTemporaryDir windows;
    TProfilPriveFichiers fichiers(windows.path());
    Plateforme::definirProfils(&fichiers);
    // A folder where the file should be: it cannot be read.
    QVERIFY(QDir(windows.path()).mkdir(kIni));
    auto page = ouvrir<TfOptAssociationGed>();
    QCOMPARE(messages().erreurs.size(), 1);
    QCOMPARE(messages().erreurs.first().emplacement, QStringLiteral("TfOptAssociationGed.Charger"));
    QVERIFY2(messages().erreurs.first().texte.endsWith(
                 QStringLiteral("Erreur au chargement des associations du fichier ") +
                 windows.path() +
                 QStringLiteral("/taravel.ini.\r\nCes associations ne seront "
                                "pas modifiées.\r\nmessage : Le fichier ") +
                 windows.path() +
                 QStringLiteral("/taravel.ini ne peut pas être lu : c'est un "
                                "dossier.")),
             qPrintable(messages().erreurs.first().texte));
    QVERIFY(!page->bAjouter->isEnabled());
    QVERIFY(!page->lv->isEnabled());
    // The other settings are still applied.
    messages().vider();
    page->zTpsAttenteGED->setValue(45);
    page->bExAppliquer->click();
    QVERIFY(messages().erreurs.isEmpty());
    QCOMPARE(utilisateur(QStringLiteral("TpsAttenteGED")), QVariant(qint32(45)));
    QVERIFY(QFileInfo(windows.filePath(kIni)).isDir());
    Plateforme::definirProfils(&m_doubles->profils);
}

void TestPagesModules::gedIniTexteIncorrect() {
    QTemporaryDir windows;
    TProfilPriveFichiers fichiers(windows.path());
    Plateforme::definirProfils(&fichiers);
    // UTF-8 holding characters that Windows-1252 lacks: rewritten in the code page, the file
    // would lose them, so it is read but never rewritten.
    const QByteArray octets = QStringLiteral("[CNX]\r\nHost=serveur\r\n[GEDASSO]\r\n"
                                             "pdf=/opt/文書/voir\r\n")
                                  .toUtf8();
    {
        QFile f(windows.filePath(kIni));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(octets);
    }
    // The file loads without error and shows the program path with its non-Latin characters. After
    // a deletion, applying raises one error and keeps apply enabled because the change is unsaved.
    // The file's bytes stay exactly as written.
    auto page = ouvrir<TfOptAssociationGed>();
    QVERIFY(messages().erreurs.isEmpty());
    QCOMPARE(TextesColonne(page->lv), QStringList{"pdf"});
    QCOMPARE(TextesColonne(page->lv, 1), QStringList{QStringLiteral("/opt/文書/voir")});
    choisir(page->lv, 0);
    messages().reponses.enqueue(MsgResultat::Oui);
    page->BitBtn1->click();
    messages().vider();
    page->bExAppliquer->click();
    QCOMPARE(messages().erreurs.size(), 1);
    QVERIFY2(messages().erreurs.first().texte.endsWith(
                 QStringLiteral("Le fichier ") + windows.filePath(kIni) +
                 QStringLiteral(" contient un texte incorrect ; il n'est pas modifié.")),
             qPrintable(messages().erreurs.first().texte));
    QVERIFY(page->bExAppliquer->isEnabled());
    QFile f(windows.filePath(kIni));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), octets);
    Plateforme::definirProfils(&m_doubles->profils);
}

// The deletion is made while the file is writable, and the profile is locked only before applying.
// The failed write gives one error, keeps apply enabled, and leaves both keys in place. The file
// is unlocked again before its keys are read.
void TestPagesModules::gedIniNonModifiable() {
    m_doubles->profils.definir(kIni, kSection, QStringLiteral("pdf"),
                               QStringLiteral("/usr/bin/evince"));
    m_doubles->profils.definir(kIni, kSection, QStringLiteral("tif"),
                               QStringLiteral("/opt/images/voir"));
    auto page = ouvrir<TfOptAssociationGed>();
    choisir(page->lv, 0);
    messages().reponses.enqueue(MsgResultat::Oui);
    page->BitBtn1->click();
    m_doubles->profils.rendreNonModifiable(kIni);
    messages().vider();
    page->bExAppliquer->click();
    QCOMPARE(messages().erreurs.size(), 1);
    QVERIFY(page->bExAppliquer->isEnabled());
    m_doubles->profils.rendreNonModifiable(kIni, false);
    QCOMPARE(m_doubles->profils.cles(kIni, kSection), (QStringList{"pdf", "tif"}));
}

// --- Association dialog ------------------------------------------------------------------

void TestPagesModules::dialogueExtensionCinqCaracteres() {
    // `keyClicks` types one character at a time, so the field's length cap and character filter
    // apply as they would for a user. Typing "abcdef" stops at five characters.
    TfAssociationGed d;
    d.show();
    QTest::keyClicks(d.zExtension, QStringLiteral("abcdef"));
    QCOMPARE(d.zExtension->text(), QStringLiteral("abcde"));
    d.zExtension->clear();
    // No dot, no separator, no blank: what the .ini key and the lists could not hold.
    QTest::keyClicks(d.zExtension, QStringLiteral(".p=d |f"));
    QCOMPARE(d.zExtension->text(), QStringLiteral("pdf"));
    QCOMPARE(d.windowTitle(), QStringLiteral("Association extension/application"));
    QVERIFY(d.grab().save(QStringLiteral(TAVADMIN_CAPTURES "/TfAssociationGed.png")));
}

// Both fields are required, and a program made only of blanks counts as empty.
void TestPagesModules::dialogueIncomplet_data() {
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("application");
    QTest::addColumn<bool>("accepte");
    QTest::newRow("vide") << ""
                          << "" << false;
    QTest::newRow("sans programme") << "pdf"
                                    << "   " << false;
    QTest::newRow("sans extension") << ""
                                    << "/usr/bin/evince" << false;
    QTest::newRow("complet") << "pdf"
                             << "/usr/bin/evince" << true;
}

// The dialog is never shown; clicking `bOk` alone sets its result. An incomplete entry stays not
// accepted and raises only `TexteIncomplet`.
void TestPagesModules::dialogueIncomplet() {
    QFETCH(QString, extension);
    QFETCH(QString, application);
    QFETCH(bool, accepte);
    TfAssociationGed d;
    d.zExtension->setText(extension);
    d.zApplication->setText(application);
    d.bOk->click();
    QCOMPARE(d.result() == QDialog::Accepted, accepte);
    QCOMPARE(messages().textes(),
             accepte ? QStringList() : QStringList{TfAssociationGed::TexteIncomplet});
}

// The `choisirProgramme` hook stands in for the file dialog. An empty return, as on cancel, keeps
// the previous program, while a path replaces it.
void TestPagesModules::dialogueChoixProgramme() {
    TfAssociationGed d;
    d.zApplication->setText(QStringLiteral("/ancien"));
    d.choisirProgramme = [](QWidget*) { return QString(); };
    d.bSelectFile->click();
    QCOMPARE(d.zApplication->text(), QStringLiteral("/ancien"));
    d.choisirProgramme = [](QWidget*) { return QStringLiteral("/usr/bin/gimp"); };
    d.bSelectFile->click();
    QCOMPARE(d.zApplication->text(), QStringLiteral("/usr/bin/gimp"));
}

// `QTEST_MAIN` runs with a full application object, which the widget pages need.
QTEST_MAIN(TestPagesModules)
#include "tst_pagesmodules.moc"
