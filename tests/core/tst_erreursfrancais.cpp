// What the user reads when the system or the database refuses: the program's French message
// with the server's own text or a French system reason, never the English words of the driver
// ("Unable to execute query") or of the C library ("No such file or directory").

#include "core/CConnexion.h"
#include "core/Erreur.h"
#include "core/StrMan.h"
#include "platform/ErreursSysteme.h"
#include "support/BasesTest.h"
#include "support/ServiceMessagesScripte.h"

#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <unistd.h>

namespace {
QString messageLeve(const std::function<void()>& f) {
    try {
        f();
    } catch (const EErreur& e) {
        return e.message();
    }
    return QString();
}

// A file this process may not write: root passes every permission check of ordinary files,
// but not the kernel's read-only notes.
QString fichierInterdit(const QTemporaryDir& dossier) {
    if (::geteuid() == 0)
        return QStringLiteral("/sys/kernel/notes");
    const QString chemin = dossier.filePath(QStringLiteral("lecture-seule.txt"));
    QFile f(chemin);
    if (f.open(QIODevice::WriteOnly))
        f.close();
    QFile::setPermissions(chemin, QFileDevice::ReadOwner);
    return chemin;
}

const QString kOuvrir = QStringLiteral("Impossible d'ouvrir le fichier \"%1\".\r\nDétails : %2");
const QString kCreer = QStringLiteral("Impossible de créer le fichier \"%1\".\r\nDétails : %2");
} // namespace

class TestErreursFrancais : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void codesSysteme_data();
    void codesSysteme();
    void copieFichier_data();
    void copieFichier();
    void processus();
    void bibliotheque();
    void textesQt();
    void instructionEchouee_data();
    void instructionEchouee();
    void erreurSansServeur();
};

void TestErreursFrancais::codesSysteme_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("texte");
    QTest::newRow("ENOENT") << ENOENT << QStringLiteral("fichier ou dossier introuvable");
    QTest::newRow("EACCES") << EACCES << QStringLiteral("accès refusé");
    QTest::newRow("EISDIR") << EISDIR << QStringLiteral("c'est un dossier, pas un fichier");
    QTest::newRow("ENOSPC") << ENOSPC << QStringLiteral("plus de place sur le disque");
    QTest::newRow("EROFS") << EROFS << QStringLiteral("système de fichiers en lecture seule");
    QTest::newRow("inconnu") << 4242 << QStringLiteral("erreur système n° 4242");
}

void TestErreursFrancais::codesSysteme() {
    QFETCH(int, code);
    QFETCH(QString, texte);
    QCOMPARE(TexteErreurSysteme(code), texte);
}

// The toolkit's file copy, as the pages use it: each failure in French.
void TestErreursFrancais::copieFichier_data() {
    QTest::addColumn<QString>("cas");
    QTest::newRow("fichier absent") << QStringLiteral("absent");
    QTest::newRow("accès refusé") << QStringLiteral("interdit");
    QTest::newRow("dossier au lieu d'un fichier") << QStringLiteral("dossier");
    QTest::newRow("dossier absent") << QStringLiteral("dossierAbsent");
}

void TestErreursFrancais::copieFichier() {
    QFETCH(QString, cas);
    QTemporaryDir dossier;
    QVERIFY(dossier.isValid());
    const QString source = dossier.filePath(QStringLiteral("source.txt"));
    {
        QFile f(source);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("contenu");
    }
    QString de = source, vers = dossier.filePath(QStringLiteral("copie.txt")), attendu;
    if (cas == QLatin1String("absent")) {
        de = dossier.filePath(QStringLiteral("absent.txt"));
        attendu = kOuvrir.arg(de, QStringLiteral("fichier ou dossier introuvable"));
    } else if (cas == QLatin1String("interdit")) {
        vers = fichierInterdit(dossier);
        attendu = kCreer.arg(vers, QStringLiteral("accès refusé"));
    } else if (cas == QLatin1String("dossier")) {
        de = dossier.path();
        attendu = kOuvrir.arg(de, QStringLiteral("c'est un dossier, pas un fichier"));
    } else {
        vers = dossier.filePath(QStringLiteral("absent/copie.txt"));
        attendu = kCreer.arg(vers, QStringLiteral("fichier ou dossier introuvable"));
    }
    QCOMPARE(messageLeve([&] { CopierFichier(de, vers); }), attendu);
}

