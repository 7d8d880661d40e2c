// The batch merge of the real program stopped by a signal, on an embedded Firebird practice: the
// engine's own handlers (put in place at the first attachment) must not take the signal, the pair
// in progress is rolled back and nothing more is tried.
//
// The engine runs in Classic mode here (a copy of its folder, through FIREBIRD) so that this
// process can hold a row of the file that the program merges and read the rows afterwards.

#include "core/CConnexion.h"
#include "core/StrMan.h"
#include "patients/CFusion.h"
#include "setup/Station.h"
#include "support/BasesTest.h"
#include "support/CabinetDemo.h"
#include "support/ContexteTest.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {
const int kPaires = 8;
// The pair that the signal stops: its source's row of DMP_INSC is held by this process.
const int kPaireArretee = 4;
int source(int i) {
    return 1000 + i;
}
int cible(int i) {
    return 2000 + i;
}

bool copierDossier(const QString& depuis, const QString& vers) {
    if (!QDir().mkpath(vers))
        return false;
    const QDir d(depuis);
    for (const QFileInfo& f : d.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        const QString cible = vers + QLatin1Char('/') + f.fileName();
        if (f.isDir() ? !copierDossier(f.absoluteFilePath(), cible)
                      : !QFile::copy(f.absoluteFilePath(), cible))
            return false;
    }
    return true;
}

// No signal of the process is waiting for its handler any more.
bool signauxDelivres(qint64 pid) {
    for (int i = 0; i < 200; ++i) {
        QFile f(QStringLiteral("/proc/%1/status").arg(pid));
        if (!f.open(QIODevice::ReadOnly))
            return false;
        bool attente = false;
        for (const QByteArray& l : f.readAll().split('\n'))
            if (l.startsWith("SigPnd:") || l.startsWith("ShdPnd:"))
                attente = attente || l.mid(7).trimmed().toULongLong(nullptr, 16) != 0;
        if (!attente)
            return true;
        QTest::qWait(20);
    }
    return false;
}
} // namespace

class TestFusionSignaux : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void signalPendantFusion_data();
    void signalPendantFusion();
    void signalInvite();

private:
    // A new practice with the pairs' records, its station and its list file.
    bool preparer();
    QStringList instantane(const QList<int>& patients);
    QProcessEnvironment environnement() const;
    bool attendre(QProcess& p, QByteArray& lu, const QByteArray& attendu, bool erreur);
    void terminer(QProcess& p);

    QTemporaryDir m_moteur;
    std::unique_ptr<TBaseTest> m_base;
    std::unique_ptr<QTemporaryDir> m_dossier;
    Station::TEmplacements m_lieux;
};

void TestFusionSignaux::initTestCase() {
    // Before the first attachment of this process: the engine reads its configuration once.
    QVERIFY(m_moteur.isValid());
    const QString racine = QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0");
    QVERIFY(copierDossier(racine, m_moteur.path()));
    QFile::remove(m_moteur.filePath(QStringLiteral("firebird.conf")));
    QFile conf(m_moteur.filePath(QStringLiteral("firebird.conf")));
    QFile origine(racine + QStringLiteral("/firebird.conf"));
    QVERIFY(origine.open(QIODevice::ReadOnly));
    QVERIFY(conf.open(QIODevice::WriteOnly));
    conf.write(origine.readAll() + "\nServerMode = Classic\n");
    conf.close();
    qputenv("FIREBIRD", QFile::encodeName(m_moteur.path()));
}

void TestFusionSignaux::cleanup() {
    m_base.reset();
    m_dossier.reset();
}

bool TestFusionSignaux::preparer() {
    m_base = BasesTest::creer(QStringLiteral("firebird-embarque"));
    if (!m_base)
        return false;
    TCConnexion& cnx = m_base->connexion();
    TContexteTest ctx(cnx);
    if (!ChargerCabinetDemo(cnx))
        return false;
    int cle = 50000;
    for (int i = 1; i <= kPaires; ++i) {
        for (int p : {source(i), cible(i)})
            cnx.Execute(QStringLiteral("INSERT INTO GLB_PATIENT (code_patient, nom) VALUES (%1, "
                                       "'P%1')")
                            .arg(p),
                        false);
        for (const QString& t : TablesFusion()) {
            if (t == QLatin1String("GLB_PATIENT"))
                continue;
            QString colonne;
            cnx.GetPrimaryKey(t, colonne);
            for (int p : {source(i), source(i), cible(i)})
                cnx.Execute(QStringLiteral("INSERT INTO %1 (%2, code_patient) VALUES (%3, %4)")
                                .arg(t, colonne)
                                .arg(++cle)
                                .arg(p),
                            false);
        }
    }
    m_dossier = std::make_unique<QTemporaryDir>();
    m_lieux = {m_dossier->filePath(QStringLiteral("station")),
               m_dossier->filePath(QStringLiteral("partage"))};
    TCible c;
    c.genre = TCible::Genre::FirebirdFichier;
    c.base = m_base->nomBase();
    c.utilisateur = QStringLiteral("SYSDBA");
    c.motDePasse = QStringLiteral("masterkey");
    Station::TPoste poste(m_lieux);
    poste.Preparer(c, false, QString());
    poste.Installer();
    QFile liste(m_dossier->filePath(QStringLiteral("paires.csv")));
    if (!liste.open(QIODevice::WriteOnly))
        return false;
    for (int i = 1; i <= kPaires; ++i)
        liste.write(QByteArray::number(source(i)) + ';' + QByteArray::number(cible(i)) + '\n');
    return true;
}

