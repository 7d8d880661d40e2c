// The program as a user or a service manager starts it: the real executable in a child process,
// on a station and an embedded Firebird database written by the set-up tool.
#include "core/CConnexion.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

namespace {
const QString kQuestionConnexion = QStringLiteral(
    "=== TavAdmin ===\nImpossible de se connecter à la base de donnée.\nVérifiez que le serveur et "
    "votre réseau sont bien en service\nou vérifiez vos paramètres de connexions.\n\nDernier "
    "message du serveur : \n");
const QString kFinQuestionConnexion = QStringLiteral(
    "\n\nVoulez-vous retentez la connexion ?\nExécution sans surveillance : réponse « Non », "
    "l'action n'est pas retentée.\n");
} // namespace

class TestLancement : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void sansSurveillanceBaseAbsente();
    void sansSurveillanceSansUtilisateur_data();
    void sansSurveillanceSansUtilisateur();
    void diagnosticBaseAbsente();
    void signalArrete_data();
    void signalArrete();

private:
    QProcessEnvironment environnement() const;
    QString base() const { return m_dossier.filePath(QStringLiteral("base/cabinet.fdb")); }
    QString verrou() const { return m_dossier.filePath(QStringLiteral("verrou")); }
    qint64 compter(const QString& sql);
    // The soft and hard limits of the process's core files, as "/proc" shows them.
    static QString limiteCore(qint64 pid);
    // True once the program has the database open and its main thread waits for events.
    bool attendreConnecte(qint64 pid);

    QTemporaryDir m_dossier;
};

void TestLancement::initTestCase() {
    QVERIFY(m_dossier.isValid());
    QVERIFY(QDir().mkpath(verrou()));
    QVERIFY(QDir().mkpath(m_dossier.filePath(QStringLiteral("base"))));
    // This process opens the same file: the engine's lock folder must be the child's.
    qputenv("FIREBIRD_LOCK", QFile::encodeName(verrou()));
    QProcess setup;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD_LOCK"), verrou());
    env.insert(QStringLiteral("TAVADMIN_SETUP_MOT_DE_PASSE"), QStringLiteral("masterkey"));
    setup.setProcessEnvironment(env);
    setup.start(QStringLiteral(TAVADMIN_SETUP_EXE),
                {QStringLiteral("--firebird-fichier"), base(), QStringLiteral("--station"),
                 m_dossier.filePath(QStringLiteral("station")), QStringLiteral("--partage"),
                 m_dossier.filePath(QStringLiteral("partage")), QStringLiteral("--demo")});
    QVERIFY(setup.waitForFinished(300000));
    QVERIFY2(setup.exitCode() == 0, setup.readAllStandardError().constData());
}

void TestLancement::cleanup() {
    const QString cache = base() + QStringLiteral(".absente");
    if (QFile::exists(cache))
        QFile::rename(cache, base());
}

QProcessEnvironment TestLancement::environnement() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString station = m_dossier.filePath(QStringLiteral("station"));
    env.insert(QStringLiteral("TAVADMIN_REGISTRY_USER"),
               station + QStringLiteral("/utilisateur.reg"));
    env.insert(QStringLiteral("TAVADMIN_REGISTRY_LOCAL"), station + QStringLiteral("/machine.reg"));
    env.insert(QStringLiteral("TAVADMIN_WINDOWS_DIR"), station + QStringLiteral("/windows"));
    env.insert(QStringLiteral("FIREBIRD_LOCK"), verrou());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // As on a server reached without a desktop session: Qt has notes to make about it.
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return env;
}

qint64 TestLancement::compter(const QString& sql) {
    TCConnexion c;
    c.Params().DataBaseType = QStringLiteral("firebird");
    c.Params().DataBaseName = base();
    c.Params().Login = QStringLiteral("SYSDBA");
    c.Params().PassWord = QStringLiteral("masterkey");
    c.Parametrer();
    if (!c.Connecter(false))
        return -1;
    QSqlQuery q(c.base());
    if (!q.exec(sql) || !q.next())
        return -2;
    return q.value(0).toLongLong();
}

QString TestLancement::limiteCore(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/limits").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("<illisible>");
    for (const QString& ligne : QString::fromLatin1(f.readAll()).split(QLatin1Char('\n')))
        if (ligne.startsWith(QLatin1String("Max core file size")))
            return ligne.mid(18).simplified().section(QLatin1Char(' '), 0, 1);
    return QStringLiteral("<absente>");
}

bool TestLancement::attendreConnecte(qint64 pid) {
    const QString fd = QStringLiteral("/proc/%1/fd").arg(pid);
    const QString wchan = QStringLiteral("/proc/%1/wchan").arg(pid);
    const QString cible = QFileInfo(base()).canonicalFilePath();
    bool ouverte = false;
    int sansCanal = 0;
    for (int i = 0; i < 1200; ++i) {
        if (!ouverte)
            for (const QString& f :
                 QDir(fd).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
                ouverte = ouverte || QFile::symLinkTarget(fd + '/' + f) == cible;
        QFile w(wchan);
        const QByteArray attente = w.open(QIODevice::ReadOnly) ? w.readAll() : QByteArray();
        if (ouverte && attente.contains("poll"))
            return true;
        // A kernel that hides wait channels: the start-up is given two more seconds.
        if (ouverte && (attente.isEmpty() || attente == "0") && ++sansCanal > 40)
            return true;
        QTest::qWait(50);
    }
    return false;
}

// A dead database under --unattended: the retry question is answered "Non" at once, in one
// message, and the run fails; Qt's notes about the missing desktop never reach the terminal.
void TestLancement::sansSurveillanceBaseAbsente() {
    QVERIFY(QFile::rename(base(), base() + QStringLiteral(".absente")));
    QProcess p;
    p.setProcessEnvironment(environnement());
    p.start(QStringLiteral(TAVADMIN_EXE),
            {QStringLiteral("--unattended"), QStringLiteral("-user=1")});
    const bool fini = p.waitForFinished(60000);
    if (!fini) {
        p.kill();
        p.waitForFinished();
    }
    QVERIFY2(fini, "le programme sans surveillance ne s'est pas terminé");
    const QString erreurs = QString::fromLocal8Bit(p.readAllStandardError());
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 1);
    QCOMPARE(p.readAllStandardOutput(), QByteArray());
    QVERIFY2(erreurs.startsWith(kQuestionConnexion), qPrintable(erreurs));
    QVERIFY2(erreurs.endsWith(kFinQuestionConnexion), qPrintable(erreurs));
    QCOMPARE(erreurs.count(QStringLiteral("===")), 2);
    QVERIFY(erreurs.contains(QFileInfo(base()).fileName()));
}

