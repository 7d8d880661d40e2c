// The preference pages, the consultation steps page and the station page, driven as a user
// would on the demo practice.

#include "core/Application.h"
#include "core/CConnexion.h"
#include "settings/CBrouilleur.h"
#include "settings/CCodeJournal.h"
#include "settings/COption.h"
#include "settings/CReglagesSecrets.h"
#include "settings/CStationDivers.h"
#include "settings/OptConsultation.h"
#include "settings/OptPreferenceGenerale.h"
#include "settings/OptPreferenceUtilisateur.h"
#include "settings/OptStationDivers.h"
#include "support/BasesTest.h"
#include "support/CabinetDemo.h"
#include "support/ContexteTest.h"
#include "support/DoublesPlateforme.h"
#include "support/ServiceMessagesScripte.h"
#include "ui/OptGenericForm.h"
#include "users/CMedecin.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTreeWidget>
#include <QtTest>

namespace {
// Registry path of the station options; init creates it before each test, and tests store values
// under it through the registry double, so a page reads them as station settings.
const QString kStation = QStringLiteral("Software\\Corvenna\\Taravel\\OptionLocale");
// Scheduler table as it stands before the page touches it, with one unrelated entry; station tests
// check that an added task goes after it and that removing the task gives these bytes back
// unchanged.
const QByteArray kAutres = "# sauvegarde\n30 2 * * * /usr/bin/sauver\n";
} // namespace

// QTest runs initTestCase once, then init and cleanup around every test function and every data
// row, so each test gets fresh doubles and a fresh context over the one shared demo database.
class TestPagesPreferences : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void generaleAffichage();
    void generaleExtraction();
    void raz_data();
    void raz();
    void nettoyageJournal_data();
    void nettoyageJournal();

    void personnellePort_data();
    void personnellePort();
    void personnelleFermerEchec();
    void memos_data();
    void memos();
    void personnelleMapi();
    void personnelleMotDePasse();

    void consultationAjout();
    void consultationSuppression();
    void consultationCurseurHorsIntervalle();

    void stationCreerDeuxFois();
    void stationJoursRefuses_data();
    void stationJoursRefuses();
    void stationCrontabIllisible();
    void stationEcritureRefusee();
    void stationPhraseVide();
    void stationSupprimer();
    void stationOptions();

private:
    // Only valid between init and cleanup, since cleanup resets m_ctx.
    TCConnexion& cnx() const { return m_ctx->contexte().Connexion(); }
    // Scripted message service: it records every message, error and choice request, and answers
    // from the queues a test fills beforehand.
    TServiceMessagesScripte& messages() const { return m_ctx->messages(); }
    // Builds the page with no parent and shows it; showing matters because isVisible on a child
    // widget is only true once its window is shown. The returned pointer owns the page, which is
    // destroyed at the end of the test or on reset, so a test can reopen a fresh page to check
    // what was saved.
    template <class P> std::unique_ptr<P> ouvrir() {
        auto page = std::make_unique<P>(m_ctx->contexte(), nullptr);
        page->resize(900, 700);
        page->show();
        return page;
    }
    // Reads every row of one option for one user; -1 is the practice-wide owner used by the
    // general page.
    QList<QVariantList> lignes(int medecin, const QString& mnemonique);
    int journalType(int type);
    int code() const { return m_ctx->contexte().CodeUtilisateurCourant(); }

    // Lives for the whole run; m_doubles and m_ctx are rebuilt for each test.
    std::unique_ptr<TBaseTest> m_base;
    std::unique_ptr<TDoublesPlateforme> m_doubles;
    std::unique_ptr<TContexteTest> m_ctx;
};

// The embedded database and the demo practice are built once; tests change it, so init must wipe
// the rows that tests assert on.
void TestPagesPreferences::initTestCase() {
    m_base = BasesTest::creer(QStringLiteral("firebird-embarque"));
    QVERIFY(m_base);
    QVERIFY(ChargerCabinetDemo(m_base->connexion()));
}

void TestPagesPreferences::init() {
    // New registry and scheduler doubles for each test, so no key, task or written value leaks
    // from one test to the next.
    m_doubles = std::make_unique<TDoublesPlateforme>();
    // A station whose options key exists, as after a first run.
    m_doubles->registre.creerCle(Ruche::Local, kStation);
    // The context and the session are created after the station key exists, so both find a station
    // that has been run before.
    m_ctx = std::make_unique<TContexteTest>(m_base->connexion());
    // Options missing from this list, such as GESTION_SEXE or ITW_ALARM_CANCEL, carry over between
    // tests, which is why the tests read their values before and after rather than assume one.
    cnx().Execute(QStringLiteral("DELETE FROM OPT_PARAM_MEDECIN WHERE mnemonique IN "
                                 "('CONSULT_SAMEDAY','VERSION_CCAM','INC_QCM_INDEX','EMAIL_PORT',"
                                 "'EMAIL_PWD','EMAIL_HOST','EtapesConsultation','NTO_CONSULTATION',"
                                 "'PARAM_EXTRAIT','EMAIL_METHODE')"),
                  false);
    // On failure the first recorded error is printed; value(0) gives an empty entry when the list
    // is empty, so this never reads out of range.
    QVERIFY(OuvrirSessionDemo(m_ctx->contexte()));
    QVERIFY2(messages().erreurs.isEmpty(), qPrintable(messages().erreurs.value(0).texte));
    // Drops what opening the session recorded, so each test's checks see only the messages its own
    // clicks produced.
    messages().vider();
}

