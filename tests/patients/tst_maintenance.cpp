// The maintenance page on every backend: the unlock code (a station setting whose default is
// the support service's code), and the repair of the key generators, which only Firebird has.

#include "contexte/Contexte.h"
#include "core/Application.h"
#include "core/CConnexion.h"
#include "core/Messages.h"
#include "patients/CMaintenance.h"
#include "patients/OptMaintenance.h"
#include "settings/CReglagesSecrets.h"
#include "support/BasesTest.h"
#include "support/ContexteTest.h"
#include "support/DoublesPlateforme.h"
#include "support/ServiceMessagesScripte.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

namespace {
// Registry path under which deblocage writes the station's maintenance code.
const QString kStation = QStringLiteral("Software\\Corvenna\\Taravel\\OptionLocale");
const QString kFirebirdSeul =
    QStringLiteral("Cette opération ne peut s'effectuer que sur les bases de type Firebird");
const QString kTermine = QStringLiteral("Traitement terminé");

void executer(TCConnexion& cnx, const QString& sql) {
    cnx.Execute(sql, false);
}

int generateur(TCConnexion& cnx, const QString& nom) {
    return cnx.GenerateurGet(nom, 0);
}

// Only visible tabs are listed, so the tests see unlocking as the general tab giving way to the
// Firebird one.
QStringList onglets(const QTabWidget* t) {
    QStringList r;
    for (int i = 0; i < t->count(); ++i)
        if (t->isTabVisible(i))
            r.append(t->tabText(i));
    return r;
}

// The page shown and unlocked with the default code.
void debloquer(TfOptMaintenance& page) {
    page.show();
    page.eCode->setText(QStringLiteral("\u00A7"));
    page.bNext01->click();
}

// Tables for the repair: one whose highest key is 250, one empty, one without generator, one
// without primary key, one whose name holds "$".
void tablesFirebird(TCConnexion& cnx) {
    for (int code : {3, 250, 17})
        executer(cnx, QStringLiteral("INSERT INTO PAR_FILTRE (code_filtre, libelle) VALUES (%1, "
                                     "'f%1')")
                          .arg(code));
    cnx.GenerateurFix(QStringLiteral("GPAR_FILTRE"), 12);
    cnx.GenerateurFix(QStringLiteral("GPAR_LISTE_PATIENT"), 17);
    executer(cnx, QStringLiteral("CREATE TABLE TSANSGEN (code INTEGER NOT NULL PRIMARY KEY)"));
    executer(cnx, QStringLiteral("INSERT INTO TSANSGEN (code) VALUES (500)"));
    executer(cnx, QStringLiteral("CREATE TABLE TSANSCLE (code INTEGER)"));
    executer(cnx, QStringLiteral("INSERT INTO TSANSCLE (code) VALUES (40)"));
    executer(cnx, QStringLiteral("CREATE GENERATOR GTSANSCLE"));
    executer(cnx, QStringLiteral("CREATE TABLE X$T (code INTEGER NOT NULL PRIMARY KEY)"));
    executer(cnx, QStringLiteral("INSERT INTO X$T (code) VALUES (60)"));
    executer(cnx, QStringLiteral("CREATE GENERATOR GX$T"));
}
} // namespace

class TestMaintenance : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Fresh platform doubles per test, so a registry value written by one data row is not seen by
    // the next.
    void init() { m_doubles = std::make_unique<TDoublesPlateforme>(); }
    void cleanup() {
        m_doubles.reset();
        // Clears the stop mark, so a test that fails after signalling a stop does not leave the
        // following tests stopped.
        Application::reinitialiserArret();
    }
    void deblocage_data();
    void deblocage();
    void reparation_data() { BasesTest::ajouterDonnees(); }
    void reparation();
    void listeDonnee();
    void arretSurErreur();
    void arret_data();
    void arret();
    void arretPage();

private:
    std::unique_ptr<TDoublesPlateforme> m_doubles;
};

