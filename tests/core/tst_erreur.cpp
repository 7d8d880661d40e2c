/*
 * Tests how RaiseErreur builds the text of an EErreur, whether raised alone or while another
 * failure is being handled. It also tests how the message functions answer when no one is watching
 * and what exit code they set, and which Qt message types MessagesQt::affiche shows. Nested errors
 * come from texteImbrique, which runs leverInterne inside a try and raises the outer error from
 * the catch block, so the inner failure is still the one being handled. Each row of
 * raiseErreur_data gives the exact text expected: lines end in CR LF, and the places after "Func:"
 * and the classes after "Class:" are listed innermost first.
 */
#include "core/Application.h"
#include "core/Erreur.h"
#include "core/Messages.h"
#include "core/StrMan.h"

#include <QtTest>

#include <stdexcept>

// The inner failure of a nested error: none, an error of the program raised through
// RaiseErreur, or a foreign exception.
enum class Interne { Aucune, Raise, RaiseAvecClasse, Standard, DeuxNiveaux };
// Registering Interne as a metatype lets it be a QTest data column that QFETCH can read back.
Q_DECLARE_METATYPE(Interne)

namespace {
// Aucune returns without throwing. Every other case throws, and the cases have no break, so each
// one relies on RaiseErreur never returning.
void leverInterne(Interne interne) {
    switch (interne) {
    case Interne::Aucune:
        return;
    case Interne::Raise:
        RaiseErreur(QStringLiteral("Table absente"), QStringLiteral("TCTable.Ouvrir"));
    case Interne::RaiseAvecClasse:
        RaiseErreur(QStringLiteral("Table absente"), QStringLiteral("TCTable.Ouvrir"),
                    QStringLiteral("TCTable"));
    case Interne::Standard:
        throw std::runtime_error("Connexion perdue");
    // This already yields a two-level error. The padded place " TCMedecins.Charger " also shows
    // that inner places are trimmed before they are listed.
    case Interne::DeuxNiveaux:
        try {
            RaiseErreur(QStringLiteral("Table absente"), QStringLiteral("TCTable.Ouvrir"),
                        QStringLiteral("TCTable"));
        } catch (...) {
            RaiseErreur(QStringLiteral("Chargement impossible"),
                        QStringLiteral(" TCMedecins.Charger "), QStringLiteral("TCMedecins"));
        }
    }
}

// Raises the outer error while the inner one is being handled; returns the outer text.
QString texteImbrique(Interne interne, const QString& message, const QString& emplacement,
                      const QString& classe) {
    // With Aucune, the RaiseErreur below throws its own EErreur, which the catch rethrows
    // unchanged, giving a single-level text. With any other case, leverInterne throws first, the
    // next line is skipped, and the outer error is raised inside the catch.
    try {
        try {
            leverInterne(interne);
            RaiseErreur(message, emplacement, classe);
        } catch (...) {
            // Rethrowing here stops the outer RaiseErreur from being called a second time while
            // its own exception is handled, which would nest the message inside itself.
            if (interne == Interne::Aucune)
                throw;
            RaiseErreur(message, emplacement, classe);
        }
    } catch (const EErreur& e) {
        return e.message();
    }
    // This is reached only when nothing was thrown, so a row that expects an error fails with a
    // readable text.
    return QStringLiteral("<aucune erreur>");
}
} // namespace

class TestErreur : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void raiseErreur_data();
    void raiseErreur();
    void erreurDuToolkitSansObjet();
    void messageCourantHorsGestion();
    void texteUtf8();
    void sansSurveillance_data();
    void sansSurveillance();
    void messagesQt_data();
    void messagesQt();
};