void TestPagesPreferences::cleanup() {
    // Pages deleted with deleteLater are destroyed here, while the context they were built on
    // still exists; only then are the context and the doubles released, in that order.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_ctx.reset();
    m_doubles.reset();
    // raz may request the program to stop; clearing the flag keeps the next test from starting
    // with arretDemande already true.
    Application::reinitialiserArret();
}

void TestPagesPreferences::cleanupTestCase() {
    m_base.reset();
}

// Nulls come back as 0 and the default string. A query that fails to open returns an empty list,
// which reads the same as "no row". Returning a list rather than one value lets tests catch
// duplicate rows.
QList<QVariantList> TestPagesPreferences::lignes(int medecin, const QString& mnemonique) {
    QList<QVariantList> r;
    std::unique_ptr<TCRecordSet> rs;
    if (!cnx().OpenRecordSet(QStringLiteral("SELECT valeur_num, valeur_chaine FROM "
                                            "OPT_PARAM_MEDECIN WHERE code_medecin = :m AND "
                                            "mnemonique = :n"),
                             rs, 0,
                             {{QStringLiteral("m"), medecin}, {QStringLiteral("n"), mnemonique}}))
        return r;
    for (; !rs->Eof(); rs->Next())
        r.append({rs->AsIntegerOu(QStringLiteral("valeur_num"), 0),
                  rs->AsStringOu(QStringLiteral("valeur_chaine"))});
    return r;
}

// Counts journal rows of one element type; nettoyageJournal uses it to see which types a cleanup
// removed.
int TestPagesPreferences::journalType(int type) {
    return cnx().lookupInt(QStringLiteral("COUNT(*)"), QStringLiteral("WRK_JOURNAL"),
                           QStringLiteral("type_element = :t"), {{QStringLiteral("t"), type}});
}

// --- Practice-wide page -----------------------------------------------------------------------

void TestPagesPreferences::generaleAffichage() {
    auto page = ouvrir<TfOptPreferenceGenerale>();
    // The missing row is created with 0, shown as "même date".
    QCOMPARE(lignes(-1, QStringLiteral("CONSULT_SAMEDAY")), (QList<QVariantList>{{0, QString()}}));
    QVERIFY(page->OptConsultSameDay->isChecked());
    QVERIFY(!page->OptConsultSameDaySameUser->isChecked());
    // Apply stays disabled until something on the page changes.
    QVERIFY(!page->bExAppliquer->isEnabled());
    page->OptConsultSameDaySameUser->click();
    QVERIFY(page->bExAppliquer->isEnabled());
    // The checked radio is stored as 1 in valeur_num, and Apply disables itself again once saved.
    page->bExAppliquer->click();
    QVERIFY(messages().erreurs.isEmpty());
    QCOMPARE(lignes(-1, QStringLiteral("CONSULT_SAMEDAY")), (QList<QVariantList>{{1, QString()}}));
    // VERSION_CCAM was deleted in init and never touched here, yet Apply writes it with 10:
    // applying saves every setting, not just the changed ones.
    QCOMPARE(lignes(-1, QStringLiteral("VERSION_CCAM")), (QList<QVariantList>{{10, QString()}}));
    QVERIFY(!page->bExAppliquer->isEnabled());
}

void TestPagesPreferences::generaleExtraction() {
    auto page = ouvrir<TfOptPreferenceGenerale>();
    // With no row the memo shows its placeholder text and stays disabled until the box is checked.
    QVERIFY(!page->memoExtraction->isEnabled());
    QCOMPARE(page->memoExtraction->toPlainText(), QStringLiteral("commentaire ..."));
    page->chkExtract->click();
    QVERIFY(page->memoExtraction->isEnabled());
    page->memoExtraction->setPlainText(QStringLiteral("export pour le Dr Martin"));
    page->bExAppliquer->click();
    // Checked stores -1 with the memo text in valeur_chaine; unchecking then stores 0 with an
    // empty string, so the comment is dropped rather than kept.
    QCOMPARE(lignes(-1, QStringLiteral("PARAM_EXTRAIT")),
             (QList<QVariantList>{{-1, QStringLiteral("export pour le Dr Martin")}}));
    page->chkExtract->click();
    QVERIFY(!page->memoExtraction->isEnabled());
    page->bExAppliquer->click();
    QCOMPARE(lignes(-1, QStringLiteral("PARAM_EXTRAIT")), (QList<QVariantList>{{0, QString()}}));
}

// Asked first ("Non", the default answer, changes nothing); then the page's changes not applied
// yet are offered for saving, the setting goes for the practice and every user, and the program
// ends.
void TestPagesPreferences::raz_data() {
    // Answers queued for the two questions, in order; an empty queue leaves the first question on
    // its default answer.
    QTest::addColumn<QList<int>>("reponses");
    QTest::addColumn<bool>("remiseAZero");
    QTest::addColumn<bool>("enregistre"); // the page's change, not applied before the click
    QTest::newRow("non") << QList<int>{} << false << false;
    QTest::newRow("oui, changement enregistré")
        << QList<int>{MsgResultat::Oui, MsgResultat::Oui} << true << true;
    QTest::newRow("oui, changement abandonné")
        << QList<int>{MsgResultat::Oui, MsgResultat::Non} << true << false;
}