QStringList TestFusionSignaux::instantane(const QList<int>& patients) {
    QStringList codes;
    for (int p : patients)
        codes << QString::number(p);
    QStringList tout;
    for (const QString& t : TablesFusion())
        for (const QString& l : LignesRequete(
                 m_base->connexion(),
                 QStringLiteral("SELECT * FROM ") + t + QStringLiteral(" WHERE code_patient IN (") +
                     codes.join(QLatin1Char(',')) + QStringLiteral(") ORDER BY 1")))
            tout << t + QLatin1Char(':') + l;
    return tout;
}

QProcessEnvironment TestFusionSignaux::environnement() const {
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("TAVADMIN_REGISTRY_USER"), m_lieux.fichierUtilisateur());
    e.insert(QStringLiteral("TAVADMIN_REGISTRY_LOCAL"), m_lieux.fichierLocal());
    e.insert(QStringLiteral("TAVADMIN_WINDOWS_DIR"), m_lieux.dossierWindows());
    e.remove(QStringLiteral("TAVADMIN_MOT_DE_PASSE_SUPERVISEUR"));
    return e;
}

bool TestFusionSignaux::attendre(QProcess& p, QByteArray& lu, const QByteArray& attendu,
                                 bool erreur) {
    QDeadlineTimer limite(120000);
    while (!lu.contains(attendu) && !limite.hasExpired() && p.state() == QProcess::Running) {
        p.waitForReadyRead(200);
        lu += erreur ? p.readAllStandardError() : p.readAllStandardOutput();
    }
    return lu.contains(attendu);
}

void TestFusionSignaux::terminer(QProcess& p) {
    if (p.state() != QProcess::NotRunning && !p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        QFAIL("le programme ne s'est pas arrêté");
    }
}

void TestFusionSignaux::signalPendantFusion_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
}

// The signal comes while a merge waits on a row that another station holds, half-way through
// its steps; the row is then released and the merge would go on.
void TestFusionSignaux::signalPendantFusion() {
    QFETCH(int, signal);
    QVERIFY(preparer());
    QList<int> restants;
    for (int i = kPaireArretee; i <= kPaires; ++i)
        restants << source(i) << cible(i);
    const QStringList avant = instantane(restants);
    QCOMPARE(avant.size(), (kPaires - kPaireArretee + 1) * (2 + 3 * (TablesFusion().size() - 1)));

    std::unique_ptr<TCConnexion> autre = m_base->autreConnexion();
    const int ticket = autre->StartTransaction();
    autre->Execute(QStringLiteral("UPDATE DMP_INSC SET code_patient = code_patient WHERE "
                                  "code_patient = %1")
                       .arg(source(kPaireArretee)),
                   false);

    QProcess p;
    QProcessEnvironment e = environnement();
    e.insert(QStringLiteral("TAVADMIN_MOT_DE_PASSE_SUPERVISEUR"), QString());
    p.setProcessEnvironment(e);
    p.start(QStringLiteral(TAVADMIN_EXE), {QStringLiteral("--fusionner-liste"),
                                           m_dossier->filePath(QStringLiteral("paires.csv"))});
    QVERIFY(p.waitForStarted());
    QByteArray sortie;
    const QByteArray etapeDmp = QStringLiteral("Ligne %1 : %2 -> %3 : étape « DMP »")
                                    .arg(kPaireArretee)
                                    .arg(source(kPaireArretee))
                                    .arg(cible(kPaireArretee))
                                    .toUtf8();
    const bool bloquee = attendre(p, sortie, etapeDmp, false);
    if (!bloquee)
        autre->Rollback(ticket);
    QVERIFY2(bloquee, QByteArray(sortie + p.readAllStandardError()).constData());
    QCOMPARE(p.state(), QProcess::Running);
    QVERIFY(::kill(pid_t(p.processId()), signal) == 0);
    const bool delivre = signauxDelivres(p.processId());
    // The merge can go on now: only the stop request ends it.
    autre->Rollback(ticket);
    QVERIFY(delivre);
    terminer(p);
    sortie += p.readAllStandardOutput();
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 128 + signal);
    QCOMPARE(QString::fromUtf8(p.readAllStandardError()),
             QStringLiteral("Arrêt demandé : plus aucune fusion n'est tentée.\n"));
    const QStringList bilan =
        QString::fromUtf8(sortie)
            .split(QLatin1Char('\n'))
            .filter(QRegularExpression(QStringLiteral("réussie|ÉCHEC|INTERROMPUE|Résumé")));
    QStringList attendu;
    for (int i = 1; i < kPaireArretee; ++i)
        attendu << QStringLiteral("Ligne %1 : %2 -> %3 : fusion réussie.")
                       .arg(i)
                       .arg(source(i))
                       .arg(cible(i));
    attendu << QStringLiteral("Ligne 4 : 1004 -> 2004 : INTERROMPUE à l'étape « %1 » (arrêt "
                              "demandé). Les deux dossiers sont intacts.")
            << QStringLiteral("Résumé : 8 paire(s), 3 fusionnée(s), 0 en échec, 5 non traitée(s) "
                              ": arrêt demandé.");
    // The merge stops before its next statement: the rest of the step it was in, or the first of
    // the next step, depending on when the engine lets the blocked statement go.
    QCOMPARE(bilan.size(), attendu.size());
    const QString etapeArret =
        bilan.value(kPaireArretee - 1) == attendu.at(kPaireArretee - 1).arg(QStringLiteral("DMP"))
            ? QStringLiteral("DMP")
            : QStringLiteral("Références externes");
    attendu[kPaireArretee - 1] = attendu.at(kPaireArretee - 1).arg(etapeArret);
    QCOMPARE(bilan, attendu);
    QVERIFY(!sortie.contains("Ligne 5"));

    // The command line writes as the system account: one summary for each pair merged, none
    // for the pair rolled back.
    QStringList resumes;
    for (int i = 1; i < kPaireArretee; ++i)
        resumes << QStringLiteral("0|système|%1|tavadmin --fusionner-liste|R|GLB_PATIENT|%2 → %3|"
                                  "P%2 → P%3")
                       .arg(NomOrdinateur())
                       .arg(source(i))
                       .arg(cible(i));
    QCOMPARE(LignesRequete(m_base->connexion(),
                           QStringLiteral("SELECT code_medecin, utilisateur, poste, ecran, "
                                          "operation, nom_table, cle, libelle FROM TAV_HISTORIQUE "
                                          "ORDER BY code_historique"),
                           QString(), true),
             resumes);
    // The pair in progress and the following ones: every row as it was.
    QCOMPARE(instantane(restants), avant);
    // The pairs before it: merged.
    for (int i = 1; i < kPaireArretee; ++i) {
        QCOMPARE(instantane({source(i)}), QStringList());
        QCOMPARE(LignesRequete(m_base->connexion(),
                               QStringLiteral("SELECT COUNT(*) FROM CON_CONSULTATION WHERE "
                                              "code_patient = %1")
                                   .arg(cible(i))),
                 QStringList{QStringLiteral("3")});
    }
}

