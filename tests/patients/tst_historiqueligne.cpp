// "tavadmin --historique" on every backend: the switches read, the text and CSV printed exactly,
// the period kept; and the whole run as a process on the database servers, with the
// supervisor password.

#include "core/CConnexion.h"
#include "core/Historique.h"
#include "patients/HistoriqueLigne.h"
#include "support/BasesTest.h"
#include "support/CabinetDemo.h"
#include "support/ContexteTest.h"
#include "support/PosteServeur.h"

#include <QBuffer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

namespace {

// Sets the author, writes one modification on GLB_OPTION keyed by the doctor code, then puts a
// fixed date on the newest row. It must run right after Noter, because the UPDATE targets the
// highest code_historique.
void noter(TCConnexion& cnx, int medecin, const QString& utilisateur, const QString& ecran,
           const QString& libelle, const QDateTime& date, const QList<TValeurHistorique>& valeurs) {
    cnx.Historique().Auteur() = {medecin, utilisateur, QStringLiteral("ACCUEIL-1"), ecran};
    cnx.Historique().Noter({OperationHistorique::Modification, QStringLiteral("GLB_OPTION"),
                            QString::number(medecin), libelle, valeurs});
    cnx.Execute(QStringLiteral("UPDATE TAV_HISTORIQUE SET date_modif = :d WHERE "
                               "code_historique = (SELECT MAX(code_historique) FROM "
                               "TAV_HISTORIQUE)"),
                true, {{QStringLiteral(":d"), date}});
}

// Writes two changes days apart: the earlier one with a plain value and a secret one, the later
// one by the system at the last second of its day.
void deuxChangements(TCConnexion& cnx) {
    QCOMPARE(cnx.Historique().Verifier(), THistorique::Etat::Actif);
    noter(cnx, 12, QStringLiteral("MARTIN Zoé"), QStringLiteral("Préférences Générales"),
          QStringLiteral("Démarrage"), QDateTime(QDate(2024, 3, 14), QTime(8, 0, 1)),
          {{QStringLiteral("valeur"), QStringLiteral("0"), QStringLiteral("1")},
           {QStringLiteral("mot_passe_mail"), QVariant(), QVariant(), true}});
    noter(cnx, 0, QStringLiteral("système"), QStringLiteral("tavadmin --fusionner"),
          QStringLiteral("Fusion"), QDateTime(QDate(2024, 3, 16), QTime(23, 59, 59)),
          {{QStringLiteral("CONSULTATION"), QVariant(), QStringLiteral("2")}});
}

// Newest change first, with one header line and then one indented line per value. A null before
// value prints empty, and a secret prints a marker instead of its values.
const QByteArray kTexte = "16/03/2024 23:59:59 | système | ACCUEIL-1 | tavadmin --fusionner | "
                          "Modification | GLB_OPTION | 0 | Fusion\n"
                          "    CONSULTATION :  -> 2\n"
                          "14/03/2024 08:00:01 | MARTIN Zoé | ACCUEIL-1 | Préférences Générales | "
                          "Modification | GLB_OPTION | 12 | Démarrage\n"
                          "    valeur : 0 -> 1\n"
                          "    mot_passe_mail : (secret modifié)\n";

// The CSV expected when only the earlier change is in range: a header, then one line per value
// with every field quoted, ';' between fields and CRLF line ends.
const QByteArray kCsvPremier =
    "\xEF\xBB\xBF\"Date\";\"Utilisateur\";\"Poste\";\"\xC3\x89"
    "cran\";\"Op\xC3\xA9ration\";"
    "\"Table\";\"Cl\xC3\xA9\";\"Libell\xC3\xA9\";\"Colonne\";\"Avant\";\"Apr\xC3\xA8s\"\r\n"
    "\"14/03/2024 08:00:01\";\"MARTIN Zo\xC3\xA9\";\"ACCUEIL-1\";\"Pr\xC3\xA9"
    "f\xC3\xA9rences "
    "G\xC3\xA9n\xC3\xA9rales\";\"Modification\";\"GLB_OPTION\";\"12\";\"D\xC3\xA9marrage\";"
    "\"valeur\";\"0\";\"1\"\r\n"
    "\"14/03/2024 08:00:01\";\"MARTIN Zo\xC3\xA9\";\"ACCUEIL-1\";\"Pr\xC3\xA9"
    "f\xC3\xA9rences "
    "G\xC3\xA9n\xC3\xA9rales\";\"Modification\";\"GLB_OPTION\";\"12\";\"D\xC3\xA9marrage\";"
    "\"mot_passe_mail\";\"(secret modifi\xC3\xA9)\";\"(secret modifi\xC3\xA9)\"\r\n";

// Exit code, bytes written to the output, and text written to the error stream.
struct Sortie {
    int code;
    QByteArray sortie;
    QString erreurs;
};

// Works on a copy, because ExtraireDemandeHistorique removes the switches it reads from the list,
// as demande() shows. The flush puts all error text into the string before it is returned.
Sortie afficher(TCConnexion& cnx, const QStringList& arguments) {
    QStringList a = arguments;
    const TDemandeHistorique d = ExtraireDemandeHistorique(a);
    QBuffer tampon;
    tampon.open(QIODevice::WriteOnly);
    QString erreurs;
    QTextStream flux(&erreurs);
    const int code = AfficherHistorique(cnx, d, tampon, flux);
    flux.flush();
    return {code, tampon.data(), erreurs};
}

} // namespace

