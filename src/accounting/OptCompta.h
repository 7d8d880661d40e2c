#pragma once

#include "accounting/CRecette.h"
#include "ui/OptPage.h"

class QCheckBox;
class QGroupBox;
class QListWidget;
class QPushButton;
class TccCleActe;

// Personal accounting options: whether the logged-in user keeps receipts of his own, which
// users may reach them, and his own acts keys.
class TfOptCompta : public TfOptPage<TCRecettePersonnelle> {
    Q_OBJECT
public:
    TfOptCompta(TContexte& contexte, QWidget* proprietaire);
    // The edits still in the fields go in first; nothing is written when one is not valid.
    void Valider() override;

    QCheckBox* chkRecette;
    QGroupBox* gbAutorisation;
    QListWidget* lbAutorises;
    QListWidget* lbRefuses;
    QPushButton* bAccept;
    QPushButton* bRefuse;
    TccCleActe* ccCleActe;

protected:
    std::unique_ptr<TCRecettePersonnelle> CreerDonnees() override;
    void Afficher() override;
    void Recueillir() override;
    void Enregistre() override;
    void FormClose() override;

private:
    void chkRecetteClick();
    void bAcceptClick();
    void bRefuseClick();
    void afficherUtilisateurs();
    // Moves the selected user of one list to the other; false when none is selected.
    bool deplacer(QListWidget* de, QListWidget* vers);
};
