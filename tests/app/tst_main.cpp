/*
 * Runs the main administration window through its start-up against platform doubles, a scripted
 * message service and scratch practice databases built for each test. Each start-up test writes
 * the station's Cnx registry values and the command line, builds TfMain on the shared test
 * context, and lets demarrer() show it and wait until the start-up asks the application to stop.
 * The recorded messages, error reports, exit code and connection state are then compared. init()
 * and cleanup() reset the command line and the stop flag around every test and every data row, so
 * the end of one run does not reach the next.
 */
#include "app/Main.h"
#include "core/Application.h"
#include "core/CAppNames.h"
#include "core/CConnexion.h"
#include "core/Historique.h"
#include "platform/Plateforme.h"
#include "support/BasesTest.h"
#include "support/CompteLignesSeules.h"
#include "support/ContexteTest.h"
#include "support/DoublesPlateforme.h"
#include "support/ServiceMessagesScripte.h"
#include "support/StationTemporaire.h"
#include "ui/CurseurEcranQt.h"
#include "users/AttenteDialogue.h"
#include "users/Login.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBox>
#include <QtTest>

#include <optional>

namespace {
const QString kApp = QStringLiteral("Software\\Corvenna\\Taravel");
// The Cnx subkey of kApp. cnx(name, value) writes the station's connection values there, in the
// local hive of the doubled registry.
const QString kCnx = kApp + QStringLiteral("\\Cnx");

// The expected texts are compared character for character, including the "\r\n" breaks, so they
// must match the program's text exactly as it is.
const QString kFichierCentralInaccessible =
    QStringLiteral("Impossible d'accéder au fichier central de paramértage.\r\n"
                   "Vérifiez vos connexions réseau.");
const QString kParametresIncomplets = QStringLiteral(
    "Les paramètres d'accès à la base de données ne sont pas complet.\r\n"
    "Voyez votre administrateur ou utiliser l'outil de configuration des postes clients "
    "Taravél (TCliConfig)");
const QString kUtilisateurInvalide =
    QStringLiteral("Le paramètre -user doit être suivi de \"=\" et du code numérique d'un "
                   "utilisateur (par exemple -user=7).");
const QString kUtilisateurIntrouvable =
    QStringLiteral("Erreur interne : impossible de retrouver cet utilisateur\r\n"
                   "Connexion impossible !\r\nQuittez et relancer le programme");
const QString kConnexionImpossible = QStringLiteral(
    "Impossible de se connecter à la base de donnée.\r\nVérifiez que le serveur et votre réseau "
    "sont bien en service\r\nou vérifiez vos paramètres de connexions.\r\n\r\nDernier message "
    "du serveur : \r\n");

// Profile files on a share that drops once the central file has been read.
class TProfilsPartagePerdu : public TProfilPriveMemoire {
public:
    QStringList sections(const QString& fichier) override {
        // The file is removed before the base class reads it, so that read and every later access
        // find it missing, although the file existed when its folder was searched.
        QFile::remove(fichier);
        return TProfilPriveMemoire::sections(fichier);
    }
};

// A page of the main panel, as the navigation places them.
QWidget* page(const QVariant& tag, bool gereF1) {
    // Returned without a parent; the caller hands it to PlacerPage. "Tag" is set only when valid
    // and "gereF1" only when true, so the "page sans Tag" row gets a page with no Tag property at
    // all.
    auto* p = new QWidget;
    p->setObjectName(QStringLiteral("fOptTest"));
    if (tag.isValid())
        p->setProperty("Tag", tag);
    if (gereF1)
        p->setProperty("gereF1", true);
    return p;
}
} // namespace

class TestMain : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void curseurEcranQt_data();
    void curseurEcranQt();
    void init();
    void cleanup();

    void creation();
    void pageStationAvecUacmode_data();
    void pageStationAvecUacmode();
    void panneauVersion_data();
    void panneauVersion();
    void panneauEtroitMasqueLaBarre();

    void demarrageParametresIncomplets();
    void demarrageFichierCentralInaccessible();
    void demarrageComplet();
    void demarrageSectionCnxAbsente();
    void demarrageTablesHorsInnoDB_data() { BasesTest::ajouterDonnees(); }
    void demarrageTablesHorsInnoDB();
    void demarrageHistoriqueAbsent_data() { BasesTest::ajouterDonnees(); }
    void demarrageHistoriqueAbsent();
    void demarrageConnexionRefusee();
    void demarrageSansGroupeParDefaut();
    void demarrageOptionsIllisibles();
    void demarrageUneSeuleFois();
    void demarrageUtilisateur_data();
    void demarrageUtilisateur();
    void lireCodeUtilisateur_data();
    void lireCodeUtilisateur();

    void toucheF1_data();
    void toucheF1();
    void fermetureLibereLesObjets();

