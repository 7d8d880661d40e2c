/*
 * Exercises the main window's navigation bar with Qt Test. Each test builds a TfMain over a
 * navigation table whose factories are replaced by test pages, clicks bar buttons, and checks the
 * page shown, the window caption, the scripted messages and what the platform doubles recorded.
 * init rebuilds the shared fixtures before every test and data row: platform doubles, test
 * context, table, journal and queued answers. cleanup tears them down in a fixed order. The test
 * pages append to a static journal whenever one is created, validated or asked for help, so most
 * tests compare that journal with an expected list of steps. Hooks on the window answer the
 * supervisor prompt from m_reponsesSuperviseur, and repondreElevation queues a timer that inspects
 * and answers the elevation dialog.
 */
#include "app/Main.h"
#include "app/Navigation.h"
#include "core/Application.h"
#include "core/CAppNames.h"
#include "core/CConnexion.h"
#include "support/ContexteTest.h"
#include "support/DoublesPlateforme.h"
#include "support/ServiceMessagesScripte.h"
#include "ui/OptGenericForm.h"
#include "ui/UACWarning.h"
#include "users/CJetonRelance.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBox>
#include <QToolButton>
#include <QtTest>

namespace {
// Expected message texts are compared verbatim with what the scripted message service records, so
// spelling, spacing and line breaks must match what the window sends.
const QString kMotPasse =
    QStringLiteral("Il faut le mode de passe Superviseur pour accédé à cette fonction");
const QString kNonImplementee = QStringLiteral("Cette fontion n'est pas implémentée !");
const QString kQuestion =
    QStringLiteral("Le paramétrage a été modifié.\r\nVoulez-vous sauver les modifications ? ");
// Expected body of the elevation dialog, line breaks included, as read back from its text field.
const QString kTexteUAC = QStringLiteral(
    "Pour pouvoir modifier ces paramètres, Vurizev doit être relancé avec des droits plus \n"
    "élevés.\n"
    "Windows va vous demander de confirmer votre accord.\n"
    "\n"
    "TavAdmin sera alors relancé et vous pourrez accéder à ces modules.");

// What the test pages did, in order ("Créer A", "Valider A", "Aide F").
QStringList& journal() {
    // A function-local static lets every factory lambda and page append without a reference to the
    // test object; init clears it, so it holds the steps of one test only.
    static QStringList j;
    return j;
}

// Base test page: it logs its validation and clears the modified flag, so a later page change sees
// nothing unsaved. The context argument only matches the factory signature and is unused.
class TfOptEssai : public TfOptGenericForm {
    Q_OBJECT
public:
    TfOptEssai(TContexte&, QWidget* proprietaire) : TfOptGenericForm(proprietaire) {}
    // Set by the factory; it names the page in journal entries, e.g. "Valider A".
    QString nom;
    void Valider() override {
        journal() << QStringLiteral("Valider ") + nom;
        SetModifie(false);
    }
};

// Distinct subclasses give distinct metaObject class names, so a test can tell which table entry
// produced the page shown.
class TfOptEssaiB : public TfOptEssai {
    Q_OBJECT
public:
    using TfOptEssai::TfOptEssai;
};

class TfOptEssaiC : public TfOptEssai {
    Q_OBJECT
public:
    using TfOptEssai::TfOptEssai;
};

// Like the telephone page: its own help context, and F1 answered by the page.
class TfOptEssaiF1 : public TfOptEssai {
    Q_OBJECT
public:
    // Tag 13 is the help context that the toucheF1 row for this page expects the help double to
    // receive.
    TfOptEssaiF1(TContexte& contexte, QWidget* proprietaire) : TfOptEssai(contexte, proprietaire) {
        SetTag(13);
        SetGereF1(true);
    }

protected:
    // Logs before delegating to the base handler, so the journal shows "Aide F" and the base
    // handler still runs.
    void AideF1() override {
        journal() << QStringLiteral("Aide ") + nom;
        TfOptEssai::AideF1();
    }
};

// Each call of the returned factory logs "Créer <nom>", builds T with the given owner, then names
// and titles it. A Tag is set only when tag is non-zero, so the default 0 keeps the page's own
// Tag, such as 13 for TfOptEssaiF1. The lambda captures by value and so outlives the arguments.
template <class T> TFabriquePage fabrique(const QString& nom, const QString& titre, int tag = 0) {
    return [=](TContexte& contexte, QWidget* proprietaire) -> TfOptGenericForm* {
        journal() << QStringLiteral("Créer ") + nom;
        auto* page = new T(contexte, proprietaire);
        page->nom = nom;
        page->setWindowTitle(titre);
        if (tag)
            page->SetTag(tag);
        return page;
    };
}

// Null when no page is shown or the shown page is not a test page, so tests use it both to fetch
// the page and to check that one exists.
TfOptEssai* essai(const TfMain& f) {
    return qobject_cast<TfOptEssai*>(f.PageAffichee());
}
} // namespace