// Ctrl+C at the supervisor prompt (a terminal, no echo): the program ends at once, the terminal
// echoes again, and nothing is merged.
void TestFusionSignaux::signalInvite() {
    QVERIFY(preparer());
    QList<int> tous;
    for (int i = 1; i <= kPaires; ++i)
        tous << source(i) << cible(i);
    const QStringList avant = instantane(tous);

    const int maitre = ::posix_openpt(O_RDWR | O_NOCTTY);
    QVERIFY(maitre >= 0);
    QVERIFY(::grantpt(maitre) == 0 && ::unlockpt(maitre) == 0);
    const QString esclave = QString::fromLocal8Bit(::ptsname(maitre));
    const int terminal = ::open(QFile::encodeName(esclave).constData(), O_RDWR | O_NOCTTY);
    QVERIFY(terminal >= 0);

    QProcess p;
    p.setProcessEnvironment(environnement());
    p.setStandardInputFile(esclave);
    p.start(QStringLiteral(TAVADMIN_EXE), {QStringLiteral("--fusionner-liste"),
                                           m_dossier->filePath(QStringLiteral("paires.csv"))});
    QVERIFY(p.waitForStarted());
    QByteArray erreurs;
    const QByteArray invite = QStringLiteral("Mot de passe du superviseur : ").toUtf8();
    QVERIFY2(attendre(p, erreurs, invite, true), erreurs.constData());
    // The prompt is written before the echo goes off: wait until it is off.
    termios etat{};
    for (int i = 0; i < 500; ++i) {
        QVERIFY(::tcgetattr(terminal, &etat) == 0);
        if (!(etat.c_lflag & ECHO))
            break;
        QTest::qWait(10);
    }
    QVERIFY(!(etat.c_lflag & ECHO));
    QVERIFY(::kill(pid_t(p.processId()), SIGINT) == 0);
    terminer(p);
    erreurs += p.readAllStandardError();
    QVERIFY(::tcgetattr(terminal, &etat) == 0);
    ::close(terminal);
    ::close(maitre);
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 128 + SIGINT);
    QVERIFY(etat.c_lflag & ECHO);
    QCOMPARE(QString::fromUtf8(erreurs),
             QStringLiteral("Mot de passe du superviseur : \nArrêt demandé : plus aucune fusion "
                            "n'est tentée.\n"));
    QCOMPARE(p.readAllStandardOutput(), QByteArray());
    QCOMPARE(instantane(tous), avant);
}

QTEST_GUILESS_MAIN(TestFusionSignaux)
#include "tst_fusionsignaux.moc"
