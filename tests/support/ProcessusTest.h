#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// What a program run by a test gave back.
struct Resultat {
    int code = -1; // -1: it crashed or never ended
    QString sortie;
    QString erreurs;
};

// Runs the program in that environment and waits for its end; one that runs longer than delai
// (milliseconds) is killed, with "délai dépassé" as its errors.
inline Resultat LancerProcessus(const QString& programme, const QStringList& arguments,
                                const QProcessEnvironment& env, int delai = 120000) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(programme, arguments);
    Resultat r;
    if (!p.waitForFinished(delai)) {
        p.kill();
        p.waitForFinished();
        r.erreurs = QStringLiteral("délai dépassé");
        return r;
    }
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.sortie = QString::fromUtf8(p.readAllStandardOutput());
    r.erreurs = QString::fromUtf8(p.readAllStandardError());
    return r;
}