class TestNavigation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void barre_data();
    void barre();
    void barreActiveeEnFinDeDemarrage();
    void placementDeLaPage();
    void legende_data();
    void legende();
    void memeBoutonNeFaitRien();
    void autrePageDeBarre_data();
    void autrePageDeBarre();
    void changementDePage_data();
    void changementDePage();
    void pageFermeeParElleMeme_data();
    void pageFermeeParElleMeme();
    void nonImplementee();

    void superviseurDemandeUneFois();
    void superviseurRefuse();

    void elevation_data();
    void elevation();
    void stationEnPlace_data();
    void stationEnPlace();
    void relanceEchouee();

    void toucheF1_data();
    void toucheF1();

private:
    std::unique_ptr<TfMain> fenetre();
    void cliquer(TfMain& f, int pageBarre, int bouton);
    // Answers the elevation dialog when it shows, and keeps what it showed.
    void repondreElevation(bool continuer);

    std::unique_ptr<TDoublesPlateforme> m_doubles;
    // Answers taken in order by the supervisor hook; once empty, the hook refuses.
    QList<bool> m_reponsesSuperviseur;
    // Mode passed to each supervisor prompt, in call order, so tests can count how often the
    // password was asked.
    QList<int> m_modesSuperviseur;
    // What repondreElevation saw: title, text and both button labels, or "aucun dialogue" when no
    // elevation dialog was modal.
    QStringList m_dialogueUAC;
    // Owner of the test's pending answers: they go with the test.
    std::unique_ptr<QObject> m_contexte;
    // The navigation table of the test: its own pages on a few buttons.
    QList<TEntreeNavigation> m_table;
    // Token argument returned by the argumentJetonRelance hook; empty unless a test sets it.
    QString m_jeton;
    // The page the button opens; the class tells the main window that the page is already shown.
    void definirPage(int pageBarre, int bouton, const TFabriquePage& fabrique,
                     const QMetaObject& classe);
    // These accessors go through m_ctx, so they are valid only between init and cleanup.
    TContexte& ctx() const { return m_ctx->contexte(); }
    TCConnexion& cnx() const { return ctx().Connexion(); }
    TServiceMessagesScripte& messages() const { return m_ctx->messages(); }
    // Test context owning the TContexte and the scripted message service; cleanup resets it only
    // after pending deferred deletions are delivered.
    std::unique_ptr<TContexteTest> m_ctx;
};

// Runs before every test function and every data row, so no state carries over from one row to the
// next.
void TestNavigation::init() {
    m_doubles = std::make_unique<TDoublesPlateforme>();
    LigneCommande::definir({});
    Application::reinitialiserArret();
    journal().clear();
    m_reponsesSuperviseur.clear();
    m_modesSuperviseur.clear();
    m_dialogueUAC.clear();
    m_contexte = std::make_unique<QObject>();
    m_ctx = std::make_unique<TContexteTest>();
    m_jeton.clear();

    // The real table keeps the bar's labels and positions, but every factory is cleared, so a
    // button given no test page has none; nonImplementee relies on this for button 2.1.
    m_table = TableNavigation();
    for (TEntreeNavigation& e : m_table)
        e.fabrique = nullptr;
    // Test pages: C at 0.0 and A at 0.3, S at 1.0, and F, G and B at 3.0, 3.3 and 3.8. B gets Tag
    // 41, which toucheF1 expects as its help context.
    definirPage(0, 0, fabrique<TfOptEssaiC>("C", "Déroulement Consultation"),
                TfOptEssaiC::staticMetaObject);
    definirPage(0, 3, fabrique<TfOptEssai>("A", "Préférences Personnelles"),
                TfOptEssai::staticMetaObject);
    definirPage(1, 0, fabrique<TfOptEssaiC>("S", "Sélection du traitement de texte"),
                TfOptEssaiC::staticMetaObject);
    definirPage(3, 0, fabrique<TfOptEssaiF1>("F", "Paramétrage des Types de Téléphones"),
                TfOptEssaiF1::staticMetaObject);
    definirPage(3, 3, fabrique<TfOptEssaiC>("G", "Gestion des Groupes d'Utilisateurs"),
                TfOptEssaiC::staticMetaObject);
    definirPage(3, 8, fabrique<TfOptEssaiB>("B", "Préférences Générales", 41),
                TfOptEssaiB::staticMetaObject);
}

