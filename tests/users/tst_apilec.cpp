// The card reader over a stand-in vendor library loaded from its folder at run time.

#include "LecteurFaux.h"
#include "users/api_lec.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// Tests TApiLec, the card reader, against the LecteurFaux library that initTestCase installs and
// that lives in the LEC_FAUX folder. Before each case, regler sets the fake's answers: statuses
// for session opening, card insertion and control, a detail code, the tries left, and a hold flag.
// The case then initialises a new reader, opens the session and starts commands with Lancer. Each
// command ends with the Rapport signal, which the case waits on through Attendre before it checks
// the reader's getters and the fake's counters. Some cases test only TexteStatut's message table
// or refused initialisations, with no library loaded.
class TestApiLec : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void texteStatut_data();
    void texteStatut();
    void initialisationRefusee_data();
    void initialisationRefusee();
    void sessionNonChargee();
    void dossierRelatifRefuse_data();
    void dossierRelatifRefuse();
    void lecture_data();
    void lecture();
    void pinDemandeApresStatut41();
    void lecteurSansReponse();
    void commandeRefuseePendantUneAutre();
    void librairieDefaillante_data();
    void librairieDefaillante();

private:
    // The count is checked first because the report may already have been emitted before the wait
    // starts, and spy.wait would then block its full 20 s and fail.
    static bool Attendre(TApiLec&, QSignalSpy& spy) { return spy.count() > 0 || spy.wait(20000); }
    // One fake is shared by every case, so what one case sets stays in force until the next regler
    // or panne call changes it.
    LecteurFaux m_faux;
};

void TestApiLec::initTestCase() {
    // The failure message comes from dlerror, so a load failure shows the dynamic loader's own
    // reason.
    QVERIFY2(m_faux.installer(), dlerror());
}

void TestApiLec::texteStatut_data() {
    QTest::addColumn<int>("statut");
    QTest::addColumn<int>("detail");
    QTest::addColumn<QString>("texte");
    // Success maps to a null string, which is what Erreur returns after a good command.
    QTest::newRow("succes") << 0 << 0 << QString();
    QTest::newRow("12 carte non reconnue")
        << 12 << 4109 << QStringLiteral("erreur rendue par la carte : La carte n'est pas reconnue");
    QTest::newRow("12 etat") << 12 << 4105
                             << QStringLiteral("erreur rendue par la carte : Etat de la carte "
                                               "incorrect pour l'ordre demandé");
    QTest::newRow("12 decompactage")
        << 12 << 4108
        << QStringLiteral(
               "erreur rendue par la carte : Erreur de \"décompactage\" des données en carte");
    // A detail with no known text under status 12 leaves the bare prefix, with no " : " after it.
    QTest::newRow("12 sans detail connu")
        << 12 << 7 << QStringLiteral("erreur rendue par la carte");
    QTest::newRow("18 GALSS") << 18 << 2 << QStringLiteral("carte logiciel : GALSS");
    // Detail 4109, which has a text under status 12, adds nothing under 18, so details are looked
    // up per status.
    QTest::newRow("18 detail 4109") << 18 << 4109 << QStringLiteral("carte logiciel");
    QTest::newRow("2") << 2 << 0 << QStringLiteral("module origine de l'erreur logicielle");
    QTest::newRow("21") << 21 << 0 << QStringLiteral("session deja ou");
    QTest::newRow("25") << 25 << 0
                        << QStringLiteral(
                               "Temporisation écoulée, la carte semble absente du lecteur.");
    QTest::newRow("41") << 41 << 0 << QStringLiteral("Pin code CPS non actif, contrôle impossible");
    QTest::newRow("102") << 102 << 0 << QStringLiteral("LEs API du gip ne sont pas disponible");
    QTest::newRow("4109") << 4109 << 0 << QStringLiteral("carte inexistante");
    // Any other status gives the generic text with the number, here 99.
    QTest::newRow("inconnu") << 99 << 0 << QStringLiteral("Erreur du lecteur de cartes (code 99)");
}

void TestApiLec::texteStatut() {
    QFETCH(int, statut);
    QFETCH(int, detail);
    QFETCH(QString, texte);
    QCOMPARE(TApiLec::TexteStatut(statut, detail), texte);
}