void TestPagesPreferences::raz() {
    QFETCH(QList<int>, reponses);
    QFETCH(bool, remiseAZero);
    QFETCH(bool, enregistre);
    // Adds a row for the current user next to the practice row, so the test can check that a
    // confirmed reset removes the per-user rows too.
    InsererOptionTest(cnx(), 991001, code(), QStringLiteral("INC_QCM_INDEX"), -1, QVariant());
    auto page = ouvrir<TfOptPreferenceGenerale>();
    // The practice row exists once the page is open, even though init deleted it.
    QCOMPARE(lignes(-1, QStringLiteral("INC_QCM_INDEX")).size(), 1);
    QVERIFY(!Application::arretDemande());
    // GESTION_SEXE is not wiped in init, so its value is captured here rather than assumed.
    const QList<QVariantList> sexeAvant = lignes(-1, QStringLiteral("GESTION_SEXE"));
    QCOMPARE(sexeAvant.size(), 1);
    // Value the click will store: a checked box becomes unchecked and stores 0, otherwise it
    // becomes checked and stores -1.
    const int sexeClique = page->chkSexe->isChecked() ? 0 : -1;
    // The click leaves a change not yet applied, which the second question offers to save.
    page->chkSexe->click();
    for (int r : reponses)
        messages().reponses.enqueue(r);
    page->bRaz->click();
    QCOMPARE(messages().messages.value(0).texte,
             QStringLiteral("La remise à zéro efface le réglage « Incidence des QCM » du cabinet "
                            "et de chaque utilisateur, puis ferme TavAdmin.\r\nRemettre à zéro ?"));
    QCOMPARE(messages().messages.value(0).drapeaux,
             MsgFlag::OuiNon | MsgFlag::Defaut2 | MsgFlag::Question);
    QVERIFY(messages().erreurs.isEmpty());
    QCOMPARE(Application::arretDemande(), remiseAZero);
    // On "Non" only the first question is asked, nothing is removed or saved, and the change is
    // still pending, so Apply stays enabled.
    if (!remiseAZero) {
        QCOMPARE(messages().messages.size(), 1);
        QCOMPARE(lignes(-1, QStringLiteral("INC_QCM_INDEX")).size(), 1);
        QCOMPARE(lignes(-1, QStringLiteral("GESTION_SEXE")), sexeAvant);
        QVERIFY(page->bExAppliquer->isEnabled());
        return;
    }
    QCOMPARE(messages().messages.value(1).texte,
             QStringLiteral("Le paramétrage a été modifié.\r\nVoulez-vous sauver les "
                            "modifications ? "));
    // Both the practice row and the current user's row are gone.
    QVERIFY(lignes(-1, QStringLiteral("INC_QCM_INDEX")).isEmpty());
    QVERIFY(lignes(code(), QStringLiteral("INC_QCM_INDEX")).isEmpty());
    const QList<QVariantList> sexeAttendu{{sexeClique, QString()}};
    // GESTION_SEXE holds the clicked value only when the second answer was Oui; otherwise it keeps
    // its previous row.
    QCOMPARE(lignes(-1, QStringLiteral("GESTION_SEXE")), enregistre ? sexeAttendu : sexeAvant);
}

void TestPagesPreferences::nettoyageJournal_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("secretVide");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("resteDansLeChamp");
    QTest::addColumn<int>("lignesType3");
    // Code for this day and type with the default journal secret. Because the row for the previous
    // day must fail while this one succeeds, the page checks against this exact day.
    const QString bon =
        CodeJournal::Code(QDate(2024, 3, 15), 3, ReglagesSecrets::SecretJournalDefaut);
    QString faux = bon;
    // Changes one character at index 6, using '1' if it was '0' and '0' otherwise, so faux differs
    // from bon in exactly one place whatever bon holds.
    faux[6] = bon[6] == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
    const QString invalide = QStringLiteral("Mot de passe invalide");
    // Each row gives the single message expected, the text left in the field, and how many type 3
    // rows remain: 2 means untouched, 0 means cleaned.
    QTest::newRow("vide") << "" << false
                          << "Vous devez demander un mot de passe au service support et l'entrer "
                             "dans le champ à droite"
                          << "" << 2;
    // A code that is too short stays in the field, while the lowercase one is cleared with the
    // same message.
    QTest::newRow("court") << "C12345" << false << invalide << "C12345" << 2;
    QTest::newRow("minuscule") << "c1234567" << false << invalide << "" << 2;
    QTest::newRow("faux") << faux << false << "Le mot de passe spécifié n'est pas valide."
                          << "" << 2;
    QTest::newRow("jour précédent")
        << CodeJournal::Code(QDate(2024, 3, 14), 3, ReglagesSecrets::SecretJournalDefaut) << false
        << "Le mot de passe spécifié n'est pas valide."
        << "" << 2;
    // With the stored secret empty even the right code fails, and the journal is left alone.
    QTest::newRow("secret vide") << bon << true
                                 << "Impossible de calculer le code de nettoyage. Raison 2"
                                 << "" << 2;
    QTest::newRow("bon") << bon << false << "Le journal a été nettoyé."
                         << "" << 0;
    // Spaces around the code are ignored.
    QTest::newRow("bon avec blancs") << "  " + bon + " " << false << "Le journal a été nettoyé."
                                     << "" << 0;
}