private:
    // Overloaded by the argument-less cnx() below, which returns the context's connection instead.
    void cnx(const QString& nom, const QString& valeur) {
        m_doubles->registre.definirChaine(Ruche::Local, kCnx, nom, valeur);
    }
    void preparerLogin();
    void stationComplete(const QString& backend = QStringLiteral("firebird-embarque"));
    // Shows the window and waits for the start-up sequence to end the run.
    void demarrer(TfMain& f);

    std::unique_ptr<TDoublesPlateforme> m_doubles;
    std::unique_ptr<TBaseTest> m_base;
    TContexte& ctx() const { return m_ctx->contexte(); }
    TCConnexion& cnx() const { return ctx().Connexion(); }
    TServiceMessagesScripte& messages() const { return m_ctx->messages(); }
    // cleanup() resets the context first, then the base, then the doubles, instead of relying on
    // the reverse of this declaration order.
    std::unique_ptr<TContexteTest> m_ctx;
};

void TestMain::init() {
    // Fresh doubles and a fresh context for each test function and each data row. The command line
    // is emptied and the stop flag cleared, so demarrer() waits only for this run's stop.
    m_doubles = std::make_unique<TDoublesPlateforme>();
    m_ctx = std::make_unique<TContexteTest>();
    LigneCommande::definir({});
    Application::reinitialiserArret();
}

void TestMain::cleanup() {
    // Runs the events still queued from the test before the context is released.
    QCoreApplication::processEvents();
    m_ctx.reset();
    LigneCommande::definir({});
    Application::reinitialiserArret();
    m_base.reset();
    m_doubles.reset();
}

// A station whose registry points at a scratch practice database (embedded Firebird) that has
// a practitioners' group, so the practice-wide options load.
void TestMain::stationComplete(const QString& backend) {
    // If the backend cannot be created, QVERIFY returns only from this helper. Data-driven callers
    // therefore check QTest::currentTestFailed() before going on.
    m_base = BasesTest::creer(backend);
    QVERIFY(m_base);
    // Inserts the practitioners' group; demarrageSansGroupeParDefaut deletes it again to show that
    // the start-up stops without it.
    m_base->connexion().Execute(
        QStringLiteral("INSERT INTO GLB_GROUPE (code_groupe, lib_groupe, est_medecin, ordre, "
                       "inactif) VALUES (1, :lib, -1, 1, 0)"),
        false, {{QStringLiteral(":lib"), QStringLiteral("Médecins")}});
    // A throwaway connection is parameterised by the base only so its parameters can be copied
    // into the registry, where the window reads them as a station would.
    TCConnexion modele;
    m_base->parametrer(modele);
    const TCCnxParam& p = modele.Params();
    cnx(QStringLiteral("DataBaseType"), p.DataBaseType);
    cnx(QStringLiteral("DataBaseName"), p.DataBaseName);
    cnx(QStringLiteral("Host"), p.Host);
    cnx(QStringLiteral("Port"), p.Port);
    cnx(QStringLiteral("Login"), p.Login);
    cnx(QStringLiteral("PassWord"), p.PassWord);
}

void TestMain::demarrer(TfMain& f) {
    f.show();
    // Waits up to 10 seconds for the start-up to request the stop. The one-shot start timer must
    // then no longer be pending.
    QTRY_VERIFY_WITH_TIMEOUT(Application::arretDemande(), 10000);
    QVERIFY(!f.tStart->isActive());
}

