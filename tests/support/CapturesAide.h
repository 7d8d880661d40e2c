#pragma once

#include <QDir>
#include <QString>

// Where a test leaves the picture of a screen for the help page of that context number;
// scripts/captures-aide.sh copies them into help/images.
inline QString CheminCaptureAide(int contexte) {
    const QString dossier = QStringLiteral(TAVADMIN_CAPTURES "/aide");
    QDir().mkpath(dossier);
    return dossier + QStringLiteral("/%1.png").arg(contexte);
}