void TestApiLec::initialisationRefusee_data() {
    QTest::addColumn<QString>("dossier");
    QTest::addColumn<QString>("erreur");
    QTemporaryDir vide;
    // The temporary folder must outlive this data function, because the test body runs after it
    // returns; the body removes the folder itself.
    vide.setAutoRemove(false);
    // The expected path ends with a slash, as the reader appends one to the folder it is given,
    // like "/nulle/part/" above.
    const QString v = vide.path() + QLatin1Char('/');
    QTest::newRow("dossier absent")
        << QStringLiteral("/nulle/part")
        << QStringLiteral("Le dossier est introuvable ou inexistant : /nulle/part/");
    QTest::newRow("librairie absente")
        << vide.path()
        << QStringLiteral("La librairie est introuvable ou inexistante : ") + v + "libapi_lec.so";
    // LEC_INCOMPLET holds a library that lacks the Lec_ControleCPS entry point, so loading stops
    // at the symbol lookup.
    QTest::newRow("point d'entree absent")
        << QStringLiteral(LEC_INCOMPLET)
        << QStringLiteral("Point d'entrée absent de la librairie " LEC_INCOMPLET
                          "/libapi_lec.so : Lec_ControleCPS");
}

void TestApiLec::initialisationRefusee() {
    QFETCH(QString, dossier);
    QFETCH(QString, erreur);
    TApiLec l;
    QVERIFY(!l.Initialiser(QStringLiteral("Salvio"), dossier));
    QCOMPARE(l.Erreur(), erreur);
    QVERIFY(!l.EstChargee());
    QVERIFY(!l.Present());
    // After a failed initialisation, any session call fails and replaces the earlier error with
    // the "not loaded" message.
    QVERIFY(!l.OuvrirSessionCPS());
    QCOMPARE(l.Erreur(), QStringLiteral("La librairie n'a pas été chargée"));
    // rmdir removes only an empty folder, so for the other rows this call leaves their folders as
    // they are.
    QDir(dossier).rmdir(dossier); // the empty temporary folder
}

void TestApiLec::sessionNonChargee() {
    TApiLec l;
    // The test program's folder holds no reader library.
    QVERIFY(!l.InitialiserProgramme());
    // The product name is set even though loading failed.
    QCOMPARE(l.Produit(), QStringLiteral("Salvio"));
    QVERIFY(!l.EstChargee());
    QVERIFY(!l.OuvrirSessionCPS());
    QCOMPARE(l.Erreur(), QStringLiteral("La librairie n'a pas été chargée"));
}

void TestApiLec::dossierRelatifRefuse_data() {
    QTest::addColumn<QString>("dossier");
    QTest::newRow("point") << ".";
    QTest::newRow("sous-dossier") << "faux";
    QTest::newRow("windows") << ".\\";
}

// A relative folder is the current one, where anyone may have put a library: refused, even
// when the library is there.
void TestApiLec::dossierRelatifRefuse() {
    QFETCH(QString, dossier);
    const QString avant = QDir::currentPath();
    // The case starts from the fake folder's parent so that the "faux" row can name the fake
    // folder relatively; the scope guard puts back the working folder even when a QVERIFY returns
    // early.
    QVERIFY(QDir::setCurrent(QStringLiteral(LEC_FAUX "/..")));
    const auto retour = qScopeGuard([&] { QDir::setCurrent(avant); });
    // The other rows step into the fake folder itself, so "." and ".\\" point at a folder that
    // really holds the library.
    if (dossier == QLatin1String("faux"))
        dossier = QFileInfo(QStringLiteral(LEC_FAUX)).fileName();
    else
        QVERIFY(QDir::setCurrent(QStringLiteral(LEC_FAUX)));
    TApiLec l;
    QVERIFY(!l.Initialiser(QStringLiteral("Salvio"), dossier));
    // The refusal repeats the folder exactly as given, without the trailing slash added to
    // absolute folders.
    QCOMPARE(l.Erreur(),
             QStringLiteral("Le dossier de la librairie doit être donné par un chemin absolu : ") +
                 dossier);
    QVERIFY(!l.EstChargee());
}

void TestApiLec::lecture_data() {
    QTest::addColumn<int>("ouverture");
    QTest::addColumn<int>("introduction");
    QTest::addColumn<int>("controle");
    QTest::addColumn<int>("detail");
    QTest::addColumn<bool>("reussi");
    QTest::addColumn<int>("statut");
    QTest::addColumn<QString>("erreur");
    QTest::addColumn<int>("controles");
    QTest::newRow("carte lue") << 0 << 0 << 0 << 0 << true << 0 << QString() << 1;
    // Status 21 when opening the session counts as success, so the read still goes through.
    QTest::newRow("session deja ouverte") << 21 << 0 << 0 << 0 << true << 0 << QString() << 1;
    // A failed insertion stops before the control step, hence zero controls, while status 39 fails
    // the control that did run once.
    QTest::newRow("carte non reconnue")
        << 0 << 12 << 0 << 4109 << false << 12
        << QStringLiteral("erreur rendue par la carte : La carte n'est pas reconnue") << 0;
    QTest::newRow("carte bloquee au controle")
        << 0 << 0 << 39 << 0 << false << 39 << QStringLiteral("La carte est bloquée") << 1;
}