void TestErreursFrancais::processus() {
    QTemporaryDir dossier;
    QProcess absent;
    absent.start(dossier.filePath(QStringLiteral("absent")), {});
    QVERIFY(!absent.waitForStarted());
    QCOMPARE(TexteErreurProcessus(absent), QStringLiteral("fichier ou dossier introuvable"));
    // A folder is not a program.
    QProcess dossierLance;
    dossierLance.start(dossier.path(), {});
    QVERIFY(!dossierLance.waitForStarted());
    QCOMPARE(TexteErreurProcessus(dossierLance), QStringLiteral("accès refusé"));
}

void TestErreursFrancais::bibliotheque() {
    QTemporaryDir dossier;
    QLibrary absente(dossier.filePath(QStringLiteral("libabsente.so")));
    QVERIFY(!absente.load());
    QCOMPARE(TexteErreurBibliotheque(absente), QStringLiteral("fichier ou dossier introuvable"));
    const QString texte = dossier.filePath(QStringLiteral("libtexte.so"));
    {
        QFile f(texte);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    QLibrary pasUneBibliotheque(texte);
    QVERIFY(!pasUneBibliotheque.load());
    QCOMPARE(TexteErreurBibliotheque(pasUneBibliotheque),
             QStringLiteral("ce fichier n'est pas une bibliothèque utilisable sur ce poste"));
}

// Qt's own texts and the C library's, with the failing call before them.
void TestErreursFrancais::textesQt() {
    QCOMPARE(TraduireTexteSysteme(QStringLiteral("execve: No such file or directory")),
             QStringLiteral("fichier ou dossier introuvable"));
    QCOMPARE(TraduireTexteSysteme(QStringLiteral("Permission denied")),
             QStringLiteral("accès refusé"));
    QCOMPARE(TraduireTexteSysteme(QStringLiteral("file to open is a directory")),
             QStringLiteral("c'est un dossier, pas un fichier"));
    QCOMPARE(TraduireTexteSysteme(QStringLiteral("Existing file /a/b.ini is not writable")),
             QStringLiteral("accès refusé"));
    // A text the table does not know is left as it is.
    QCOMPARE(TraduireTexteSysteme(QStringLiteral("Quelque chose")),
             QStringLiteral("Quelque chose"));
}

// Failing statements of both dialects on every backend: the message holds the server's own
// text, never the driver's words.
void TestErreursFrancais::instructionEchouee_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("avant");
    QTest::addColumn<QString>("sql");
    // The server's text on Firebird, and on MariaDB (%1: the database's name).
    QTest::addColumn<QString>("firebird");
    QTest::addColumn<QString>("mariadb");
    const QString insertion =
        QStringLiteral("INSERT INTO GLB_GROUPE (code_groupe, lib_groupe) VALUES (9001, '%1')");
    for (const QString& b : BasesTest::disponibles()) {
        QTest::newRow(qPrintable(b + QStringLiteral(" / table absente")))
            << b << QString() << QStringLiteral("SELECT * FROM TABLE_ABSENTE")
            << QStringLiteral("Dynamic SQL Error - SQL error code = -204 - Table unknown - "
                              "TABLE_ABSENTE - At line 1, column 15")
            << QStringLiteral("Table '%1.TABLE_ABSENTE' doesn't exist");
        // A Firebird generator (MariaDB has none).
        QTest::newRow(qPrintable(b + QStringLiteral(" / générateur absent")))
            << b << QString() << QStringLiteral("SELECT GEN_ID(GABSENT, 1) FROM RDB$DATABASE")
            << QStringLiteral("invalid request BLR at offset 50 - generator GABSENT is not "
                              "defined")
            << QStringLiteral("Table '%1.RDB$DATABASE' doesn't exist");
        QTest::newRow(qPrintable(b + QStringLiteral(" / clé en double")))
            << b << insertion.arg(QStringLiteral("A")) << insertion.arg(QStringLiteral("B"))
            << QStringLiteral("violation of PRIMARY or UNIQUE KEY constraint \"INTEG_14\" on "
                              "table \"GLB_GROUPE\" - Problematic key value is "
                              "(\"CODE_GROUPE\" = 9001)")
            << QStringLiteral("Duplicate entry '9001' for key 'PRIMARY'");
        // A text too long for its column: MariaDB's strict mode refuses it as Firebird does.
        QTest::newRow(qPrintable(b + QStringLiteral(" / texte trop long")))
            << b << QString() << insertion.arg(QString(300, QLatin1Char('x')))
            << QStringLiteral("arithmetic exception, numeric overflow, or string truncation - "
                              "string right truncation - expected length 255, actual 300")
            << QStringLiteral("Data too long for column 'lib_groupe' at row 1");
    }
}