void TestMain::creation() {
    TfMain f(ctx());
    QCOMPARE(AppNames().Programme, QStringLiteral("TavAdmin"));
    QVERIFY(!ctx().SuperviseurDeverrouille);
    // Both indices are -1 because no button or page is selected before the start-up.
    QCOMPARE(f.IndexBoutonCourant(), -1);
    QCOMPARE(f.IndexPageCourante(), -1);
    QCOMPARE(f.CodeUtilisateurLigneCommande(), 0);
    QVERIFY(f.PremiereActivation());
    QCOMPARE(f.windowTitle(), QStringLiteral("Administration et Paramétrage de Salvío"));
    QVERIFY(f.windowState() & Qt::WindowMaximized);
    QCOMPARE(f.findChild<QToolBox*>(QStringLiteral("nbMain")), f.nbMain);
    QCOMPARE(f.nbMain->count(), 4);
    const QStringList titres = {
        QStringLiteral("Paramètres Personnels"), QStringLiteral("Paramètres de la Station"),
        QStringLiteral("Paramètres du Groupe"), QStringLiteral("Paramètres Globaux")};
    for (int i = 0; i < 4; ++i)
        QCOMPARE(f.nbMain->itemText(i), titres[i]);
    QVERIFY(!f.nbMain->isEnabled());
    QCOMPARE(f.pConnexion->text(), QStringLiteral("Initialisations..."));
    QVERIFY(f.pConnexion->isHidden());
    // A zero-interval single-shot timer that is not started at construction. It is inactive again
    // once demarrer() has returned.
    QCOMPARE(f.tStart->interval(), 0);
    QVERIFY(f.tStart->isSingleShot());
    QVERIFY(!f.tStart->isActive());
    QVERIFY(!f.PageAffichee());
}

void TestMain::pageStationAvecUacmode_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("page");
    // The station page, index 1, is selected when "-uacmode" appears inside any argument, in any
    // case. Otherwise page 0 stays current.
    QTest::newRow("sans") << QStringList() << 0;
    QTest::newRow("-uacmode") << QStringList{QStringLiteral("-uacmode")} << 1;
    QTest::newRow("majuscules, parmi d'autres")
        << QStringList{QStringLiteral("-user=4"), QStringLiteral("-UACMODE"),
                       QStringLiteral("-ini=\"/srv/taravel.ini\"")}
        << 1;
    QTest::newRow("dans un argument") << QStringList{QStringLiteral("x-uacmodey")} << 1;
}

void TestMain::pageStationAvecUacmode() {
    QFETCH(QStringList, arguments);
    QFETCH(int, page);
    LigneCommande::definir(arguments);
    TfMain f(ctx());
    QCOMPARE(f.nbMain->currentIndex(), page);
}

void TestMain::panneauVersion_data() {
    QTest::addColumn<bool>("aUneVersion");
    QTest::addColumn<QString>("texte");
    QTest::newRow("version") << true << QStringLiteral("ver : 6.2.3.44");
    QTest::newRow("sans version") << false << QStringLiteral("ver : x.x.x");
}

void TestMain::panneauVersion() {
    QFETCH(bool, aUneVersion);
    QFETCH(QString, texte);
    // With a version, the shell double's four parts are shown joined by dots. Without one, the
    // label shows a placeholder.
    m_doubles->shell.aUneVersion = aUneVersion;
    const int version[4] = {6, 2, 3, 44};
    std::copy(version, version + 4, m_doubles->shell.version);
    TfMain f(ctx());
    QCOMPARE(f.findChild<QLabel*>(QStringLiteral("pVersion")), f.pVersion);
    QCOMPARE(f.pVersion->text(), texte);
}

void TestMain::panneauEtroitMasqueLaBarre() {
    TfMain f(ctx());
    // Blocking the start timer's signals keeps the start-up from running when the window is shown,
    // so only the layout is exercised. toucheF1 does the same.
    f.tStart->blockSignals(true);
    f.show();
    QVERIFY(f.nbMain->isVisible());
    // A double-click on pBascule hides the bar and the version label together, and a second
    // double-click shows the bar again.
    QTest::mouseDClick(f.pBascule, Qt::LeftButton);
    QVERIFY(!f.nbMain->isVisible());
    QVERIFY(!f.pVersion->isVisible());
    QTest::mouseDClick(f.pBascule, Qt::LeftButton);
    QVERIFY(f.nbMain->isVisible());
}

