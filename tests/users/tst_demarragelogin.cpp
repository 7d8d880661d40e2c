// The login inside the program's start-up: the dialog or the user of "-user=" (whose password is
// still asked), the relaunch token, the supervisor guard of the global pages once per run, and
// the elevated relaunch handing the login over. Saves a picture of the main window after login.

#include "AttenteDialogue.h"

#include "app/Main.h"
#include "app/Navigation.h"
#include "core/Application.h"
#include "core/CConnexion.h"
#include "core/Historique.h"
#include "support/BasesTest.h"
#include "support/CapturesAide.h"
#include "support/ContexteTest.h"
#include "support/DoublesPlateforme.h"
#include "support/ServiceMessagesScripte.h"
#include "ui/OptGenericForm.h"
#include "ui/UACWarning.h"
#include "users/CJetonRelance.h"
#include "users/CMedecin.h"
#include "users/Login.h"

#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolBox>
#include <QtTest>

namespace {
const QString kCnx = QStringLiteral("Software\\Corvenna\\Taravel\\Cnx");
const QString kIntrouvable = QStringLiteral("Erreur interne : impossible de retrouver cet "
                                            "utilisateur\r\nConnexion impossible !\r\n"
                                            "Quittez et relancer le programme");
const QString kRefus =
    QStringLiteral("Il faut le mode de passe Superviseur pour accédé à cette fonction");
const QString kIncorrect = QStringLiteral("Mot de passe incorrect !");

class TfOptGlobaleEssai : public TfOptGenericForm {
    Q_OBJECT
public:
    TfOptGlobaleEssai(TContexte&, QWidget* proprietaire) : TfOptGenericForm(proprietaire) {}
};
class TfOptGlobaleEssai2 : public TfOptGlobaleEssai {
    Q_OBJECT
public:
    using TfOptGlobaleEssai::TfOptGlobaleEssai;
};

qsizetype indiceEntree(const QList<TEntreeNavigation>& table, int pageBarre, int bouton) {
    return std::distance(table.data(), EntreeNavigation(table, pageBarre, bouton));
}
} // namespace

class TestDemarrageLogin : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void loginParDialogue_data() { BasesTest::ajouterDonnees(); }
    void loginParDialogue();
    void loginAnnule();
    void uneTransactionAvantLeDialogue_data() { BasesTest::ajouterDonnees(); }
    void uneTransactionAvantLeDialogue();
    void utilisateurImpose_data();
    void utilisateurImpose();
    void jetonDeRelance();
    void superviseurUneFoisParExecution();
    void relanceEleveeTransmetLeLogin();

private:
    void station(const QString& backend);
    // Shows the window and waits until the start-up has ended (user identified or run ended).
    void demarrer(TfMain& f);

    std::unique_ptr<TDoublesPlateforme> m_doubles;
    std::unique_ptr<TBaseTest> m_base;
    std::unique_ptr<QTemporaryDir> m_runtime;
    QList<TEntreeNavigation> m_table;
    QByteArray m_ancienRuntime;
    TContexte& ctx() const { return m_ctx->contexte(); }
    TCConnexion& cnx() const { return ctx().Connexion(); }
    TServiceMessagesScripte& messages() const { return m_ctx->messages(); }
    std::unique_ptr<TContexteTest> m_ctx;
};

void TestDemarrageLogin::init() {
    // A run ended by an earlier case leaves Qt's "quit now" flag set, which would make every
    // modal dialog return at once; a short application loop clears it.
    QCoreApplication::processEvents();
    QMetaObject::invokeMethod(
        qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    QCoreApplication::exec();
    m_doubles = std::make_unique<TDoublesPlateforme>();
    m_runtime = std::make_unique<QTemporaryDir>();
    m_doubles->shell.dossierTemporaireValeur = m_runtime->path();
    m_ancienRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime->path()));
    LigneCommande::definir({});
    Application::reinitialiserArret();
    m_table = TableNavigation();
}

void TestDemarrageLogin::cleanup() {
    QCoreApplication::processEvents();
    m_ctx.reset();
    LigneCommande::definir({});
    Application::reinitialiserArret();
    qputenv("XDG_RUNTIME_DIR", m_ancienRuntime);
    m_base.reset();
    m_doubles.reset();
    m_runtime.reset();
}

