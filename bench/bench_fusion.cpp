// The record merge on a generated practice, against the same statements replayed through the
// server's own client (isql-fb, mariadb).
//
//   tavadmin-bench-fusion firebird|mysql HOTE PORT BASE UTILISATEUR [PAIRES]
//
// The database password is read from TAVADMIN_BENCH_MOT_DE_PASSE. Each pair of patients (taken
// across the whole table) is merged inside a unit that is then rolled back, so that the
// database stays as it was; the statements of that merge, values written in, are then run by the
// client in one transaction rolled back as well. The client's time is its run minus a run of an
// empty transaction (start-up and connection are not counted).

#include "core/CConnexion.h"
#include "core/Messages.h"
#include "patients/CFusion.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

namespace {
struct Cible {
    bool firebird = true;
    QString hote, port, base, utilisateur, motDePasse;
};

double client(const Cible& c, const QStringList& instructions, const QString& dossier) {
    QString script =
        c.firebird ? QStringLiteral("SET AUTODDL OFF;\n") : QStringLiteral("START TRANSACTION;\n");
    for (const QString& i : instructions)
        script += i + QStringLiteral(";\n");
    script += QStringLiteral("ROLLBACK;\n");
    const QString fichier = dossier + QStringLiteral("/script.sql");
    QFile f(fichier);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(script.toUtf8());
    f.close();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QStringList args;
    QString programme;
    if (c.firebird) {
        programme = QStringLiteral("isql-fb");
        env.insert(QStringLiteral("ISC_USER"), c.utilisateur);
        env.insert(QStringLiteral("ISC_PASSWORD"), c.motDePasse);
        args << QStringLiteral("-q") << QStringLiteral("-ch") << QStringLiteral("UTF8")
             << QStringLiteral("-i") << fichier
             << c.hote + QLatin1Char('/') + c.port + QLatin1Char(':') + c.base;
    } else {
        programme = QStringLiteral("mariadb");
        env.insert(QStringLiteral("MYSQL_PWD"), c.motDePasse);
        args << QStringLiteral("--no-defaults") << QStringLiteral("-h") << c.hote
             << QStringLiteral("-P") << c.port << QStringLiteral("-u") << c.utilisateur << c.base;
        p.setStandardInputFile(fichier);
    }
    p.setProcessEnvironment(env);
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start(programme, args);
    p.waitForFinished(-1);
    const double ms = t.nsecsElapsed() / 1e6;
    const QByteArray erreurs = p.readAllStandardError();
    if (!erreurs.isEmpty())
        std::fprintf(stderr, "%s\n", erreurs.constData());
    return ms;
}

double mediane(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 6) {
        std::fputs("Usage : tavadmin-bench-fusion firebird|mysql HOTE PORT BASE UTILISATEUR "
                   "[PAIRES]\n",
                   stderr);
        return 2;
    }
    Cible c{a[1] == QLatin1String("firebird"),
            a[2],
            a[3],
            a[4],
            a[5],
            qEnvironmentVariable("TAVADMIN_BENCH_MOT_DE_PASSE")};
    const int nbPaires = a.size() > 6 ? a[6].toInt() : 7;
    TCConnexion cnx;
    cnx.Params().DataBaseType = c.firebird ? QStringLiteral("firebird") : QStringLiteral("mysql");
    cnx.Params().Host = c.hote;
    cnx.Params().Port = c.port;
    cnx.Params().DataBaseName = c.base;
    cnx.Params().Login = c.utilisateur;
    cnx.Params().PassWord = c.motDePasse;
    cnx.Parametrer();
    if (!cnx.Connecter(false)) {
        std::fprintf(stderr, "Connexion impossible : %s\n",
                     qPrintable(cnx.DernierMessageServeur()));
        return 2;
    }
    QList<int> codes;
    {
        std::unique_ptr<TCRecordSet> rs;
        cnx.OpenRecordSet(QStringLiteral("SELECT code_patient FROM GLB_PATIENT ORDER BY 1"), rs);
        for (; rs && !rs->Eof(); rs->Next())
            codes << rs->AsInteger(QStringLiteral("code_patient"));
    }
    QTemporaryDir dossier;
    std::vector<double> programme, reference, rapports;
    const double vide = mediane({client(c, {}, dossier.path()), client(c, {}, dossier.path()),
                                 client(c, {}, dossier.path())});
    for (int i = 0; i < nbPaires && codes.size() > 2; ++i) {
        const int k =
            static_cast<int>((static_cast<qint64>(codes.size() - 2) * (i + 1)) / (nbPaires + 1));
        const int source = codes[k], destination = codes[k + 1];
        TCFusion f(cnx);
        f.tracer = true;
        const int ticket = cnx.StartTransaction(QStringLiteral("bench"));
        QElapsedTimer t;
        t.start();
        f.Fusionner(source, destination);
        const double ms = t.nsecsElapsed() / 1e6;
        cnx.Rollback(ticket);
        const double ref = std::max(0.01, client(c, f.Trace(), dossier.path()) - vide);
        programme.push_back(ms);
        reference.push_back(ref);
        rapports.push_back(ms / ref);
        std::printf("paire %d -> %d : %d instructions, TavAdmin %.2f ms, client %.2f ms\n", source,
                    destination, static_cast<int>(f.Trace().size()), ms, ref);
    }
    std::printf("%s, %d patients : fusion %.2f ms (médiane), client %.2f ms, rapport %.2f\n",
                c.firebird ? "Firebird" : "MariaDB", static_cast<int>(codes.size()),
                mediane(programme), mediane(reference), mediane(rapports));
    return 0;
}
