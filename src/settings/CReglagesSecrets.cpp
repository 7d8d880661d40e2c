/*
 * Reads station settings from the registry: each public function asks Lire for one named value
 * with its built-in default, and Lire looks under Software, then the publisher, then the
 * application name, then OptionLocale, in the hive that the station's registry mode selects.
 */
#include "settings/CReglagesSecrets.h"

#include "core/CAppNames.h"
#include "platform/Plateforme.h"
#include "settings/COptionEx.h"

QString ReglagesSecrets::Lire(TCLocaleOption& options, const QString& nom, const QString& defaut) {
    const QString cle = QStringLiteral("Software\\") + AppNames().Editeur + QLatin1Char('\\') +
                        AppNames().NomApplication + QStringLiteral("\\OptionLocale");
    // ModeRegistre 0 selects the current user's hive; any other value selects the machine-wide
    // one.
    const Ruche ruche = options.ModeRegistre == 0 ? Ruche::Utilisateur : Ruche::Local;
    IRegistre& registre = Plateforme::registre();
    // Both the key and the value are checked first, so only an absent one yields the default.
    if (!registre.cleExiste(ruche, cle) || !registre.valeurExiste(ruche, cle, nom))
        return defaut;
    return registre.lireChaine(ruche, cle, nom);
}

QString ReglagesSecrets::CleBrouillage(TCLocaleOption& options) {
    return Lire(options, NomCleBrouillage, CleBrouillageDefaut);
}

QString ReglagesSecrets::SecretJournal(TCLocaleOption& options) {
    return Lire(options, NomSecretJournal, SecretJournalDefaut);
}

QString ReglagesSecrets::PhraseTache(TCLocaleOption& options) {
    return Lire(options, NomPhraseTache, PhraseTacheDefaut);
}

QString ReglagesSecrets::CodeMaintenance(TCLocaleOption& options) {
    return Lire(options, NomCodeMaintenance, CodeMaintenanceDefaut);
}