// A station on a scratch practice: a doctors' group, the supervisor and two users.
void TestDemarrageLogin::station(const QString& backend) {
    m_base = BasesTest::creer(backend);
    QVERIFY(m_base);
    // The program's context, whose connection the start-up makes from the station.
    m_ctx = std::make_unique<TContexteTest>();
    TCConnexion& c = m_base->connexion();
    c.Execute(QStringLiteral("INSERT INTO GLB_GROUPE (code_groupe, lib_groupe, est_medecin, ordre, "
                             "inactif) VALUES (1, :lib, -1, 1, 0)"),
              false, {{QStringLiteral(":lib"), QStringLiteral("Médecins")}});
    const QString sql = QStringLiteral("INSERT INTO GLB_MEDECIN (code_medecin, nom, prenom, "
                                       "code_groupe, mot_passe_medecin, est_medecin, inactif) "
                                       "VALUES (:c, :n, :p, 1, :m, :e, 0)");
    c.Execute(sql, false,
              {{":c", 1},
               {":n", QStringLiteral("superviseur")},
               {":p", QString()},
               {":m", QStringLiteral("Super")},
               {":e", -9}});
    c.Execute(sql, false,
              {{":c", 10},
               {":n", QStringLiteral("Martin")},
               {":p", QStringLiteral("Anne")},
               {":m", QStringLiteral("Abc d")},
               {":e", -1}});
    c.Execute(sql, false,
              {{":c", 11},
               {":n", QStringLiteral("Durand")},
               {":p", QStringLiteral("Paul")},
               {":m", QStringLiteral("p")},
               {":e", -1}});
    TCConnexion modele;
    m_base->parametrer(modele);
    const TCCnxParam& p = modele.Params();
    const QList<QPair<QString, QString>> valeurs = {
        {QStringLiteral("DataBaseType"), p.DataBaseType},
        {QStringLiteral("DataBaseName"), p.DataBaseName},
        {QStringLiteral("Host"), p.Host},
        {QStringLiteral("Port"), p.Port},
        {QStringLiteral("Login"), p.Login},
        {QStringLiteral("PassWord"), p.PassWord}};
    for (const auto& [nom, valeur] : valeurs)
        m_doubles->registre.definirChaine(Ruche::Local, kCnx, nom, valeur);
    m_doubles->registre.definirEntier(Ruche::Local,
                                      QStringLiteral("Software\\Corvenna\\Taravel\\OptionLocale"),
                                      QStringLiteral("MRURegistreActif"), -1);
}

void TestDemarrageLogin::demarrer(TfMain& f) {
    f.show();
    QTRY_VERIFY_WITH_TIMEOUT(Application::arretDemande() || f.nbMain->isEnabled(), 20000);
    QVERIFY(!f.tStart->isActive());
}

// No "-user=": the dialog lists the users; a password opens the session and the bar.
void TestDemarrageLogin::loginParDialogue() {
    QFETCH(QString, base);
    station(base);
    messages().motsDePasse.enqueue({1, QStringLiteral("Abc d"), {}});
    TAttenteDialogue<TfLogin> attente([](TfLogin* d) {
        d->lvUsers->setCurrentItem(
            d->lvUsers->findItems(QStringLiteral("Martin Anne"), Qt::MatchExactly).value(0));
        d->bOk->click();
    });
    TfMain f(ctx(), &m_table);
    demarrer(f);
    QCOMPARE(attente.fois(), 1);
    QVERIFY(!Application::arretDemande());
    QVERIFY(f.nbMain->isEnabled());
    QCOMPARE(ctx().UtilisateurCourant()->Medecin->code_medecin, 10);
    QVERIFY2(messages().erreurs.isEmpty(), qPrintable(messages().erreurs.value(0).texte));
    if (base == QLatin1String("firebird-embarque")) {
        f.resize(1024, 700);
        QVERIFY(QDir().mkpath(QStringLiteral(TAVADMIN_CAPTURES)));
        const QPixmap capture = f.grab();
        QVERIFY(capture.save(QStringLiteral(TAVADMIN_CAPTURES "/fMain.png")));
        QVERIFY(capture.save(CheminCaptureAide(1)));
    }
}