// Finds the entry by position, then turns the const pointer returned by EntreeNavigation into an
// index of m_table to get a writable reference. A failed QVERIFY leaves only this helper; the
// calling test goes on, already marked failed.
void TestNavigation::definirPage(int pageBarre, int bouton, const TFabriquePage& fabrique,
                                 const QMetaObject& classe) {
    const TEntreeNavigation* e = EntreeNavigation(m_table, pageBarre, bouton);
    QVERIFY(e);
    TEntreeNavigation& entree = m_table[std::distance(std::as_const(m_table).data(), e)];
    entree.fabrique = fabrique;
    // Stored as the Latin-1 meta-object name, e.g. "TfOptEssaiC".
    entree.classe = QString::fromLatin1(classe.className());
}

void TestNavigation::cleanup() {
    // The termination that a relaunch queues would end every later dialog of this process:
    // it is dropped.
    QCoreApplication::removePostedEvents(qApp, QEvent::MetaCall);
    // m_contexte goes first, so elevation timers that never fired die with it. Deferred deletions
    // are then delivered while the test context still exists, before m_ctx is reset.
    m_contexte.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_ctx.reset();
    LigneCommande::definir({});
    Application::reinitialiserArret();
    // Platform doubles go last, after everything that could still call them.
    m_doubles.reset();
}

// A main window after its start-up: a user is identified and the bar is usable.
std::unique_ptr<TfMain> TestNavigation::fenetre() {
    auto f = std::make_unique<TfMain>(ctx(), &m_table);
    TfMain::Crochets& c = f->crochets;
    // Records the mode, fills a fixed password text and consumes one scripted answer. With none
    // left it returns false, which the window treats as a refusal.
    c.demanderMotPasseSuperviseur = [this](int mode, QString& texte) {
        m_modesSuperviseur << mode;
        texte = QStringLiteral("secret");
        return !m_reponsesSuperviseur.isEmpty() && m_reponsesSuperviseur.takeFirst();
    };
    // User code 7 reappears in the relaunch parameters as -user=7 (see elevation_data).
    c.codeUtilisateurCourant = [] { return 7; };
    c.argumentJetonRelance = [this] { return m_jeton; };
    // Signals of tStart are blocked so the start-up it would drive does not run; ActiverNavigation
    // then makes the bar usable directly.
    f->tStart->blockSignals(true);
    // A fixed size gives the page panel a real geometry for placementDeLaPage to compare.
    f->resize(1024, 768);
    f->show();
    f->ActiverNavigation();
    return f;
}

void TestNavigation::cliquer(TfMain& f, int pageBarre, int bouton) {
    // The bar page is shown first, because barre shows that a bar page has buttons only once it is
    // shown; a missing button fails the test with no click.
    f.nbMain->setCurrentIndex(pageBarre);
    QToolButton* b = f.BoutonNavigation(pageBarre, bouton);
    QVERIFY(b);
    b->click();
}

void TestNavigation::repondreElevation(bool continuer) {
    // The zero-delay timer fires inside the modal dialog's event loop, which the following click
    // starts, so the dialog is the active modal widget by then. It must be queued before that
    // click, and its parent is m_contexte, so cleanup discards a timer that never fired.
    QTimer::singleShot(0, m_contexte.get(), [this, continuer] {
        auto* d = qobject_cast<TfUACWarning*>(QApplication::activeModalWidget());
        if (!d) {
            m_dialogueUAC << QStringLiteral("aucun dialogue");
            return;
        }
        m_dialogueUAC << d->windowTitle() << d->mmInfo->toPlainText() << d->bContinuer->text()
                      << d->bAnnuler->text();
        // A failed check returns from the lambda before any button is clicked.
        QVERIFY(d->bContinuer->isDefault());
        QVERIFY(d->mmInfo->isReadOnly());
        QVERIFY(!(d->windowFlags() & Qt::WindowCloseButtonHint));
        (continuer ? d->bContinuer : d->bAnnuler)->click();
    });
}