void TestMaintenance::deblocage_data() {
    // The code must match exactly. A trailing blank, a doubled code or a case change fails. A
    // station setting replaces the default, so the old code then fails. An empty setting with an
    // empty entry still does not unlock.
    QTest::addColumn<QString>("reglage"); // "<absent>" for no station value
    QTest::addColumn<QString>("saisi");
    QTest::addColumn<bool>("debloquee");
    const QString absent = QStringLiteral("<absent>");
    QTest::newRow("code par défaut") << absent << QStringLiteral("\u00A7") << true;
    QTest::newRow("mauvais code") << absent << QStringLiteral("x") << false;
    QTest::newRow("vide") << absent << QString() << false;
    QTest::newRow("code et blanc") << absent << QStringLiteral("\u00A7 ") << false;
    QTest::newRow("code doublé") << absent << QStringLiteral("\u00A7\u00A7") << false;
    QTest::newRow("réglage changé, ancien code") << "Z" << QStringLiteral("\u00A7") << false;
    QTest::newRow("réglage changé, nouveau code") << "Z" << QStringLiteral("Z") << true;
    QTest::newRow("casse") << "Z" << QStringLiteral("z") << false;
    QTest::newRow("réglage vide") << "" << QString() << false;
}

void TestMaintenance::deblocage() {
    QFETCH(QString, reglage);
    QFETCH(QString, saisi);
    QFETCH(bool, debloquee);
    // Written only when the row gives a value; "<absent>" leaves the default code in force.
    if (reglage != QLatin1String("<absent>"))
        m_doubles->registre.definirChaine(Ruche::Local, kStation,
                                          ReglagesSecrets::NomCodeMaintenance, reglage);
    TContexteTest ctx;
    TfOptMaintenance page(ctx.contexte(), nullptr);
    page.show();
    QCOMPARE(onglets(page.pcMaintenance), QStringList{QStringLiteral("Général")});
    QVERIFY(!page.tsFirebird->isVisibleTo(&page));
    page.eCode->setText(saisi);
    page.bNext01->click();
    QCOMPARE(page.Debloquee(), debloquee);
    QCOMPARE(onglets(page.pcMaintenance),
             QStringList{debloquee ? QStringLiteral("Maintenance Firebird")
                                   : QStringLiteral("Général")});
    QCOMPARE(page.tsFirebird->isVisibleTo(&page), debloquee);
    // A wrong code changes nothing; the right one does not stay in the field.
    QCOMPARE(page.eCode->text(), debloquee ? QString() : saisi);
    QVERIFY(ctx.messages().textes().isEmpty());
    // Neither outcome shows a message or marks the page as modified.
    QVERIFY(!page.Modifie());
}

void TestMaintenance::reparation() {
    TAVADMIN_CONTEXTE_TEST(ctx);
    TCConnexion& cnx = ctx->contexte().Connexion();
    TServiceMessagesScripte& m = ctx->messages();
    // On other backends the insert and delete of key 250 leave the automatic key past 250. After
    // the click, the next insert getting 251 proves the button changed nothing there.
    if (!ctx->base()->firebird()) {
        executer(cnx, QStringLiteral("INSERT INTO PAR_FILTRE (code_filtre, libelle) VALUES "
                                     "(250, 'f')"));
        executer(cnx, QStringLiteral("DELETE FROM PAR_FILTRE"));
    } else {
        tablesFirebird(cnx);
    }
    TfOptMaintenance page(ctx->contexte(), nullptr);
    debloquer(page);
    QVERIFY(page.Debloquee());
    page.bCorrectGenerator->click();
    QVERIFY(m.erreurs.isEmpty());
    if (!ctx->base()->firebird()) {
        QCOMPARE(m.textes(), QStringList{kFirebirdSeul});
        QCOMPARE(m.messages.first().boutons, BoutonsMessage::Ok);
        // Nothing changed: the next row still takes the key after 250.
        executer(cnx, QStringLiteral("INSERT INTO PAR_FILTRE (libelle) VALUES ('g')"));
        QCOMPARE(cnx.lookupInt(QStringLiteral("code_filtre"), QStringLiteral("PAR_FILTRE"),
                               QStringLiteral("libelle = 'g'")),
                 251);
        return;
    }
    // Only TSANSCLE is reported, then the end notice. The tables without a generator, or with "$"
    // in their name, are passed silently.
    QCOMPARE(m.textes(),
             (QStringList{QStringLiteral("Il a été impossible de retrouver la clé primaire de la "
                                         "table TSANSCLE"),
                          kTermine}));
    QCOMPARE(generateur(cnx, QStringLiteral("GPAR_FILTRE")), 250);
    QCOMPARE(generateur(cnx, QStringLiteral("GPAR_LISTE_PATIENT")), 17);
    QCOMPARE(generateur(cnx, QStringLiteral("GTSANSCLE")), 0);
    QCOMPARE(generateur(cnx, QStringLiteral("GX$T")), 0);
    QVERIFY(!cnx.GenerateurExist(QStringLiteral("GTSANSGEN")));
    // The bar ends full. Its maximum exceeds the five tables created here, since it counts every
    // table of the database.
    QCOMPARE(page.pbGenerateurs->value(), page.pbGenerateurs->maximum());
    QVERIFY(page.pbGenerateurs->maximum() > 5);
    // Run again: the same, nothing more.
    m.vider();
    page.bCorrectGenerator->click();
    QCOMPARE(m.textes().size(), 2);
    QCOMPARE(generateur(cnx, QStringLiteral("GPAR_FILTRE")), 250);
}