// On Firebird each transaction start writes the database header to disk: the options, the
// users and their groups are read in one transaction before the login dialog shows.
void TestDemarrageLogin::uneTransactionAvantLeDialogue() {
    QFETCH(QString, base);
    station(base);
    if (!m_base->firebird())
        QSKIP("Le compteur de transactions est celui de Firebird.");
    TCConnexion& temoin = m_base->connexion();
    const auto prochaine = [&temoin] {
        return LignesRequete(temoin, QStringLiteral("SELECT MON$NEXT_TRANSACTION FROM "
                                                    "MON$DATABASE"))
            .value(0)
            .toLongLong();
    };
    // A practice that has its history already (the first start creates it, in transactions of
    // its own).
    QCOMPARE(temoin.Historique().Verifier(), THistorique::Etat::Actif);
    const qint64 avant = prochaine();
    qint64 auDialogue = 0;
    TAttenteDialogue<TfLogin> attente([&](TfLogin* d) {
        auDialogue = prochaine();
        d->bCancel->click();
    });
    TfMain f(ctx(), &m_table);
    demarrer(f);
    QCOMPARE(attente.fois(), 1);
    // Between the witness's two reads: the witness's own read, the program's attachment (which
    // may take one transaction) and its reads, one more.
    QVERIFY2(auDialogue - avant <= 3, qPrintable(QString::number(auDialogue - avant)));
}

void TestDemarrageLogin::loginAnnule() {
    station(QStringLiteral("firebird-embarque"));
    TAttenteDialogue<TfLogin> attente([](TfLogin* d) { d->bCancel->click(); });
    TfMain f(ctx(), &m_table);
    demarrer(f);
    QCOMPARE(attente.fois(), 1);
    QVERIFY(Application::arretDemande());
    QVERIFY(!ctx().UtilisateurCourant());
    QVERIFY(!f.nbMain->isEnabled());
    QVERIFY(messages().messages.isEmpty());
}

void TestDemarrageLogin::utilisateurImpose_data() {
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QStringList>("saisies");
    QTest::addColumn<QStringList>("attendus");
    QTest::addColumn<int>("connecte");
    QTest::newRow("mot de passe") << QStringLiteral("-user=11") << QStringList{QStringLiteral("p")}
                                  << QStringList() << 11;
    QTest::newRow("faux puis juste")
        << QStringLiteral("-user=11") << QStringList{QStringLiteral("Abc d"), QStringLiteral("p")}
        << QStringList{QStringLiteral("Mot de passe erroné !")} << 11;
    QTest::newRow("abandon") << QStringLiteral("-user=11") << QStringList() << QStringList() << 0;
    QTest::newRow("inconnu") << QStringLiteral("-user=99") << QStringList()
                             << QStringList{kIntrouvable} << 0;
    // 0 or less: as without the switch (the dialog, cancelled here).
    QTest::newRow("zéro") << QStringLiteral("-user=0") << QStringList() << QStringList() << 0;
}

// "-user=n": only n's password is asked; the list is never shown.
void TestDemarrageLogin::utilisateurImpose() {
    QFETCH(QString, argument);
    QFETCH(QStringList, saisies);
    QFETCH(QStringList, attendus);
    QFETCH(int, connecte);
    station(QStringLiteral("firebird-embarque"));
    LigneCommande::definir({argument});
    for (const QString& s : saisies)
        messages().motsDePasse.enqueue({1, s, {}});
    TAttenteDialogue<TfLogin> dialogue([](TfLogin* d) { d->bCancel->click(); });
    TfMain f(ctx(), &m_table);
    demarrer(f);
    QCOMPARE(dialogue.fois(), argument == QLatin1String("-user=0") ? 1 : 0);
    QCOMPARE(messages().textes(), attendus);
    QCOMPARE(ctx().UtilisateurCourant() ? ctx().UtilisateurCourant()->Medecin->code_medecin : 0,
             connecte);
    QCOMPARE(Application::arretDemande(), connecte == 0);
    QCOMPARE(f.nbMain->isEnabled(), connecte != 0);
    for (const DemandeMotDePasse& d : messages().demandesMotDePasse)
        QCOMPARE(d.genre, GenreMotDePasse::Saisie);
}