void TestErreursFrancais::instructionEchouee() {
    TAVADMIN_BASE_TEST(base);
    QFETCH(QString, avant);
    QFETCH(QString, sql);
    TCConnexion& cnx = base->connexion();
    if (!avant.isEmpty())
        cnx.Execute(avant, false);
    // The server's text, as the driver gives it.
    QString serveur, pilote;
    {
        QSqlQuery q(cnx.base());
        QVERIFY(!q.exec(sql));
        serveur = q.lastError().databaseText().trimmed();
        // The driver's own words ("Unable to execute query", "Could not prepare statement").
        pilote = q.lastError().driverText();
        QVERIFY(!pilote.isEmpty());
    }
    QFETCH(QString, firebird);
    QFETCH(QString, mariadb);
    QCOMPARE(serveur, base->firebird()
                          ? firebird
                          : QString(mariadb).replace(QLatin1String("%1"), base->nomBase()));
    QVERIFY2(!serveur.contains(pilote), qPrintable(serveur));

    TServiceMessagesScripte service;
    QCOMPARE(messageLeve([&] { cnx.Execute(sql, true); }), serveur);
    if (sql.startsWith(QLatin1String("SELECT"))) {
        std::unique_ptr<TCRecordSet> rs;
        // Outside a unit the reading is tried twice, after a reconnection: both failures.
        const QString deuxFois = serveur + QStringLiteral("\r\n") + serveur;
        QCOMPARE(messageLeve([&] { cnx.OpenRecordSet(sql, rs); }), deuxFois);
        QCOMPARE(service.textes(),
                 QStringList{QStringLiteral("Erreur interne OpenRecordSet  : \r\n") + deuxFois});
    }
}

// An error that carries no server text is said in French.
void TestErreursFrancais::erreurSansServeur() {
    QCOMPARE(TexteErreurServeur(QSqlError(QStringLiteral("Unable to execute query"), QString(),
                                          QSqlError::StatementError)),
             QStringLiteral("L'instruction n'a pas pu être exécutée."));
    QCOMPARE(TexteErreurServeur(QSqlError(QStringLiteral("Unable to open database"), QString(),
                                          QSqlError::ConnectionError)),
             QStringLiteral("La connexion à la base de données a échoué."));
    QCOMPARE(TexteErreurServeur(QSqlError(QStringLiteral("Driver not loaded"),
                                          QStringLiteral("Driver not loaded"),
                                          QSqlError::ConnectionError)),
             QStringLiteral("Le pilote de cette base de données n'est pas installé sur ce poste."));
    QCOMPARE(TexteErreurServeur(QSqlError(QStringLiteral("Unable to commit transaction"), QString(),
                                          QSqlError::TransactionError)),
             QStringLiteral("La transaction a échoué."));
    // A server text comes alone, without the driver's words.
    QCOMPARE(TexteErreurServeur(QSqlError(QStringLiteral("Unable to execute query"),
                                          QStringLiteral("Table 'x.T' doesn't exist"),
                                          QSqlError::StatementError, QStringLiteral("1146"))),
             QStringLiteral("Table 'x.T' doesn't exist"));
}

QTEST_GUILESS_MAIN(TestErreursFrancais)
#include "tst_erreursfrancais.moc"