// The server's own tables are passed over by name, before anything is asked of the database.
void TestMaintenance::listeDonnee() {
    auto ctx = TContexteTest::surNouvelleBase(QStringLiteral("firebird-embarque"));
    QVERIFY(ctx);
    TCConnexion& cnx = ctx->contexte().Connexion();
    tablesFirebird(cnx);
    int appels = 0;
    // The progress callback runs once per given name, system tables included: total is 4 and fait
    // counts 1 to 4. The lowercase "par_filtre" still repairs GPAR_FILTRE, and TSANSGEN raises no
    // message.
    QVERIFY(Maintenance::CorrigerGenerateurs(
        cnx, nullptr,
        {QStringLiteral("RDB$PAGES"), QStringLiteral("RDB$GENERATORS"),
         QStringLiteral("par_filtre"), QStringLiteral("TSANSGEN")},
        [&](int fait, int total) {
            ++appels;
            QCOMPARE(total, 4);
            QCOMPARE(fait, appels);
        }));
    QCOMPARE(appels, 4);
    QVERIFY(ctx->messages().textes().isEmpty());
    QCOMPARE(generateur(cnx, QStringLiteral("GPAR_FILTRE")), 250);
}

// A name that is not a table of the database is refused before any statement; "Non" stops, and
// the tables after it are left alone.
void TestMaintenance::arretSurErreur() {
    auto ctx = TContexteTest::surNouvelleBase(QStringLiteral("firebird-embarque"));
    QVERIFY(ctx);
    TCConnexion& cnx = ctx->contexte().Connexion();
    tablesFirebird(cnx);
    TServiceMessagesScripte& m = ctx->messages();
    const QString piege = QStringLiteral("PAR_FILTRE; DROP TABLE TSANSGEN");
    // The first answer, Oui, continues past the unknown name. The second, Non, stops before
    // PAR_FILTRE, so its generator stays at 12. The name containing a semicolon is only reported
    // as unknown, and TSANSGEN still exists. The call still returns true.
    m.reponses.enqueue(MsgResultat::Oui);
    m.reponses.enqueue(MsgResultat::Non);
    QVERIFY(Maintenance::CorrigerGenerateurs(
        cnx, nullptr, {QStringLiteral("INCONNUE"), piege, QStringLiteral("PAR_FILTRE")}));
    const QString question = QStringLiteral("Une erreur est survenue : \r\nLa table « %1 » "
                                            "n'existe pas dans la base de données.\r\nContinuer "
                                            "le traitement ?");
    QCOMPARE(m.textes(),
             (QStringList{question.arg(QStringLiteral("INCONNUE")), question.arg(piege)}));
    QCOMPARE(m.messages.first().boutons, BoutonsMessage::OuiNon);
    QCOMPARE(generateur(cnx, QStringLiteral("GPAR_FILTRE")), 12);
    QVERIFY(cnx.TableExist(QStringLiteral("TSANSGEN")));
}

