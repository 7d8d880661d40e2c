/*
 * Maps a help context number to an HTML page of a folder and opens that page through the platform
 * shell.
 */
#include "platform/AideHtml.h"

#include "platform/Disposition.h"
#include "platform/Plateforme.h"

#include <QFileInfo>

TAideHtml::TAideHtml(QString dossier) : m_dossier(std::move(dossier)) {}

QString TAideHtml::dossierParDefaut() {
    return DispositionCourante().donnees + QStringLiteral("/aide");
}

QString TAideHtml::page(int contexte) const {
    // Context 12 gives "<dossier>/12.html" when that file exists, and "<dossier>/index.html"
    // otherwise.
    const QString propre = m_dossier + QStringLiteral("/%1.html").arg(contexte);
    if (QFileInfo(propre).isFile())
        return propre;
    return m_dossier + QStringLiteral("/index.html");
}

bool TAideHtml::ouvrir(int contexte) {
    return Plateforme::shell().ouvrir(page(contexte));
}