void TestPagesPreferences::nettoyageJournal() {
    QFETCH(QString, code);
    QFETCH(bool, secretVide);
    QFETCH(QString, message);
    QFETCH(QString, resteDansLeChamp);
    QFETCH(int, lignesType3);
    cnx().Execute(QStringLiteral("DELETE FROM WRK_JOURNAL"), false);
    // Seeds codes 8001 and 8002 with type 3 and 8003 with type 5; the type 5 count stays 1 in
    // every row, showing that cleaning removes only type 3.
    for (int i = 1; i <= 3; ++i)
        cnx().Execute(QStringLiteral("INSERT INTO WRK_JOURNAL (code_journal, type_element) "
                                     "VALUES (:c, :t)"),
                      false,
                      {{QStringLiteral("c"), 8000 + i}, {QStringLiteral("t"), i < 3 ? 3 : 5}});
    if (secretVide)
        m_doubles->registre.definirChaine(Ruche::Local, kStation, ReglagesSecrets::NomSecretJournal,
                                          QString());
    auto page = ouvrir<TfOptPreferenceGenerale>();
    page->zJrnPassword->setText(code);
    page->bNettoyerJournal->click();
    QCOMPARE(messages().textes(), QStringList{message});
    QCOMPARE(page->zJrnPassword->text(), resteDansLeChamp);
    QCOMPARE(journalType(3), lignesType3);
    QCOMPARE(journalType(5), 1);
    // Typing the code and cleaning the journal do not count as changes to the page.
    QVERIFY(!page->Modifie());
}

// --- Personal page ----------------------------------------------------------------------------

// A port that is no port number is stored as 25 and shown so; the other changes are saved with
// it and nothing is asked.
void TestPagesPreferences::personnellePort_data() {
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("affiche");
    // Zero, 65536, negatives and text all fall back to 25; only 465 is kept.
    QTest::newRow("vide") << ""
                          << "25";
    QTest::newRow("lettres") << "25x"
                             << "25";
    QTest::newRow("zéro") << "0"
                          << "25";
    QTest::newRow("65536") << "65536"
                           << "25";
    QTest::newRow("négatif") << "-1"
                             << "25";
    QTest::newRow("valide") << "465"
                            << "465";
}

void TestPagesPreferences::personnellePort() {
    QFETCH(QString, port);
    QFETCH(QString, affiche);
    auto page = ouvrir<TfOptPreferenceUtilisateur>();
    // EMAIL_PORT was deleted in init, so the field starts at 25.
    QCOMPARE(page->zMailPort->text(), QStringLiteral("25"));
    // 587 is saved first, so a bad port must overwrite it with 25 rather than leave the stored row
    // alone.
    page->zMailPort->setText(QStringLiteral("587"));
    page->bExAppliquer->click();
    page->zMailPort->setText(port);
    // A second pending change; its value is read back after the click, because ITW_ALARM_CANCEL is
    // not reset between tests.
    page->chkItwAlarmCancel->click();
    const bool alarme = page->chkItwAlarmCancel->isChecked();
    // Closing saves every change without asking, so no message text may appear.
    page->bExClose->click();
    QVERIFY2(messages().textes().isEmpty(), qPrintable(messages().textes().join(u'|')));
    QVERIFY(messages().erreurs.isEmpty());
    QCOMPARE(lignes(code(), QStringLiteral("EMAIL_PORT")),
             (QList<QVariantList>{{affiche.toInt(), QString()}}));
    // A checked box is stored as -1 and an unchecked one as 0.
    QCOMPARE(lignes(code(), QStringLiteral("ITW_ALARM_CANCEL")).value(0).value(0).toInt(),
             alarme ? -1 : 0);
    // After saving, the field shows the stored value, not the text that was typed.
    QCOMPARE(page->zMailPort->text(), affiche);
    page.reset();
    // A new page reads the same value back.
    auto seconde = ouvrir<TfOptPreferenceUtilisateur>();
    QCOMPARE(seconde->zMailPort->text(), affiche);
}