// The run ends (a signal's handler marks it) during the repair: no generator is set after that;
// those already set keep their (right) value.
void TestMaintenance::arret_data() {
    QTest::addColumn<QString>("base");
    // "filtre" and "arret" are the generator values expected after the stop: 12 and 0 when stopped
    // before the start, 250 and 0 when stopped after the first table.
    QTest::addColumn<int>("apres"); // tables done when the mark comes; -1 before the start
    QTest::addColumn<int>("filtre");
    QTest::addColumn<int>("arret");
    // mariadb gets no rows here. The test itself asserts that the connection belongs to the
    // Firebird family.
    for (const QString& b : BasesTest::disponibles()) {
        if (b == QLatin1String("mariadb"))
            continue;
        QTest::newRow(qPrintable(b + QStringLiteral("/avant"))) << b << -1 << 12 << 0;
        QTest::newRow(qPrintable(b + QStringLiteral("/milieu"))) << b << 1 << 250 << 0;
    }
}

void TestMaintenance::arret() {
    QFETCH(QString, base);
    QFETCH(int, apres);
    QFETCH(int, filtre);
    QFETCH(int, arret);
    auto ctx = TContexteTest::surNouvelleBase(base);
    QVERIFY(ctx);
    TCConnexion& cnx = ctx->contexte().Connexion();
    QVERIFY(cnx.famille() == TCConnexion::Famille::Firebird);
    tablesFirebird(cnx);
    executer(cnx, QStringLiteral("CREATE TABLE TARRET (code INTEGER NOT NULL PRIMARY KEY)"));
    executer(cnx, QStringLiteral("INSERT INTO TARRET (code) VALUES (90)"));
    executer(cnx, QStringLiteral("CREATE GENERATOR GTARRET"));
    if (apres < 0)
        Application::signalerArret();
    QList<int> faits;
    QString message;
    // The stop surfaces as EOperationAnnulee thrown out of CorrigerGenerateurs; returning normally
    // fails the test. With apres -1 the progress callback is never called.
    try {
        Maintenance::CorrigerGenerateurs(cnx, nullptr,
                                         {QStringLiteral("PAR_FILTRE"), QStringLiteral("TARRET")},
                                         [&](int fait, int) {
                                             faits << fait;
                                             if (fait == apres)
                                                 Application::signalerArret();
                                         });
        QFAIL("la réparation aurait dû s'arrêter");
    } catch (const EOperationAnnulee& e) {
        message = e.message();
    }
    // Cleared before the checks so that a failing comparison does not leave the stop mark set;
    // cleanup clears it again.
    Application::reinitialiserArret();
    QCOMPARE(message, QStringLiteral("Opération annulée"));
    QCOMPARE(faits, apres < 0 ? QList<int>() : QList<int>{apres});
    QVERIFY(ctx->messages().textes().isEmpty());
    QCOMPARE(generateur(cnx, QStringLiteral("GPAR_FILTRE")), filtre);
    QCOMPARE(generateur(cnx, QStringLiteral("GTARRET")), arret);
}

// The page: the repair stops with the French message, and "Traitement terminé" is not shown.
void TestMaintenance::arretPage() {
    auto ctx = TContexteTest::surNouvelleBase(QStringLiteral("firebird-embarque"));
    QVERIFY(ctx);
    TCConnexion& cnx = ctx->contexte().Connexion();
    tablesFirebird(cnx);
    TfOptMaintenance page(ctx->contexte(), nullptr);
    debloquer(page);
    QVERIFY(page.Debloquee());
    Application::signalerArret();
    page.bCorrectGenerator->click();
    Application::reinitialiserArret();
    TServiceMessagesScripte& m = ctx->messages();
    // The page catches the cancellation: no message box is shown, so the end notice is absent too.
    // It records one error tagged with the click handler, whose text ends with the exception's
    // message, and GPAR_FILTRE stays at 12.
    QVERIFY(m.messages.isEmpty());
    QCOMPARE(m.erreurs.size(), 1);
    QCOMPARE(m.erreurs.first().emplacement,
             QStringLiteral("TfOptMaintenance.bCorrectGeneratorClick"));
    QVERIFY2(m.erreurs.first().texte.endsWith(QStringLiteral("\r\nOpération annulée")),
             qPrintable(m.erreurs.first().texte));
    QCOMPARE(generateur(cnx, QStringLiteral("GPAR_FILTRE")), 12);
}

QTEST_MAIN(TestMaintenance)
#include "tst_maintenance.moc"
