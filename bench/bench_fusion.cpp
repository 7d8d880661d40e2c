// The record merge on a generated practice, against the same statements replayed through the
// server's own client (isql-fb, mariadb).
//
//   tavadmin-bench-fusion firebird|mysql HOTE PORT BASE UTILISATEUR [PAIRES [ESSAIS]]
//
// The database password is read from TAVADMIN_BENCH_MOT_DE_PASSE. Each pair of patients (taken
// across the whole table) is merged inside a unit that is then rolled back, so that the
// database stays as it was; the statements of that merge, values written in, are then run by the
// client in one transaction rolled back as well, timed inside the client's session.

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
// Any first argument other than "firebird" leaves firebird false and takes the MariaDB path
// everywhere.
struct Cible {
    bool firebird = true;
    QString hote, port, base, utilisateur, motDePasse;
};

// Milliseconds the server's client spends on the statements, measured in its own session by the
// server's clock (the client's start-up and connection are not counted).
double client(const Cible& c, const QStringList& instructions, const QString& dossier) {
    // The script records the start time in the session, runs the statements, rolls back, then
    // selects the elapsed time on a line tagged 'DUREE' that the output is later searched for.
    QString script;
    if (c.firebird)
        script = QStringLiteral(
            "SET HEADING OFF;\nSET AUTODDL OFF;\nSELECT rdb$set_context('USER_SESSION', 't0', "
            "CAST(CURRENT_TIMESTAMP AS VARCHAR(30))) FROM rdb$database;\n");
    else
        script = QStringLiteral("SET @t0 = NOW(6);\nSTART TRANSACTION;\n");
    for (const QString& i : instructions)
        script += i + QStringLiteral(";\n");
    script += QStringLiteral("ROLLBACK;\n");
    // Both branches yield milliseconds: Firebird directly, MariaDB as microseconds divided by
    // 1000.0.
    if (c.firebird)
        script += QStringLiteral("SELECT 'DUREE', DATEDIFF(MILLISECOND FROM "
                                 "CAST(rdb$get_context('USER_SESSION', 't0') AS TIMESTAMP) TO "
                                 "CURRENT_TIMESTAMP) FROM rdb$database;\n");
    else
        script += QStringLiteral("SELECT 'DUREE', TIMESTAMPDIFF(MICROSECOND, @t0, NOW(6)) / "
                                 "1000.0;\n");
    const QString fichier = dossier + QStringLiteral("/script.sql");
    QFile f(fichier);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(script.toUtf8());
    f.close();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QStringList args;
    QString programme;
    // The Firebird client gets its credentials through ISC_USER and ISC_PASSWORD and the script
    // through -i; MariaDB gets the password through MYSQL_PWD, ignores option files, drops column
    // names (-N) and reads the script on standard input.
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
        args << QStringLiteral("--no-defaults") << QStringLiteral("-N") << QStringLiteral("-h")
             << c.hote << QStringLiteral("-P") << c.port << QStringLiteral("-u") << c.utilisateur
             << c.base;
        p.setStandardInputFile(fichier);
    }
    p.setProcessEnvironment(env);
    p.start(programme, args);
    // A timeout of -1 waits as long as the client runs.
    p.waitForFinished(-1);
    const QByteArray erreurs = p.readAllStandardError();
    if (!erreurs.isEmpty())
        std::fprintf(stderr, "%s\n", erreurs.constData());
    const QStringList lignes =
        QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
    // The first line holding DUREE is taken; simplified() collapses its spacing and the last field
    // is the number, so "DUREE   12.5" gives 12.5. Without such a line the result is -1.
    for (const QString& l : lignes)
        if (l.contains(QLatin1String("DUREE")))
            return l.simplified().section(QLatin1Char(' '), -1).toDouble();
    return -1;
}

// For an even count this takes the upper of the two middle values: {1, 2, 3, 4} gives 3; an empty
// list gives 0.
double mediane(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    // a[0] is the program, so five arguments after it are required.
    if (a.size() < 6) {
        std::fputs("Usage : tavadmin-bench-fusion firebird|mysql HOTE PORT BASE UTILISATEUR "
                   "[PAIRES [ESSAIS]]\n",
                   stderr);
        return 2;
    }
    Cible c{a[1] == QLatin1String("firebird"),
            a[2],
            a[3],
            a[4],
            a[5],
            qEnvironmentVariable("TAVADMIN_BENCH_MOT_DE_PASSE")};
    // Defaults are 5 pairs and 9 trials; a non-numeric value converts to 0, leaving that loop with
    // nothing to run.
    const int nbPaires = a.size() > 6 ? a[6].toInt() : 5;
    const int essais = a.size() > 7 ? a[7].toInt() : 9;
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
    // Pairs are spread evenly over the sorted codes: with 1,000 codes and 5 pairs, k is 998 * 1 /
    // 6 = 166 for the first and 998 * 5 / 6 = 831 for the last; k + 1 stays within the list.
    for (int i = 0; i < nbPaires && codes.size() > 2; ++i) {
        const int k =
            static_cast<int>((static_cast<qint64>(codes.size() - 2) * (i + 1)) / (nbPaires + 1));
        const int source = codes[k], destination = codes[k + 1];
        // Each side several times, alternately; the quickest run of each (the machine is shared).
        double ms = 1e9, ref = 1e9;
        int instructions = 0;
        for (int essai = 0; essai < essais; ++essai) {
            // A new merge each trial, with tracing on, so Trace() holds only the statements of
            // this merge.
            TCFusion f(cnx);
            f.tracer = true;
            const int ticket = cnx.StartTransaction(QStringLiteral("bench"));
            QElapsedTimer t;
            t.start();
            QStringList etapes;
            qint64 avant = 0;
            // Each step reports the milliseconds since the previous one, printed when
            // TAVADMIN_BENCH_ETAPES is set.
            f.Fusionner(source, destination, [&](const QString& e) {
                const qint64 n = t.nsecsElapsed();
                etapes << QStringLiteral("%1:%2").arg(e).arg((n - avant) / 1e6, 0, 'f', 1);
                avant = n;
            });
            if (qEnvironmentVariableIsSet("TAVADMIN_BENCH_ETAPES"))
                std::printf("%s\n", qPrintable(etapes.join(QLatin1Char(' '))));
            // The time is read before the rollback, so the program side does not count it.
            ms = std::min(ms, t.nsecsElapsed() / 1e6);
            cnx.Rollback(ticket);
            instructions = static_cast<int>(f.Trace().size());
            // The floor of 0.01 ms keeps the ratio finite when the client reports 0 or fails with
            // -1.
            ref = std::min(ref, std::max(0.01, client(c, f.Trace(), dossier.path())));
        }
        programme.push_back(ms);
        reference.push_back(ref);
        rapports.push_back(ms / ref);
        std::printf("paire %d -> %d : %d instructions, TavAdmin %.2f ms, client %.2f ms\n", source,
                    destination, instructions, ms, ref);
    }
    // Each median is taken over its own series, so the median ratio need not equal the ratio of
    // the two medians.
    std::printf("%s, %d patients : fusion %.2f ms (médiane), client %.2f ms, rapport %.2f\n",
                c.firebird ? "Firebird" : "MariaDB", static_cast<int>(codes.size()),
                mediane(programme), mediane(reference), mediane(rapports));
    return 0;
}
