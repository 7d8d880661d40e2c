// Reading a health-professional card from the user's side: the stand-in vendor library, the
// worker, the PIN prompt typed like a user, and the failures shown in a box titled "erreur".

#include "AttenteDialogue.h"
#include "LecteurFaux.h"

#include "support/ServiceMessagesScripte.h"
#include "ui/CodePorteur.h"
#include "users/LectureCPS.h"
#include "users/api_lec.h"

#include <QDir>
#include <QLabel>
#include <QLibrary>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

// m_faux is installed once for the test case and reset by init before each test. Each test builds
// its own message service, page, TApiLec and TLectureCPS.
class TestLectureCPS : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void carteLue();
    void codePorteurDemande();
    void codePorteurAbandonne();
    void echecAffiche_data();
    void echecAffiche();
    void texteInvite_data();
    void texteInvite();
    void librairieAbsente_data();
    void librairieAbsente();
    void librairieDefaillante_data();
    void librairieDefaillante();

private:
    LecteurFaux m_faux;
};

void TestLectureCPS::initTestCase() {
    // On failure, dlerror() gives the loader's reason.
    QVERIFY2(m_faux.installer(), dlerror());
}

void TestLectureCPS::init() {
    // Each test starts from the settings under which carteLue gets a card read, then overrides
    // only what it needs.
    m_faux.regler(0, 0, 0, 0, "3", 0);
}

void TestLectureCPS::carteLue() {
    TServiceMessagesScripte messages;
    QWidget page;
    TApiLec lecteur;
    // The library is loaded from the LEC_FAUX folder. Present() then reports a usable reader.
    QVERIFY(lecteur.Initialiser(QStringLiteral("Salvio"), QStringLiteral(LEC_FAUX)));
    QVERIFY(lecteur.Present());
    TLectureCPS lecture(lecteur, &page);
    QSignalSpy lue(&lecture, &TLectureCPS::Lue);
    QSignalSpy attente(&lecture, &TLectureCPS::Attente);
    // Lire returns at once, and the card holder arrives later through Lue.
    QVERIFY(lecture.Lire());
    QVERIFY(lue.wait(20000));
    QCOMPARE(lue.at(0).at(0).toString(), QStringLiteral("DR MARTIN-ÉLODIE-12345678"));
    // Attente is emitted twice: true when the reading starts and false when it ends.
    QCOMPARE(attente.count(), 2);
    QCOMPARE(attente.at(0).at(0).toBool(), true);
    QCOMPARE(attente.at(1).at(0).toBool(), false);
    QVERIFY(messages.messages.isEmpty());
}

void TestLectureCPS::codePorteurDemande() {
    m_faux.regler(0, 0, 41, 0, "2", 0);
    TServiceMessagesScripte messages;
    QWidget page;
    TApiLec lecteur;
    QVERIFY(lecteur.Initialiser(QStringLiteral("Salvio"), QStringLiteral(LEC_FAUX)));
    TLectureCPS lecture(lecteur, &page);
    QSignalSpy lue(&lecture, &TLectureCPS::Lue);

    QString invite, titre;
    bool courtRefuse = false;
    // The lambda runs when a TfCodePorteur appears. fois() counts how many times that happened.
    TAttenteDialogue<TfCodePorteur> saisie([&](TfCodePorteur* d) {
        titre = d->windowTitle();
        invite = d->findChild<QLabel*>(QStringLiteral("lblCodePorteur"))->text();
        auto* code = d->findChild<QLineEdit*>(QStringLiteral("edtCodePorteur"));
        QCOMPARE(code->echoMode(), QLineEdit::Password);
        // Three characters are refused and never reach the card.
        QTest::keyClicks(code, QStringLiteral("123"));
        QTest::keyClick(code, Qt::Key_Return);
        // A three-character code followed by Return leaves the dialog open with no result.
        // controles() is still 1 at that point and reaches 2 only once the five-digit code is
        // sent.
        courtRefuse = d->isVisible() && d->result() == 0 && m_faux.controles() == 1;
        code->clear();
        QTest::keyClicks(code, QStringLiteral("98765"));
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("btnCodePorteur")),
                          Qt::LeftButton);
    });
    QVERIFY(lecture.Lire());
    QVERIFY(lue.wait(20000));
    QCOMPARE(saisie.fois(), 1);
    QCOMPARE(titre, QStringLiteral("CPS - Code porteur"));
    // The attempt count "2" set through regler is shown as "2 tentative(s) sur 3".
    QCOMPARE(invite, QStringLiteral("Code porteur - 2 tentative(s) sur 3"));
    QVERIFY(courtRefuse);
    QCOMPARE(lue.at(0).at(0).toString(), QStringLiteral("DR MARTIN-ÉLODIE-12345678"));
    QCOMPARE(lecteur.DerniereCommande(), QStringLiteral("pinCPS"));
    char pin[32] = {};
    m_faux.dernierPin(pin, sizeof pin);
    QCOMPARE(QString::fromLatin1(pin), QStringLiteral("98765"));
    QCOMPARE(m_faux.controles(), 2);
    // The PIN is cleared from the reader object once it has been used.
    QVERIFY(lecteur.CodePorteurVide());
    QVERIFY(messages.messages.isEmpty());
}

