// The batch merge killed in the middle of its unit of work, on the database servers: both
// records stay as they were.

#include "core/CConnexion.h"
#include "patients/CFusion.h"
#include "support/BasesTest.h"
#include "support/CabinetDemo.h"
#include "support/ContexteTest.h"
#include "support/PosteServeur.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const int S = 90001;
const int D = 90002;
} // namespace

class TestFusionArret : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void arret_data();
    void arret();

private:
    QStringList instantane(TCConnexion& cnx);
};

void TestFusionArret::arret_data() {
    QTest::addColumn<QString>("base");
    for (const QString& b : BasesTest::disponibles())
        if (b != QLatin1String("firebird-embarque"))
            QTest::newRow(qPrintable(b)) << b;
}

// Collects every row of each TablesFusion table that belongs to either patient, prefixed with the
// table name and ordered by the first column, so two snapshots compare equal only if no row was
// added, removed or changed; the codes 90001 and 90002 are written into the SQL and must match S
// and D.
QStringList TestFusionArret::instantane(TCConnexion& cnx) {
    QStringList tout;
    for (const QString& t : TablesFusion())
        for (const QString& l :
             LignesRequete(cnx, QStringLiteral("SELECT * FROM ") + t +
                                    QStringLiteral(" WHERE code_patient IN (90001, 90002) ORDER "
                                                   "BY 1")))
            tout << t + QLatin1Char(':') + l;
    return tout;
}

void TestFusionArret::arret() {
    QFETCH(QString, base);
    std::unique_ptr<TBaseTest> b = BasesTest::creer(base);
    if (!b)
        return;
    TContexteTest ctx(b->connexion());
    TCConnexion& cnx = b->connexion();
    QVERIFY(ChargerCabinetDemo(cnx));
    for (int p : {S, D})
        cnx.Execute(
            QStringLiteral("INSERT INTO GLB_PATIENT (code_patient, nom) VALUES (%1, 'X')").arg(p),
            false);
    // Keys count up from 90000 across all tables, so every inserted row gets a key no other row
    // uses; each table except GLB_PATIENT gets two rows for S and one for D.
    int cle = 90000;
    for (const QString& t : TablesFusion()) {
        if (t == QLatin1String("GLB_PATIENT"))
            continue;
        QString colonne;
        cnx.GetPrimaryKey(t, colonne);
        for (int p : {S, S, D})
            cnx.Execute(QStringLiteral("INSERT INTO %1 (%2, code_patient) VALUES (%3, %4)")
                            .arg(t, colonne)
                            .arg(++cle)
                            .arg(p),
                        false);
    }
    const QStringList avant = instantane(cnx);
    // Two GLB_PATIENT rows plus three rows in each other table; with five tables that gives 2 + 3
    // * 4 = 14 lines.
    QCOMPARE(avant.size(), 2 + 3 * (TablesFusion().size() - 1));

    // The station of this database.
    QTemporaryDir dossier;
    const QProcessEnvironment e = EnvironnementPosteServeur(*b, dossier, QString());

    // Another station holds a row of a late step: the merge waits there, mid-way.
    std::unique_ptr<TCConnexion> autre = b->autreConnexion();
    // This open transaction updates S's DMP_INSC row without changing it, which keeps the row
    // locked, so the merge blocks at its DMP step until the rollback.
    const int ticket = autre->StartTransaction();
    autre->Execute(QStringLiteral("UPDATE DMP_INSC SET code_patient = code_patient WHERE "
                                  "code_patient = 90001"),
                   false);

    QProcess p;
    p.setProcessEnvironment(e);
    p.start(QStringLiteral(TAVADMIN_EXE),
            {QStringLiteral("--fusionner"), QString::number(S), QString::number(D)});
    QVERIFY(p.waitForStarted());
    QByteArray sortie;
    const QByteArray attendue = QStringLiteral("étape « DMP »").toUtf8();
    // Reads stdout until the DMP step message appears, the process exits, or 60 s pass; on failure
    // the message shows both stdout and stderr.
    QDeadlineTimer limite(60000);
    while (!sortie.contains(attendue) && !limite.hasExpired() && p.state() == QProcess::Running) {
        p.waitForReadyRead(200);
        sortie += p.readAllStandardOutput();
    }
    QVERIFY2(sortie.contains(attendue), QByteArray(sortie + p.readAllStandardError()).constData());
    // It is waiting for the row: nothing of it is committed.
    QTest::qWait(300);
    // Still running after the pause shows the merge is blocked on the locked row rather than
    // finishing.
    QCOMPARE(p.state(), QProcess::Running);
    // On Unix kill sends SIGKILL, which the program cannot handle, hence the CrashExit check.
    p.kill();
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitStatus(), QProcess::CrashExit);
    // The lock is released only once the process is dead, so the merge could not have gone on.
    autre->Rollback(ticket);

    QCOMPARE(instantane(cnx), avant);
    // The killed unit left nothing behind: the merge runs afterwards.
    TCFusion(cnx).Fusionner(S, D);
    QCOMPARE(LignesRequete(cnx, QStringLiteral("SELECT COUNT(*) FROM GLB_PATIENT WHERE "
                                               "code_patient = 90001")),
             QStringList{QStringLiteral("0")});
    QCOMPARE(LignesRequete(cnx, QStringLiteral("SELECT COUNT(*) FROM CON_CONSULTATION WHERE "
                                               "code_patient = 90002")),
             QStringList{QStringLiteral("3")});
}

QTEST_GUILESS_MAIN(TestFusionArret)
#include "tst_fusionarret.moc"