void TestApiLec::lecture() {
    QFETCH(int, ouverture);
    QFETCH(int, introduction);
    QFETCH(int, controle);
    QFETCH(int, detail);
    QFETCH(bool, reussi);
    QFETCH(int, statut);
    QFETCH(QString, erreur);
    QFETCH(int, controles);
    // "3" is the tries count that Essais reports back as text.
    m_faux.regler(ouverture, introduction, controle, detail, "3", 0);
    TApiLec l;
    QVERIFY2(l.Initialiser(QStringLiteral("Salvio"), QStringLiteral(LEC_FAUX)),
             qPrintable(l.Erreur()));
    QVERIFY(l.Present());
    QCOMPARE(l.Dossier(), QStringLiteral(LEC_FAUX "/"));
    QVERIFY(l.OuvrirSessionCPS());
    QVERIFY(l.EstPrete());
    char dossier[512] = {}, produit[512] = {};
    // These are the folder and product that the reader passed to the library when opening the
    // session; the folder is decoded as local 8-bit and the product as Latin-1.
    m_faux.dernierAppel(dossier, produit, 512);
    QCOMPARE(QString::fromLocal8Bit(dossier), QStringLiteral(LEC_FAUX "/"));
    QCOMPARE(QString::fromLatin1(produit), QStringLiteral("Salvio"));

    int rapports = 0;
    // The callback and the Rapport signal fire once each per command.
    l.DefinirRapport([&] { ++rapports; });
    QSignalSpy spy(&l, &TApiLec::Rapport);
    QVERIFY(l.Lancer(TApiLec::CmdLecture));
    // Lancer returns at once; EnCours stays true until the report arrives.
    QVERIFY(l.EnCours());
    QVERIFY(Attendre(l, spy));
    QCOMPARE(rapports, 1);
    QVERIFY(!l.EnCours());
    QCOMPARE(l.DerniereCommande(), QStringLiteral("readCPS"));
    QCOMPARE(l.Reussi(), reussi);
    QCOMPARE(l.Statut(), statut);
    QCOMPARE(int(l.Detail()), detail);
    QCOMPARE(l.Erreur(), erreur);
    QCOMPARE(m_faux.controles(), controles);
    // The holder data is read whenever the insertion succeeded, even when the control then failed.
    if (introduction == 0) {
        QCOMPARE(l.Porteur(), QStringLiteral("DR MARTIN-ÉLODIE"));
        QCOMPARE(l.LibelleDictionnaire(), QStringLiteral("Médecin"));
        QCOMPARE(l.Essais(), QStringLiteral("3"));
    }
    // The card number and control value are filled only on success.
    QCOMPARE(l.NumeroCarte(), reussi ? QStringLiteral("12345678") : QString());
    QCOMPARE(l.ValeurControle(), reussi ? QStringLiteral("0123456789") : QString());
}

void TestApiLec::pinDemandeApresStatut41() {
    m_faux.regler(0, 0, 41, 0, "2", 0);
    TApiLec l;
    QVERIFY(l.Initialiser(QStringLiteral("Salvio"), QStringLiteral(LEC_FAUX)));
    QVERIFY(l.OuvrirSessionCPS());
    QSignalSpy spy(&l, &TApiLec::Rapport);
    QVERIFY(l.Lancer(TApiLec::CmdLecture));
    QVERIFY(Attendre(l, spy));
    QVERIFY(!l.Reussi());
    QCOMPARE(l.Statut(), 41);
    QCOMPARE(l.Erreur(), QStringLiteral("Pin code CPS non actif, contrôle impossible"));
    QCOMPARE(l.Essais(), QStringLiteral("2"));
    // The read passes no PIN to the library.
    QCOMPARE(m_faux.pin(), QString());

    l.DefinirCodePorteur("4321");
    QVERIFY(!l.CodePorteurVide());
    spy.clear();
    QVERIFY(l.Lancer(TApiLec::CmdControle));
    // The PIN left the reader's hands when the command started.
    QVERIFY(l.CodePorteurVide());
    QVERIFY(Attendre(l, spy));
    QCOMPARE(l.DerniereCommande(), QStringLiteral("pinCPS"));
    QVERIFY(l.Reussi());
    QCOMPARE(l.Erreur(), QString());
    QCOMPARE(l.Porteur() + "-" + l.NumeroCarte(), QStringLiteral("DR MARTIN-ÉLODIE-12345678"));
    QCOMPARE(m_faux.pin(), QStringLiteral("4321"));
    // Two controls: one in the read and one in the PIN command.
    QCOMPARE(m_faux.controles(), 2);
}