void TestErreur::raiseErreur_data() {
    QTest::addColumn<Interne>("interne");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("emplacement");
    QTest::addColumn<QString>("classe");
    QTest::addColumn<QString>("attendu");

    // A worked case: "Pas de connexion en cours" with place "TCConnexion.TableExist" gives the
    // message, CR LF, "Func: " plus the place, and CR LF. A class adds a final "Class:" line that
    // has no CR LF after it.
    QTest::newRow("deux lignes") << Interne::Aucune << "Pas de connexion en cours"
                                 << "TCConnexion.TableExist" << QString()
                                 << "Pas de connexion en cours\r\nFunc: TCConnexion.TableExist\r\n";
    QTest::newRow("avec classe") << Interne::Aucune << "Pas de connexion en cours"
                                 << "TCConnexion.TableExist"
                                 << "TCConnexion"
                                 << "Pas de connexion en cours\r\nFunc: TCConnexion.TableExist\r\n"
                                    "Class: TCConnexion";
    // A place of blanks trims to nothing, so the Func line is left out entirely.
    QTest::newRow("sans emplacement") << Interne::Aucune << "Erreur seule"
                                      << "   " << QString() << "Erreur seule\r\n";
    QTest::newRow("emplacement rogné")
        << Interne::Aucune << "Message"
        << "  TCGroupes.Charger " << QString() << "Message\r\nFunc: TCGroupes.Charger\r\n";
    // The inner message becomes a line after the outer one, and the places are joined by a bare
    // comma with the inner place first.
    QTest::newRow("imbriquée") << Interne::Raise << "Chargement impossible"
                               << "TCMedecins.Charger" << QString()
                               << "Chargement impossible\r\nTable absente\r\n"
                                  "Func: TCTable.Ouvrir,TCMedecins.Charger\r\n";
    QTest::newRow("imbriquée, classes")
        << Interne::RaiseAvecClasse << "Chargement impossible"
        << "TCMedecins.Charger"
        << "TCMedecins"
        << "Chargement impossible\r\nTable absente\r\nFunc: TCTable.Ouvrir,TCMedecins.Charger\r\n"
           "Class: TCTable,TCMedecins";
    // The outer place and class match the inner ones when case is ignored, so they are not listed
    // twice, and the inner spelling is the one kept.
    QTest::newRow("emplacement déjà cité")
        << Interne::RaiseAvecClasse << "Autre message"
        << "tctable.ouvrir"
        << "TCTABLE"
        << "Autre message\r\nTable absente\r\nFunc: TCTable.Ouvrir\r\nClass: TCTable";
    // Messages read outermost first and places innermost first; TfMain.Demarrer gave no class, so
    // only two classes appear.
    QTest::newRow("trois niveaux")
        << Interne::DeuxNiveaux << "Démarrage interrompu"
        << "TfMain.Demarrer" << QString()
        << "Démarrage interrompu\r\nChargement impossible\r\nTable absente\r\n"
           "Func: TCTable.Ouvrir,TCMedecins.Charger,TfMain.Demarrer\r\n"
           "Class: TCTable,TCMedecins";
    // The text of a std::runtime_error becomes a line of its own but adds nothing to Func or
    // Class.
    QTest::newRow("erreur étrangère")
        << Interne::Standard << "Requête impossible"
        << "TCConnexion.Execute" << QString()
        << "Requête impossible\r\nConnexion perdue\r\nFunc: TCConnexion.Execute\r\n";
}

void TestErreur::raiseErreur() {
    QFETCH(Interne, interne);
    QFETCH(QString, message);
    QFETCH(QString, emplacement);
    QFETCH(QString, classe);
    QFETCH(QString, attendu);
    QCOMPARE(texteImbrique(interne, message, emplacement, classe), attendu);
}

// Parse is given a null list and throws. The expected text shows the toolkit's failure
// contributing its own line, the place Parse and the class TStringManager, even though the outer
// call named no class.
void TestErreur::erreurDuToolkitSansObjet() {
    QString texte;
    try {
        try {
            StrMan().Parse(QStringLiteral(";"), QStringLiteral("a;b"), false, false, nullptr);
        } catch (...) {
            RaiseErreur(QStringLiteral("Lecture des paramètres impossible"),
                        QStringLiteral("TCCnxParam.Charger"));
        }
    } catch (const EErreur& e) {
        texte = e.message();
    }
    QCOMPARE(texte, QStringLiteral("Lecture des paramètres impossible\r\naList=nil\r\n"
                                   "Func: Parse,TCCnxParam.Charger\r\nClass: TStringManager"));
    QVERIFY(texte.endsWith(QStringLiteral("Class: TStringManager")));
}

