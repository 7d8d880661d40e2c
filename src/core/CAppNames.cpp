/*
 * Holds the process-wide names record and the message-box title, each built on first use and
 * changeable later.
 */
#include "core/CAppNames.h"

TCAppNames& AppNames() {
    static TCAppNames noms;
    return noms;
}

namespace {
QString& titre() {
    static QString t = QStringLiteral("TavAdmin");
    return t;
}
} // namespace

QString TitreApplication() { return titre(); }
void DefinirTitreApplication(const QString& t) { titre() = t; }
