#pragma once

#include <QString>

// The process-wide names record.
struct TCAppNames {
    QString Editeur = QStringLiteral("Corvenna");
    QString Produit = QStringLiteral("Salvío");
    QString Programme = QStringLiteral("Special");
    QString FichierIni = QStringLiteral("taravel.ini");
    QString NomApplication = QStringLiteral("Taravel");
};

TCAppNames& AppNames();

// Title of message boxes whose title argument is "*APP*".
QString TitreApplication();
void DefinirTitreApplication(const QString& titre);