void TestMain::demarrageParametresIncomplets() {
    // Only the type and the name are written, so the parameters are incomplete. The start-up shows
    // one message, leaves the status label visible with its analysis text, keeps the bar disabled
    // and sets exit code 1.
    cnx(QStringLiteral("DataBaseType"), QStringLiteral("MySQL 4.0"));
    cnx(QStringLiteral("DataBaseName"), QStringLiteral("cabinet"));
    TfMain f(ctx());
    demarrer(f);
    QCOMPARE(messages().textes(), QStringList{kParametresIncomplets});
    QCOMPARE(messages().messages.first().titre, QStringLiteral("TavAdmin"));
    QCOMPARE(messages().messages.first().drapeaux, 1);
    QVERIFY(messages().erreurs.isEmpty());
    QCOMPARE(f.pConnexion->text(), QStringLiteral("Analyse des paramètres ..."));
    QVERIFY(f.pConnexion->isVisible());
    QVERIFY(!f.nbMain->isEnabled());
    QCOMPARE(Application::codeSortie(), 1);
}

// The share holding taravel.ini drops after the parameters were read: the start stops before
// the completeness check, although the registry alone is complete.
void TestMain::demarrageFichierCentralInaccessible() {
    TProfilsPartagePerdu profils;
    Plateforme::definirProfils(&profils);
    QTemporaryDir partage;
    // An empty taravel.ini is created in the share so the parameter file is found. Its full path
    // is the expected ParamFileName.
    QFile ini(partage.filePath(QStringLiteral("taravel.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.close();
    stationComplete();
    cnx(QStringLiteral("ParamFilePath"), partage.path());
    TfMain f(ctx());
    demarrer(f);
    QCOMPARE(cnx().Params().ParamFileName, ini.fileName());
    QCOMPARE(messages().textes(), QStringList{kFichierCentralInaccessible});
    QCOMPARE(Application::codeSortie(), 1);
    QCOMPARE(messages().messages.first().titre, QStringLiteral("TavAdmin"));
    QCOMPARE(messages().messages.first().drapeaux, 1);
    // Points the platform back at the doubles' profiles before the local profils object is
    // destroyed at the end of this function.
    Plateforme::definirProfils(&m_doubles->profils);
}

// The last login read from the registry, and Qt's "quit now" flag cleared: an earlier run's end
// leaves it set, and modal dialogs would return at once.
void TestMain::preparerLogin() {
    m_doubles->registre.definirEntier(Ruche::Local, kApp + QStringLiteral("\\OptionLocale"),
                                      QStringLiteral("MRURegistreActif"), -1);
    // The exit is queued so that it runs inside the exec() that follows. exec() processes it and
    // returns, which leaves the application ready to run further event loops. An exit called
    // before exec() would not end the loop that exec() starts.
    QMetaObject::invokeMethod(
        qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    QCoreApplication::exec();
}

void TestMain::demarrageComplet() {
    stationComplete();
    preparerLogin();
    // The database has no user: the login is abandoned and the run ends without a message.
    TAttenteDialogue<TfLogin> login([](TfLogin* d) { d->bCancel->click(); });
    TfMain f(ctx());
    demarrer(f);
    QCOMPARE(login.fois(), 1);
    QVERIFY(messages().textes().isEmpty());
    QVERIFY(messages().erreurs.isEmpty());
    // The connection keeps the login that stationComplete copied from the embedded Firebird base.
    QCOMPARE(cnx().Params().Login, QStringLiteral("SYSDBA"));
    // Leaving the login is the user's choice, not a failure.
    QCOMPARE(Application::codeSortie(), 0);
}

// On MySQL, MyISAM tables would keep the rows of a failed save: the start-up says so, then goes
// on to the login.
void TestMain::demarrageTablesHorsInnoDB() {
    QFETCH(QString, base);
    stationComplete(base);
    // stationComplete's QVERIFY only leaves that helper, so the test stops here when the base
    // could not be built.
    if (QTest::currentTestFailed())
        return;
    // Only the MariaDB row gets a MyISAM table and expects the warning. The other backends expect
    // no message at all.
    const bool mysql = base == QLatin1String("mariadb");
    if (mysql)
        m_base->connexion().Execute(QStringLiteral("ALTER TABLE GLB_GROUPE ENGINE=MyISAM"), false);
    preparerLogin();
    TAttenteDialogue<TfLogin> login([](TfLogin* d) { d->bCancel->click(); });
    TfMain f(ctx());
    demarrer(f);
    QCOMPARE(login.fois(), 1);
    const QStringList attendus =
        mysql ? QStringList{QStringLiteral(
                    "Des tables de la base de données ne sont pas en InnoDB : GLB_GROUPE "
                    "(MyISAM).\r\nSur ces tables, une modification qui échoue n'est pas annulée : "
                    "ce qu'elle avait déjà écrit reste dans la base et peut être écrit une seconde "
                    "fois.\r\nFaites convertir ces tables en InnoDB (ALTER TABLE … ENGINE=InnoDB) "
                    "avant de modifier le paramétrage.")}
              : QStringList();
    QCOMPARE(messages().textes(), attendus);
    if (mysql) {
        QCOMPARE(messages().messages.first().drapeaux, MsgFlag::Ok | MsgFlag::Avertissement);
        QCOMPARE(messages().messages.first().proprietaire, QStringLiteral("fMain"));
    }
    QVERIFY(messages().erreurs.isEmpty());
    // The history's table was created before the login.
    QVERIFY(m_base->connexion().TableExist(QStringLiteral("TAV_HISTORIQUE")));
    QVERIFY(cnx().Historique().Actif());
    QVERIFY(!cnx().Historique().Auteur().poste.isEmpty());
}

// A database where the history cannot be created (on Firebird its generator's name is taken; on
// MariaDB the station's account may only read and write rows): the start goes on to the login,
// having said once why the history is not kept.
void TestMain::demarrageHistoriqueAbsent() {
    QFETCH(QString, base);
    stationComplete(base);
    if (QTest::currentTestFailed())
        return;
    TCConnexion& admin = m_base->connexion();
    // Optional because only the MariaDB branch needs a restricted account. It lives until the end
    // of the test, so the station can log in with it during the start-up.
    std::optional<TCompteLignesSeules> compte;
    if (m_base->firebird()) {
        // On Firebird, the generator is created beforehand so that the history's own creation
        // fails on the name already taken.
        admin.Execute(QStringLiteral("CREATE GENERATOR GTAV_HISTORIQUE"), false);
    } else {
        compte.emplace(admin, m_base->nomBase(), QStringLiteral("tavm"));
        // The station's login and password are replaced by the restricted account, while admin
        // keeps its own connection for the checks.
        cnx(QStringLiteral("Login"), compte->Nom());
        cnx(QStringLiteral("PassWord"), compte->MotDePasse());
    }
    preparerLogin();
    TAttenteDialogue<TfLogin> login([](TfLogin* d) { d->bCancel->click(); });
    TfMain f(ctx());
    demarrer(f);
    QCOMPARE(login.fois(), 1);
    QCOMPARE(messages().textes().size(), 1);
    // Only the prefix is compared, because the details that follow come from the database.
    QVERIFY2(messages().textes().first().startsWith(QStringLiteral(
                 "L'historique des modifications n'est pas tenu : ses tables n'existent pas dans "
                 "la base du cabinet et ce compte ne peut pas les créer.\r\nDétails : ")),
             qPrintable(messages().textes().first()));
    QCOMPARE(messages().messages.first().drapeaux, MsgFlag::Ok | MsgFlag::Information);
    QVERIFY(messages().erreurs.isEmpty());
    // The history table is still missing after the start-up, and the run still ends with code 0.
    QVERIFY(!admin.TableExist(QStringLiteral("TAV_HISTORIQUE")));
    QCOMPARE(Application::codeSortie(), 0);
}

void TestMain::demarrageSectionCnxAbsente() {
    // Nothing is written under Cnx, so the key is missing. The start-up shows the
    // incomplete-parameters message and also reports one error located at TfMain.Demarrer whose
    // text names Cnx.
    TfMain f(ctx());
    demarrer(f);
    QCOMPARE(messages().textes(), QStringList{kParametresIncomplets});
    QCOMPARE(messages().erreurs.size(), 1);
    const DemandeErreur& e = messages().erreurs.first();
    QCOMPARE(e.emplacement, QStringLiteral("TfMain.Demarrer"));
    QVERIFY(e.proprietaire.isEmpty());
    QVERIFY2(e.texte.startsWith(QStringLiteral(
                 "Une erreur est survenue dans à l'emplacement <TfMain.Demarrer>\r\n")),
             qPrintable(e.texte));
    QVERIFY(e.texte.contains(QStringLiteral("Cnx")));
}

// The database cannot be opened: the retry question, then "No" ends the run with nothing more.
void TestMain::demarrageConnexionRefusee() {
    stationComplete();
    // Points the station at a database file name that does not exist, so every connection attempt
    // fails.
    cnx(QStringLiteral("DataBaseName"), m_base->nomBase() + QStringLiteral(".absente"));
    // The answers are used in order: "Oui" retries once, then "Non" ends the run. That makes
    // exactly two questions, both checked below.
    messages().reponses << MsgResultat::Oui << MsgResultat::Non;
    TfMain f(ctx());
    demarrer(f);
    QCOMPARE(messages().messages.size(), 2);
    for (const DemandeMessage& m : messages().messages) {
        QVERIFY2(m.texte.startsWith(kConnexionImpossible), qPrintable(m.texte));
        QVERIFY(m.texte.endsWith(QStringLiteral("\r\n\r\nVoulez-vous retentez la connexion ?")));
        QCOMPARE(m.drapeaux, 148);
    }
    QVERIFY(messages().erreurs.isEmpty());
    QVERIFY(!cnx().EstConnecte());
    QCOMPARE(Application::codeSortie(), 1);
}

// Without a practitioners' group the practice-wide options cannot choose the default group.
void TestMain::demarrageSansGroupeParDefaut() {
    stationComplete();
    // Removes the group that stationComplete inserted, after the station has been set up.
    m_base->connexion().Execute(QStringLiteral("DELETE FROM GLB_GROUPE"), false);
    TfMain f(ctx());
    demarrer(f);
    QCOMPARE(messages().textes(),
             QStringList{QStringLiteral("Impossible de déterminer le groupe par défaut.\r\nLe "
                                        "lancement de Taravel est impossible.")});
    // The stop comes after the connection has been opened, and the connection is left open.
    QVERIFY(cnx().EstConnecte());
}

// The options, the users and their groups are read in one transaction. The options failing
// shows one message; the login still opens on the users, read again by themselves.
void TestMain::demarrageOptionsIllisibles() {
    stationComplete();
    // One active user in group 1 gives the login list something to show once the options have
    // failed.
    m_base->connexion().Execute(
        QStringLiteral("INSERT INTO GLB_MEDECIN (code_medecin, nom, prenom, code_groupe, "
                       "est_medecin, inactif) VALUES (10, 'Martin', 'Anne', 1, -1, 0)"),
        false);
    // Dropping this table makes the loading of the practice-wide options fail inside the shared
    // transaction.
    m_base->connexion().Execute(QStringLiteral("DROP TABLE OPT_PARAM_MEDECIN"), false);
    preparerLogin();
    QStringList utilisateurs;
    TAttenteDialogue<TfLogin> login([&](TfLogin* d) {
        for (int i = 0; i < d->lvUsers->topLevelItemCount(); ++i)
            utilisateurs.append(d->lvUsers->topLevelItem(i)->text(0));
        d->bCancel->click();
    });
    TfMain f(ctx());
    demarrer(f);
    QCOMPARE(login.fois(), 1);
    // The login lists that user as "nom prenom", read again after the failed transaction.
    QCOMPARE(utilisateurs, QStringList{QStringLiteral("Martin Anne")});
    QCOMPARE(messages().erreurs.size(), 1);
    // The driver's own words follow.
    const DemandeErreur& erreur = messages().erreurs.first();
    QCOMPARE(erreur.emplacement, QStringLiteral("TCGlobaleOption.Charger"));
    QVERIFY2(erreur.texte.startsWith(QStringLiteral(
                 "Une erreur est survenue dans à l'emplacement <TCGlobaleOption.Charger>\r\n"
                 "Erreur au chargement des options globales.\r\nDernière traitée < >\r\nerr : ")),
             qPrintable(erreur.texte));
    // The failed transaction is not left open after the start-up.
    QVERIFY(!cnx().DansTransaction());
}

void TestMain::demarrageUneSeuleFois() {
    stationComplete();
    // A user unknown to the database: the start-up ends with one message and no dialog.
    LigneCommande::definir({QStringLiteral("-user=7")});
    TfMain f(ctx());
    demarrer(f);
    // The stop flag is cleared, then the window is activated, hidden and shown again. The start
    // timer must stay idle, and after 400 ms there must still be one message and no new stop
    // request.
    Application::reinitialiserArret();
    QEvent activation(QEvent::WindowActivate);
    QApplication::sendEvent(&f, &activation);
    f.hide();
    f.show();
    QVERIFY(!f.tStart->isActive());
    QTest::qWait(400);
    QCOMPARE(messages().messages.size(), 1);
    QVERIFY(!Application::arretDemande());
}

void TestMain::demarrageUtilisateur_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("code");
    // Each row gives the arguments, the one expected message and the code
    // CodeUtilisateurLigneCommande() returns afterwards. The last valid -user wins even when that
    // user is unknown, and a malformed one leaves the code at 0.
    QTest::newRow("-user=7") << QStringList{QStringLiteral("-user=7")} << kUtilisateurIntrouvable
                             << 7;
    QTest::newRow("le dernier l'emporte")
        << QStringList{QStringLiteral("-user=3"), QStringLiteral("-v0"), QStringLiteral("-USER=9")}
        << kUtilisateurIntrouvable << 9;
    QTest::newRow("-user=abc") << QStringList{QStringLiteral("-user=abc")} << kUtilisateurInvalide
                               << 0;
    QTest::newRow("-user sans =") << QStringList{QStringLiteral("-user")} << kUtilisateurInvalide
                                  << 0;
}

void TestMain::demarrageUtilisateur() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QFETCH(int, code);
    stationComplete();
    LigneCommande::definir(arguments);
    TfMain f(ctx());
    demarrer(f);
    QCOMPARE(messages().textes(), QStringList{message});
    QCOMPARE(messages().messages.first().titre, QStringLiteral("TavAdmin"));
    QCOMPARE(messages().messages.first().drapeaux, 1);
    QCOMPARE(f.CodeUtilisateurLigneCommande(), code);
}

void TestMain::lireCodeUtilisateur_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("valide");
    QTest::addColumn<int>("code");
    QTest::newRow("absent") << QStringList{QStringLiteral("-v")} << true << 0;
    QTest::newRow("7") << QStringList{QStringLiteral("-user=7")} << true << 7;
    QTest::newRow("zéro") << QStringList{QStringLiteral("-user=0")} << true << 0;
    // Zero and negative numbers are valid. lu starts at -99, so the "absent" row proves the
    // function writes 0 when there is no -user.
    QTest::newRow("négatif") << QStringList{QStringLiteral("-user=-2")} << true << -2;
    QTest::newRow("majuscules") << QStringList{QStringLiteral("-USER=12")} << true << 12;
    // Only an argument that is the option counts: the letters inside a path or another option
    // are not it.
    QTest::newRow("dans un argument") << QStringList{QStringLiteral("/x-User=12")} << true << 0;
    QTest::newRow("chemin -ini") << QStringList{QStringLiteral(
                                        "-ini=/srv/cabinet-user/taravel.ini")}
                                 << true << 0;
    QTest::newRow("chemin -ini entre guillemets avec =")
        << QStringList{QStringLiteral("-ini=\"/srv/-user=x/taravel.ini\""), QStringLiteral("-v")}
        << true << 0;
    QTest::newRow("chemin -ini et -user")
        << QStringList{QStringLiteral("-user=4"), QStringLiteral("-ini=/srv/-user/taravel.ini")}
        << true << 4;
    QTest::newRow("jeton puis -user")
        << QStringList{QStringLiteral("-jeton=ab-user-cd"), QStringLiteral("-user=6")} << true << 6;
    // "5=6" after the first '=' is not a number, so the argument is invalid.
    QTest::newRow("premier =") << QStringList{QStringLiteral("-user=5=6")} << false << 0;
    QTest::newRow("vide") << QStringList{QStringLiteral("-user=")} << false << 0;
    QTest::newRow("texte") << QStringList{QStringLiteral("-user=jean")} << false << 0;
    QTest::newRow("sans =") << QStringList{QStringLiteral("-user7")} << false << 0;
    // One malformed -user makes the whole call invalid, even when a valid one follows it.
    QTest::newRow("un mauvais parmi d'autres")
        << QStringList{QStringLiteral("-user=x"), QStringLiteral("-user=4")} << false << 0;
}

void TestMain::lireCodeUtilisateur() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, valide);
    QFETCH(int, code);
    int lu = -99;
    QCOMPARE(TfMain::LireCodeUtilisateur(arguments, lu), valide);
    if (valide)
        QCOMPARE(lu, code);
}