// Outside any handler the current message is empty; inside a catch it is the text of the
// EPlateforme being handled.
void TestErreur::messageCourantHorsGestion() {
    QCOMPARE(MessageErreurCourante(), QString());
    try {
        throw EPlateforme(QStringLiteral("Ruche illisible"));
    } catch (...) {
        QCOMPARE(MessageErreurCourante(), QStringLiteral("Ruche illisible"));
    }
}

// what() carries UTF-8 bytes, so the accent survives the round trip; with an empty place, only the
// message line remains.
void TestErreur::texteUtf8() {
    try {
        RaiseErreur(QStringLiteral("Clé inconnue"), QString());
    } catch (const std::exception& e) {
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Clé inconnue\r\n"));
    }
}

void TestErreur::sansSurveillance_data() {
    QTest::addColumn<bool>("reprise");
    QTest::addColumn<int>("drapeaux");
    QTest::addColumn<int>("reponse");
    QTest::addColumn<int>("codeSortie");
    QTest::newRow("question ordinaire") << false << int(MsgFlag::OuiNon) << 6 << 0;
    QTest::newRow("reprise") << true << int(MsgFlag::OuiNon) << 7 << 1;
    QTest::newRow("reprise, avertissement") << true << 148 << 7 << 1;
    QTest::newRow("reprise, Non par défaut")
        << true << int(MsgFlag::OuiNon | MsgFlag::Defaut2) << 7 << 1;
    QTest::newRow("reprise avec Annuler") << true << int(MsgFlag::OuiNonAnnuler) << 7 << 1;
    QTest::newRow("reprise sans bouton Non") << true << int(MsgFlag::OkAnnuler) << 1 << 0;
}

// Unattended, a question whose "Oui" would run the failed action again is answered "Non", and
// the run is marked failed; any other question takes its default button.
void TestErreur::sansSurveillance() {
    QFETCH(bool, reprise);
    QFETCH(int, drapeaux);
    QFETCH(int, reponse);
    QFETCH(int, codeSortie);
    // Each row starts with no message service and no stop requested, and the guard below clears
    // the stop again, so the rows do not affect one another.
    DefinirServiceMessages(nullptr);
    Application::reinitialiserArret();
    // The guard runs even when a QCOMPARE leaves the function early, so a failed row leaves no
    // queued end of run for the next row.
    auto remettre = qScopeGuard([] {
        // The end of run that demanderArret queues is dropped.
        QCoreApplication::removePostedEvents(qApp, QEvent::MetaCall);
        Application::reinitialiserArret();
    });
    const QString texte = QStringLiteral("Ré-essayer ?");
    const int r = reprise ? QuestionReprise(nullptr, texte, TitreApp, drapeaux)
                          : MessageApp(nullptr, texte, TitreApp, drapeaux);
    QCOMPARE(r, reponse);
    QCOMPARE(Application::codeSortie(), codeSortie);
    // A run that is ending retries nothing, and asks nothing more.
    Application::demanderArret();
    // Once a stop has been requested, QuestionReprise gives the same answer for every row, even
    // the OkAnnuler row, which otherwise answered 1.
    QCOMPARE(QuestionReprise(nullptr, texte, TitreApp, drapeaux), 7);
}

void TestErreur::messagesQt_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("verbeux");
    QTest::addColumn<bool>("affiche");
    QTest::newRow("remarque") << int(QtDebugMsg) << false << false;
    QTest::newRow("information") << int(QtInfoMsg) << false << false;
    QTest::newRow("avertissement") << int(QtWarningMsg) << false << false;
    QTest::newRow("critique") << int(QtCriticalMsg) << false << true;
    QTest::newRow("fatal") << int(QtFatalMsg) << false << true;
    QTest::newRow("remarque, -v") << int(QtDebugMsg) << true << true;
    QTest::newRow("avertissement, -v") << int(QtWarningMsg) << true << true;
}

void TestErreur::messagesQt() {
    QFETCH(int, type);
    QFETCH(bool, verbeux);
    QFETCH(bool, affiche);
    // According to the rows, critical and fatal messages are always shown, while debug, info and
    // warning messages are shown only in verbose mode.
    QCOMPARE(MessagesQt::affiche(QtMsgType(type), verbeux), affiche);
}

QTEST_GUILESS_MAIN(TestErreur)
#include "tst_erreur.moc"