// "&Fermer" whose save fails (the station's scrambler key is not valid) keeps the page and every
// change on it.
void TestPagesPreferences::personnelleFermerEchec() {
    // Stores a scrambler key the page refuses, so saving the mail settings fails.
    m_doubles->registre.definirChaine(Ruche::Local, kStation,
                                      QStringLiteral("CleBrouillageCourriel"),
                                      QStringLiteral("0123456789abcdea"));
    // A raw page held by QPointer instead of ouvrir: if closing deleted the page, the pointer
    // turns null and QVERIFY(page) fails instead of leaving a dangling pointer. The guard deletes
    // the page on every exit, and deleting a null pointer does nothing.
    QPointer<TfOptPreferenceUtilisateur> page =
        new TfOptPreferenceUtilisateur(m_ctx->contexte(), nullptr);
    const auto liberer = qScopeGuard([&page] { delete page; });
    page->show();
    QVERIFY(messages().erreurs.isEmpty());
    const auto avant = lignes(code(), QStringLiteral("ITW_ALARM_CANCEL"));
    page->chkItwAlarmCancel->click();
    page->zMailPort->setText(QStringLiteral("587"));
    page->bExClose->click();
    // Runs any deletion the close scheduled, so the checks below see whether the page really
    // survived.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(page);
    QVERIFY(page->isVisible());
    QCOMPARE(messages().erreurs.size(), 1);
    QVERIFY(messages().erreurs.first().texte.contains(
        QStringLiteral("La clé de brouillage des mots de passe")));
    QVERIFY(page->Modifie());
    QCOMPARE(page->zMailPort->text(), QStringLiteral("587"));
    // The alarm change was not saved either: a failed close stores nothing.
    QCOMPARE(lignes(code(), QStringLiteral("ITW_ALARM_CANCEL")), avant);
}

// What is typed on several lines in the message body and the extraction comment is stored with
// CR LF line breaks; a stored text with LF or CR alone shows its lines.
void TestPagesPreferences::memos_data() {
    QTest::addColumn<QString>("stocke");
    QTest::addColumn<QString>("affiche");
    // toPlainText reports every line break as \n, so all three stored forms show the same two
    // lines.
    QTest::newRow("CR LF") << "un\r\ndeux"
                           << "un\ndeux";
    QTest::newRow("LF") << "un\ndeux"
                        << "un\ndeux";
    QTest::newRow("CR") << "un\rdeux"
                        << "un\ndeux";
}

void TestPagesPreferences::memos() {
    QFETCH(QString, stocke);
    QFETCH(QString, affiche);
    {
        auto page = ouvrir<TfOptPreferenceUtilisateur>();
        // EMAIL_PDF_CORPS is not wiped in init, so the body is emptied before typing.
        page->zCorpsCourriel->setPlainText(QString());
        page->zCorpsCourriel->setFocus();
        QTest::keyClicks(page->zCorpsCourriel, QStringLiteral("Bonjour"));
        // Return inserts a line break in the editor; the saved text has CR LF in its place.
        QTest::keyClick(page->zCorpsCourriel, Qt::Key_Return);
        QTest::keyClicks(page->zCorpsCourriel, QStringLiteral("Dr Martin"));
        page->bExAppliquer->click();
        QVERIFY(messages().erreurs.isEmpty());
        QCOMPARE(lignes(code(), QStringLiteral("EMAIL_PDF_CORPS")).value(0).value(1).toString(),
                 QStringLiteral("Bonjour\r\nDr Martin"));
    }
    {
        auto page = ouvrir<TfOptPreferenceGenerale>();
        // The memo is only enabled while the box is checked, and the box's state carries over from
        // earlier tests.
        if (!page->chkExtract->isChecked())
            page->chkExtract->click();
        page->memoExtraction->setPlainText(QString());
        page->memoExtraction->setFocus();
        QTest::keyClicks(page->memoExtraction, QStringLiteral("export"));
        QTest::keyClick(page->memoExtraction, Qt::Key_Return);
        QTest::keyClicks(page->memoExtraction, QStringLiteral("du 3"));
        page->bExAppliquer->click();
        QVERIFY(messages().erreurs.isEmpty());
        QCOMPARE(lignes(-1, QStringLiteral("PARAM_EXTRAIT")),
                 (QList<QVariantList>{{-1, QStringLiteral("export\r\ndu 3")}}));
    }
    // The texts as another program left them, where the pages read them.
    m_ctx->contexte()
        .UtilisateurCourant()
        ->OptionChaine(QStringLiteral("EMAIL_PDF_CORPS"), QString())
        ->valeur_chaine = stocke;
    m_ctx->contexte()
        .GlobaleOption()
        .GetOptionDefaut(QStringLiteral("PARAM_EXTRAIT"), 0)
        ->valeur_chaine = stocke;
    auto personnelle = ouvrir<TfOptPreferenceUtilisateur>();
    QCOMPARE(personnelle->zCorpsCourriel->toPlainText(), affiche);
    auto generale = ouvrir<TfOptPreferenceGenerale>();
    QCOMPARE(generale->memoExtraction->toPlainText(), affiche);
}

void TestPagesPreferences::personnelleMapi() {
    auto page = ouvrir<TfOptPreferenceUtilisateur>();
    // Selects the tab holding the mail settings, so pnlServeur can become visible.
    page->pcPreferences->setCurrentIndex(2);
    // EMAIL_METHODE was deleted in init, so the method defaults to index 1, which hides the server
    // panel.
    QCOMPARE(page->cbMailMethode->currentIndex(), 1);
    QVERIFY(!page->pnlServeur->isVisible());
    page->cbMailMethode->setCurrentIndex(0);
    QVERIFY(page->pnlServeur->isVisible());
    page->cbMailSmtp->setCurrentText(QStringLiteral("smtp.free.fr"));
    page->zMailPort->setText(QStringLiteral("587"));
    // Switching back hides the panel, yet the host and port typed on it are still saved.
    page->cbMailMethode->setCurrentIndex(1);
    QVERIFY(!page->pnlServeur->isVisible());
    page->bExAppliquer->click();
    QVERIFY(messages().erreurs.isEmpty());
    QCOMPARE(lignes(code(), QStringLiteral("EMAIL_METHODE")),
             (QList<QVariantList>{{1, QString()}}));
    // The host goes in valeur_chaine, with 0 in valeur_num.
    QCOMPARE(lignes(code(), QStringLiteral("EMAIL_HOST")),
             (QList<QVariantList>{{0, QStringLiteral("smtp.free.fr")}}));
    QCOMPARE(lignes(code(), QStringLiteral("EMAIL_PORT")), (QList<QVariantList>{{587, QString()}}));
}