// One row per bar button, named like "3.8 Préférences". The lists hold the labels in button order
// for the four bar pages, and their sizes 5, 4, 2 and 14 are the counts barre expects.
void TestNavigation::barre_data() {
    QTest::addColumn<int>("pageBarre");
    QTest::addColumn<int>("bouton");
    QTest::addColumn<QString>("libelle");
    const QStringList boutons[] = {
        {"Etapes Consultation", "Vue arborescente", "Recettes", "Préférences", "Sécurité"},
        {"Traitement de Texte", "Modules Externes", "Ged", "Autres"},
        {"Consultations Types", "Classes Antécédents"},
        {"Téléphones", "Champs personalisés", "Utilisateurs", "Groupes", "hPrim", "Références",
         "Recettes", "Courriers", "Préférences", "Liste Patient", "Passerelles", "Fusion Dossier",
         "Maintenance", "Historique"},
    };
    for (int p = 0; p < 4; ++p)
        for (int b = 0; b < boutons[p].size(); ++b)
            QTest::addRow("%d.%d %s", p, b, qPrintable(boutons[p][b])) << p << b << boutons[p][b];
}

void TestNavigation::barre() {
    QFETCH(int, pageBarre);
    QFETCH(int, bouton);
    QFETCH(QString, libelle);
    // Built without fenetre, so the bar can be checked before ActiverNavigation.
    TfMain f(ctx(), &m_table);
    // No bar page has buttons before a user is identified; then only the bar page shown has
    // them, and another gets them when shown.
    QCOMPARE(f.nbMain->widget(pageBarre)->findChildren<QToolButton*>().size(), 0);
    f.ActiverNavigation();
    QCOMPARE(f.nbMain->widget(pageBarre)->findChildren<QToolButton*>().size(),
             pageBarre == f.nbMain->currentIndex() ? QList<int>({5, 4, 2, 14})[pageBarre] : 0);
    f.nbMain->setCurrentIndex(pageBarre);
    const QList<QToolButton*> boutons = f.nbMain->widget(pageBarre)->findChildren<QToolButton*>();
    QCOMPARE(boutons.size(), QList<int>({5, 4, 2, 14})[pageBarre]);
    QToolButton* b = f.BoutonNavigation(pageBarre, bouton);
    QVERIFY(b);
    QVERIFY(boutons.contains(b));
    QVERIFY(!b->objectName().isEmpty());
    QCOMPARE(b->text(), libelle);
    QVERIFY(!b->icon().isNull());
    QVERIFY(b->iconSize().width() >= 32);
    QVERIFY(!b->isCheckable());
    // The label is also checked against a fresh TableNavigation; clearing factories in init left
    // the labels as they were.
    QCOMPARE(EntreeNavigation(TableNavigation(), pageBarre, bouton)->libelle, libelle);
}

// Clicks before ActiverNavigation must create no page and log nothing; after it, the same click
// opens page A and sets both current indices.
void TestNavigation::barreActiveeEnFinDeDemarrage() {
    TfMain f(ctx(), &m_table);
    f.tStart->blockSignals(true);
    f.show();
    cliquer(f, 0, 3);
    QVERIFY(!f.PageAffichee());
    QVERIFY(journal().isEmpty());
    f.ActiverNavigation();
    QVERIFY(f.nbMain->isEnabled());
    cliquer(f, 0, 3);
    QVERIFY(essai(f));
    QCOMPARE(f.IndexPageCourante(), 0);
    QCOMPARE(f.IndexBoutonCourant(), 3);
}

void TestNavigation::placementDeLaPage() {
    auto f = fenetre();
    f->pMain->setToolTip(QStringLiteral("Choisissez un module"));
    cliquer(*f, 0, 3);
    TfOptEssai* page = essai(*f);
    QVERIFY(page);
    QCOMPARE(page->parentWidget(), f->pMain);
    QVERIFY(!page->isWindow());
    QVERIFY(page->isVisible());
    QVERIFY(f->pMain->toolTip().isEmpty());
    // QTRY_COMPARE keeps polling, because the page may only reach the panel's full rect after
    // later events.
    QTRY_COMPARE(page->geometry(), f->pMain->rect());
    // Shown afresh: nothing modified yet.
    QVERIFY(!page->bExAppliquer->isEnabled());
}