class TestHistoriqueLigne : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void demande_data();
    void demande();
    void sortie_data();
    void sortie();
    void absente_data() { BasesTest::ajouterDonnees(); }
    void absente();
    void processus_data();
    void processus();
};

// Checks the reading of the switches alone, with no database.
void TestHistoriqueLigne::demande_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("demandee");
    QTest::addColumn<QDate>("depuis");
    QTest::addColumn<QDate>("jusqua");
    QTest::addColumn<bool>("csv");
    QTest::addColumn<QString>("erreur");
    QTest::addColumn<QStringList>("restes");
    // Without --historique nothing is asked, and the other arguments stay.
    QTest::newRow("rien") << QStringList{"-v"} << false << QDate() << QDate() << false << QString()
                          << QStringList{"-v"};
    // Switches may come in any order; they and their values are taken out, and only -v is left.
    QTest::newRow("tout") << QStringList{"--csv",    "--jusqu-au", "2024-12-31", "--historique",
                                         "--depuis", "2024-01-01", "-v"}
                          << true << QDate(2024, 1, 1) << QDate(2024, 12, 31) << true << QString()
                          << QStringList{"-v"};
    // A date of the right shape that does not exist on the calendar is rejected.
    QTest::newRow("29 février d'une année commune")
        << QStringList{"--historique", "--depuis", "2023-02-29"} << true << QDate() << QDate()
        << false
        << QStringLiteral("Date invalide pour --depuis : « 2023-02-29 » (attendu : AAAA-MM-JJ, "
                          "par exemple 2024-03-15).")
        << QStringList();
    // Month and day must have two digits.
    QTest::newRow("jour sans zéro")
        << QStringList{"--historique", "--jusqu-au", "2024-3-5"} << true << QDate() << QDate()
        << false
        << QStringLiteral("Date invalide pour --jusqu-au : « 2024-3-5 » (attendu : AAAA-MM-JJ, "
                          "par exemple 2024-03-15).")
        << QStringList();
    // One day as both bounds is a valid period.
    QTest::newRow("même jour") << QStringList{"--historique", "--depuis", "2024-03-15",
                                              "--jusqu-au", "2024-03-15"}
                               << true << QDate(2024, 3, 15) << QDate(2024, 3, 15) << false
                               << QString() << QStringList();
}

// After an error the dates and csv are not compared. The leftover arguments are compared in every
// case, so the switches are removed even when a value is rejected.
void TestHistoriqueLigne::demande() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, restes);
    const TDemandeHistorique d = ExtraireDemandeHistorique(arguments);
    QTEST(d.demandee, "demandee");
    QTEST(d.erreur, "erreur");
    if (d.erreur.isEmpty()) {
        QTEST(d.depuis, "depuis");
        QTEST(d.jusqua, "jusqua");
        QTEST(d.csv, "csv");
    }
    QCOMPARE(arguments, restes);
}