// The token of the relaunch stands for the password once.
void TestDemarrageLogin::jetonDeRelance() {
    station(QStringLiteral("firebird-embarque"));
    const QString jeton = TCJetonRelance::Argument(10);
    LigneCommande::definir({QStringLiteral("-uacmode"), QStringLiteral("-user=10"), jeton});
    {
        TfMain f(ctx(), &m_table);
        demarrer(f);
        QCOMPARE(ctx().UtilisateurCourant()->Medecin->code_medecin, 10);
        QVERIFY(messages().demandesMotDePasse.isEmpty());
        QCOMPARE(f.nbMain->currentIndex(), 1);
    }
    ctx().FermerSession();
    ctx().OublierMedecins();
    Application::reinitialiserArret();
    TfMain f(ctx(), &m_table);
    demarrer(f);
    QCOMPARE(messages().demandesMotDePasse.size(), 1);
    QVERIFY(!ctx().UtilisateurCourant());
    QVERIFY(Application::arretDemande());
}

// "Paramètres Globaux" asks the supervisor password once per run.
void TestDemarrageLogin::superviseurUneFoisParExecution() {
    station(QStringLiteral("firebird-embarque"));
    LigneCommande::definir({QStringLiteral("-user=10")});
    m_table[indiceEntree(m_table, 3, 0)].fabrique = Page<TfOptGlobaleEssai>();
    m_table[indiceEntree(m_table, 3, 1)].fabrique = Page<TfOptGlobaleEssai2>();
    messages().motsDePasse.enqueue({1, QStringLiteral("Abc d"), {}});
    TfMain f(ctx(), &m_table);
    demarrer(f);
    QVERIFY(f.nbMain->isEnabled());
    messages().vider();

    f.nbMain->setCurrentIndex(3);
    messages().motsDePasse.enqueue({1, QStringLiteral("Abc d"), {}});
    messages().motsDePasse.enqueue({2, {}, {}});
    f.ClicBouton(0);
    QCOMPARE(messages().textes(), (QStringList{kIncorrect, kRefus}));
    QVERIFY(!f.PageAffichee());

    messages().vider();
    messages().motsDePasse.enqueue({1, QStringLiteral(" Super"), {}});
    f.ClicBouton(0);
    QVERIFY(qobject_cast<TfOptGlobaleEssai*>(f.PageAffichee()));
    QVERIFY(ctx().SuperviseurDeverrouille);
    f.ClicBouton(1);
    QVERIFY(qobject_cast<TfOptGlobaleEssai2*>(f.PageAffichee()));
    QCOMPARE(messages().demandesMotDePasse.size(), 1);
    QVERIFY(messages().messages.isEmpty());
}

// On a Windows after XP, the station pages relaunch the program elevated: the child gets the
// user's code and a token that the child accepts once for that user.
void TestDemarrageLogin::relanceEleveeTransmetLeLogin() {
    station(QStringLiteral("firebird-embarque"));
    m_doubles->shell.versionWindowsValeur = 8;
    LigneCommande::definir({QStringLiteral("-user=10")});
    messages().motsDePasse.enqueue({1, QStringLiteral("Abc d"), {}});
    TfMain f(ctx(), &m_table);
    demarrer(f);
    f.nbMain->setCurrentIndex(1);
    TAttenteDialogue<TfUACWarning> uac([](TfUACWarning* d) { d->bContinuer->click(); });
    f.ClicBouton(0);
    QCOMPARE(uac.fois(), 1);
    QCOMPARE(m_doubles->shell.lancementsAdministrateur.size(), 1);
    const QStringList parametres =
        m_doubles->shell.lancementsAdministrateur.first().parametres.split(QLatin1Char(' '),
                                                                           Qt::SkipEmptyParts);
    QVERIFY(parametres.contains(QStringLiteral("-user=10")));
    const QString jeton = TCJetonRelance::LireArgument(parametres);
    QVERIFY(!jeton.isEmpty());
    QVERIFY(TCJetonRelance::Consommer(jeton, 10));
}

QTEST_MAIN(TestDemarrageLogin)
#include "tst_demarragelogin.moc"