// The caption wraps the page title in " ( ... )", so an empty title still yields the brackets with
// two spaces between them.
void TestNavigation::legende_data() {
    QTest::addColumn<QString>("titre");
    QTest::addColumn<QString>("legende");
    QTest::newRow("Préférences Générales") << "Préférences Générales"
                                           << "Administration Salvío ( Préférences Générales )";
    QTest::newRow("titre vide") << ""
                                << "Administration Salvío (  )";
}

// The caption is the one the page has once created.
void TestNavigation::legende() {
    QFETCH(QString, titre);
    QFETCH(QString, legende);
    // Button 1.3 gets a page only in this test, on top of init's table. -uacmode, as in
    // stationEnPlace, lets bar page 1 show its page in place.
    definirPage(1, 3, fabrique<TfOptEssai>("D", titre), TfOptEssai::staticMetaObject);
    LigneCommande::definir({QStringLiteral("-uacmode")});
    auto f = fenetre();
    cliquer(*f, 1, 3);
    QCOMPARE(f->windowTitle(), legende);
}

// The page keeps its unsaved state and is not asked to confirm.
void TestNavigation::memeBoutonNeFaitRien() {
    auto f = fenetre();
    cliquer(*f, 0, 3);
    QPointer<TfOptEssai> page = essai(*f);
    page->SetModifie(true);
    cliquer(*f, 0, 3);
    QCOMPARE(essai(*f), page.data());
    QVERIFY(page->Modifie());
    QVERIFY(messages().messages.isEmpty());
    // A single creation shows the second click neither rebuilt nor replaced the page.
    QCOMPARE(journal(), QStringList{"Créer A"});
}

void TestNavigation::autrePageDeBarre_data() {
    QTest::addColumn<int>("bouton");
    QTest::addColumn<QString>("classe");
    QTest::addColumn<QString>("legende");
    QTest::newRow("Préférences puis Préférences")
        << 8 << "TfOptEssaiB"
        << "Administration Salvío ( Préférences Générales )";
    QTest::newRow("même index de bouton")
        << 3 << "TfOptEssaiC"
        << "Administration Salvío ( Gestion des Groupes d'Utilisateurs )";
}

void TestNavigation::autrePageDeBarre() {
    QFETCH(int, bouton);
    QFETCH(QString, classe);
    QFETCH(QString, legende);
    // One answer is queued because bar-page-3 buttons ask for the supervisor password (see
    // superviseurDemandeUneFois). The row with button 3 checks that the same button index on
    // another bar page still counts as a change.
    m_reponsesSuperviseur << true;
    auto f = fenetre();
    cliquer(*f, 0, 3);
    QCOMPARE(f->windowTitle(),
             QStringLiteral("Administration Salvío ( Préférences Personnelles )"));
    QPointer<QWidget> avant = f->PageAffichee();
    cliquer(*f, 3, bouton);
    // The QPointer is null once the old page is destroyed, which shows it was replaced and not
    // just hidden.
    QVERIFY(!avant);
    QVERIFY(f->PageAffichee());
    QCOMPARE(QString::fromLatin1(f->PageAffichee()->metaObject()->className()), classe);
    QCOMPARE(f->windowTitle(), legende);
    QCOMPARE(f->IndexPageCourante(), 3);
    QCOMPARE(f->IndexBoutonCourant(), bouton);
}

// The page shown is asked to confirm its changes before it is replaced.
void TestNavigation::changementDePage_data() {
    QTest::addColumn<bool>("modifie");
    QTest::addColumn<int>("reponse");
    QTest::addColumn<QStringList>("attendus");
    QTest::addColumn<QStringList>("etapes");
    // reponse 0 queues nothing, because no question is expected. The row names tie 7 to "Non" and
    // 6 to "Oui", and only 6 leads to "Valider A".
    QTest::newRow("sans changement")
        << false << 0 << QStringList() << QStringList{"Créer A", "Créer C"};
    QTest::newRow("Non") << true << 7 << QStringList{kQuestion}
                         << QStringList{"Créer A", "Créer C"};
    QTest::newRow("Oui") << true << 6 << QStringList{kQuestion}
                         << QStringList{"Créer A", "Valider A", "Créer C"};
}

void TestNavigation::changementDePage() {
    QFETCH(bool, modifie);
    QFETCH(int, reponse);
    QFETCH(QStringList, attendus);
    QFETCH(QStringList, etapes);
    auto f = fenetre();
    cliquer(*f, 0, 3);
    QPointer<TfOptEssai> avant = essai(*f);
    avant->SetModifie(modifie);
    if (reponse)
        messages().reponses.enqueue(reponse);
    cliquer(*f, 0, 0);
    QCOMPARE(messages().textes(), attendus);
    QCOMPARE(journal(), etapes);
    // In all three rows the old page is destroyed, even when the answer drops its changes.
    QVERIFY(!avant);
    QCOMPARE(QString::fromLatin1(f->PageAffichee()->metaObject()->className()),
             QStringLiteral("TfOptEssaiC"));
}

