#pragma once

#include "core/Messages.h"

class QWidget;

// The program's message service: Qt message boxes and the program's own dialogs.
class TServiceMessagesQt : public IServiceMessages {
public:
    int message(const DemandeMessage& demande) override;
    void erreur(const DemandeErreur& demande) override;
    int saisirTexte(const DemandeSaisie& demande, QString& texte) override;
    int choisir(const DemandeChoix& demande, int& index) override;
    // TfPasswordDlg, TfPasswordNew or TfSuperPass, as the request says.
    int motDePasse(const DemandeMotDePasse& demande, QString& texte) override;

    // The window that owns a box: the window of the named owner, or none.
    static QWidget* fenetreProprietaire(const QString& nom);
    // The mouse cursor back to the default one.
    static void retablirCurseur();
};