void TestLectureCPS::codePorteurAbandonne() {
    m_faux.regler(0, 0, 41, 0, "0", 0);
    TServiceMessagesScripte messages;
    QWidget page;
    TApiLec lecteur;
    QVERIFY(lecteur.Initialiser(QStringLiteral("Salvio"), QStringLiteral(LEC_FAUX)));
    TLectureCPS lecture(lecteur, &page);
    QSignalSpy attente(&lecture, &TLectureCPS::Attente);
    QSignalSpy lue(&lecture, &TLectureCPS::Lue);
    QString invite;
    TAttenteDialogue<TfCodePorteur> saisie([&](TfCodePorteur* d) {
        invite = d->findChild<QLabel*>(QStringLiteral("lblCodePorteur"))->text();
        // Rejecting the dialog ends the reading without Lue and without any message box.
        d->reject();
    });
    QVERIFY(lecture.Lire());
    // The dialog opens from the asynchronous reading, so the count is polled.
    QTRY_COMPARE_WITH_TIMEOUT(saisie.fois(), 1, 20000);
    QCOMPARE(invite, QStringLiteral("Code porteur - première tentative"));
    QTRY_COMPARE_WITH_TIMEOUT(attente.count(), 2, 20000);
    QVERIFY(lue.isEmpty());
    QCOMPARE(m_faux.controles(), 1);
    QVERIFY(messages.messages.isEmpty());
}

void TestLectureCPS::echecAffiche_data() {
    QTest::addColumn<int>("ouverture");
    QTest::addColumn<int>("introduction");
    QTest::addColumn<int>("detail");
    QTest::addColumn<QString>("texte");
    QTest::newRow("carte non reconnue")
        << 0 << 12 << 4109
        << QStringLiteral("erreur rendue par la carte : La carte n'est pas reconnue");
    QTest::newRow("carte absente") << 0 << 11 << 0 << QStringLiteral("carte absente");
    QTest::newRow("session refusee")
        << 32 << 0 << 0 << QStringLiteral("Fichier de configuration introuvable");
}

void TestLectureCPS::echecAffiche() {
    QFETCH(int, ouverture);
    QFETCH(int, introduction);
    QFETCH(int, detail);
    QFETCH(QString, texte);
    m_faux.regler(ouverture, introduction, 0, detail, "3", 0);
    TServiceMessagesScripte messages;
    QWidget page;
    TApiLec lecteur;
    QVERIFY(lecteur.Initialiser(QStringLiteral("Salvio"), QStringLiteral(LEC_FAUX)));
    TLectureCPS lecture(lecteur, &page);
    QSignalSpy echec(&lecture, &TLectureCPS::Echec);
    QSignalSpy lue(&lecture, &TLectureCPS::Lue);
    lecture.Lire();
    // Echec may already have been emitted before the spy waits, hence the count check ahead of
    // wait().
    QVERIFY(echec.count() == 1 || echec.wait(20000));
    QCOMPARE(messages.messages.size(), 1);
    // Every failure in these rows is shown in a box titled "erreur", with the text chosen per row.
    QCOMPARE(messages.messages.at(0).titre, QStringLiteral("erreur"));
    QCOMPARE(messages.messages.at(0).texte, texte);
    QVERIFY(lue.isEmpty());
}

void TestLectureCPS::texteInvite_data() {
    QTest::addColumn<QString>("essais");
    QTest::addColumn<QString>("texte");
    QTest::newRow("0") << "0" << QStringLiteral("Code porteur - première tentative");
    QTest::newRow("vide") << "" << QStringLiteral("Code porteur - première tentative");
    QTest::newRow("2") << "2" << QStringLiteral("Code porteur - 2 tentative(s) sur 3");
    // "21" gives the same text as "2", and both "0" and an empty string give "première tentative".
    QTest::newRow("21") << "21" << QStringLiteral("Code porteur - 2 tentative(s) sur 3");
}