void TestNavigation::pageFermeeParElleMeme_data() {
    QTest::addColumn<QString>("bouton");
    QTest::addColumn<QStringList>("etapes");
    // bExClose validates before closing, so "Valider A" is logged; bExCancel closes without
    // validating.
    QTest::newRow("Fermer") << "bExClose" << QStringList{"Créer A", "Valider A", "Créer A"};
    QTest::newRow("Annuler") << "bExCancel" << QStringList{"Créer A", "Créer A"};
}

// The panel is empty and the caption stays; the next click on the same button opens the page.
void TestNavigation::pageFermeeParElleMeme() {
    QFETCH(QString, bouton);
    QFETCH(QStringList, etapes);
    auto f = fenetre();
    cliquer(*f, 0, 3);
    const QString legende = f->windowTitle();
    QPointer<TfOptEssai> page = essai(*f);
    page->findChild<QPushButton*>(bouton)->click();
    QVERIFY(!f->PageAffichee());
    // Deletion is deferred: the window already shows no page, but the QPointer clears only once
    // deferred deletions are delivered.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!page);
    QCOMPARE(f->windowTitle(), legende);
    cliquer(*f, 0, 3);
    QVERIFY(essai(*f));
    QCOMPARE(journal(), etapes);
    QVERIFY(messages().messages.isEmpty());
}

// The current button changes and the page shown is asked to confirm before the table is read;
// that page stays, and a click on its own button keeps it.
void TestNavigation::nonImplementee() {
    auto f = fenetre();
    cliquer(*f, 0, 3);
    QPointer<TfOptEssai> page = essai(*f);
    page->SetModifie(true);
    // Answers are used in order: 7 for the first confirmation, 1 for the not-implemented message,
    // and 7 for the confirmation raised again when going back to 0.3.
    messages().reponses << 7 << 1 << 7;
    cliquer(*f, 2, 1);
    QCOMPARE(messages().textes(), (QStringList{kQuestion, kNonImplementee}));
    QCOMPARE(messages().messages.last().drapeaux, 1);
    QCOMPARE(messages().messages.last().titre, TitreApplication());
    QCOMPARE(f->IndexPageCourante(), 2);
    QCOMPARE(f->IndexBoutonCourant(), 1);
    QCOMPARE(essai(*f), page.data());

    // The current button is now 2.1, so clicking 0.3 counts as a change and asks again, yet the
    // existing page A is kept, not recreated.
    cliquer(*f, 0, 3);
    QCOMPARE(messages().textes(), (QStringList{kQuestion, kNonImplementee, kQuestion}));
    QCOMPARE(essai(*f), page.data());
    QCOMPARE(journal(), QStringList{"Créer A"});
}

void TestNavigation::superviseurDemandeUneFois() {
    // One true answer: the first click on bar page 3 prompts and sets SuperviseurDeverrouille; the
    // later protected clicks on 3.8 and 3.3 pass without a prompt, so one mode 0 is recorded.
    m_reponsesSuperviseur << true;
    auto f = fenetre();
    QVERIFY(!ctx().SuperviseurDeverrouille);
    cliquer(*f, 3, 0);
    cliquer(*f, 3, 8);
    cliquer(*f, 0, 3);
    cliquer(*f, 3, 3);
    QCOMPARE(m_modesSuperviseur, QList<int>{0});
    QVERIFY(ctx().SuperviseurDeverrouille);
    QCOMPARE(journal(), (QStringList{"Créer F", "Créer B", "Créer A", "Créer G"}));
    QVERIFY(messages().messages.isEmpty());
}