void TestLancement::sansSurveillanceSansUtilisateur_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("sans -user") << QStringList{QStringLiteral("--unattended")};
    QTest::newRow("-user=0") << QStringList{QStringLiteral("--unattended"),
                                            QStringLiteral("-user=0")};
    QTest::newRow("-user=-3") << QStringList{QStringLiteral("-user=-3"),
                                             QStringLiteral("--unattended")};
    QTest::newRow("-ini qui contient -user")
        << QStringList{QStringLiteral("--unattended"), QStringLiteral("-v0"),
                       QStringLiteral("-ini=/nulle-part/-user=5/taravel.ini")};
}

// Nobody can pick a user in the login window: the run says so and fails at once.
void TestLancement::sansSurveillanceSansUtilisateur() {
    QFETCH(QStringList, arguments);
    QProcess p;
    p.setProcessEnvironment(environnement());
    p.start(QStringLiteral(TAVADMIN_EXE), arguments);
    const bool fini = p.waitForFinished(60000);
    if (!fini) {
        p.kill();
        p.waitForFinished();
    }
    QVERIFY2(fini, "le programme sans surveillance attend la fenêtre d'identification");
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 1);
    QCOMPARE(p.readAllStandardOutput(), QByteArray());
    QCOMPARE(QString::fromLocal8Bit(p.readAllStandardError()),
             QStringLiteral("=== TavAdmin ===\nExécution sans surveillance : personne ne peut "
                            "choisir l'utilisateur dans la fenêtre d'identification. Indiquez-le "
                            "avec -user=n (n : le code de l'utilisateur, supérieur à 0).\n"));
}

// The station check on a dead database: the reason on its last line, a failure code, and nothing
// from Qt.
void TestLancement::diagnosticBaseAbsente() {
    QVERIFY(QFile::rename(base(), base() + QStringLiteral(".absente")));
    QProcess p;
    p.setProcessEnvironment(environnement());
    p.start(QStringLiteral(TAVADMIN_EXE), {QStringLiteral("--diagnose")});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 1);
    QCOMPARE(p.readAllStandardError(), QByteArray());
    const QStringList lignes =
        QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY(lignes.contains(QStringLiteral("Paramètres complets : oui")));
    QVERIFY(lignes.size() >= 3);
    const QStringList fin = lignes.mid(lignes.size() - 3);
    QCOMPARE(fin.mid(0, 2), (QStringList{QStringLiteral("Famille du serveur : Firebird"),
                                         QStringLiteral("Connexion : impossible")}));
    QVERIFY2(fin[2].startsWith(QStringLiteral("Message du serveur : ")) &&
                 fin[2].contains(QFileInfo(base()).fileName()),
             qPrintable(fin[2]));
}

void TestLancement::signalArrete_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

// The signal comes while the login waits, after the embedded engine has put its own handlers in
// place: the program ends as when its window is closed, and the database stays whole.
void TestLancement::signalArrete() {
    QFETCH(int, signal);
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM GLB_MEDECIN");
    const qint64 avant = compter(sql);
    QVERIFY(avant > 0);
    QProcess p;
    p.setProcessEnvironment(environnement());
    // Started with core files allowed, as after "ulimit -c unlimited": the program closes them
    // itself, for the login holds the database password.
    p.setChildProcessModifier([] {
        struct rlimit r {};
        if (::getrlimit(RLIMIT_CORE, &r) == 0) {
            r.rlim_cur = r.rlim_max;
            ::setrlimit(RLIMIT_CORE, &r);
        }
    });
    p.start(QStringLiteral(TAVADMIN_EXE), {});
    QVERIFY(p.waitForStarted());
    const bool connecte = attendreConnecte(p.processId());
    const QString limite = limiteCore(p.processId());
    QVERIFY(::kill(pid_t(p.processId()), signal) == 0);
    const bool fini = p.waitForFinished(30000);
    if (!fini) {
        p.kill();
        p.waitForFinished();
    }
    QVERIFY(connecte);
    QCOMPARE(limite, QStringLiteral("0 0"));
    QVERIFY2(fini, "le programme a survécu au signal");
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 128 + signal);
    QCOMPARE(p.readAllStandardError(), QByteArray());
    QCOMPARE(compter(sql), avant);
    // The engine's own validation finds nothing to report.
    QProcess gfix;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD_LOCK"), verrou());
    gfix.setProcessEnvironment(env);
    gfix.setProcessChannelMode(QProcess::MergedChannels);
    gfix.start(QStringLiteral("gfix"), {QStringLiteral("-v"), QStringLiteral("-full"),
                                        QStringLiteral("-user"), QStringLiteral("SYSDBA"), base()});
    QVERIFY(gfix.waitForFinished(120000));
    QCOMPARE(gfix.readAll(), QByteArray());
    QCOMPARE(gfix.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestLancement)
#include "tst_lancement.moc"