void TestMain::toucheF1_data() {
    QTest::addColumn<bool>("avecPage");
    QTest::addColumn<QVariant>("tag");
    QTest::addColumn<bool>("gereF1");
    QTest::addColumn<QList<int>>("contextes");
    // With no page, F1 asks for help context 1. A page's Tag becomes the context, or 0 if it has
    // no Tag. A page marked gereF1 gets no help call from the window.
    QTest::newRow("sans page") << false << QVariant() << false << QList<int>{1};
    QTest::newRow("page Tag 13") << true << QVariant(13) << false << QList<int>{13};
    QTest::newRow("page sans Tag") << true << QVariant() << false << QList<int>{0};
    QTest::newRow("page qui gère F1") << true << QVariant(13) << true << QList<int>();
}

void TestMain::toucheF1() {
    QFETCH(bool, avecPage);
    QFETCH(QVariant, tag);
    QFETCH(bool, gereF1);
    QFETCH(QList<int>, contextes);
    TfMain f(ctx());
    f.tStart->blockSignals(true);
    if (avecPage)
        f.PlacerPage(page(tag, gereF1));
    f.show();
    // F1 goes to the placed page, or to the window itself when no page was placed.
    QWidget* cible = avecPage ? f.PageAffichee() : static_cast<QWidget*>(&f);
    QTest::keyClick(cible, Qt::Key_F1);
    QCOMPARE(m_doubles->aide.contextes, contextes);
}