void TestPagesPreferences::personnelleMotDePasse() {
    auto page = ouvrir<TfOptPreferenceUtilisateur>();
    // Method 0 shows the server settings, password included.
    page->cbMailMethode->setCurrentIndex(0);
    QCOMPARE(page->zMailPwd->echoMode(), QLineEdit::Password);
    page->zMailPwd->setText(QStringLiteral("Pa55 mot"));
    page->bExAppliquer->click();
    // The stored password is scrambled with the default key: it is not empty, does not contain the
    // typed text, and unscrambles back to it.
    const QString stocke = lignes(code(), QStringLiteral("EMAIL_PWD")).value(0).value(1).toString();
    QVERIFY(!stocke.isEmpty());
    QVERIFY(!stocke.contains(QStringLiteral("Pa55")));
    QCOMPARE(Brouilleur::Debrouiller(stocke, ReglagesSecrets::CleBrouillageDefaut),
             QStringLiteral("Pa55 mot"));
    // Showing the password is no change.
    page->chkMailEnClair->click();
    QCOMPARE(page->zMailPwd->echoMode(), QLineEdit::Normal);
    QVERIFY(!page->Modifie());
    page.reset();
    // Reopening shows the plain password, so the page unscrambles it when it loads.
    auto seconde = ouvrir<TfOptPreferenceUtilisateur>();
    QCOMPARE(seconde->zMailPwd->text(), QStringLiteral("Pa55 mot"));
}

// --- Consultation steps -----------------------------------------------------------------------

void TestPagesPreferences::consultationAjout() {
    auto page = ouvrir<TfOptConsultation>();
    // With no saved steps the list holds the one consultation step.
    QCOMPARE(page->lvEtapes->topLevelItemCount(), 1);
    QCOMPARE(page->lvEtapes->topLevelItem(0)->text(0), QStringLiteral("Consultation"));
    QVERIFY(!page->Modifie());
    // Two identical answers, one for each click on bAjouter; the second asks for a step already in
    // the list.
    messages().choix.enqueue({1, 4});
    messages().choix.enqueue({1, 4});
    page->bAjouter->click();
    QCOMPARE(messages().demandesChoix.size(), 1);
    QCOMPARE(messages().demandesChoix[0].titre, QStringLiteral("Etapes"));
    QCOMPARE(messages().demandesChoix[0].invite, QStringLiteral("Sélectionnez l'étape à ajouter"));
    QCOMPARE(messages().demandesChoix[0].elements,
             (QStringList{"Signalétique", "Consultation", "Ordonnance", "Antécédent", "Synthèse"}));
    // The added item reads without an accent, unlike the element offered in the choice.
    QCOMPARE(page->lvEtapes->topLevelItem(1)->text(0), QStringLiteral("Synthese"));
    page->bAjouter->click();
    QCOMPARE(messages().textes(), QStringList{QStringLiteral("Cette étape est déjà présente.")});
    QCOMPARE(page->lvEtapes->topLevelItemCount(), 2);
    page->lvEtapes->setCurrentItem(page->lvEtapes->topLevelItem(1));
    page->bMonter->click();
    // After moving the step up, the list reads Synthese then Consultation, saved as "5;2", with
    // the codes in list order.
    page->bExAppliquer->click();
    QCOMPARE(lignes(code(), QStringLiteral("EtapesConsultation")),
             (QList<QVariantList>{{0, QStringLiteral("5;2")}}));
    // Applying again leaves a single row, so saving replaces the stored steps rather than adding a
    // row.
    page->bExAppliquer->setEnabled(true);
    page->bExAppliquer->click();
    QCOMPARE(lignes(code(), QStringLiteral("EtapesConsultation")).size(), 1);
    // A cancelled choice marks the page modified all the same.
    messages().vider();
    QVERIFY(!page->Modifie());
    page->bAjouter->click();
    QVERIFY(page->Modifie());
    QCOMPARE(page->lvEtapes->topLevelItemCount(), 2);
}

void TestPagesPreferences::consultationSuppression() {
    auto page = ouvrir<TfOptConsultation>();
    // With no selection, deleting only shows a message and changes nothing.
    page->lvEtapes->setCurrentItem(nullptr);
    page->bSupprimer->click();
    QCOMPARE(messages().textes(),
             QStringList{QStringLiteral("Vous devez sélectionner une étape !")});
    QVERIFY(!page->Modifie());
    page->lvEtapes->setCurrentItem(page->lvEtapes->topLevelItem(0));
    page->bSupprimer->click();
    QVERIFY(page->Modifie());
    QCOMPARE(page->lvEtapes->topLevelItemCount(), 0);
    // An empty list saves the one consultation step.
    page->bExAppliquer->click();
    QCOMPARE(lignes(code(), QStringLiteral("EtapesConsultation")),
             (QList<QVariantList>{{0, QStringLiteral("2")}}));
}

