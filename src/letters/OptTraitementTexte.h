#pragma once

#include "letters/CCourrier.h"
#include "ui/OptPage.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QToolButton;

// "Sélection du traitement de texte": the word processor of the station, and optionally
// another one for the letter templates and another one for the prescriptions.
class TfOptTraitementTexte : public TfOptPage<TCTraitementTexte> {
    Q_OBJECT
public:
    TfOptTraitementTexte(TContexte& contexte, QWidget* proprietaire);

    void Valider() override;

    QComboBox* cbWPNom;
    QLineEdit* zWPChemin;
    QCheckBox* chkTraitementTexteModele;
    QGroupBox* gbModele;
    QComboBox* cbWPModeleNom;
    QLineEdit* zWPModeleChemin;
    QCheckBox* chkTraitementTexteOrdo;
    QGroupBox* gbOrdo;
    QComboBox* cbWPOrdoNom;
    QLineEdit* zWPOrdoChemin;

    // Search buttons (tag 0 general, 1 templates, 2 prescriptions).
    void bFindExecClick(int tag);

protected:
    std::unique_ptr<TCTraitementTexte> CreerDonnees() override;
    void Afficher() override;

private:
    QGroupBox* groupe(const QString& titre, QComboBox*& liste, QLineEdit*& chemin, int tag,
                      const QString& suffixe);
    void bSelectPathClick(QLineEdit* chemin);
    void majGroupes();
};
