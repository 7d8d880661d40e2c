#pragma once

#include <QString>

class TCLocaleOption;

// Keys that the program used to carry in its code are station settings: values of the station
// key "OptionLocale" (hive chosen by "cnxregmode"), each with the
// former built-in value as its default. An administrator changes one by writing the value; the
// programs that share it (the medical-records application, the support service) must be given
// the same.
namespace ReglagesSecrets {
// The 16 code characters of the "EMAIL_PWD" scrambler.
inline const QString NomCleBrouillage = QStringLiteral("CleBrouillageCourriel");
inline const QString CleBrouillageDefaut = QStringLiteral("K7mQ2xRf9Tb+Lw4Z");
// The support service's secret behind the daily journal-clearing codes.
inline const QString NomSecretJournal = QStringLiteral("SecretNettoyageJournal");
inline const QString SecretJournalDefaut = QStringLiteral("Corvenna-Assistance-Journal-2008");
// The passphrase of the scheduled PDF task's enciphered action text.
inline const QString NomPhraseTache = QStringLiteral("PhraseTacheEmpreintes");
inline const QString PhraseTacheDefaut = QStringLiteral("salvio6");
// The support service's one-character code that unlocks the maintenance page.
inline const QString NomCodeMaintenance = QStringLiteral("CodeDeblocageMaintenance");
inline const QString CodeMaintenanceDefaut = QStringLiteral("\u00A7");

// The value, the default when the station key or the value is absent. A value present but empty
// is returned empty: the caller refuses to work with it. A registry failure raises.
QString Lire(TCLocaleOption& options, const QString& nom, const QString& defaut);

QString CleBrouillage(TCLocaleOption& options);
QString SecretJournal(TCLocaleOption& options);
QString PhraseTache(TCLocaleOption& options);
QString CodeMaintenance(TCLocaleOption& options);
} // namespace ReglagesSecrets
