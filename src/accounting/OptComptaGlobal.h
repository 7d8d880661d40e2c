#pragma once

#include "accounting/CRecette.h"
#include "ui/OptPage.h"

class QGroupBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TccCleActe;

// Practice-wide accounting settings: the practice's acts keys (those of the supervisor), the
// payment modes and the banks, each on its tab. Modes and banks are read when their tab is first
// shown; a tab never shown is not written.
class TfOptComptaGlobal : public TfOptPage<TCRecetteCabinet> {
    Q_OBJECT
public:
    static constexpr int ImageActif = 1;
    static constexpr int ImageInactif = 7;

    TfOptComptaGlobal(TContexte& contexte, QWidget* proprietaire);
    // The edits still in the fields go in first; nothing is written when one is not valid.
    void Valider() override;

    QTabWidget* PageControl1;
    TccCleActe* ccCleActe;
    // Payment modes.
    QTreeWidget* lvModeReglement;
    QPushButton* bStdAjouter;
    QPushButton* bStdSupprimer;
    QPushButton* bUp;
    QPushButton* bDown;
    // Banks.
    QTreeWidget* lvBanque;
    QPushButton* bAjouter;
    QPushButton* bBanqueSupprimer;
    QPushButton* bBanqueUp;
    QPushButton* bBanqueDown;
    QGroupBox* gbBanque;
    QLineEdit* eRaisonSociale;
    QLineEdit* eVille;
    QPushButton* bApplyChange;
    QPushButton* bCancelChange;

protected:
    std::unique_ptr<TCRecetteCabinet> CreerDonnees() override;
    void Afficher() override;
    void Recueillir() override;
    void Enregistre() override;

private:
    QWidget* creerOngletModes();
    QWidget* creerOngletBanques();

    void PageControl1Change();
    void chargerModes();
    void afficherMode(QTreeWidgetItem* ligne, const TCReferenceItem& mode);
    void bStdAjouterClick();
    void bStdSupprimerClick();
    void bUpClick();
    void bDownClick();
    void lvModeReglementChange(QTreeWidgetItem* ligne, int colonne);
    void lvModeReglementDblClick(QTreeWidgetItem* ligne);
    // Moves the selected row of a list by one place (pas -1 up, +1 down), the data with it;
    // a beep when it cannot move. The page is modified in every case.
    void deplacer(QTreeWidget* liste, int pas, const std::function<void(int, int)>& donnees);

    void chargerBanques();
    void afficherBanque(QTreeWidgetItem* ligne, const TCBanque& banque);
    void bAjouterClick();
    void lvBanqueSelectItem();
    void bApplyChangeClick();
    void bBanqueUpClick();
    void bBanqueDownClick();
    void lvBanqueDblClick(QTreeWidgetItem* ligne);
    // The two fields into the row's bank; false (after a message, the bank unchanged) without a
    // name.
    bool copierBanque(QTreeWidgetItem* ligne);

    QTreeWidgetItem* m_ligneBanque = nullptr;
};
