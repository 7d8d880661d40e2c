#pragma once

#include "clinical/CTypeConsultation.h"
#include "ui/OptPage.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;
class TccGroupeSelect;

// "Contultations Types": the consultation types of a group and the ordered tasks of each
// (questionnaires, letter templates, forms). Types are created, renamed and deleted at once;
// the tasks of the current type are written by the page's validation.
class TfOptContultationType : public TfOptPage<TCDefinitionTypesConsultation> {
    Q_OBJECT
public:
    TfOptContultationType(TContexte& contexte, QWidget* proprietaire);

    // The type whose tasks are shown; null when none.
    TCType_Consultation* TypeCourant() { return Donnees().Courant; }

    TccGroupeSelect* cGroupeSelect;
    QGroupBox* gbConsult;
    QListWidget* lstConsult;
    QLabel* lblCode;
    QPushButton* bAjouterCsType;
    QPushButton* bSuppCsType;
    QPushButton* bRenameCsType;
    QGroupBox* gbScript;
    QTreeWidget* lvScript;
    QPushButton* bAjouterTache;
    QPushButton* BitBtn1;
    QGroupBox* PnlConsultTypeEditor;
    QLineEdit* TxtConsultTypeLibelle;
    QCheckBox* ChkConsultTypeOption1;
    QPushButton* bOkEditeur;
    QPushButton* bAnnulerEditeur;

    void bAjouterTacheClick();
    void BitBtn1Click();
    void bAjouterCsTypeClick();
    void bSuppCsTypeClick();
    void bRenameCsTypeClick();
    void bOkEditeurClick();
    void bAnnulerEditeurClick();

protected:
    bool Charger(TCDefinitionTypesConsultation& donnees) override;
    void Afficher() override;
    void Recueillir() override;
    void FormShow() override;

private:
    void construire();
    void changerGroupe();
    void choisirType(int ligne);
    // With pending changes on the current type: asks, then writes them or drops them.
    void confirmerTypeCourant();
    void afficherScript();
    TCType_Consultation* typeDeLigne(int ligne) const;
    void editer(bool actif);
    TCType_Consultation*& courant() { return Donnees().Courant; }
    // The list's current row follows the current type (none: no current row).
    void synchroniserSelection();

    int m_indexCourant = -1;
    bool m_groupePret = false;
    bool m_remplissage = false;
};