void TestPagesPreferences::consultationCurseurHorsIntervalle() {
    // 12 lies outside the slider's range and shows as 0, while 3 shows as is; adjusting the value
    // on opening does not mark the page modified.
    m_ctx->contexte().UtilisateurCourant()->Options().NtoConsultation = 12;
    m_ctx->contexte().UtilisateurCourant()->Options().NtoSynthese = 3;
    auto page = ouvrir<TfOptConsultation>();
    QCOMPARE(page->tbConsultation->value(), 0);
    QCOMPARE(page->tbSynthese->value(), 3);
    // The label next to the slider shows its value.
    QCOMPARE(page->findChild<QLabel*>(QStringLiteral("tbSyntheseValeur"))->text(),
             QStringLiteral("3"));
    QVERIFY(!page->Modifie());
    page->tbOrdonnance->setValue(7);
    QVERIFY(page->Modifie());
    page->bExAppliquer->click();
    // Applying stores the adjusted 0 in place of 12, along with the new value 7.
    QCOMPARE(lignes(code(), QStringLiteral("NTO_CONSULTATION")),
             (QList<QVariantList>{{0, QString()}}));
    QCOMPARE(lignes(code(), QStringLiteral("NTO_ORDONNANCE")),
             (QList<QVariantList>{{7, QString()}}));
}

// --- Station page -----------------------------------------------------------------------------

void TestPagesPreferences::stationCreerDeuxFois() {
    m_doubles->planificateur.texte = kAutres;
    auto page = ouvrir<TfOptStationDivers>();
    // The page opens on its first tab, with no task yet, so the delete button is hidden.
    QCOMPARE(page->pcStation->currentIndex(), 0);
    QVERIFY(!page->BtFTToPDFTaskDelete->isVisible());
    page->TxtLogin->setText(QStringLiteral("compta"));
    page->TxtPwd->setText(QStringLiteral("secret"));
    // A successful add shows one message, reveals the delete button and empties the login and
    // password fields.
    page->BtFTToPDFTaskAdd->click();
    QCOMPARE(messages().textes(), QStringList{QStringLiteral("La tâche a été planifée.")});
    QVERIFY(page->BtFTToPDFTaskDelete->isVisible());
    QVERIFY(page->TxtLogin->text().isEmpty());
    QVERIFY(page->TxtPwd->text().isEmpty());
    page->TxtJours->setText(QStringLiteral("15"));
    // A second add with another day count replaces the task: its marker appears once, the other
    // entries stay first, and the password is not written into the table.
    page->BtFTToPDFTaskAdd->click();
    const QByteArray texte = m_doubles->planificateur.texte;
    QCOMPARE(texte.count(TCTachesPlanifiees::Marqueur(TachePdf::NomTache).toUtf8()), 1);
    QVERIFY(texte.startsWith(kAutres));
    QVERIFY(!texte.contains("secret"));
    QVERIFY(!texte.contains("fttopdf"));
    // Adding tasks does not mark the page modified.
    QVERIFY(!page->Modifie());
    page.reset();
    // Shown again: the task is found.
    auto seconde = ouvrir<TfOptStationDivers>();
    // The new page finds the task in the scheduler table and shows the delete button.
    QVERIFY(seconde->BtFTToPDFTaskDelete->isVisible());
}

void TestPagesPreferences::stationJoursRefuses_data() {
    // Day counts that are not all digits; the page must refuse each one.
    QTest::addColumn<QString>("jours");
    QTest::newRow("lettres") << "sept";
    QTest::newRow("commande") << "7 && reboot";
    QTest::newRow("substitution") << "`id`";
}

void TestPagesPreferences::stationJoursRefuses() {
    QFETCH(QString, jours);
    m_doubles->planificateur.texte = kAutres;
    auto page = ouvrir<TfOptStationDivers>();
    page->TxtJours->setText(jours);
    page->BtFTToPDFTaskAdd->click();
    // The refusal comes as one error from the add handler and shows no message box.
    QCOMPARE(messages().erreurs.size(), 1);
    QCOMPARE(messages().erreurs[0].emplacement,
             QStringLiteral("TfOptStationDivers.BtFTToPDFTaskAddClick"));
    // The error window names the page's module.
    QCOMPARE(messages().erreurs[0].texte,
             QStringLiteral("Une erreur est survenue dans le module <fOptStationDivers> à "
                            "l'emplacement <TfOptStationDivers.BtFTToPDFTaskAddClick>\r\n"
                            "Le nombre de jours doit être un nombre entier (uniquement des "
                            "chiffres) : « %1 » n'est pas accepté.")
                 .arg(jours));
    QVERIFY(messages().messages.isEmpty());
    // The check comes before any write: the table is unchanged and was written zero times.
    QCOMPARE(m_doubles->planificateur.texte, kAutres);
    QCOMPARE(m_doubles->planificateur.nombreEcritures, 0);
    QVERIFY(!page->BtFTToPDFTaskDelete->isVisible());
}