// Refused: the message, and nothing else changes; the next click asks again.
void TestNavigation::superviseurRefuse() {
    // One refusal for each click on 3.8; an empty queue would refuse too, but the list makes both
    // answers explicit.
    m_reponsesSuperviseur << false << false;
    auto f = fenetre();
    cliquer(*f, 0, 3);
    QPointer<TfOptEssai> page = essai(*f);
    page->SetModifie(true);
    cliquer(*f, 3, 8);
    QCOMPARE(messages().textes(), QStringList{kMotPasse});
    QCOMPARE(messages().messages.first().drapeaux, 1);
    QCOMPARE(messages().messages.first().titre, TitreApplication());
    QVERIFY(!ctx().SuperviseurDeverrouille);
    QCOMPARE(essai(*f), page.data());
    // The refusal comes before any confirmation: page A keeps its modified flag and no kQuestion
    // is recorded.
    QVERIFY(page->Modifie());
    QCOMPARE(f->IndexPageCourante(), 0);
    QCOMPARE(f->IndexBoutonCourant(), 3);
    cliquer(*f, 3, 8);
    QCOMPARE(m_modesSuperviseur, (QList<int>{0, 0}));
    QCOMPARE(messages().textes(), (QStringList{kMotPasse, kMotPasse}));
    QCOMPARE(journal(), QStringList{"Créer A"});
}

void TestNavigation::elevation_data() {
    QTest::addColumn<bool>("continuer");
    QTest::addColumn<QString>("jeton");
    QTest::addColumn<QString>("parametres");
    // Expected parameters start with a space and carry -uacmode, user 7 from the hook, and the
    // central file with drive Z: rewritten to the share registered in elevation. For example,
    // "Z:\salvio\taravel.ini" becomes "\\serveur\salvio\taravel.ini". A token, when set, is
    // appended last.
    const QString base =
        QStringLiteral(" -uacmode -user=7 -ini=\"\\\\serveur\\salvio\\taravel.ini\"");
    QTest::newRow("Continuer") << true << QString() << base;
    QTest::newRow("Continuer, avec jeton")
        << true << QStringLiteral("-jeton=a1b2") << base + QStringLiteral(" -jeton=a1b2");
    // Cancel launches nothing, so the parameters are never compared.
    QTest::newRow("Annuler") << false << QString() << QString();
}

// On Windows after XP the station pages are never shown in place: the program is relaunched
// with administrator rights for the same user and central file.
void TestNavigation::elevation() {
    QFETCH(bool, continuer);
    QFETCH(QString, jeton);
    QFETCH(QString, parametres);
    // 8 is above the value 7 that stationEnPlace_data names XP, so bar page 1 asks for elevation
    // here.
    m_doubles->shell.versionWindowsValeur = 8;
    m_doubles->shell.dossierApplicationValeur = QStringLiteral("C:\\Salvio\\TavAdmin");
    m_doubles->shell.partages.insert(QStringLiteral("Z:\\salvio"),
                                     QStringLiteral("\\\\serveur\\salvio"));
    m_jeton = jeton;
    auto f = fenetre();
    cnx().Params().ParamFileName = QStringLiteral("Z:\\salvio\\taravel.ini");
    cliquer(*f, 0, 3);
    // The modified page shows that elevation skips the confirmation question: no message is
    // recorded and page A stays current.
    essai(*f)->SetModifie(true);

    repondreElevation(continuer);
    cliquer(*f, 1, 0);
    QCOMPARE(m_dialogueUAC, (QStringList{"Autorisation", kTexteUAC, "&Continuer", "&Annuler"}));
    QCOMPARE(m_doubles->shell.lancementsAdministrateur.size(), continuer ? 1 : 0);
    if (continuer) {
        const auto& l = m_doubles->shell.lancementsAdministrateur.first();
        // The launched file is the quoted path inside the application folder set above.
        QCOMPARE(l.fichier, QStringLiteral("\"C:\\Salvio\\TavAdmin\\tavadmin\""));
        QCOMPARE(l.parametres, parametres);
    }
    // Continuing requests an application stop; cleanup drops the queued termination and resets the
    // stop flag.
    QCOMPARE(Application::arretDemande(), continuer);
    QVERIFY(messages().messages.isEmpty());
    QCOMPARE(journal(), QStringList{"Créer A"});
    QCOMPARE(f->IndexPageCourante(), 0);
    QCOMPARE(f->IndexBoutonCourant(), 3);
}

void TestNavigation::stationEnPlace_data() {
    QTest::addColumn<int>("version");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("hors Windows") << 0 << QStringList();
    QTest::newRow("XP") << 7 << QStringList();
    QTest::newRow("relancé avec -uacmode")
        << 8 << QStringList{QStringLiteral("-user=7"), QStringLiteral("-UACMODE")};
}

