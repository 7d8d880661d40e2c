/*
 * Asks the platform layer to open the help at a context and, when no program on the station can
 * open it, shows an information box instead.
 */
#include "ui/Aide.h"

#include "core/Messages.h"
#include "platform/Plateforme.h"

#include <QWidget>

namespace {
const QString kAideIndisponible = QStringLiteral(
    "Impossible d'afficher l'aide : aucun programme de ce poste ne sait ouvrir ses pages.\r\n"
    "Installez un navigateur web (et le paquet xdg-utils), ou consultez les pages du dossier "
    "« aide » du programme.");
}

void AfficherAide(QWidget* fenetre, int contexte) {
    if (!Plateforme::aide().ouvrir(contexte))
        MessageApp(fenetre, kAideIndisponible, TitreApp, MsgFlag::Ok | MsgFlag::Information);
}