// A command that outlasts its time stops the library's host; the next command starts a new one,
// which opens the session again.
void TestApiLec::lecteurSansReponse() {
    m_faux.regler(0, 0, 0, 0, "3", 1);
    TApiLec l;
    QVERIFY(l.Initialiser(QStringLiteral("Salvio"), QStringLiteral(LEC_FAUX)));
    QVERIFY(l.OuvrirSessionCPS());
    // A 1000 ms limit, which the timeout message gives as "1 s"; a timeout reports status 13.
    l.DefinirDelaiMax(1000);
    QSignalSpy spy(&l, &TApiLec::Rapport);
    QVERIFY(l.Lancer(TApiLec::CmdLecture));
    QVERIFY(Attendre(l, spy));
    QVERIFY(!l.Reussi());
    QCOMPARE(l.Statut(), 13);
    QCOMPARE(l.Erreur(), QStringLiteral("Le lecteur de cartes ne répond pas (délai de 1 s "
                                        "dépassé) : sa librairie a été arrêtée."));
    // The stopped host leaves the reader not ready until the next command starts a new one.
    QVERIFY(!l.EstPrete());

    m_faux.regler(0, 0, 0, 0, "3", 0);
    l.DefinirDelaiMax(60000);
    QVERIFY(l.Lancer(TApiLec::CmdLecture));
    QVERIFY(spy.wait(20000));
    // Both reports land on the same spy, so the count is 2 after the retry.
    QCOMPARE(spy.count(), 2);
    QVERIFY(l.Reussi());
    QCOMPARE(m_faux.ouvertures(), 1);
}

void TestApiLec::commandeRefuseePendantUneAutre() {
    m_faux.regler(0, 0, 0, 0, "3", 1);
    TApiLec l;
    QVERIFY(l.Initialiser(QStringLiteral("Salvio"), QStringLiteral(LEC_FAUX)));
    QVERIFY(l.OuvrirSessionCPS());
    QSignalSpy spy(&l, &TApiLec::Rapport);
    QVERIFY(l.Lancer(TApiLec::CmdLecture));
    // While a command runs, a second Lancer and a new Initialiser are both refused, and the loaded
    // library stays in place.
    QVERIFY(!l.Lancer(TApiLec::CmdControle));
    QVERIFY(!l.Initialiser(QStringLiteral("Salvio"), QStringLiteral(LEC_FAUX)));
    QVERIFY(l.EstChargee());
    // This releases the held read so that it can report.
    m_faux.liberer();
    QVERIFY(Attendre(l, spy));
    QCOMPARE(l.DerniereCommande(), QStringLiteral("readCPS"));
    QVERIFY(l.Reussi());
}

void TestApiLec::librairieDefaillante_data() {
    // pannes supplies the panne and erreur columns and their rows.
    LecteurFaux::pannes();
}

// A library that crashes or hangs while opening the session: the command returns at once, its
// report carries a French message, and the reader works again once the library behaves.
void TestApiLec::librairieDefaillante() {
    QFETCH(int, panne);
    QFETCH(QString, erreur);
    m_faux.regler(0, 0, 0, 0, "3", 0);
    m_faux.panne(panne);
    TApiLec l;
    QVERIFY(l.Initialiser(QStringLiteral("Salvio"), QStringLiteral(LEC_FAUX)));
    // A short limit so that a hanging library is stopped after about a second.
    l.DefinirDelaiMax(1000);
    QSignalSpy spy(&l, &TApiLec::Rapport);
    // No OuvrirSessionCPS call here: the command opens the session itself, which the fake counts
    // in ouvertures, 1 after the failure and 2 after the retry.
    QVERIFY(l.Lancer(TApiLec::CmdLecture));
    QVERIFY(l.EnCours());
    QVERIFY(Attendre(l, spy));
    QCOMPARE(l.DerniereCommande(), QStringLiteral("readCPS"));
    QVERIFY(!l.Reussi());
    QCOMPARE(l.Statut(), 13);
    QCOMPARE(l.Erreur(), erreur);
    QCOMPARE(m_faux.ouvertures(), 1);

    m_faux.panne(0);
    l.DefinirDelaiMax(60000);
    QVERIFY(l.Lancer(TApiLec::CmdLecture));
    QVERIFY(spy.wait(20000));
    QVERIFY(l.Reussi());
    QCOMPARE(l.Porteur() + "-" + l.NumeroCarte(), QStringLiteral("DR MARTIN-ÉLODIE-12345678"));
    QCOMPARE(m_faux.ouvertures(), 2);
}

// No widgets are needed: a core event loop is enough for QSignalSpy::wait and the reader's
// reports.
QTEST_GUILESS_MAIN(TestApiLec)
#include "tst_apilec.moc"