void TestNavigation::stationEnPlace() {
    QFETCH(int, version);
    QFETCH(QStringList, arguments);
    m_doubles->shell.versionWindowsValeur = version;
    // Every row must show page S in place: not Windows, XP, or already relaunched with -uacmode,
    // which is matched here as "-UACMODE", in another letter case.
    LigneCommande::definir(arguments);
    repondreElevation(true);
    auto f = fenetre();
    cliquer(*f, 1, 0);
    QCOMPARE(essai(*f)->nom, QStringLiteral("S"));
    QVERIFY(m_doubles->shell.lancementsAdministrateur.isEmpty());
    QVERIFY(!Application::arretDemande());
    // No modal loop ran, so the timer from repondreElevation is still pending; processing events
    // now fires it, and it finds no dialog.
    QCoreApplication::processEvents();
    QCOMPARE(m_dialogueUAC, QStringList{"aucun dialogue"});
}

void TestNavigation::relanceEchouee() {
    QTemporaryDir runtime;
    const QByteArray ancienRuntime = qgetenv("XDG_RUNTIME_DIR");
    // XDG_RUNTIME_DIR points at a temporary directory for this test, and the guard restores the
    // earlier value on every exit from the test.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    auto remettre = qScopeGuard([&] { qputenv("XDG_RUNTIME_DIR", ancienRuntime); });
    m_doubles->shell.versionWindowsValeur = 8;
    m_doubles->shell.echecLancementAdministrateur = true;
    // Argument(7) creates a token for user 7, whose file must exist before the launch;
    // LireArgument reads its name back from the argument list.
    m_jeton = TCJetonRelance::Argument(7);
    const QString jeton = TCJetonRelance::LireArgument({m_jeton});
    QVERIFY(QFile::exists(TCJetonRelance::Dossier() + '/' + jeton));
    auto f = fenetre();
    repondreElevation(true);
    cliquer(*f, 1, 0);
    // The failed launch is still recorded once, then reported as an error with OK and error flags.
    // No stop is requested, and no page is shown because none was opened.
    QCOMPARE(m_doubles->shell.lancementsAdministrateur.size(), 1);
    QCOMPARE(messages().textes(),
             QStringList{"Impossible de lancer \"/opt/tavadmin/tavadmin\" : le programme est "
                         "introuvable ou ne peut pas être exécuté."});
    QCOMPARE(messages().messages.first().drapeaux, MsgFlag::Ok | MsgFlag::Erreur);
    QCOMPARE(messages().messages.first().icone, IconeMessage::Erreur);
    QVERIFY(!Application::arretDemande());
    QVERIFY(!f->PageAffichee());
    // The token handed to the instance that never started is gone at once.
    QVERIFY(!QFile::exists(TCJetonRelance::Dossier() + '/' + jeton));
}

void TestNavigation::toucheF1_data() {
    QTest::addColumn<int>("pageBarre");
    QTest::addColumn<int>("bouton");
    QTest::addColumn<QStringList>("etapes");
    QTest::addColumn<QList<int>>("contextes");
    // contextes lists what the help double received: 13 from TfOptEssaiF1's own Tag, 41 from the
    // factory Tag of B, and 23 from the table entry of 0.3.
    QTest::newRow("la page gère F1")
        << 3 << 0 << QStringList{"Créer F", "Aide F"} << QList<int>{13};
    QTest::newRow("la fenêtre principale") << 3 << 8 << QStringList{"Créer B"} << QList<int>{41};
    // A page that sets no Tag of its own gets its help context from the table.
    QTest::newRow("page sans Tag propre") << 0 << 3 << QStringList{"Créer A"} << QList<int>{23};
}

void TestNavigation::toucheF1() {
    QFETCH(int, pageBarre);
    QFETCH(int, bouton);
    QFETCH(QStringList, etapes);
    QFETCH(QList<int>, contextes);
    // The answer serves the bar-page-3 rows; row 0.3 leaves it unused.
    m_reponsesSuperviseur << true;
    auto f = fenetre();
    cliquer(*f, pageBarre, bouton);
    // The key goes to the page's child named pContenu, which every page tested here is expected to
    // have.
    QTest::keyClick(f->PageAffichee()->findChild<QWidget*>(QStringLiteral("pContenu")), Qt::Key_F1);
    QCOMPARE(journal(), etapes);
    QCOMPARE(m_doubles->aide.contextes, contextes);
}

// QTEST_MAIN creates the application object the widgets need and runs each private slot, calling
// init before it and cleanup after it.
QTEST_MAIN(TestNavigation)
#include "tst_navigation.moc"