void TestMain::fermetureLibereLesObjets() {
    {
        TfMain f(ctx());
        f.PlacerPage(page(QVariant(3), false));
        QCOMPARE(m_doubles->aide.fermetures, 0);
    }
    // The shared objects belong to the context, which outlives the window.
    QCOMPARE(&ctx().Connexion(), &cnx());
    QCOMPARE(m_doubles->aide.fermetures, 1);
}

void TestMain::curseurEcranQt_data() {
    QTest::addColumn<int>("avant");
    // Aucun means no override is in place. The other row installs a cross cursor first, as a
    // caller would.
    QTest::newRow("sans curseur imposé") << int(TCurseurEcranQt::Aucun);
    QTest::newRow("curseur imposé par l'appelant") << int(Qt::CrossCursor);
}

// The SQL-wait cursor is the application's override; putting back the cursor found leaves the
// caller's own override, and only it, in place.
void TestMain::curseurEcranQt() {
    QFETCH(int, avant);
    if (avant != TCurseurEcranQt::Aucun)
        QGuiApplication::setOverrideCursor(QCursor(Qt::CursorShape(avant)));
    TCurseurEcranQt curseur;
    const int lu = curseur.Lire();
    QCOMPARE(lu, avant);
    // AttenteSql installs the wait cursor as the application's override. Definir(lu) then puts
    // back exactly what Lire() found.
    curseur.AttenteSql();
    QVERIFY(QGuiApplication::overrideCursor());
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    curseur.Definir(lu);
    QCOMPARE(curseur.Lire(), avant);
    // The test pops its own override, so the stack must end up empty, which shows that
    // TCurseurEcranQt left no override of its own behind.
    if (avant != TCurseurEcranQt::Aucun)
        QGuiApplication::restoreOverrideCursor();
    QVERIFY(!QGuiApplication::overrideCursor());
}

// Runs with a full QApplication, because the tests create widgets and send key and mouse events to
// them.
QTEST_MAIN(TestMain)
#include "tst_main.moc"