void TestPagesPreferences::stationCrontabIllisible() {
    // The scheduler cannot be read, so opening the page reports one error from FormShow.
    m_doubles->planificateur.illisible = true;
    auto page = ouvrir<TfOptStationDivers>();
    QCOMPARE(messages().erreurs.size(), 1);
    QCOMPARE(messages().erreurs[0].emplacement, QStringLiteral("TfOptStationDivers.FormShow"));
    QVERIFY(messages().erreurs[0].texte.endsWith(
        QStringLiteral("La commande « crontab » est introuvable sur ce poste : les tâches "
                       "planifiées ne sont pas accessibles.")));
    QVERIFY(!page->BtFTToPDFTaskDelete->isVisible());
    // Adding a task afterwards fails too, with a second error from the add handler.
    page->BtFTToPDFTaskAdd->click();
    QCOMPARE(messages().erreurs.size(), 2);
    QCOMPARE(messages().erreurs[1].emplacement,
             QStringLiteral("TfOptStationDivers.BtFTToPDFTaskAddClick"));
    QVERIFY(messages().messages.isEmpty());
}

void TestPagesPreferences::stationEcritureRefusee() {
    m_doubles->planificateur.texte = kAutres;
    // The table can be read but not written.
    m_doubles->planificateur.nonModifiable = true;
    auto page = ouvrir<TfOptStationDivers>();
    page->TxtPwd->setText(QStringLiteral("secret"));
    page->BtFTToPDFTaskAdd->click();
    QCOMPARE(messages().erreurs.size(), 1);
    QVERIFY(messages().erreurs[0].texte.endsWith(QStringLiteral(
        "Impossible d'enregistrer la table des tâches planifiées.\r\nDétails : écriture refusée")));
    // The table keeps its old text and the delete button stays hidden.
    QCOMPARE(m_doubles->planificateur.texte, kAutres);
    QVERIFY(!page->BtFTToPDFTaskDelete->isVisible());
    // The page is left as it was.
    QCOMPARE(page->TxtPwd->text(), QStringLiteral("secret"));
}

void TestPagesPreferences::stationPhraseVide() {
    // An empty task phrase is stored before the page opens.
    m_doubles->registre.definirChaine(Ruche::Local, kStation, ReglagesSecrets::NomPhraseTache,
                                      QString());
    auto page = ouvrir<TfOptStationDivers>();
    page->BtFTToPDFTaskAdd->click();
    QCOMPARE(messages().erreurs.size(), 1);
    QVERIFY(messages().erreurs[0].texte.endsWith(QStringLiteral(
        "La phrase de chiffrement de la tâche planifiée (valeur « PhraseTacheEmpreintes » des "
        "options de la station) est vide : la tâche ne peut pas être programmée.")));
    // The add is refused before anything is written to the table.
    QCOMPARE(m_doubles->planificateur.nombreEcritures, 0);
}

void TestPagesPreferences::stationSupprimer() {
    m_doubles->planificateur.texte = kAutres;
    auto page = ouvrir<TfOptStationDivers>();
    // The task is added first, then the success message is cleared.
    page->BtFTToPDFTaskAdd->click();
    messages().vider();
    // "Non" (the default) keeps the task.
    page->BtFTToPDFTaskDelete->click();
    QCOMPARE(messages().textes(),
             QStringList{QStringLiteral("Confirmez-vous la suppression de la tâche planifiée ?")});
    // With no queued answer the default button, index 1, is used, and the task stays.
    QCOMPARE(messages().messages[0].boutonDefaut, 1);
    QVERIFY(page->BtFTToPDFTaskDelete->isVisible());
    messages().reponses.enqueue(MsgResultat::Oui);
    page->BtFTToPDFTaskDelete->click();
    // Once confirmed, the task is removed and the table returns to its exact earlier bytes.
    QVERIFY(!page->BtFTToPDFTaskDelete->isVisible());
    QCOMPARE(m_doubles->planificateur.texte, kAutres);
}

void TestPagesPreferences::stationOptions() {
    auto page = ouvrir<TfOptStationDivers>();
    // Without a value the recent-records list is kept in the registry: the box is unchecked.
    QVERIFY(!page->chkMRURegistreactif->isChecked());
    QVERIFY(!page->chkAutoDisconnect->isChecked());
    // The first box is inverted: checked is stored as 0 under MRURegistreActif, while checking the
    // second stores -1 under AutoLogOff; both are written as 32-bit integers.
    page->chkMRURegistreactif->click();
    page->chkAutoDisconnect->click();
    QVERIFY(page->Modifie());
    page->bExAppliquer->click();
    QVERIFY(messages().erreurs.isEmpty());
    QCOMPARE(m_doubles->registre.valeur(Ruche::Local, kStation, QStringLiteral("MRURegistreActif")),
             QVariant(qint32(0)));
    QCOMPARE(m_doubles->registre.valeur(Ruche::Local, kStation, QStringLiteral("AutoLogOff")),
             QVariant(qint32(-1)));
    // The task buttons do not mark the page modified.
    page->BtFTToPDFTaskAdd->click();
    QVERIFY(!page->Modifie());
}

// Creates the application object the widgets need and runs the test slots.
QTEST_MAIN(TestPagesPreferences)
#include "tst_pagespreferences.moc"