// Four rows per backend, all on the same two changes.
void TestHistoriqueLigne::sortie_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("attendu");
    for (const QString& b : BasesTest::disponibles()) {
        QTest::addRow("%s texte", qPrintable(b)) << b << QStringList{"--historique"} << kTexte;
        QTest::addRow("%s csv jusqu'au 15", qPrintable(b))
            << b << QStringList{"--historique", "--jusqu-au", "2024-03-15", "--csv"} << kCsvPremier;
        // The later change, at the end of its day, must fall in a one-day period, so the end bound
        // covers the whole day. The expected text is kTexte cut before the earlier change.
        QTest::addRow("%s depuis le 16 (la dernière seconde du jour comprise)", qPrintable(b))
            << b
            << QStringList{"--historique", "--depuis", "2024-03-16", "--jusqu-au", "2024-03-16"}
            << kTexte.left(kTexte.indexOf("14/03"));
        // A period between the two changes prints this sentence and still exits with code 0.
        QTest::addRow("%s période sans modification", qPrintable(b))
            << b
            << QStringList{"--historique", "--depuis", "2024-03-15", "--jusqu-au", "2024-03-15"}
            << QByteArray("Aucune modification enregistrée pour cette période.\n");
    }
}

// Nothing may go to the error stream, and the output must match byte for byte.
void TestHistoriqueLigne::sortie() {
    TAVADMIN_BASE_TEST(base);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, attendu);
    deuxChangements(base->connexion());
    const Sortie s = afficher(base->connexion(), arguments);
    QCOMPARE(s.erreurs, QString());
    QCOMPARE(s.code, 0);
    QCOMPARE(s.sortie, attendu);
}

// No change is written first; the expected result is code 1, nothing on the output and one
// sentence on the error stream.
void TestHistoriqueLigne::absente() {
    TAVADMIN_BASE_TEST(base);
    const Sortie s = afficher(base->connexion(), {QStringLiteral("--historique")});
    QCOMPARE(s.code, 1);
    QCOMPARE(s.sortie, QByteArray());
    QCOMPARE(s.erreurs, QStringLiteral("L'historique des modifications n'existe pas dans la base "
                                       "du cabinet : aucune modification n'y est enregistrée.\n"));
}

// The embedded backend is skipped. Each server backend gets a run with no password, giving code 0
// and kTexte, and one with a wrong password, giving code 2 and no output.
void TestHistoriqueLigne::processus_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("motDePasse");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("sortie");
    QTest::addColumn<QString>("erreurs");
    for (const QString& b : BasesTest::disponibles()) {
        if (b == QLatin1String("firebird-embarque"))
            continue;
        QTest::addRow("%s", qPrintable(b)) << b << QString() << 0 << kTexte << QString();
        QTest::addRow("%s mot de passe refusé", qPrintable(b))
            << b << QStringLiteral("faux") << 2 << QByteArray()
            << QStringLiteral("Mot de passe du superviseur incorrect : l'historique n'est pas "
                              "affiché.\n");
    }
}

// The program itself on a station of the database: the demo practice's supervisor has no
// password.
void TestHistoriqueLigne::processus() {
    // The expected output holds only the two changes, so loading the demo practice must add
    // nothing to the listing.
    QFETCH(QString, base);
    QFETCH(QString, motDePasse);
    std::unique_ptr<TBaseTest> b = BasesTest::creer(base);
    if (!b)
        return;
    TContexteTest ctx(b->connexion());
    TCConnexion& cnx = b->connexion();
    QVERIFY(ChargerCabinetDemo(cnx));
    deuxChangements(cnx);
    QTemporaryDir dossier;
    const QProcessEnvironment e = EnvironnementPosteServeur(*b, dossier, motDePasse);
    QProcess p;
    p.setProcessEnvironment(e);
    p.start(QStringLiteral(TAVADMIN_EXE), {QStringLiteral("--historique")});
    // Waits at most 60 seconds; a run that does not end in time fails the test.
    QVERIFY(p.waitForFinished(60000));
    QTEST(QString::fromUtf8(p.readAllStandardError()), "erreurs");
    QTEST(p.readAllStandardOutput(), "sortie");
    QTEST(p.exitCode(), "code");
}

QTEST_GUILESS_MAIN(TestHistoriqueLigne)
#include "tst_historiqueligne.moc"