void TestLectureCPS::texteInvite() {
    QFETCH(QString, essais);
    QFETCH(QString, texte);
    QCOMPARE(TfCodePorteur::TexteInvite(essais), texte);
    TfCodePorteur d(essais);
    QCOMPARE(d.size(), QSize(270, 150));
    QCOMPARE(d.windowTitle(), QStringLiteral("CPS - Code porteur"));
    QCOMPARE(d.findChild<QPushButton*>(QStringLiteral("btnCodePorteur"))->text(),
             QStringLiteral(">>"));
    d.show();
    QDir().mkpath(QStringLiteral(TAVADMIN_CAPTURES));
    // The dialog is grabbed into the TAVADMIN_CAPTURES folder, created if needed.
    d.grab().save(QStringLiteral(TAVADMIN_CAPTURES "/TfCodePorteur.png"));
    QCOMPARE(d.findChild<QLabel*>(QStringLiteral("lblCodePorteur"))->text(), texte);
}

void TestLectureCPS::librairieAbsente_data() {
    QTest::addColumn<QString>("dossier");
    // An empty string selects a fresh empty folder, so no library is found. LEC_INCOMPLET holds a
    // library that lacks an entry point.
    QTest::newRow("sans librairie") << QString();
    QTest::newRow("point d'entree absent") << QStringLiteral(LEC_INCOMPLET);
}

void TestLectureCPS::librairieAbsente() {
    QFETCH(QString, dossier);
    QTemporaryDir vide;
    TServiceMessagesScripte messages;
    QWidget page;
    TApiLec lecteur;
    QVERIFY(
        !lecteur.Initialiser(QStringLiteral("Salvio"), dossier.isEmpty() ? vide.path() : dossier));
    // The page keeps its card button hidden.
    QVERIFY(!lecteur.Present());
    TLectureCPS lecture(lecteur, &page);
    // With no library, Lire fails at once and shows a single message, without any worker.
    QVERIFY(!lecture.Lire());
    QCOMPARE(messages.messages.size(), 1);
    QCOMPARE(messages.messages.at(0).texte, QStringLiteral("La librairie n'a pas été chargée"));
}

void TestLectureCPS::librairieDefaillante_data() {
    // Rows come from LecteurFaux::pannes, with the columns panne and erreur fetched below.
    LecteurFaux::pannes();
}

// A reader library that crashes, or hangs while opening the session: the page is not held
// while it waits, the failure is shown in French, and the next reading works.
void TestLectureCPS::librairieDefaillante() {
    QFETCH(int, panne);
    QFETCH(QString, erreur);
    m_faux.panne(panne);
    TServiceMessagesScripte messages;
    QWidget page;
    TApiLec lecteur;
    QVERIFY(lecteur.Initialiser(QStringLiteral("Salvio"), QStringLiteral(LEC_FAUX)));
    lecteur.DefinirDelaiMax(1000);
    TLectureCPS lecture(lecteur, &page);
    QSignalSpy echec(&lecture, &TLectureCPS::Echec);
    QSignalSpy lue(&lecture, &TLectureCPS::Lue);
    QSignalSpy attente(&lecture, &TLectureCPS::Attente);
    QVERIFY(lecture.Lire());
    // The page has its hand back while the library works.
    QVERIFY(lecteur.EnCours());
    QCOMPARE(attente.count(), 1);
    QVERIFY(echec.wait(20000));
    QCOMPARE(echec.at(0).at(0).toString(), erreur);
    QCOMPARE(messages.messages.size(), 1);
    QCOMPARE(messages.messages.at(0).titre, QStringLiteral("erreur"));
    QCOMPARE(messages.messages.at(0).texte, erreur);
    QCOMPARE(attente.count(), 2);
    QVERIFY(lue.isEmpty());

    // With the fault cleared, the same TLectureCPS reads the card. No new message appears, so the
    // count stays at 1.
    m_faux.panne(0);
    lecteur.DefinirDelaiMax(60000);
    QVERIFY(lecture.Lire());
    QVERIFY(lue.wait(20000));
    QCOMPARE(lue.at(0).at(0).toString(), QStringLiteral("DR MARTIN-ÉLODIE-12345678"));
    QCOMPARE(messages.messages.size(), 1);
}

QTEST_MAIN(TestLectureCPS)
#include "tst_lecturecps.moc"
